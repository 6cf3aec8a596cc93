/*
 * Rewrites the EXIF, IPTC and XMP data of a picture file through Exiv2, either merging in a map of
 * edits or erasing chosen kinds of metadata. Both public calls go through rewrite, which refuses
 * formats Exiv2 cannot write, copies the three metadata sets into a Collections, lets a callback
 * change that copy, and writes it back only when the callback returns true. applyEdit turns map
 * entries into Exiv2 keys, while removeFrom mostly works by key prefix. writeProperties runs
 * followGpsCopies after applyEdit, because the XMP copies are derived from the EXIF tags as
 * edited.
 */
#include "platform/image/ImageDestination.h"

#include "platform/image/Exiv2Headers.h"
#include "platform/image/HeifReader.h"
#include "platform/image/ImageTypes.h"
#include "platform/image/PropertyTable.h"

#include <QFile>

#include <optional>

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

// Opens the file with Exiv2, hands its metadata to `change` and writes the result back; the
// picture data is copied as it is.
template <class Change> bool rewrite(const QString &path, QString *error, Change &&change) {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, probe.errorString());
        return false;
    }
    if (detail::looksLikeHeif(probe.read(64))) {
        // Called for its error text only: the answer for HEIC is always no.
        canWriteProperties(detail::heicType().identifier, error);
        return false;
    }
    // Closed before Exiv2 opens the same path for rewriting.
    probe.close();

    // The lambda can return early without an exception, and `written` is then still true.
    // `applied` is set only after writeMetadata, so it tells a finished write from a refusal.
    bool applied = false;
    const bool written = guarded(
        [&] {
            const std::unique_ptr<Exiv2::Image> exiv2(
                Exiv2::ImageFactory::open(detail::nativePath(path)).release());
            const detail::TypeRow *row = detail::typeOfExiv2(exiv2->imageType());
            if (!row || !canWriteProperties(row->identifier, error))
                return;
            // The existing metadata must be read first: the sets handed back below replace the
            // file's, and unread data would be lost.
            exiv2->readMetadata();
            Collections c{exiv2->exifData(), exiv2->iptcData(), exiv2->xmpData()};
            if (!change(c, *exiv2, row->raw))
                return;
            exiv2->setExifData(c.exif);
            exiv2->setIptcData(c.iptc);
            exiv2->setXmpData(c.xmp);
            // Exiv2 rewrites the metadata segments and copies the picture data as it is.
            exiv2->writeMetadata();
            applied = true;
        },
        error);
    // Covers a refusal that left no text, such as a type without a table row; a more exact message
    // already in `error` is kept.
    if (written && !applied && error && error->isEmpty())
        *error = QStringLiteral("%1 is no picture that takes edited properties").arg(path);
    return written && applied;
}

} // namespace

// `error` must point to a string, because rewrite and applyEdit assign through it directly.
bool writeProperties(const QString &path, const QVariantMap &edit, QString *error) {
    return rewrite(path, error, [&](Collections &c, Exiv2::Image &, bool) {
        if (!applyEdit(c, edit, error))
            return false;
        // This also holds for a null "{GPS}" group, whose removal takes the XMP copies along.
        if (edit.contains(QStringLiteral("{GPS}")))
            followGpsCopies(c);
        return true;
    });
}

// The callback always returns true: having nothing to erase is no failure, and the file is written
// back all the same.
bool removeProperties(const QString &path, Removal removal, QString *error) {
    return rewrite(path, error, [&](Collections &c, Exiv2::Image &file, bool raw) {
        removeFrom(c, file, removal, raw);
        return true;
    });
}

} // namespace image
