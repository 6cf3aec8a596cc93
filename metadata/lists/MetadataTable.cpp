/*
 * Turns media items into the rows of a CSV table, and such a table back into edits of those items.
 * On export the kinds of the files decide the columns, the columns decide the cells of a row, and
 * finish() commits the staged rows, so a TableExport is built, filled with add() and finished
 * once. On reload readTable checks the header, entriesFromTable pairs rows with items without
 * writing any file, and reloadFromTable reports the failures and hands the rest to reloadEntries.
 * The two directions meet in the keys: the header drops their spaces, and comparable() lets the
 * reader find them again.
 */
#include "metadata/lists/MetadataTable.h"

#include "metadata/lists/ExportOutput.h"
#include "metadata/writers/WriteReport.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace metadatalist {
namespace {

// A key whose row has no field for this kind does not count, so it earns no column through this
// kind.
bool hasKey(EntryKind kind, const QString &key) {
    for (const TextKey &k : textKeys(kind))
        if (k.field && key == QLatin1String(k.key))
            return true;
    return false;
}

bool isPositionKey(const QString &key) {
    return key == kLatitudeKey || key == kLongitudeKey || key == kAltitudeKey;
}

// A column's name as compared with the keys: without a group ("QuickTime:Title", as exiftool
// -G writes it), spaces and case ("CameraDate" is "Camera Date").
QString comparable(QString name) {
    // The last colon counts, so a name with several groups loses them all: "A:B:Camera Date" ends
    // as "cameradate".
    if (const qsizetype colon = name.lastIndexOf(u':'); colon >= 0)
        name = name.mid(colon + 1);
    name.remove(u' ');
    return name.toCaseFolded();
}

// The keys a reload reads, by their comparable form: every key a pane takes, and the position.
const QHash<QString, QString> &readKeys() {
    // Built on the first call and then shared. Both sides of a lookup must go through
    // comparable(), while the value keeps the key's own spelling, which the entries need.
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> k;
        for (EntryKind kind : {EntryKind::Audio, EntryKind::Video})
            for (const TextKey &key : textKeys(kind))
                if (key.outlet)
                    k.insert(comparable(QLatin1String(key.key)), QString::fromLatin1(key.key));
        for (const QString *key : {&kLatitudeKey, &kLongitudeKey, &kAltitudeKey})
            k.insert(comparable(*key), *key);
        return k;
    }();
    return keys;
}

// A dot in first place starts a name, not an extension: ".mp3" stays whole, while "a.b.mp3" gives
// "a.b".
QString stemOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Compares paths as text: relative ones are resolved against the current directory and "." and
// ".." are folded, but symbolic links are not followed and case still counts.
QString samePlace(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QStringList tableColumns(const QList<EntryKind> &kinds, const std::optional<QStringList> &fields) {
    QStringList columns{kSourceFileColumn};
    const bool videos = kinds.contains(EntryKind::Video);
    for (const QString &key : exportKeys()) {
        // Without a field list no key is filtered out; an empty list is different and leaves
        // SourceFile as the only column.
        if (key == kArtworkDataKey || (fields && !fields->contains(key)))
            continue;
        const bool listed = std::any_of(kinds.begin(), kinds.end(),
                                        [&](EntryKind kind) { return hasKey(kind, key); });
        if (listed || (videos && isPositionKey(key)))
            columns << key;
    }
    return columns;
}

QList<EntryKind> kindsOf(const QStringList &paths) {
    QList<EntryKind> kinds;
    for (const QString &path : paths) {
        const EntryKind kind = entryKindOf(path);
        if (kind != EntryKind::None && !kinds.contains(kind))
            kinds << kind;
        // Audio and video are the two kinds that can be collected, so the remaining paths cannot
        // add anything.
        if (kinds.size() == 2)
            break;
    }
    return kinds;
}

TableExport::TableExport(const QString &storage, QStringList columns, bool keepEarlierResults)
    : columns_(std::move(columns)), keepEarlierResults_(keepEarlierResults),
      table_(std::make_unique<StagedTable>(storage)) {
    // The first column must be SourceFile: it is cut off here, and add() fills it from the path
    // instead of from the entry.
    fields_ = columns_.mid(1);
    wanted_ = QDir(storage).filePath(kTableFileName);
    // The header names the keys without their spaces ("Created Date" as "CreatedDate"): exiftool
    // takes only word characters in a column's name and refuses the whole table otherwise.
    QStringList header;
    for (const QString &key : std::as_const(columns_))
        header << QString(key).remove(u' ');
    table_->writeRow(header);
}

TableExport::~TableExport() = default;

// The file name decides the kind, with the path standing in when the name is empty; exportTable
// chooses the same way, so columns and rows agree on the kinds.
void TableExport::add(const IKImageItem &item) {
    const QString source = item.filePath();
    if (entryKindOf(item.fileName().isEmpty() ? source : item.fileName()) == EntryKind::None) {
        result_.notMedia.append({source, QStringLiteral("not an audio or video file")});
        return;
    }
    const QVariantMap entry = entryFor(item, fields_);
    QStringList cells;
    cells.reserve(columns_.size());
    cells << NativePath::shown(source);
    // Values are looked up by the key with its spaces, not by the header's spelling. A key the
    // entry lacks becomes an empty cell, which keeps the row as wide as the header and leaves that
    // field alone on reload.
    for (qsizetype i = 1; i < columns_.size(); ++i)
        cells << entry.value(columns_[i]).toString();
    if (table_->writeRow(cells))
        ++result_.entries;
}

ListExport TableExport::finish() {
    // Moves the collected counts and refusals out, so this must come after the last add() and only
    // once.
    ListExport result = std::move(result_);
    result.path = exportNameFor(wanted_, {}, keepEarlierResults_);
    result.ok = table_->commit(result.path);
    if (!result.ok)
        result.error = table_->error();
    return result;
}

ListExport exportTable(const QList<IKImageItemPtr> &items, const QString &storage,
                       const std::optional<QStringList> &fields, bool keepEarlierResults) {
    // The kinds must be known before the first row, since the header is written in the
    // constructor; hence two passes over the items, both skipping null ones.
    QStringList paths;
    for (const IKImageItemPtr &item : items)
        if (item)
            paths << (item->fileName().isEmpty() ? item->filePath() : item->fileName());
    TableExport table(storage, tableColumns(kindsOf(paths), fields), keepEarlierResults);
    for (const IKImageItemPtr &item : items)
        if (item)
            table.add(*item);
    return table.finish();
}

std::optional<csv::Table> readTable(const QString &path, QString *error) {
    std::optional<csv::Table> table = csv::readFile(path, error);
    if (!table)
        return std::nullopt;
    // The whole name is compared, ignoring case only: "sourcefile" passes, but a name with a group
    // in front does not. entriesFromTable looks for the column by the same test.
    const bool named =
        std::any_of(table->header.begin(), table->header.end(), [](const QString &c) {
            return c.compare(kSourceFileColumn, Qt::CaseInsensitive) == 0;
        });
    if (!named) {
        if (error)
            *error = QStringLiteral("line 1: the table has no SourceFile column to match its rows "
                                    "with files");
        return std::nullopt;
    }
    return table;
}

// Works in passes: map the columns, index the rows, find the rows that selected files own by path,
// match the files, then build the entries. The later passes depend on the earlier ones being
// complete for the whole selection.
TableEntries entriesFromTable(const csv::Table &table, const QList<IKImageItemPtr> &items,
                              const QList<int> &rows) {
    TableEntries result;
    qsizetype sourceColumn = -1;
    QList<std::pair<qsizetype, QString>> keyColumns; // column, the key it names
    QSet<QString> taken;
    for (qsizetype c = 0; c < table.header.size(); ++c) {
        const QString &name = table.header[c];
        if (name.compare(kSourceFileColumn, Qt::CaseInsensitive) == 0) {
            sourceColumn = c;
            continue;
        }
        const QString key = readKeys().value(comparable(name));
        // Two columns for one key ("Title" and "QuickTime:Title"): the first is read.
        if (key.isEmpty() || taken.contains(key)) {
            // A column with a blank name is skipped without being listed as ignored.
            if (!name.isEmpty())
                result.ignoredColumns << name;
            continue;
        }
        taken.insert(key);
        keyColumns.append({c, key});
    }
    // Without the column no row can be matched, so neither entries nor failures are given.
    if (sourceColumn < 0)
        return result;

    // The rows by the file each names, by its name and by its name without extension.
    QHash<QString, QList<int>> byPath, byName, byStem;
    for (int r = 0; r < int(table.rows.size()); ++r) {
        // The column indexes come from the header, so a row must have at least as many cells as
        // the header.
        const QString source = csv::unguardedCell(table.rows[r].cells[sourceColumn]);
        if (source.trimmed().isEmpty())
            continue;
        const QString name = QFileInfo(source).fileName();
        // Lists, not single rows, are kept, so that two rows for one path show up as ambiguous
        // instead of one silently winning.
        byPath[samePlace(source)] << r;
        byName[name] << r;
        byStem[stemOf(name)] << r;
    }

    // A row of -1 means that no single row was found, and the reason then says why.
    struct Match {
        int item = -1;
        int row = -1;
        QString reason;
        bool byNameOnly = false;
    };
    const auto nameOf = [](const IKImageItem &item) {
        return item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
    };
    // The export writes the shown form of a path, which may differ from the item's own, so that
    // form is tried when the plain path finds nothing.
    const auto byOwnPath = [&](const IKImageItem &item) {
        QList<int> found = byPath.value(samePlace(item.filePath()));
        return found.isEmpty() ? byPath.value(samePlace(NativePath::shown(item.filePath())))
                               : found;
    };
    // A row that names a selected file by its path is that file's alone.
    QSet<int> ownRows;
    // Runs over the whole selection before any matching by name; otherwise a file early in the
    // list could take a row that a later file owns by path.
    for (int index : rows)
        if (index >= 0 && index < items.size() && items[index])
            for (int r : byOwnPath(*items[index]))
                ownRows.insert(r);

    QList<Match> matches;
    QHash<int, int> claimedByName; // table row -> how many files found it by name only
    // An index out of range or a null item is passed over without an entry or a failure.
    for (int index : rows) {
        if (index < 0 || index >= items.size() || !items[index])
            continue;
        const IKImageItem &item = *items[index];
        Match match;
        match.item = index;
        const QString name = nameOf(item);
        QList<int> found = byOwnPath(item);
        if (found.isEmpty()) {
            match.byNameOnly = true;
            const auto others = [&](QList<int> candidates) {
                // With /a/x.mp3 and /b/x.mp3 selected and one row for /a/x.mp3, the second file
                // finds no row here instead of getting the first one's values.
                candidates.removeIf([&](int r) { return ownRows.contains(r); });
                return candidates;
            };
            found = others(byName.value(name));
            // Tried only when the full name finds nothing: "song.m4a" can take the row of
            // "song.wav", but two rows named "song.m4a" stay ambiguous.
            if (found.isEmpty())
                found = others(byStem.value(stemOf(name)));
        }
        if (found.isEmpty()) {
            match.reason = QStringLiteral("the table has no row for %1").arg(name);
        } else if (found.size() > 1) {
            QStringList lines;
            for (int r : found)
                lines << QString::number(table.rows[r].line);
            match.reason = QStringLiteral("the rows on lines %1 all name %2: which one belongs to "
                                          "the file cannot be told")
                               .arg(lines.join(u", "_qs), name);
        } else {
            match.row = found.front();
            // Path matches need no count, since others() has already withheld their rows from
            // matching by name.
            if (match.byNameOnly)
                ++claimedByName[match.row];
        }
        matches.append(match);
    }

    // A separate pass, because the claims are complete only once the last file is matched. If
    // x.mp3 and x.m4a both fall back to a single row for x.wav, its count is 2 and both fail, the
    // first one included.
    for (const Match &m : std::as_const(matches)) {
        const IKImageItem &item = *items[m.item];
        if (m.row < 0) {
            result.failures.append({item.filePath(), m.reason});
            continue;
        }
        if (m.byNameOnly && claimedByName.value(m.row) > 1) {
            result.failures.append(
                {item.filePath(),
                 QStringLiteral("the row on line %1 is found by name by more than one file: which "
                                "file it belongs to cannot be told, so none was written")
                     .arg(table.rows[m.row].line)});
            continue;
        }
        const QStringList &cells = table.rows[m.row].cells;
        QVariantMap entry;
        for (const auto &[column, key] : keyColumns) {
            const QString &cell = cells[column];
            if (cell.isEmpty())
                continue; // an empty cell leaves the field as it is
            // The clearing test looks at the raw cell, before the guard is taken off. "-" gives an
            // empty text, while "'-" becomes the text "-"; in the other order both would clear the
            // field.
            entry.insert(key, cell == kClearCell ? QString() : csv::unguardedCell(cell));
        }
        // A row equal to the file's own values writes nothing: only what changed is written.
        if (const auto edit = editForEntry(item, entry, nullptr); edit && edit->isEmpty()) {
            result.unchanged << item.filePath();
            continue;
        }
        result.entries.append({m.item, entry});
    }
    return result;
}

TableReload reloadFromTable(const csv::Table &table, const QList<IKImageItemPtr> &items,
                            const QList<int> &rows, const writers::WriterContext &context,
                            const ReloadWriters &writers) {
    TableEntries found = entriesFromTable(table, items, rows);
    // Failures go to the report before any file is written, with an empty output path because no
    // copy was begun.
    for (const Refusal &f : std::as_const(found.failures))
        if (context.report)
            context.report->failed(f.source, QString(), f.reason);
    TableReload result;
    // Unmatched files are added to the count reloadEntries returns, since it is given only the
    // matched ones.
    result.lines =
        int(found.failures.size()) + reloadEntries(items, found.entries, context, writers);
    result.unchanged = std::move(found.unchanged);
    result.ignoredColumns = std::move(found.ignoredColumns);
    return result;
}

} // namespace metadatalist
