/*
 * Turns entries of a metadata list back into edits of the listed files and passes each edit to a
 * writer. Of the two entry points, one looks entries up by file name and the other gets them by
 * row; both build one run context and send each item through writeEntry, which picks the writer by
 * the file's routing. The standard writers end in reloadWith, which calls the container's save
 * writer only when the edit holds something. editForEntry therefore runs twice for an item, first
 * to name the fields its container cannot hold and then to write, so it must change nothing but
 * its refusal text.
 */
#include "metadata/lists/MetadataReload.h"

#include "metadata/Containers.h"
#include "metadata/ItemEdit.h"
#include "metadata/lists/MetadataList.h"
#include "metadata/m4a/M4aWriting.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/NativePath.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace metadatalist {
namespace {

// Gives the property-list word for a value's type, for use in refusals. All integer widths share
// one word, and a type not listed falls back to Qt's own name, so an entry that is a plain text is
// called "QString".
QString typeName(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return QStringLiteral("dictionary");
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QStringLiteral("array");
    case QMetaType::QByteArray:
        return QStringLiteral("data");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("real");
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QStringLiteral("integer");
    case QMetaType::QDateTime:
        return QStringLiteral("date");
    default:
        return QString::fromLatin1(value.typeName());
    }
}

// The constant false lets a check store its reason and fail in one return statement. A null
// `refusal` is allowed, as writeEntry passes one when it only wants the edit.
bool refuse(QString *refusal, const QString &reason) {
    if (refusal)
        *refusal = reason;
    return false;
}

// A value the reload reads must be a text: a number or date would be written as some text the
// user never saw.
bool checkText(const QVariantMap &entry, const QString &key, QString *refusal) {
    // A missing key passes: the entry then says nothing about that field, and editForEntry leaves
    // the field alone.
    const auto it = entry.constFind(key);
    if (it == entry.cend() || it->typeId() == QMetaType::QString)
        return true;
    return refuse(refusal, QStringLiteral("the entry's \"%1\" is a %2, not a text; nothing was "
                                          "written")
                               .arg(key, typeName(*it)));
}

std::optional<double> numberIn(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The item keeps magnitude and sign apart: 33.5 with "-" becomes -33.5, and any other sign text,
// the empty one included, leaves the value as it is. This has to match the export's own
// conversion, or an untouched list would compare as changed.
double signedOf(double magnitude, const QString &sign) {
    return sign == u"-" ? -magnitude : magnitude;
}

using F = metadata::MetadataField;

// The field the pane's text field `outlet` shows, or none (the created date, or no field).
std::optional<F> fieldOfOutlet(const char *outlet, bool audio) {
    // Outlet names are compared by content, since the two tables hold separate string pointers.
    // The same field can have one outlet per pane, so `audio` picks the column, and rows without
    // an outlet there are passed over.
    for (const metadata::FieldFacts &f : metadata::fieldTable()) {
        const char *shown = audio ? f.audioOutlet : f.videoOutlet;
        if (shown && qstrcmp(shown, outlet) == 0)
            return f.field;
    }
    return std::nullopt;
}

// What the created-date field of the item's pane shows: the item's date text, or without one
// the audio pane's bare label and the video pane's empty field.
QString shownCreatedDate(const IKImageItem &item, bool audio) {
    // The result is only compared with the entry's text: an audio entry holding the bare label, or
    // a video entry holding an empty text, counts as unchanged when the item has no valid date.
    if (item.fileCreateDate().isValid())
        return item.fileCreateDateStr();
    return audio ? QStringLiteral("Created Date:") : QString();
}

// Adds the entry's position to the edit when it gives latitude and longitude and they (or the
// altitude it gives) differ from the item's own position.
bool typePosition(const IKImageItem &item, const QVariantMap &entry, metadata::MetadataEdit &edit,
                  QString *refusal) {
    const QString latitude = entry.value(kLatitudeKey).toString().trimmed();
    const QString longitude = entry.value(kLongitudeKey).toString().trimmed();
    // True means "not refused", not "position added". With either coordinate missing or blank the
    // whole position is left alone, and an altitude given by itself is ignored.
    if (latitude.isEmpty() || longitude.isEmpty())
        return true;
    const auto lat = numberIn(latitude);
    const auto lon = numberIn(longitude);
    // The limits themselves are accepted: "90" and "-90" pass, "90.5" is refused.
    if (!lat || std::fabs(*lat) > 90)
        return refuse(refusal, QStringLiteral("the entry's latitude \"%1\" is no latitude (-90 to "
                                              "90); nothing was written")
                                   .arg(latitude));
    if (!lon || std::fabs(*lon) > 180)
        return refuse(refusal, QStringLiteral("the entry's longitude \"%1\" is no longitude (-180 "
                                              "to 180); nothing was written")
                                   .arg(longitude));
    // A blank altitude counts as not given, so it does not cause a refusal; any other text has to
    // read as a number.
    const bool hasAltitude =
        entry.contains(kAltitudeKey) && !entry.value(kAltitudeKey).toString().trimmed().isEmpty();
    const QString altitude = entry.value(kAltitudeKey).toString().trimmed();
    const auto alt = hasAltitude ? numberIn(altitude) : std::nullopt;
    if (hasAltitude && !alt)
        return refuse(refusal, QStringLiteral("the entry's altitude \"%1\" is no number of metres; "
                                              "nothing was written")
                                   .arg(altitude));
    const bool located = !item.latitudeFormat().isEmpty() || !item.longtitudeFormat().isEmpty() ||
                         item.filelatitude() != 0 || item.filelongtitude() != 0;
    // The list holds six decimals: a difference below that is the same position.
    const auto same = [](double a, double b, double within) { return std::fabs(a - b) < within; };
    // The export rounds to six decimals, which shifts a value by at most about 5e-7: 48.8583701 is
    // listed as "48.858370", off by 1e-7, and counts as the same. An item without a position skips
    // this test, so that an entry of 0, 0 is still written as a real position.
    if (located && same(*lat, signedOf(item.filelatitude(), item.latitudeFormat()), 5e-7) &&
        same(*lon, signedOf(item.filelongtitude(), item.longtitudeFormat()), 5e-7) &&
        (!alt || same(*alt, signedOf(item.fileAtitude(), item.AtitudeFormat()), 5e-7)))
        return true;
    // Written whole, as a typed position: the item's own altitude when the entry gives none.
    edit.fields.insert(F::Latitude, latitude);
    edit.fields.insert(F::Longitude, longitude);
    // The entry's trimmed text is stored rather than a number formatted anew, so the writer gets
    // the digits the list holds.
    edit.fields.insert(F::Altitude, alt ? altitude : metadata::ownText(item, F::Altitude));
    return true;
}

// Builds the edit and ends in one of three ways: a refused entry is reported as failed, an empty
// edit as skipped, and anything else goes to `writer`. The first two return early, so no output is
// made for them.
void reloadWith(const containers::Writer writer, const IKImageItem &item, const QVariant &entry,
                const writers::WriterContext &context) {
    QString refusal;
    const std::optional<metadata::MetadataEdit> edit = editForEntry(item, entry, &refusal);
    if (!edit) {
        if (context.report)
            context.report->failed(item.filePath(), QString(), refusal);
        return;
    }
    // An entry that holds the file's own values makes no copy.
    if (edit->isEmpty()) {
        if (context.report)
            context.report->skipped(item.filePath(), QStringLiteral("unchanged"));
        return;
    }
    writer(item, *edit, context);
}

// The save writer of the item's container.
void reloadByRow(const IKImageItem &item, const QVariant &entry,
                 const writers::WriterContext &context) {
    if (const containers::ContainerRow *row = containers::forItem(item))
        reloadWith(row->save, item, entry, context);
}

// Holds a pointer to a member instead of a writer, so that one constant table serves whichever
// ReloadWriters the caller passes in.
struct Route {
    writers::ContainerKind kind;
    ReloadWriters::Writer ReloadWriters::*writer;
};
// Both MPEG-4 and other audio lead to the `audio` writer. A kind without a row here keeps
// writeEntry's default, reloadByRow.
constexpr Route kRoutes[] = {
    {writers::ContainerKind::Mp3, &ReloadWriters::mp3},
    {writers::ContainerKind::Flac, &ReloadWriters::flac},
    {writers::ContainerKind::Mpeg4Audio, &ReloadWriters::audio},
    {writers::ContainerKind::OtherAudio, &ReloadWriters::audio},
    {writers::ContainerKind::Mxf, &ReloadWriters::mxf},
    {writers::ContainerKind::Video, &ReloadWriters::video},
};

} // namespace

// Checks the kind, the dictionary and the type of every value it will read before it compares
// anything, so one bad value refuses the whole entry instead of giving a partial edit.
std::optional<metadata::MetadataEdit> editForEntry(const IKImageItem &item, const QVariant &entry,
                                                   QString *refusal) {
    // The file name decides the kind and the path is only the fallback, as in the export, so an
    // item is read back with the same key table it was written with.
    const EntryKind kind =
        entryKindOf(item.fileName().isEmpty() ? item.filePath() : item.fileName());
    if (kind == EntryKind::None) {
        refuse(refusal, QStringLiteral("not an audio or video file"));
        return std::nullopt;
    }
    if (entry.typeId() != QMetaType::QVariantMap) {
        refuse(refusal, QStringLiteral("its entry is a %1, not a dictionary of fields; nothing "
                                       "was written")
                            .arg(typeName(entry)));
        return std::nullopt;
    }
    const QVariantMap values = entry.toMap();
    // Keys without an outlet are not checked because they are never read back: an audio entry's
    // "Keywords" may be of any type.
    for (const TextKey &k : textKeys(kind))
        if (k.outlet && !checkText(values, QString::fromLatin1(k.key), refusal))
            return std::nullopt;
    // Position keys are checked for videos only; in an audio entry they are ignored.
    if (kind == EntryKind::Video)
        for (const QString *key : {&kLatitudeKey, &kLongitudeKey, &kAltitudeKey})
            if (!checkText(values, *key, refusal))
                return std::nullopt;

    const bool audio = kind == EntryKind::Audio;
    metadata::MetadataEdit edit;
    for (const TextKey &k : textKeys(kind)) {
        const QString key = QString::fromLatin1(k.key);
        if (!k.outlet || !values.contains(key))
            continue;
        const QString text = values.value(key).toString();
        // Only differences enter the edit. With the item's own title "A", an entry title "A" adds
        // nothing, while an empty one adds an empty text. A key absent from the entry never gets
        // this far.
        if (const auto field = fieldOfOutlet(k.outlet, audio)) {
            if (text != metadata::ownText(item, *field))
                edit.fields.insert(*field, text);
        } else if (text != shownCreatedDate(item, audio)) {
            // Reached for an outlet that the field table does not know, which is how the created
            // date is told from the ordinary fields.
            edit.createdDate = text;
        }
    }
    // An MPEG-4 track-number item holds numbers only; its writer would leave other text out
    // and the copy would pass for reloaded.
    if (audio && writers::extensionKindOf(item.filePath()) == writers::ContainerKind::Mpeg4Audio &&
        edit.fields.contains(F::Track)) {
        // Only a changed track number gets here, so a file's own odd text does not block its other
        // fields. An empty text passes.
        const QString track = edit.fields.value(F::Track);
        if (!track.isEmpty() && !writers::isTrackNumberText(track)) {
            refuse(refusal, QStringLiteral("the entry's track number \"%1\" is no number (\"3\" "
                                           "or \"3/12\"); nothing was written")
                                .arg(track));
            return std::nullopt;
        }
    }
    // Runs last because it adds to the same edit; a refusal here discards the text changes
    // gathered above as well.
    if (kind == EntryKind::Video && !typePosition(item, values, edit, refusal))
        return std::nullopt;
    // The list's artwork is not read back, and a picture dropped on the pane earlier stays out
    // of the copy as well: the edit holds none.
    return edit;
}

void reloadMp3Item(const IKImageItem &item, const QVariant &entry,
                   const writers::WriterContext &context) {
    reloadByRow(item, entry, context);
}

void reloadFlacItem(const IKImageItem &item, const QVariant &entry,
                    const writers::WriterContext &context) {
    reloadByRow(item, entry, context);
}

void reloadAudioItem(const IKImageItem &item, const QVariant &entry,
                     const writers::WriterContext &context) {
    reloadByRow(item, entry, context);
}

void reloadMxfItem(const IKImageItem &item, const QVariant &entry,
                   const writers::WriterContext &context) {
    reloadByRow(item, entry, context);
}

void reloadVideoItem(const IKImageItem &item, const QVariant &entry,
                     const writers::WriterContext &context) {
    reloadByRow(item, entry, context);
}

const ReloadWriters &ReloadWriters::standard() {
    // The order must follow the member declaration mp3, flac, audio, mxf, video. All five have the
    // same type, so the compiler would accept a swapped pair.
    static const ReloadWriters writers{reloadMp3Item, reloadFlacItem, reloadAudioItem,
                                       reloadMxfItem, reloadVideoItem};
    return writers;
}

namespace {

// As a save does: the run claims its outputs afresh, and no output may replace a listed file.
writers::WriterContext runContext(const QList<IKImageItemPtr> &items,
                                  const writers::WriterContext &context) {
    // Works on a copy, so the caller's context keeps its own claims and sources.
    writers::WriterContext run = context;
    run.claims = std::make_shared<writers::OutputClaims>();
    auto sources = std::make_shared<NativePath::PlaceSet>();
    // Takes in all items of the list, not just the rows being reloaded, so files that were not
    // chosen are protected too.
    for (const auto &item : items)
        if (item)
            sources->add(item->filePath());
    run.listedSources = std::move(sources);
    return run;
}

// Writes one item with its entry through the reload writer of its route.
void writeEntry(const IKImageItem &item, const QVariant &entry, const writers::WriterContext &run,
                const ReloadWriters &writers) {
    // Without a report the failure is silent, but the callers below still return without writing.
    const auto fail = [&](const QString &reason) {
        if (run.report)
            run.report->failed(item.filePath(), QString(), reason);
    };
    const writers::Routing routing = writers::routingOf(item.filePath());
    if (!routing.refusal.isEmpty()) {
        fail(routing.refusal);
        return;
    }
    // A container with a route of its own is reloaded by its row's save writer.
    static const ReloadWriters::Writer byRow = reloadByRow;
    // Points at a writer rather than copying the std::function. The default is static, so the
    // pointer stays valid until the call at the end.
    const ReloadWriters::Writer *writer = &byRow;
    for (const Route &r : kRoutes)
        if (r.kind == routing.kind)
            writer = &(writers.*r.writer);
    // Calling an empty std::function throws std::bad_function_call, so a ReloadWriters with an
    // unset member ends in a failed line instead.
    if (!*writer) {
        fail(QStringLiteral("no reload writer for this kind of file"));
        return;
    }
    // The fields of the entry that the file's container cannot hold are named on its line,
    // as a save names them; a file that takes nothing of its entry is not written.
    writers::WriterContext itemContext = run;
    const auto container = metadata::containerOf(item.filePath());
    // A refused entry is deliberately not reported here: it falls through to the writer, and the
    // standard ones report the reason themselves. Reporting it twice would break the count of one
    // line per item.
    if (const auto entryEdit = editForEntry(item, entry, nullptr);
        entryEdit && container && run.report) {
        const metadata::MetadataEdit &edit = *entryEdit;
        const QStringList notHeld = metadata::fieldsNotHeld(edit, *container);
        if (!notHeld.isEmpty()) {
            const QString note = writers::notHeldText(notHeld, *container);
            // With two changed fields and neither held, nothing is left to write and the item
            // fails. With one of them held, or a created date in the edit, it is written and the
            // note goes along.
            if (!edit.createdDate && edit.fields.size() == notHeld.size()) {
                fail(note + u"; the file was not written"_qs);
                return;
            }
            // Changes this item's copy of the context only, so the note does not carry over to
            // later items.
            itemContext.report = writers::reportNaming(run.report, note);
        }
    }
    (*writer)(item, entry, itemContext);
}

} // namespace

// Works in two passes: the first collects the usable rows and groups their files by entry key, the
// second writes. A shared key is known only once every row has been seen, so writing in the first
// pass could give a file an entry that a later one also claims.
int reloadFromList(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                   const QVariantMap &list, const writers::WriterContext &context,
                   const ReloadWriters &writers) {
    const writers::WriterContext run = runContext(items, context);

    QList<int> chosen;
    QHash<QString, QStringList> sharing; // entry key -> the files of the run named so
    for (int row : rows) {
        if (row < 0 || row >= items.size() || !items[row])
            continue;
        const IKImageItem &item = *items[row];
        if (entryKindOf(item.fileName().isEmpty() ? item.filePath() : item.fileName()) ==
            EntryKind::None)
            continue;
        chosen << row;
        // "a.mp3" and "a.wav" both land under "a", which makes the second pass fail both.
        sharing[entryKeyOf(item)] << item.filePath();
    }

    int lines = 0;
    for (int row : chosen) {
        const IKImageItem &item = *items[row];
        // Counted before the outcome is known, since failed and skipped items get a report line as
        // well.
        ++lines;
        const QString key = entryKeyOf(item);
        const auto fail = [&](const QString &reason) {
            if (run.report)
                run.report->failed(item.filePath(), QString(), reason);
        };
        if (!list.contains(key)) {
            fail(QStringLiteral("the list has no entry \"%1\"").arg(key));
            continue;
        }
        // Stricter than the export, where the first file keeps the entry and only later ones are
        // left out: here no file of the group is written.
        if (const QStringList &named = sharing.value(key); named.size() > 1) {
            QStringList others;
            for (const QString &path : named)
                if (path != item.filePath())
                    others << NativePath::shown(QFileInfo(path).fileName());
            fail(QStringLiteral("%1 shares the entry \"%2\" with %3: which file it belongs to "
                                "cannot be told, so neither was written")
                     .arg(item.fileName(), key, others.join(QStringLiteral(", "))));
            continue;
        }
        writeEntry(item, list.value(key), run, writers);
    }
    return lines;
}

// Each entry comes already tied to its row, so names are not looked up and files sharing a name
// are no obstacle. One run context spans all entries, which lets them share its claims.
int reloadEntries(const QList<IKImageItemPtr> &items,
                  const QList<std::pair<int, QVariant>> &entries,
                  const writers::WriterContext &context, const ReloadWriters &writers) {
    const writers::WriterContext run = runContext(items, context);
    int lines = 0;
    for (const auto &[row, entry] : entries) {
        // Rows out of range or without an item are dropped uncounted. Unlike in reloadFromList, an
        // item of neither kind is counted and passed on.
        if (row < 0 || row >= items.size() || !items[row])
            continue;
        ++lines;
        writeEntry(*items[row], entry, run, writers);
    }
    return lines;
}

} // namespace metadatalist
