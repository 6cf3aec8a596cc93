#include "platform/image/HeifReader.h"

#include <QColorSpace>

#include <libheif/heif.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace image::detail {
namespace {

// libheif is opened on the first HEIF picture instead of being linked: with its encoders and
// decoders (x265, libde265, dav1d, aom) it is the largest set of libraries the programs would
// otherwise map and relocate at every start, also for the commands that never read a photo.
struct Heif {
#define CLIPHARBOR_HEIF_FUNCTIONS(X)                                                               \
    X(heif_check_filetype)                                                                         \
    X(heif_context_alloc)                                                                          \
    X(heif_context_free)                                                                           \
    X(heif_context_read_from_memory_without_copy)                                                  \
    X(heif_context_get_primary_image_handle)                                                       \
    X(heif_context_get_number_of_top_level_images)                                                 \
    X(heif_image_handle_release)                                                                   \
    X(heif_image_handle_get_width)                                                                 \
    X(heif_image_handle_get_height)                                                                \
    X(heif_image_handle_get_ispe_width)                                                            \
    X(heif_image_handle_get_ispe_height)                                                           \
    X(heif_image_handle_has_alpha_channel)                                                         \
    X(heif_image_handle_get_number_of_metadata_blocks)                                             \
    X(heif_image_handle_get_list_of_metadata_block_IDs)                                            \
    X(heif_image_handle_get_metadata_size)                                                         \
    X(heif_image_handle_get_metadata)                                                              \
    X(heif_image_handle_get_raw_color_profile_size)                                                \
    X(heif_image_handle_get_raw_color_profile)                                                     \
    X(heif_decode_image)                                                                           \
    X(heif_image_release)                                                                          \
    X(heif_image_get_plane_readonly)                                                               \
    X(heif_image_get_width)                                                                        \
    X(heif_image_get_height)
#define CLIPHARBOR_HEIF_POINTER(name) decltype(&::name) name = nullptr;
    CLIPHARBOR_HEIF_FUNCTIONS(CLIPHARBOR_HEIF_POINTER)
#undef CLIPHARBOR_HEIF_POINTER
    QString error;
};

Heif openLibrary() {
    Heif heif;
    // The library stays loaded for the life of the process.
    void *handle = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        heif.error =
            QStringLiteral("libheif cannot be loaded: %1")
                .arg(reason ? QString::fromLocal8Bit(reason) : QStringLiteral("libheif.so.1"));
        return heif;
    }
    bool complete = true;
#define CLIPHARBOR_HEIF_RESOLVE(name)                                                              \
    heif.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                         \
    complete = complete && heif.name;
    CLIPHARBOR_HEIF_FUNCTIONS(CLIPHARBOR_HEIF_RESOLVE)
#undef CLIPHARBOR_HEIF_RESOLVE
    if (!complete) {
        heif = Heif();
        heif.error = QStringLiteral("libheif cannot be loaded: libheif.so.1 lacks a function");
    }
    return heif;
}

// The table when every function was found, else null with the reason in *error.
const Heif *library(QString *error) {
    static std::once_flag once;
    static Heif heif;
    std::call_once(once, [] { heif = openLibrary(); });
    if (!heif.heif_check_filetype) {
        if (error)
            *error = heif.error;
        return nullptr;
    }
    return &heif;
}

// Only called once library() has succeeded.
const Heif &lib() {
    return *library(nullptr);
}

struct ContextFree {
    void operator()(heif_context *c) const { lib().heif_context_free(c); }
};
struct HandleRelease {
    void operator()(heif_image_handle *h) const { lib().heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image *i) const { lib().heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Picture = std::unique_ptr<heif_image, ImageRelease>;

bool failed(const heif_error &e, QString *error) {
    if (e.code == heif_error_Ok)
        return false;
    if (error)
        *error = QStringLiteral("libheif: %1").arg(QString::fromUtf8(e.message));
    return true;
}

// The bytes must outlive the context: it reads from them without a copy.
std::optional<std::pair<Context, Handle>> openPrimary(const QByteArray &bytes, QString *error) {
    if (!library(error))
        return std::nullopt;
    Context context(lib().heif_context_alloc());
    if (!context)
        return std::nullopt;
    if (failed(lib().heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                std::size_t(bytes.size()), nullptr),
               error))
        return std::nullopt;
    heif_image_handle *raw = nullptr;
    if (failed(lib().heif_context_get_primary_image_handle(context.get(), &raw), error))
        return std::nullopt;
    Handle handle(raw);
    return std::make_pair(std::move(context), std::move(handle));
}

QByteArray metadataBlock(heif_image_handle *handle, const char *type) {
    const int count = lib().heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0)
        return {};
    heif_item_id id = 0;
    lib().heif_image_handle_get_list_of_metadata_block_IDs(handle, type, &id, 1);
    const std::size_t size = lib().heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > 64u << 20)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (lib().heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    return block;
}

} // namespace

bool looksLikeHeif(const QByteArray &bytes) {
    // Every HEIF file starts with its file-type box; libheif answers no for anything else, so
    // the library is opened only for files that have one.
    if (bytes.size() < 12 || std::memcmp(bytes.constData() + 4, "ftyp", 4) != 0)
        return false;
    const Heif *heif = library(nullptr);
    if (!heif)
        return false;
    const heif_filetype_result r =
        heif->heif_check_filetype(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                  int(std::min<qsizetype>(bytes.size(), 64)));
    // AVIF files pass the same check; libheif decodes them only with an AV1 decoder.
    if (r == heif_filetype_yes_supported)
        return true;
    // libheif judges by the major brand alone: a file whose major brand is the general "mif1"
    // is a HEIC when its compatible brands name HEVC pictures.
    const qsizetype boxSize = qsizetype(std::uint8_t(bytes[0])) << 24 |
                              qsizetype(std::uint8_t(bytes[1])) << 16 |
                              qsizetype(std::uint8_t(bytes[2])) << 8 | std::uint8_t(bytes[3]);
    const QByteArray ftyp = bytes.mid(8, std::min(boxSize, bytes.size()) - 8);
    if (ftyp.size() < 8 || !(ftyp.startsWith("mif1") || ftyp.startsWith("msf1")))
        return false;
    // major brand, minor version, then the compatible brands
    for (qsizetype at = 8; at + 4 <= ftyp.size(); at += 4) {
        const QByteArray brand = ftyp.mid(at, 4);
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
            brand == "hevc" || brand == "hevx")
            return true;
    }
    return false;
}

std::optional<HeifFacts> readHeif(const QByteArray &bytes, QString *error) {
    auto opened = openPrimary(bytes, error);
    if (!opened)
        return std::nullopt;
    auto &[context, handle] = *opened;
    HeifFacts facts;
    facts.width = lib().heif_image_handle_get_width(handle.get());
    facts.height = lib().heif_image_handle_get_height(handle.get());
    facts.storedWidth = lib().heif_image_handle_get_ispe_width(handle.get());
    facts.storedHeight = lib().heif_image_handle_get_ispe_height(handle.get());
    facts.hasAlpha = lib().heif_image_handle_has_alpha_channel(handle.get()) != 0;
    facts.imageCount = lib().heif_context_get_number_of_top_level_images(context.get());
    // An EXIF block starts with the 32-bit offset from its fifth byte to the TIFF header.
    const QByteArray exif = metadataBlock(handle.get(), "Exif");
    if (exif.size() > 4) {
        const auto *p = reinterpret_cast<const unsigned char *>(exif.constData());
        const std::uint32_t offset =
            std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        if (offset < std::uint32_t(exif.size() - 4))
            facts.exif = exif.mid(4 + qsizetype(offset));
    }
    facts.xmp = metadataBlock(handle.get(), "mime");
    return facts;
}

QImage decodeHeif(const QByteArray &bytes, QString *error) {
    auto opened = openPrimary(bytes, error);
    if (!opened)
        return {};
    heif_image *raw = nullptr;
    if (failed(lib().heif_decode_image(opened->second.get(), &raw, heif_colorspace_RGB,
                                       heif_chroma_interleaved_RGBA, nullptr),
               error))
        return {};
    const Picture picture(raw);
    int stride = 0;
    const std::uint8_t *plane =
        lib().heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    const int width = lib().heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int height = lib().heif_image_get_height(picture.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0) {
        if (error)
            *error = QStringLiteral("libheif: no pixels");
        return {};
    }
    // The plane belongs to the libheif image: copy it out before that is released.
    QImage decoded = QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
    // The colours are the profile's (Display P3 on most phones): the picture names it, so an
    // encoding of it embeds the same profile.
    heif_image_handle *handle = opened->second.get();
    // A file may hold both an ICC profile and nclx colour information; the type names only one.
    if (lib().heif_image_handle_get_raw_color_profile_size(handle) > 0) {
        QByteArray icc(qsizetype(lib().heif_image_handle_get_raw_color_profile_size(handle)), '\0');
        if (!icc.isEmpty() &&
            lib().heif_image_handle_get_raw_color_profile(handle, icc.data()).code ==
                heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(icc);
            if (space.isValid())
                decoded.setColorSpace(space);
        }
    }
    return decoded;
}

} // namespace image::detail
