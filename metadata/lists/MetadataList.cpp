#include "metadata/lists/MetadataList.h"

#include "core/MediaKinds.h"
#include "metadata/lists/ExportOutput.h"
#include "platform/NativePath.h"
#include "platform/plist/PropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

namespace metadatalist {
namespace {

// The audio entry's keys. "Track Number" is the track number (TRCK, trkn, TRACKNUMBER, ITRK);
// "Album Artist" is the album artist, its own key beside it.
const QList<TextKey> kAudioKeys = {
    {"Created Date", &IKImageItem::fileCreateDateStr, "createdDatelab"},
    {"Record Date", &IKImageItem::shootDateStr, "recordDatelab"},
    {"Title", &IKImageItem::fileTitle, "titlelab"},
    {"Subtitle", &IKImageItem::fileSubTitle, "subtitlelab"},
    {"Artist", &IKImageItem::fileArist, "artistlab"},
    {"Album", &IKImageItem::fileAblumName, "abulmlab"},
    {"Release Year", &IKImageItem::fileReleasedYear, "releaseYearlab"},
    {"Copyright", &IKImageItem::fileCopyright, "copyrightlab"},
    {"Keywords", &IKImageItem::fileKeyWords, nullptr}, // the audio pane has no keywords field
    {"Publisher", &IKImageItem::filePublisher, "publishlab"},
    {"Track Number", &IKImageItem::trackNumber, "trackNumberField"},
    {"Disc Number", &IKImageItem::discNumber, "discNumberField"},
    {"Genre", &IKImageItem::fileGenre, "genrelab"},
    {"Album Artist", &IKImageItem::fileAlbumArist, "ablumAristlab"},
    {"Composer", &IKImageItem::fileComposer, "composerlab"},
    {"Band", &IKImageItem::fileBand, "bandlab"},
    {"Comments", &IKImageItem::fileComments, "commentslab"},
    {"Lyrics", &IKImageItem::fileLyricist, "lyricslab"},
};

// The video entry's text keys; the position and the artwork are written apart. "Album" is not
// exported for videos but a list that gives one is read back into the album field.
const QList<TextKey> kVideoKeys = {
    {"Created Date", &IKImageItem::fileCreateDateStr, "mediaCreatedDate"},
    {"Camera Date", &IKImageItem::shootDateStr, "mediaShootDate"},
    {"Title", &IKImageItem::fileTitle, "mediaTitle"},
    {"Artist", &IKImageItem::fileArist, "mediaArtist"},
    {"Publisher", &IKImageItem::filePublisher, "mediaReleaseYear"},
    {"Director", &IKImageItem::fileDirector, "mediaMake"},
    {"Copyright", &IKImageItem::fileCopyright, "mediaCopyright"},
    {"Keywords", &IKImageItem::fileKeyWords, "mediakeywords"},
    {"Producer", &IKImageItem::fileproducer, "mediaProducer"},
    {"Actors", &IKImageItem::fileActor, "mediaModel"},
    {"Description", &IKImageItem::fileDescription, "mediaSoftware"},
    {"Genre", &IKImageItem::fileGenre, "mediaGenre"},
    {"Album", nullptr, "mediaAlumArtis"},
};

const QList<TextKey> kNoKeys;

constexpr qint64 kMaxListBytes = 512LL * 1024 * 1024;

// The position keys in the order they are written.
const QString *const kPositionKeys[] = {&kAltitudeKey, &kLatitudeKey, &kLongitudeKey};

bool chosen(const std::optional<QStringList> &fields, const QString &key) {
    return !fields || fields->contains(key);
}

double signedOf(double magnitude, const QString &sign) {
    return sign == u"-" ? -magnitude : magnitude;
}

// The TIFF form of the artwork, as the list stores it (LZW-compressed, which every TIFF reader
// takes); empty when it cannot be encoded.
QByteArray tiffOf(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1);
    if (!writer.write(image))
        return {};
    return bytes;
}

void addPosition(QVariantMap &entry, const IKImageItem &item,
                 const std::optional<QStringList> &fields) {
    // A position read from the file sets its signs; a latitude or longitude of 0 is then a real
    // position on the equator or the prime meridian and is kept. Without signs only values other
    // than 0 are taken as a position.
    const bool located = !item.latitudeFormat().isEmpty() || !item.longtitudeFormat().isEmpty() ||
                         item.filelatitude() != 0 || item.filelongtitude() != 0;
    const bool hasAltitude = !item.AtitudeFormat().isEmpty() || item.fileAtitude() != 0;
    const double values[] = {signedOf(item.fileAtitude(), item.AtitudeFormat()),
                             signedOf(item.filelatitude(), item.latitudeFormat()),
                             signedOf(item.filelongtitude(), item.longtitudeFormat())};
    const bool present[] = {hasAltitude, located, located};
    for (int i = 0; i < 3; ++i)
        if (present[i] && chosen(fields, *kPositionKeys[i]))
            entry.insert(*kPositionKeys[i], QString::asprintf("%lf", values[i]));
}

} // namespace

EntryKind entryKindOf(const QString &path) {
    const QString extension = QFileInfo(path).suffix();
    if (MediaKinds::audioExtensionIndex(extension) >= 0)
        return EntryKind::Audio;
    if (MediaKinds::videoExtensionIndex(extension) >= 0)
        return EntryKind::Video;
    return EntryKind::None;
}

const QList<TextKey> &textKeys(EntryKind kind) {
    switch (kind) {
    case EntryKind::Audio:
        return kAudioKeys;
    case EntryKind::Video:
        return kVideoKeys;
    case EntryKind::None:
        break;
    }
    return kNoKeys;
}

QStringList exportKeys() {
    QStringList keys;
    for (const TextKey &k : kAudioKeys)
        keys << QString::fromLatin1(k.key);
    for (const TextKey &k : kVideoKeys)
        if (k.field && !keys.contains(QLatin1String(k.key)))
            keys << QString::fromLatin1(k.key);
    keys << kArtworkDataKey << kAltitudeKey << kLatitudeKey << kLongitudeKey;
    return keys;
}

std::optional<QStringList> checkedKeys(const QStringList &names, QString *unknown) {
    const QStringList known = exportKeys();
    QStringList keys;
    for (const QString &name : names) {
        const QString key = name.trimmed();
        if (key.isEmpty())
            continue;
        if (!known.contains(key)) {
            if (unknown)
                *unknown = key;
            return std::nullopt;
        }
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

QString entryKeyOf(const IKImageItem &item) {
    const QString name =
        item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QVariantMap entryFor(const IKImageItem &item, const std::optional<QStringList> &fields) {
    const EntryKind kind =
        entryKindOf(item.fileName().isEmpty() ? item.filePath() : item.fileName());
    QVariantMap entry;
    for (const TextKey &k : textKeys(kind)) {
        const QString key = QString::fromLatin1(k.key);
        if (!k.field || !chosen(fields, key))
            continue;
        const QString &value = (item.*k.field)();
        if (!value.isNull())
            entry.insert(key, value);
    }
    if (kind == EntryKind::Video) {
        if (!item.fileImage().isNull() && chosen(fields, kArtworkDataKey))
            if (const QByteArray tiff = tiffOf(item.fileImage()); !tiff.isEmpty())
                entry.insert(kArtworkDataKey, tiff);
        addPosition(entry, item, fields);
    }
    return entry;
}

ListExport exportList(const QList<IKImageItemPtr> &items, const QString &storage,
                      const std::optional<QStringList> &fields, bool keepEarlierResults) {
    ListExport result;
    QVariantMap root;
    QHash<QString, QString> keyOwners; // entry key -> the file that has it
    for (const IKImageItemPtr &item : items) {
        if (!item)
            continue;
        const QString source = item->filePath();
        const QVariantMap entry = entryFor(*item, fields);
        if (entry.isEmpty()) {
            if (entryKindOf(item->fileName().isEmpty() ? source : item->fileName()) ==
                EntryKind::None)
                result.notMedia.append({source, QStringLiteral("not an audio or video file")});
            else
                result.skipped.append({source, QStringLiteral("none of the chosen fields")});
            continue;
        }
        const QString key = entryKeyOf(*item);
        if (const auto owner = keyOwners.constFind(key); owner != keyOwners.cend()) {
            result.collisions.append(
                {source, QStringLiteral("its entry \"%1\" is taken by %2: files whose names differ "
                                        "only by extension share one entry, so it was left out")
                             .arg(key, NativePath::shown(owner.value()))});
            continue;
        }
        keyOwners.insert(key, source);
        root.insert(key, entry);
    }
    result.entries = int(root.size());
    const std::optional<QByteArray> xml = plist::toXml(root, &result.error);
    if (!xml)
        return result;
    result.path = exportNameFor(QDir(storage).filePath(kListFileName), {}, keepEarlierResults);
    result.ok = writeWhole(result.path, *xml, &result.error);
    return result;
}

std::optional<QVariantMap> readList(const QString &path, QString *error) {
    QString why;
    // The list carries the videos' artwork as TIFF data, so a list of a few hundred videos passes
    // the general limit of property-list reads; the reload must read every list the export wrote.
    const std::optional<QVariant> root = plist::readFile(path, &why, kMaxListBytes);
    if (!root) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    if (root->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = QStringLiteral("the list's root is no dictionary of entries");
        return std::nullopt;
    }
    return root->toMap();
}

} // namespace metadatalist
