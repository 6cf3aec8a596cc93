#include "platform/image/ImageDestination.h"

#include "platform/image/ExifPatch.h"
#include "platform/image/Exiv2Headers.h"
#include "platform/image/HeifReader.h"
#include "platform/image/ImageTypes.h"
#include "platform/image/JpegSegments.h"
#include "platform/image/MetadataCarry.h"
#include "platform/image/PngChunks.h"
#include "platform/image/PropertyTable.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace image {

using detail::guarded;

// Asks Exiv2 for its write mode on EXIF only, and that answer stands for IPTC and XMP edits too.
// `reason` is filled only when the answer is no; for a type without a table row it shows the
// identifier itself.
bool canWriteProperties(const QString &type, QString *reason) {
    const detail::TypeRow *row = detail::typeOfIdentifier(type);
    const QString name = row ? QString::fromLatin1(row->name) : type;
    bool writable = false;
    // The HEIC row holds -1 here, which is no Exiv2 type, so it is refused without asking. If
    // checkMode throws, `writable` simply stays false.
    if (row && row->exiv2Type >= 0) {
        QString ignored;
        guarded(
            [&] {
                writable =
                    Exiv2::ImageFactory::checkMode(row->exiv2Type, Exiv2::mdExif) & Exiv2::amWrite;
            },
            &ignored);
    }
    if (!writable && reason)
        *reason = QStringLiteral("edited properties cannot be written into %1 files "
                                 "(Exiv2 does not write that format)")
                      .arg(name);
    return writable;
}

namespace {

// Every datum of `data` whose key starts with `prefix` is erased.
template <class Data> void eraseFamily(Data &data, const std::string &prefix) {
    // The loop header has no increment: erase already returns the next element, and stepping again
    // would skip one.
    for (auto it = data.begin(); it != data.end();)
        it = it->key().rfind(prefix, 0) == 0 ? data.erase(it) : std::next(it);
}

// Matches the whole key and erases every occurrence, since a repeated IPTC dataset appears as
// several data with the same key.
template <class Data> void eraseKey(Data &data, const std::string &key) {
    for (auto it = data.begin(); it != data.end();)
        it = it->key() == key ? data.erase(it) : std::next(it);
}

// A working copy of one file's metadata. Changes made here reach the file only when rewrite hands
// the sets back, so an edit that fails halfway leaves the file as it was.
struct Collections {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

// Replaces one property by erasing the old data under `key` and then adding the new. A null value
// therefore deletes the property. The prefix picks the set, and a key that is neither IPTC nor XMP
// goes to EXIF.
bool applyEntry(Collections &c, const std::string &key, const QVariant &value, QString *error) {
    const bool isIptc = key.rfind("Iptc.", 0) == 0, isXmp = key.rfind("Xmp.", 0) == 0;
    if (isIptc)
        eraseKey(c.iptc, key);
    else if (isXmp)
        eraseKey(c.xmp, key);
    else
        eraseKey(c.exif, key);
    if (value.isNull())
        return true;
    // A list under a repeatable IPTC dataset is one dataset per entry.
    QVariantList values{value};
    // Two keywords in a list become two datasets under the same key, and an empty list leaves
    // none. Lists for EXIF and XMP keys stay one value and go to exiv2Value whole.
    if (isIptc && value.typeId() == QMetaType::QVariantList)
        values = value.toList();
    for (const QVariant &v : values) {
        const std::unique_ptr<Exiv2::Value> converted = detail::exiv2Value(key, v, error);
        if (!converted)
            return false;
        if (isIptc)
            c.iptc.add(Exiv2::IptcKey(key), converted.get());
        else if (isXmp)
            c.xmp.add(Exiv2::XmpKey(key), converted.get());
        else
            c.exif.add(Exiv2::ExifKey(key), converted.get());
    }
    return true;
}

// Stops at the first entry that fails, with `c` partly changed; rewrite then drops `c` unwritten.
bool applyEdit(Collections &c, const QVariantMap &edit, QString *error) {
    for (auto it = edit.cbegin(); it != edit.cend(); ++it) {
        const QString &name = it.key();
        // The pixel size describes the picture, which stays the source's.
        if (name == u"PixelWidth" || name == u"PixelHeight")
            continue;
        // Orientation sits at the top level of the map and belongs to no group, so it is handled
        // before familyOf is asked for a group prefix.
        if (name == u"Orientation") {
            if (!applyEntry(c, "Exif.Image.Orientation", it.value(), error))
                return false;
            continue;
        }
        const auto family = detail::familyOf(name);
        if (!family) {
            *error = QStringLiteral("the group %1 cannot be written").arg(name);
            return false;
        }
        // A null group erases the whole family. For IPTC that means every dataset, also those
        // outside Iptc.Application2.
        if (it.value().isNull()) {
            if (*family == "Iptc.Application2.")
                c.iptc.clear();
            else if (family->rfind("Xmp.", 0) == 0)
                eraseFamily(c.xmp, *family);
            else
                eraseFamily(c.exif, *family);
            continue;
        }
        const QVariantMap entries = it.value().toMap();
        for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
            // An unknown property name fails the whole edit, so a mistyped key is reported and not
            // silently lost.
            const auto key = detail::exiv2KeyOf(name, e.key());
            if (!key) {
                *error = QStringLiteral("%1 has no property %2").arg(name, e.key());
                return false;
            }
            if (!applyEntry(c, *key, e.value(), error))
                return false;
        }
    }
    return true;
}

} // namespace

namespace {

bool startsWith(const std::string &key, const char *prefix) {
    return key.rfind(prefix, 0) == 0;
}

// The XMP copies of the GPS tags, when the file has any, follow the EXIF GPS tags: they are
// converted again from the EXIF side, and none are made for a file that had none.
void followGpsCopies(Collections &c) {
    bool hasCopies = false;
    for (const Exiv2::Xmpdatum &d : c.xmp)
        hasCopies = hasCopies || startsWith(d.key(), "Xmp.exif.GPS");
    if (!hasCopies)
        return;
    // The old copies go before the EXIF side is looked at. When an edit removed all GPS tags, the
    // return below then leaves no stale position in the XMP data.
    eraseFamily(c.xmp, "Xmp.exif.GPS");
    Exiv2::ExifData gpsOnly;
    for (const Exiv2::Exifdatum &d : c.exif)
        if (startsWith(d.key(), "Exif.GPSInfo."))
            gpsOnly.add(d);
    if (gpsOnly.empty())
        return;
    // Only GPS tags are converted, into a separate set. Converting all of c.exif into c.xmp would
    // also create or change XMP properties the edit never touched.
    Exiv2::XmpData converted;
    Exiv2::copyExifToXmp(gpsOnly, converted);
    for (const Exiv2::Xmpdatum &d : converted)
        if (startsWith(d.key(), "Xmp.exif.GPS"))
            c.xmp.add(d);
}

// A camera raw file needs more than its pixels to be developed: the maker notes (tone curves,
// white balance) and the directories of its raw and preview images stay in every removal.
bool keptInRawFiles(const std::string &key) {
    // This test must come before the list below: "Exif.Photo.MakerNote" also starts with
    // "Exif.Photo." and would be dropped there.
    if (startsWith(key, "Exif.Photo.MakerNote") || startsWith(key, "Exif.Thumbnail."))
        return true;
    for (const char *descriptive :
         {"Exif.Image.", "Exif.Photo.", "Exif.GPSInfo.", "Exif.Iop.", "Exif.Thumbnail."})
        if (startsWith(key, descriptive))
            return false;
    // What is left are groups outside the list, such as Exif.Canon.* or Exif.SubImage1.*, and they
    // stay.
    return true;
}

// The TIFF tags "all" drops from a raw file: what people write, not what decoders read.
bool isDescriptiveTiffTag(const std::string &key) {
    // Compared as whole keys, so "Exif.Image.DateTime" does not also take longer names that begin
    // the same way.
    for (const char *tag :
         {"Exif.Image.Artist", "Exif.Image.Copyright", "Exif.Image.ImageDescription",
          "Exif.Image.DateTime", "Exif.Image.Software", "Exif.Image.HostComputer",
          "Exif.Image.XPTitle", "Exif.Image.XPComment", "Exif.Image.XPAuthor",
          "Exif.Image.XPKeywords", "Exif.Image.XPSubject", "Exif.Image.ImageID"})
        if (key == tag)
            return true;
    return false;
}

// Erases from `c` what `removal` names, in steps that build on each other: the photo tags, then
// GPS, then IPTC, and last what only Everything drops. Raw files pass through the first step for
// Everything as well, because their EXIF set is thinned out and never cleared.
void removeFrom(Collections &c, Exiv2::Image &file, Removal removal, bool raw) {
    const bool exif = removal == Removal::Exif || removal == Removal::ExifAndGps;
    const bool gps = removal == Removal::Gps || removal == Removal::ExifAndGps;
    if (exif || (raw && removal == Removal::Everything)) {
        // Everything of the EXIF block but the TIFF directory (Exif.Image) and GPS: the photo
        // directory, the interoperability directory, the thumbnail and the decoded maker-note
        // directories.
        if (!raw)
            Exiv2::ExifThumb(c.exif).erase();
        for (auto it = c.exif.begin(); it != c.exif.end();) {
            const std::string key = it->key();
            // GPS tags are kept here even for ExifAndGps; the GPS step below erases them. In a raw
            // file Exif.Photo.ExposureTime goes, while Exif.Photo.MakerNote stays.
            const bool keep = startsWith(key, "Exif.Image.") || startsWith(key, "Exif.GPSInfo.") ||
                              (raw && keptInRawFiles(key));
            it = keep ? std::next(it) : c.exif.erase(it);
        }
        for (auto it = c.xmp.begin(); it != c.xmp.end();) {
            const std::string key = it->key();
            const bool drop = (startsWith(key, "Xmp.exif.") && !startsWith(key, "Xmp.exif.GPS")) ||
                              startsWith(key, "Xmp.exifEX.");
            it = drop ? c.xmp.erase(it) : std::next(it);
        }
    }
    if (gps || removal == Removal::Everything) {
        eraseFamily(c.exif, "Exif.GPSInfo.");
        // This tag lies in the TIFF directory and points to the GPS directory, so the prefix above
        // does not catch it.
        eraseKey(c.exif, "Exif.Image.GPSTag");
        eraseFamily(c.xmp, "Xmp.exif.GPS");
    }
    if (removal == Removal::Iptc || removal == Removal::Everything)
        c.iptc.clear();
    if (removal != Removal::Everything)
        return;
    if (raw) {
        for (auto it = c.exif.begin(); it != c.exif.end();)
            it = isDescriptiveTiffTag(it->key()) ? c.exif.erase(it) : std::next(it);
    } else {
        // The datum is copied out before clear(), which would leave the iterator pointing at
        // nothing. Without it a picture stored sideways would lose its turn.
        std::optional<Exiv2::Exifdatum> orientation;
        if (const auto it = c.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            it != c.exif.end())
            orientation = *it;
        c.exif.clear();
        if (orientation)
            c.exif.add(*orientation);
    }
    c.xmp.clear();
    // The raw XMP packet and the comment belong to the Exiv2 image and are not part of `c`, so
    // they are cleared on `file` itself.
    file.clearXmpPacket();
    file.clearComment();
}

// The directories a change in place can address, by Exiv2's group names.
std::optional<detail::ExifDirectory> directoryOfGroup(const std::string &group) {
    if (group == "Image")
        return detail::ExifDirectory::Tiff;
    if (group == "Photo")
        return detail::ExifDirectory::Photo;
    if (group == "GPSInfo")
        return detail::ExifDirectory::Gps;
    if (group == "Iop")
        return detail::ExifDirectory::Interoperability;
    return std::nullopt;
}

// The tags that lead to other directories: the block's own structure, which the patch keeps.
bool isDirectoryPointer(const std::string &group, std::uint16_t tag) {
    return (group == "Image" && (tag == 0x8769 || tag == 0x8825)) ||
           (group == "Photo" && tag == 0xA005);
}

QByteArray valueBytes(const Exiv2::Exifdatum &d, Exiv2::ByteOrder order) {
    QByteArray bytes(qsizetype(d.size()), '\0');
    if (!bytes.isEmpty())
        d.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), order);
    return bytes;
}

// The tag changes that take `before` to `after`, for a change in place of the EXIF block; none
// when anything beyond the TIFF, photo, GPS and interoperability directories changed (the maker
// notes, the thumbnail, a sub-image), which only a rewrite of the whole block serves.
// In a TIFF-based file IFD0 also lays out the picture: those tags and its ICC profile stay.
std::optional<std::vector<detail::ExifTagChange>> exifChanges(const Exiv2::ExifData &before,
                                                              const Exiv2::ExifData &after,
                                                              Exiv2::ByteOrder order,
                                                              bool pictureInBlock) {
    std::map<std::string, std::vector<const Exiv2::Exifdatum *>> was, now;
    for (const Exiv2::Exifdatum &d : before)
        was[d.key()].push_back(&d);
    for (const Exiv2::Exifdatum &d : after)
        now[d.key()].push_back(&d);
    const auto same = [order](const Exiv2::Exifdatum *a, const Exiv2::Exifdatum *b) {
        return a->typeId() == b->typeId() && a->count() == b->count() &&
               valueBytes(*a, order) == valueBytes(*b, order);
    };
    std::vector<detail::ExifTagChange> changes;
    std::set<std::string> keys;
    for (const auto &[key, _] : was)
        keys.insert(key);
    for (const auto &[key, _] : now)
        keys.insert(key);
    for (const std::string &key : keys) {
        const auto &a = was[key];
        const auto &b = now[key];
        if (a.size() == b.size() &&
            std::equal(a.begin(), a.end(), b.begin(), [&](auto x, auto y) { return same(x, y); }))
            continue;
        const Exiv2::Exifdatum &any = a.empty() ? *b.front() : *a.front();
        const std::string group = any.groupName();
        const auto directory = directoryOfGroup(group);
        if (!directory || a.size() > 1 || b.size() > 1)
            return std::nullopt;
        if (isDirectoryPointer(group, any.tag()))
            continue;
        if (pictureInBlock && group == "Image" &&
            (any.tag() == 0x8773 || describesPictureLayout(QString::fromStdString(any.tagName()))))
            continue;
        detail::ExifTagChange change;
        change.directory = *directory;
        change.tag = any.tag();
        if (b.empty()) {
            change.remove = true;
        } else {
            if (b.front()->typeId() < Exiv2::unsignedByte ||
                b.front()->typeId() > Exiv2::tiffDouble)
                return std::nullopt;
            change.type = std::uint16_t(b.front()->typeId());
            change.value = valueBytes(*b.front(), order);
            const std::uint64_t size =
                std::uint64_t(Exiv2::TypeInfo::typeSize(b.front()->typeId()));
            change.count = size ? std::uint32_t(change.value.size() / qsizetype(size)) : 0;
        }
        changes.push_back(change);
    }
    return changes;
}

template <class Data> bool sameData(const Data &a, const Data &b) {
    if (a.count() != b.count())
        return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j)
        if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString())
            return false;
    return true;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray readBytes(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return file.readAll();
}

// What a metadata-only write started from: the file's bytes and the metadata Exiv2 read.
struct Source {
    QByteArray bytes;
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string xmpPacket;
    std::string comment;
    Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
};

// Writes the EXIF change as a change in place of the source's EXIF block (JPEG's EXIF segment,
// or the whole of a TIFF-based file); the other metadata Exiv2 writes first when it changed.
// The XMP packet of `xmp`, Exiv2's encoding with the rdf:about of the file's packet kept: Exiv2
// writes an empty one, which loses the resource URI an editor gave the photo. False when Exiv2
// cannot encode the data.
bool encodeXmp(const QByteArray &sourceBytes, const Exiv2::XmpData &xmp, std::string *packet) {
    packet->clear();
    if (xmp.empty())
        return true;
    // The file's own packet: Exiv2's copy of it is already its own encoding.
    const qsizetype rdf = sourceBytes.indexOf("<rdf:RDF");
    static const QRegularExpression about(QStringLiteral(R"(rdf:about=(["'])([^"'<>]*)\1)"));
    const auto was = rdf < 0 ? QRegularExpressionMatch()
                             : about.match(QString::fromUtf8(sourceBytes.mid(rdf, 4096)));
    if (!was.hasMatch() || was.captured(2).isEmpty())
        return Exiv2::XmpParser::encode(*packet, xmp) == 0;
    // The XMP toolkit turns an old-style "uuid:" about into an instance ID of its own making;
    // the file had none, and keeps its about instead.
    Exiv2::XmpData data = xmp;
    const auto instance = data.findKey(Exiv2::XmpKey("Xmp.xmpMM.InstanceID"));
    if (instance != data.end() && QString::fromStdString(instance->toString()) == was.captured(2) &&
        !sourceBytes.contains("InstanceID"))
        data.erase(instance);
    if (Exiv2::XmpParser::encode(*packet, data) != 0)
        return false;
    QString text = QString::fromStdString(*packet);
    text.replace(QStringLiteral("rdf:about=\"\""),
                 QStringLiteral("rdf:about=\"%1\"").arg(was.captured(2)));
    *packet = text.toStdString();
    return true;
}

// Exiv2 writes XMP again from what it parsed, which loses a packet it cannot parse and every
// byte of layout; an XMP the change leaves alone is written as the source's packet.
void keepUnchangedXmpPacket(const Source &source, const Collections &c, Exiv2::Image &file) {
    if (sameData(source.xmp, c.xmp) && file.xmpPacket() == source.xmpPacket)
        file.writeXmpFromPacket(true);
}

// A JPEG's photo directory, when a write makes the first one, gets the tags EXIF requires of
// it: the versions, the component order, the colour space (uncalibrated when an ICC profile
// describes the colours) and the pixel size of the frame.
void addRequiredPhotoTags(const Source &source, std::vector<detail::ExifTagChange> &changes,
                          Exiv2::ByteOrder order) {
    for (const Exiv2::Exifdatum &d : source.exif)
        if (d.groupName() == "Photo")
            return;
    const bool makesPhoto = std::any_of(changes.cbegin(), changes.cend(), [](const auto &c) {
        return c.directory == detail::ExifDirectory::Photo && !c.remove;
    });
    if (!makesPhoto)
        return;
    const auto add = [&](std::uint16_t tag, std::uint16_t type, const QByteArray &value) {
        for (const auto &c : changes)
            if (c.directory == detail::ExifDirectory::Photo && c.tag == tag)
                return;
        const qsizetype size = type == 3 ? 2 : type == 4 ? 4 : 1;
        changes.push_back({detail::ExifDirectory::Photo, tag, false, type,
                           std::uint32_t(value.size() / size), value});
    };
    const auto number = [order](std::uint32_t v, int bytes) {
        QByteArray b(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            b[order == Exiv2::littleEndian ? i : bytes - 1 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    add(0x9000, 7, QByteArrayLiteral("0232"));
    add(0x9101, 7, QByteArray("\x01\x02\x03\x00", 4));
    add(0xA000, 7, QByteArrayLiteral("0100"));
    add(0xA001, 3, number(detail::jpegHasIccProfile(source.bytes) ? 0xFFFF : 1, 2));
    if (const auto size = detail::jpegFrameSize(source.bytes)) {
        add(0xA002, 4, number(std::uint32_t(size->first), 4));
        add(0xA003, 4, number(std::uint32_t(size->second), 4));
    }
}

// The XMP (0x02BC) and IPTC (0x83BB) tags of a TIFF-based file, encoded again when they
// changed; false when they cannot be.
bool addTiffPackets(const Source &source, const Collections &c, const Exiv2::Image &file,
                    std::vector<detail::ExifTagChange> &changes) {
    if (source.comment != file.comment())
        return false;
    const auto put = [&](std::uint16_t tag, std::uint16_t type, QByteArray value) {
        std::erase_if(changes, [tag](const auto &c) {
            return c.directory == detail::ExifDirectory::Tiff && c.tag == tag;
        });
        detail::ExifTagChange change{detail::ExifDirectory::Tiff, tag, value.isEmpty()};
        if (!value.isEmpty()) {
            // IPTC-NAA is stored as LONGs: its datasets padded to a multiple of four.
            if (type == 4)
                value.append(QByteArray((4 - value.size() % 4) % 4, '\0'));
            change.type = type;
            change.count = std::uint32_t(type == 4 ? value.size() / 4 : value.size());
            change.value = value;
        }
        changes.push_back(change);
    };
    if (!sameData(source.xmp, c.xmp) || source.xmpPacket != file.xmpPacket()) {
        std::string packet;
        if (!encodeXmp(source.bytes, c.xmp, &packet))
            return false;
        put(0x02BC, 1, QByteArray::fromStdString(packet));
    }
    if (!sameData(source.iptc, c.iptc)) {
        const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(c.iptc);
        put(0x83BB, 4,
            QByteArray(reinterpret_cast<const char *>(iptc.pData_), qsizetype(iptc.size_)));
    }
    return true;
}

// A changed XMP is written from a packet of encodeXmp's, so that its rdf:about stays.
void setChangedXmpPacket(const Source &source, const Collections &c, Exiv2::Image &file) {
    if (sameData(source.xmp, c.xmp) || c.xmp.empty())
        return;
    std::string packet;
    if (encodeXmp(source.bytes, c.xmp, &packet) && !packet.empty()) {
        file.setXmpPacket(packet);
        file.writeXmpFromPacket(true);
    }
}

enum class InPlace { NotServed, Written, Failed };
// A PNG's EXIF is changed in place in its eXIf chunk, in the block's own byte order (Exiv2
// would move it into a non-standard text chunk); its XMP chunk is encoded again in its place
// when XMP changed, and Exiv2's IPTC text chunk taken when IPTC changed.
InPlace writePngInPlace(const QString &path, const Source &source, const Collections &c,
                        Exiv2::Image &file, QString *error) {
    const auto block = detail::pngExif(source.bytes);
    if (!block || source.comment != file.comment())
        return InPlace::NotServed;
    const auto order =
        detail::exifLittleEndian(*block).value_or(true) ? Exiv2::littleEndian : Exiv2::bigEndian;
    const auto changes = exifChanges(source.exif, c.exif, order, false);
    if (!changes)
        return InPlace::NotServed;
    QString why;
    const auto patched =
        detail::patchExif(*block, *changes, std::numeric_limits<std::int32_t>::max(), &why);
    if (!patched)
        return InPlace::NotServed;
    const bool xmpChanged = !sameData(source.xmp, c.xmp) || source.xmpPacket != file.xmpPacket();
    QByteArray base = source.bytes;
    if (!sameData(source.iptc, c.iptc)) {
        // Exiv2 writes the IPTC text chunk; only that chunk is taken from its file.
        file.setExifData(source.exif);
        file.setIptcData(c.iptc);
        file.setXmpData(source.xmp);
        file.writeXmpFromPacket(true);
        file.writeMetadata();
        const auto merged = detail::takePngTextChunks(source.bytes, readBytes(path, error),
                                                      QByteArrayLiteral("Raw profile type iptc"));
        if (!merged)
            return InPlace::Failed;
        base = *merged;
    }
    auto result = detail::replacePngExif(base, *patched);
    if (result && xmpChanged) {
        std::string packet;
        if (!encodeXmp(source.bytes, c.xmp, &packet))
            return InPlace::NotServed;
        result = detail::replacePngXmp(*result, QByteArray::fromStdString(packet));
    }
    if (!result)
        return InPlace::NotServed;
    return writeBytes(path, *result, error) ? InPlace::Written : InPlace::Failed;
}

InPlace writeInPlace(const QString &path, const Source &source, const Collections &c,
                     Exiv2::Image &file, QString *error) {
    if (file.imageType() == Exiv2::ImageType::png)
        return writePngInPlace(path, source, c, file, error);
    const bool isJpeg = file.imageType() == Exiv2::ImageType::jpeg;
    const auto jpeg = isJpeg ? detail::jpegExif(source.bytes) : std::nullopt;
    const bool tiffFile = !isJpeg && detail::exifLittleEndian(source.bytes).has_value() &&
                          file.imageType() != Exiv2::ImageType::orf &&
                          file.imageType() != Exiv2::ImageType::rw2;
    if (!isJpeg && !tiffFile)
        return InPlace::NotServed;
    const bool othersChanged = !sameData(source.iptc, c.iptc) || !sameData(source.xmp, c.xmp) ||
                               source.comment != file.comment() ||
                               source.xmpPacket != file.xmpPacket();

    // A JPEG without EXIF gets a block of its own when the change adds tags.
    const QByteArray tiff =
        jpeg ? jpeg->tiff : (isJpeg ? detail::newJpegExif(source.bytes) : source.bytes);
    const auto order =
        detail::exifLittleEndian(tiff).value_or(true) ? Exiv2::littleEndian : Exiv2::bigEndian;
    auto changes = exifChanges(source.exif, c.exif, order, tiffFile);
    if (!changes)
        return InPlace::NotServed;
    if (isJpeg)
        addRequiredPhotoTags(source, *changes, order);
    // A TIFF keeps XMP and IPTC in tags of its first directory: they change like any other.
    if (tiffFile && othersChanged && !addTiffPackets(source, c, file, *changes))
        return InPlace::NotServed;
    QString why;
    std::optional<QByteArray> patched;
    if (!changes->empty() || tiffFile) {
        patched = detail::patchExif(
            tiff, *changes, isJpeg ? detail::kJpegExifLimit : std::numeric_limits<qsizetype>::max(),
            &why);
        if (!patched)
            return InPlace::NotServed;
    }
    if (tiffFile)
        return writeBytes(path, *patched, error) ? InPlace::Written : InPlace::Failed;
    QByteArray base = source.bytes;
    if (othersChanged) {
        // Exiv2 writes IPTC, XMP and the comment; only the segments of what changed are taken
        // from its file, every other one stays the source's, byte for byte.
        std::set<detail::JpegPart> taken;
        if (!sameData(source.iptc, c.iptc))
            taken.insert(detail::JpegPart::Photoshop);
        if (!sameData(source.xmp, c.xmp) || source.xmpPacket != file.xmpPacket())
            taken.insert(detail::JpegPart::Xmp);
        if (source.comment != file.comment())
            taken.insert(detail::JpegPart::Comment);
        file.setExifData(source.exif);
        file.setIptcData(c.iptc);
        file.setXmpData(c.xmp);
        setChangedXmpPacket(source, c, file);
        file.writeMetadata();
        const QByteArray written = readBytes(path, error);
        const auto merged = detail::mergeJpegParts(source.bytes, written, taken);
        if (!merged) {
            if (error->isEmpty())
                *error = QStringLiteral("the written copy %1 is no JPEG").arg(path);
            return InPlace::Failed;
        }
        base = *merged;
        if (taken.count(detail::JpegPart::Photoshop))
            detail::refreshIptcDigest(base);
    }
    std::optional<QByteArray> result = base;
    if (patched)
        result = detail::jpegExif(base) ? detail::replaceJpegExif(base, *patched)
                                        : detail::insertJpegExif(base, *patched);
    if (!result) {
        *error = QStringLiteral("the changed EXIF block does not fit into %1").arg(path);
        return InPlace::Failed;
    }
    // The picture and what follows it are the source's: a trailer addressed from the start of
    // the file moves with the head.
    detail::shiftAfcpTrailer(*result, result->size() - source.bytes.size());
    return writeBytes(path, *result, error) ? InPlace::Written : InPlace::Failed;
}

// Opens the file with Exiv2, hands its metadata to `change` and writes the result back; the
// picture data is copied as it is. An EXIF change is made in place where it can be (see
// ExifPatch.h), so maker notes and every other byte nobody asked to change keep their offsets;
// Exiv2 writes the rest.
template <class Change> bool rewrite(const QString &path, QString *error, Change &&change) {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, probe.errorString());
        return false;
    }
    Source source;
    source.bytes = probe.readAll();
    probe.close();
    if (detail::looksLikeHeif(source.bytes.left(64))) {
        canWriteProperties(detail::heicType().identifier, error);
        return false;
    }

    bool applied = false;
    const bool written = guarded(
        [&] {
            const std::unique_ptr<Exiv2::Image> exiv2(
                Exiv2::ImageFactory::open(detail::nativePath(path)).release());
            const detail::TypeRow *row = detail::typeOfExiv2(exiv2->imageType());
            if (!row || !canWriteProperties(row->identifier, error))
                return;
            exiv2->readMetadata();
            source.exif = exiv2->exifData();
            source.iptc = exiv2->iptcData();
            source.xmp = exiv2->xmpData();
            source.xmpPacket = exiv2->xmpPacket();
            source.comment = exiv2->comment();
            Collections c{exiv2->exifData(), exiv2->iptcData(), exiv2->xmpData()};
            // Exiv2 reads a DNG as a TIFF; its DNGVersion tag says it is a raw file.
            const bool raw =
                row->raw ||
                source.exif.findKey(Exiv2::ExifKey("Exif.Image.DNGVersion")) != source.exif.end();
            if (!change(c, *exiv2, raw))
                return;
            if (const InPlace way = writeInPlace(path, source, c, *exiv2, error);
                way != InPlace::NotServed) {
                applied = way == InPlace::Written;
                return;
            }
            exiv2->setExifData(c.exif);
            exiv2->setIptcData(c.iptc);
            exiv2->setXmpData(c.xmp);
            setChangedXmpPacket(source, c, *exiv2);
            keepUnchangedXmpPacket(source, c, *exiv2);
            // Exiv2 rewrites the metadata segments and copies the picture data as it is.
            exiv2->writeMetadata();
            applied = true;
        },
        error);
    if (written && !applied && error && error->isEmpty())
        *error = QStringLiteral("%1 is no picture that takes edited properties").arg(path);
    return written && applied;
}

} // namespace

namespace {

// An XMP packet Exiv2's parser rejects is kept byte for byte by a write that leaves XMP alone;
// a write whose values have copies in it (XMP entries, GPS tags and dates that XMP repeats)
// would leave those copies stale, and is refused with the reason.
// The text of the file's XMP packet when Exiv2 could not parse it; none otherwise.
std::optional<QString> unparsedXmp(const Exiv2::Image &file) {
    const std::string &packet = file.xmpPacket();
    if (packet.empty() || !file.xmpData().empty())
        return std::nullopt;
    Exiv2::XmpData parsed;
    if (Exiv2::XmpParser::decode(parsed, packet) == 0 && !parsed.empty())
        return std::nullopt;
    return QString::fromStdString(packet);
}

bool refusedForUnparsedXmp(const QVariantMap &edit, const Exiv2::Image &file, QString *error) {
    const auto unparsed = unparsedXmp(file);
    if (!unparsed)
        return false;
    const QString &text = *unparsed;
    QStringList names;
    for (auto it = edit.cbegin(); it != edit.cend(); ++it) {
        if (it.key().startsWith(u"{XMP") || it.key() == u"{GPS}") {
            names << (it.key() == u"{GPS}" ? QStringLiteral("GPS") : it.key());
            continue;
        }
        for (const QString &entry : it.value().toMap().keys())
            if (entry.contains(u"Date"))
                names << entry;
    }
    static const char *const dateCopies[] = {"DateTime", "CreateDate", "ModifyDate", "DateCreated"};
    for (const QString &name : std::as_const(names)) {
        bool copied = name.startsWith(u"{XMP") || text.contains(name);
        if (name.contains(u"Date"))
            for (const char *copy : dateCopies)
                copied = copied || text.contains(QLatin1String(copy));
        if (copied) {
            *error = QStringLiteral("the photo's XMP packet cannot be read, so its copy of %1 "
                                    "cannot be updated; the photo was left alone")
                         .arg(name);
            return true;
        }
    }
    return false;
}

} // namespace

bool writeProperties(const QString &path, const QVariantMap &edit, QString *error) {
    return rewrite(path, error, [&](Collections &c, Exiv2::Image &file, bool) {
        if (refusedForUnparsedXmp(edit, file, error))
            return false;
        if (!applyEdit(c, edit, error))
            return false;
        if (edit.contains(QStringLiteral("{GPS}")))
            followGpsCopies(c);
        return true;
    });
}

namespace {

// A removal whose tags have copies in an XMP packet Exiv2 cannot parse would leave them there.
bool refusedForUnparsedXmp(Removal removal, const Exiv2::Image &file, QString *error) {
    const auto unparsed = unparsedXmp(file);
    if (!unparsed)
        return false;
    const bool gps = removal == Removal::Gps || removal == Removal::ExifAndGps;
    const bool exif = removal == Removal::Exif || removal == Removal::ExifAndGps;
    if ((gps && unparsed->contains(u"GPS")) || (exif && unparsed->contains(u"exif:"))) {
        *error = QStringLiteral("the photo's XMP packet cannot be read, so the copies of the "
                                "removed tags in it cannot be removed; the photo was left alone");
        return true;
    }
    return false;
}

} // namespace

namespace {

// "All" on a JPEG: the picture alone, its orientation in an EXIF block of its own; every other
// segment and trailer goes (extended and second XMP packets, second IPTC blocks, vendor
// segments, the comment, AFCP and other trailers), which a rewrite of the parsed metadata
// would keep.
bool removeAllFromJpeg(const QString &path, const QByteArray &bytes, QString *error) {
    const auto exif = detail::jpegExif(bytes);
    const std::optional<std::uint16_t> orientation =
        exif ? detail::exifOrientation(exif->tiff) : std::nullopt;
    QByteArray tiff;
    if (orientation) {
        QByteArray value(2, '\0');
        value[0] = char(*orientation & 0xFF); // the new block is little endian
        value[1] = char(*orientation >> 8);
        const auto patched = detail::patchExif(
            detail::newJpegExif(bytes), {{detail::ExifDirectory::Tiff, 0x0112, false, 3, 1, value}},
            detail::kJpegExifLimit, error);
        if (!patched)
            return false;
        tiff = *patched;
    }
    const auto bare = detail::bareJpeg(bytes, tiff);
    if (!bare) {
        *error = QStringLiteral("the JPEG structure of %1 cannot be followed to its end").arg(path);
        return false;
    }
    return writeBytes(path, *bare, error);
}

} // namespace

bool removeProperties(const QString &path, Removal removal, QString *error) {
    if (removal == Removal::Everything) {
        const QByteArray bytes = readBytes(path, error);
        if (detail::jpegLayout(bytes))
            return removeAllFromJpeg(path, bytes, error);
    }
    return rewrite(path, error, [&](Collections &c, Exiv2::Image &file, bool raw) {
        if (refusedForUnparsedXmp(removal, file, error))
            return false;
        removeFrom(c, file, removal, raw);
        return true;
    });
}

} // namespace image
