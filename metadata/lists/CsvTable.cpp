#include "metadata/lists/CsvTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace csv {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// What a spreadsheet runs as a formula (or turns into one) when a cell begins with it.
bool startsFormula(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// True when reading would strip a leading "'" from `text`.
bool strippedOnRead(const QString &text) {
    return text.size() > 1 && text[0] == u'\'' && (startsFormula(text[1]) || text[1] == u'\'');
}

QByteArray quoted(const QString &cell, char separator) {
    const bool needsQuotes = cell.contains(QLatin1Char(separator)) || cell.contains(u'"') ||
                             cell.contains(u'\n') || cell.contains(u'\r') ||
                             (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()));
    QByteArray bytes = cell.toUtf8();
    if (!needsQuotes)
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

QString atLine(int line, const QString &what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// The separator of a table whose header is the first line of `text`: a tab when the line has
// tabs and no comma outside quotes, else a comma.
char separatorOf(const QString &text) {
    bool inQuotes = false;
    int tabs = 0, commas = 0;
    for (const QChar c : text) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == u'\n' || c == u'\r'))
            break;
        else if (!inQuotes && c == u'\t')
            ++tabs;
        else if (!inQuotes && c == u',')
            ++commas;
    }
    return tabs > 0 && commas == 0 ? '\t' : ',';
}

// The line of the first byte that is not UTF-8, from 1.
int firstBadLine(QByteArrayView bytes) {
    int line = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(decoder(bytes.sliced(start, i - start)));
            if (decoder.hasError())
                return line;
            ++line;
            start = i + 1;
        }
    }
    return line;
}

} // namespace

QString guardedCell(const QString &value) {
    if ((!value.isEmpty() && startsFormula(value.front())) || strippedOnRead(value))
        return u'\'' + value;
    return value;
}

QString unguardedCell(const QString &cell) {
    return strippedOnRead(cell) ? cell.mid(1) : cell;
}

Writer::Writer(Sink sink, char separator) : sink_(std::move(sink)), separator_(separator) {}

bool Writer::writeRow(const QStringList &values) {
    if (!ok_)
        return false;
    QByteArray line;
    if (!started_) {
        line = kByteOrderMark;
        started_ = true;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += separator_;
        line += quoted(guardedCell(values[i]), separator_);
    }
    // A row of one empty cell would be a blank line, which is no row.
    if (values.size() == 1 && values.front().isEmpty())
        line += "\"\"";
    line += "\r\n";
    ok_ = sink_(line);
    return ok_;
}

std::optional<Table> parse(QByteArrayView bytes, char separator, QString *error) {
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.startsWith(kByteOrderMark))
        bytes = bytes.sliced(3);
    // One byte-order mark is the encoding's; a second one is text of the first cell.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return fail(atLine(firstBadLine(bytes), QStringLiteral("the text is not UTF-8")));

    Table table;
    table.separator = separator ? separator : separatorOf(text);
    const QChar sep = QLatin1Char(table.separator);
    QList<Row> rows;
    Row row;
    QString cell;
    int line = 1;
    row.line = 1;
    bool cellQuoted = false; // the cell began with a quote
    bool inQuotes = false;
    bool afterQuote = false; // a quoted cell has closed: only a separator or a line end may follow
    int quoteLine = 0;
    const auto endCell = [&] {
        row.cells.append(cell);
        cell.clear();
        cellQuoted = afterQuote = false;
    };
    const auto endRow = [&] {
        // A blank line is no row (a spreadsheet's trailing empty line, a separating line).
        const bool blank = row.cells.isEmpty() && cell.isEmpty() && !cellQuoted;
        endCell();
        if (!blank)
            rows.append(std::move(row));
        row = Row{};
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == sep) {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
            ++line;
            row.line = line;
        } else if (afterQuote) {
            return fail(atLine(line, QStringLiteral("text follows the closing quote of a cell")));
        } else if (c == u'"' && cell.isEmpty() && !cellQuoted) {
            inQuotes = cellQuoted = true;
            quoteLine = line;
        } else {
            // A quote inside an unquoted cell is taken as it stands, as spreadsheets take it.
            cell += c;
        }
    }
    if (inQuotes)
        return fail(atLine(quoteLine, QStringLiteral("a quoted cell that begins here is never "
                                                     "closed")));
    if (!cell.isEmpty() || cellQuoted || !row.cells.isEmpty())
        endRow();
    if (rows.isEmpty())
        return fail(QStringLiteral("the table is empty"));

    table.header = rows.takeFirst().cells;
    QSet<QString> names;
    for (const QString &name : std::as_const(table.header)) {
        if (name.isEmpty())
            continue;
        if (names.contains(name.toCaseFolded()))
            return fail(atLine(1, QStringLiteral("the column \"%1\" is named twice").arg(name)));
        names.insert(name.toCaseFolded());
    }
    for (Row &r : rows) {
        if (r.cells.size() > table.header.size())
            return fail(atLine(r.line, QStringLiteral("the row has %1 cells, the header %2")
                                           .arg(r.cells.size())
                                           .arg(table.header.size())));
        while (r.cells.size() < table.header.size())
            r.cells.append(QString());
    }
    table.rows = std::move(rows);
    return table;
}

bool isTablePath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"csv" || suffix == u"tsv" || suffix == u"tab";
}

std::optional<Table> readFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMaxTableBytes) {
        if (error)
            *error = QStringLiteral("the table is larger than 64 MiB");
        return std::nullopt;
    }
    // Read up to one byte past the limit: a file that grows while it is read is refused too.
    const QByteArray bytes = file.read(kMaxTableBytes + 1);
    if (bytes.size() > kMaxTableBytes) {
        if (error)
            *error = QStringLiteral("the table is larger than 64 MiB");
        return std::nullopt;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    return parse(bytes, suffix == u"tsv" || suffix == u"tab" ? '\t' : 0, error);
}

} // namespace csv
