#pragma once

#include "core/IKImageItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The metadata list: an XML property list "metadata.plist" in the storage location whose root
// dictionary holds one entry per exported audio or video file, keyed by the file's name without
// its extension. An entry holds the file's fields as texts under the keys below ("Title",
// "Camera Date" ...), its artwork as TIFF data under "Artwork Data" (videos) and its position as
// signed decimal degrees. The reload reads such a list back into copies of the files.
namespace metadatalist {

inline const QString kListFileName = QStringLiteral("metadata.plist");
inline const QString kArtworkDataKey = QStringLiteral("Artwork Data");
inline const QString kLatitudeKey = QStringLiteral("Latitude");
inline const QString kLongitudeKey = QStringLiteral("Longitude");
inline const QString kAltitudeKey = QStringLiteral("Altitude");

enum class EntryKind { None, Audio, Video };
// Audio when the extension is on the audio list (tested first), else video when on the video
// list, else none.
EntryKind entryKindOf(const QString &path);

// One text key of an entry: the record field it is exported from (none: read back only) and
// the detail pane's field a reload types it into (none: exported only).
struct TextKey {
    const char *key;
    const QString &(IKImageItem::*field)() const;
    const char *outlet;
};
// The text keys of audio and of video entries, in the order they are written.
const QList<TextKey> &textKeys(EntryKind kind);

// Every key an export can write, audio keys first, then the video keys not among them.
QStringList exportKeys();
// The known keys among `names`, or the first unknown one in `unknown`.
std::optional<QStringList> checkedKeys(const QStringList &names, QString *unknown);

// The entry of `item`: every key of its kind whose field is present (an empty text is written),
// limited to `fields` when given. Empty for an item of neither kind or without any key.
QVariantMap entryFor(const IKImageItem &item, const std::optional<QStringList> &fields = {});
// The key of an item's entry: its file name without the extension ("a.b.mp3" -> "a.b").
QString entryKeyOf(const IKImageItem &item);

struct Refusal {
    QString source;
    QString reason;
};

struct ListExport {
    bool ok = false;
    QString path;  // the list written
    QString error; // why it was not
    int entries = 0;
    // Later files whose entry key an earlier file of the export already took; not written.
    QList<Refusal> collisions;
    // Files of neither kind.
    QList<Refusal> notMedia;
    // Files without any of the chosen fields.
    QList<Refusal> skipped;
};
// Writes the list of `items` into `storage` (made when missing), an empty root when none has an
// entry. The list replaces only an earlier list of ClipHarbor's; with `keepEarlierResults`, or
// when a file the user put there has the name, it goes to the first free "metadata 2.plist".
ListExport exportList(const QList<IKImageItemPtr> &items, const QString &storage,
                      const std::optional<QStringList> &fields, bool keepEarlierResults);

// The root dictionary of the list at `path`; none with `error` when the file does not read as a
// property list (empty input included) or holds no dictionary.
std::optional<QVariantMap> readList(const QString &path, QString *error);

} // namespace metadatalist
