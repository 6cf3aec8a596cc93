// Reads fuzzed bytes as a photo, then runs the metadata-only write's byte work on them: the EXIF
// block of a JPEG (or the bytes as a TIFF block) changed in place by a fixed edit, checked by
// reading the changed block back with Exiv2; the JPEG segment merge, the bare picture of
// "remove all" and the AFCP shift, whose results must again be JPEGs; a PNG's eXIf block changed
// the same way and its chunks replaced, the results again PNGs that hold the block.
#include "platform/image/ExifPatch.h"
#include "platform/image/Exiv2Headers.h"
#include "platform/image/ImageSource.h"
#include "platform/image/JpegSegments.h"
#include "platform/image/PngChunks.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace image::detail;

// A GPS latitude (a longer value than most blocks have room for), a shorter date in place, a
// removed tag and a new photo-directory tag: every way a change is laid out.
std::vector<ExifTagChange> edit(bool little) {
    const auto u32 = [little](std::uint32_t v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[little ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray latitude;
    for (std::uint32_t v : {48u, 1u, 30u, 1u, 1234u, 100u})
        latitude += u32(v);
    return {
        {ExifDirectory::Gps, 0x0002, false, 5, 3, latitude},
        {ExifDirectory::Gps, 0x0001, false, 2, 2, QByteArray("N\0", 2)},
        {ExifDirectory::Tiff, 0x0132, false, 2, 20, QByteArray("2021:06:07 08:09:10\0", 20)},
        {ExifDirectory::Tiff, 0x013B, true, 0, 0, {}},
        {ExifDirectory::Photo, 0x9003, false, 2, 20, QByteArray("2021:06:07 08:09:10\0", 20)},
    };
}

void checkPatch(const QByteArray &tiff) {
    const auto little = exifLittleEndian(tiff);
    if (!little)
        return;
    QString why;
    const auto patched = patchExif(tiff, edit(*little), kJpegExifLimit, &why);
    if (!patched) {
        if (why.isEmpty()) {
            std::fprintf(stderr, "refused without a reason\n");
            std::abort();
        }
        return;
    }
    // The changed block's directories are sound: a second change finds them all.
    if (!patchExif(*patched, {}, kJpegExifLimit, &why)) {
        std::fprintf(stderr, "the changed block does not read again: %s\n", qPrintable(why));
        std::abort();
    }
    Exiv2::ExifData exif;
    try {
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(patched->constData()),
                                  std::uint32_t(patched->size()));
    } catch (...) {
        return; // Exiv2 may refuse other damage the block had before
    }
    const auto latitude = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"));
    if (latitude == exif.end() || latitude->count() != 3 || latitude->toRational(0).first != 48) {
        std::fprintf(stderr, "Exiv2 does not read the latitude written\n");
        if (const char *dump = std::getenv("FUZZ_PHOTO_DUMP")) {
            QFile out(QString::fromLocal8Bit(dump));
            if (out.open(QIODevice::WriteOnly))
                out.write(*patched);
        }
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    image::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto source = image::ImageSource::fromBytes(bytes))
        (void)source->properties().size();
    checkPatch(bytes);
    if (const auto exif = jpegExif(bytes)) {
        checkPatch(exif->tiff);
        if (!replaceJpegExif(bytes, exif->tiff))
            std::abort();
    }
    if (jpegLayout(bytes)) {
        const auto merged = mergeJpegParts(bytes, bytes, {JpegPart::Xmp, JpegPart::Photoshop});
        if (!merged || !jpegLayout(*merged))
            std::abort();
        if (const auto bare = bareJpeg(bytes, newJpegExif(bytes)); bare && !jpegLayout(*bare))
            std::abort();
        QByteArray shifted = bytes;
        shiftAfcpTrailer(shifted, 100);
        if (shifted.size() != bytes.size())
            std::abort();
    }
    if (const auto exif = pngExif(bytes)) {
        checkPatch(*exif);
        const auto replaced = replacePngExif(bytes, *exif);
        if (!replaced || pngExif(*replaced) != *exif)
            std::abort();
        if (const auto xmp = replacePngXmp(*replaced, QByteArray("<x:xmpmeta/>"));
            xmp && !pngExif(*xmp))
            std::abort();
        if (!takePngTextChunks(bytes, *replaced, QByteArray("Raw profile type iptc")))
            std::abort();
    }
    return 0;
}
