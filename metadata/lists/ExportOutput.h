#pragma once

#include "metadata/lists/CsvTable.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class StagedFile;

// Writing one file that an export makes (a list, a picture) into the storage location.
namespace metadatalist {

// The name an export writes `wanted` under: `wanted` itself, unless the run already wrote a file
// there (`written`), a file the user put there holds the name, or `keepEarlierResults` asks to
// keep an earlier result: then the first free "stem 2.ext" beside it.
QString exportNameFor(const QString &wanted, const QSet<QString> &written, bool keepEarlierResults);

// Writes `bytes` whole under a temporary name in the folder of `path` (made when missing) and
// renames it into place; only an earlier output of ClipHarbor's is replaced. False with `error`.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error);

// A spreadsheet table written row by row under a temporary name in `folder` (made when missing),
// so that a table of any length takes no more memory than a row, and renamed into place by
// commit(); only an earlier output of ClipHarbor's is replaced. Dropped uncommitted, it leaves
// nothing behind.
class StagedTable {
public:
    explicit StagedTable(const QString &folder);
    ~StagedTable();
    StagedTable(const StagedTable &) = delete;
    StagedTable &operator=(const StagedTable &) = delete;

    // False once a write failed (error() says why); later rows are not written.
    bool writeRow(const QStringList &values);
    bool commit(const QString &path);
    const QString &error() const { return error_; }

private:
    std::unique_ptr<StagedFile> file_;
    std::unique_ptr<csv::Writer> writer_;
    QString error_;
};

} // namespace metadatalist
