#include "platform/image/ImageDestination.h"

#include "platform/image/Exiv2Headers.h"
#include "platform/image/HeifReader.h"
#include "platform/image/ImageTypes.h"
#include "platform/image/PropertyTable.h"

#include <QFile>

namespace image {

using detail::guarded;

bool canWriteProperties(const QString &type, QString *reason) {
    const detail::TypeRow *row = detail::typeOfIdentifier(type);
    const QString name = row ? QString::fromLatin1(row->name) : type;
    bool writable = false;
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
    for (auto it = data.begin(); it != data.end();)
        it = it->key().rfind(prefix, 0) == 0 ? data.erase(it) : std::next(it);
}

template <class Data> void eraseKey(Data &data, const std::string &key) {
    for (auto it = data.begin(); it != data.end();)
        it = it->key() == key ? data.erase(it) : std::next(it);
}

struct Collections {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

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

bool applyEdit(Collections &c, const QVariantMap &edit, QString *error) {
    for (auto it = edit.cbegin(); it != edit.cend(); ++it) {
        const QString &name = it.key();
        // The pixel size describes the picture, which stays the source's.
        if (name == u"PixelWidth" || name == u"PixelHeight")
            continue;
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

bool writeProperties(const QString &path, const QVariantMap &edit, QString *error) {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, probe.errorString());
        return false;
    }
    if (detail::looksLikeHeif(probe.read(64))) {
        canWriteProperties(detail::heicType().identifier, error);
        return false;
    }
    probe.close();

    bool applied = false;
    const bool written = guarded(
        [&] {
            const std::unique_ptr<Exiv2::Image> exiv2(
                Exiv2::ImageFactory::open(detail::nativePath(path)).release());
            const detail::TypeRow *row = detail::typeOfExiv2(exiv2->imageType());
            if (!row || !canWriteProperties(row->identifier, error))
                return;
            exiv2->readMetadata();
            Collections c{exiv2->exifData(), exiv2->iptcData(), exiv2->xmpData()};
            if (!applyEdit(c, edit, error))
                return;
            exiv2->setExifData(c.exif);
            exiv2->setIptcData(c.iptc);
            exiv2->setXmpData(c.xmp);
            // Exiv2 rewrites the metadata segments and copies the picture data as it is.
            exiv2->writeMetadata();
            applied = true;
        },
        error);
    if (written && !applied && error && error->isEmpty())
        *error = QStringLiteral("%1 is no picture that takes edited properties").arg(path);
    return written && applied;
}

} // namespace image
