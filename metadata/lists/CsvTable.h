#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Metadata as a spreadsheet table: comma- or tab-separated text, UTF-8, quoted as RFC 4180 says
// (a cell holding the separator, a quote or a line break is put in double quotes, its quotes
// doubled). The media lists, the photo lists and the reload all read and write tables through
// this one module.
namespace csv {

// Tables are read whole; a larger file is refused, as no metadata table of ours comes near it.
inline constexpr qint64 kMaxTableBytes = 64LL * 1024 * 1024;

// The cell a value is written as, so that a spreadsheet shows it as text: a value that begins
// with "=", "+", "-", "@", a tab or a carriage return would be run as a formula, so it gets a
// leading "'". A value that itself begins with "'" before one of those (or before another "'")
// gets one too, so that reading strips exactly what writing added.
QString guardedCell(const QString &value);
// The value of a cell: without the "'" that guardedCell adds.
QString unguardedCell(const QString &cell);

// Writes a table row by row: a UTF-8 byte-order mark first (so spreadsheets pick the encoding),
// then each row's cells, guarded and quoted, ended by CR LF. Rows go to `sink` as they are
// written, so a table of any length takes no more memory than its longest row.
class Writer {
public:
    using Sink = std::function<bool(const QByteArray &bytes)>;
    explicit Writer(Sink sink, char separator = ',');

    // False once the sink has refused bytes; later rows are then not written.
    bool writeRow(const QStringList &values);
    bool ok() const { return ok_; }

private:
    Sink sink_;
    char separator_;
    bool ok_ = true;
    bool started_ = false;
};

struct Row {
    int line = 0; // the line the row begins on, from 1
    QStringList cells;
};

struct Table {
    char separator = ',';
    QStringList header;
    QList<Row> rows; // blank lines left out; a row shorter than the header is padded empty
};

// The table in `bytes` (a UTF-8 byte-order mark is skipped), its cells as written (guards kept).
// `separator` 0 takes a tab when the header line has one and no comma, else a comma. None, with
// `error` naming the line, when a quoted cell is never closed, text follows a closing quote, a
// row has more cells than the header, the text is not UTF-8, or the header names a column twice.
std::optional<Table> parse(QByteArrayView bytes, char separator, QString *error);

// True for the names a table is read from: ".csv", ".tsv" and ".tab" (any case).
bool isTablePath(const QString &path);
// The table in the file at `path`: tab-separated for ".tsv" and ".tab", else as parse() finds.
// Refused past kMaxTableBytes.
std::optional<Table> readFile(const QString &path, QString *error);

} // namespace csv
