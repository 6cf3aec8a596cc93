#pragma once

#include "core/IKImageItem.h"
#include "metadata/lists/CsvTable.h"
#include "metadata/lists/ExportOutput.h"
#include "metadata/lists/MetadataList.h"
#include "metadata/lists/MetadataReload.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

// The metadata list as a spreadsheet table, "metadata.csv": one row per file, the first column
// "SourceFile" (the file's path, as exiftool writes it), then one column per key of the list
// ("Title", "CameraDate", "Latitude" ...: the key without its spaces, as exiftool takes a column's
// name). The artwork stays out. The reload reads such a table
// (or one exiftool wrote with -csv) back into copies of the files.
namespace metadatalist {

inline const QString kTableFileName = QStringLiteral("metadata.csv");
inline const QString kSourceFileColumn = QStringLiteral("SourceFile");
// The cell that clears a field on reload (an empty cell leaves it as it is). A value that is
// itself "-" is written as "'-", so it reads back as the text.
inline const QString kClearCell = QStringLiteral("-");

// The columns of a table of files of `kinds`, by their keys: SourceFile, then every key of those
// kinds in the list's order (the position keys with videos), limited to `fields` when given.
QStringList tableColumns(const QList<EntryKind> &kinds, const std::optional<QStringList> &fields);
// The kinds of the files at `paths`, by their extensions.
QList<EntryKind> kindsOf(const QStringList &paths);

// Writes the table row by row into a staged file, so that memory stays flat however many files
// it lists; the table reaches its name in the storage location only when finish() succeeds.
class TableExport {
public:
    TableExport(const QString &storage, QStringList columns, bool keepEarlierResults);
    ~TableExport();
    TableExport(const TableExport &) = delete;
    TableExport &operator=(const TableExport &) = delete;

    // Adds the row of `item`; a file of neither kind is listed in notMedia and gets none.
    void add(const IKImageItem &item);
    // Commits the table: the result names it, or why it was not written.
    ListExport finish();

private:
    QStringList columns_;
    std::optional<QStringList> fields_;
    QString wanted_;
    bool keepEarlierResults_;
    std::unique_ptr<StagedTable> table_;
    ListExport result_;
};

// The table of `items` in `storage`, written as TableExport writes it.
ListExport exportTable(const QList<IKImageItemPtr> &items, const QString &storage,
                       const std::optional<QStringList> &fields, bool keepEarlierResults);

// A table read for the reload: refused (with the line) when it does not read or has no
// SourceFile column.
std::optional<csv::Table> readTable(const QString &path, QString *error);

// The entries a table gives the rows of a reload.
struct TableEntries {
    // An index into the items with its entry: the texts of its row's filled cells under the keys
    // their columns name, "" for a clearing cell.
    QList<std::pair<int, QVariant>> entries;
    QList<Refusal> failures;    // files without a row, or whose row cannot be told
    QStringList unchanged;      // files whose row holds nothing that differs from their own values
    QStringList ignoredColumns; // columns that name no field, in the table's order
};
// Matches each item of `rows` (indexes into `items`) with its row: the row whose SourceFile is
// the file's path, else the one row of the file's name, else of its name without extension.
// Rows that change nothing of their file's values give no entry.
TableEntries entriesFromTable(const csv::Table &table, const QList<IKImageItemPtr> &items,
                              const QList<int> &rows);

struct TableReload {
    int lines = 0;              // lines the context's report gets (written and failed files)
    QStringList unchanged;      // files not written: their rows change nothing
    QStringList ignoredColumns; // columns that name no field
};
// The reload of a table: each item of `rows` with its row written as reloadEntries writes it; the
// files without a row (or whose row cannot be told) are reported as failed in the context's
// report.
TableReload reloadFromTable(const csv::Table &table, const QList<IKImageItemPtr> &items,
                            const QList<int> &rows, const writers::WriterContext &context,
                            const ReloadWriters &writers = ReloadWriters::standard());

} // namespace metadatalist
