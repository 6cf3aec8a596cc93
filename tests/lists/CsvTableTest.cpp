// The spreadsheet table module: awkward cells written and read back by us and by Python's csv
// module, and the tables that are refused with their line.
#include "metadata/lists/CsvTable.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The value is what goes to the writer. The shown text differs from it where the writer puts an
// apostrophe in front to keep a spreadsheet from running the cell as a formula.
struct CellCase {
    const char *what;
    QString value;
    QString shown; // the cell a spreadsheet (or Python's csv module) reads
};

// A leading =, +, -, @, tab or carriage return gets an apostrophe. So does text that already looks
// guarded, such as '=x or two apostrophes; without that, taking one apostrophe off when reading
// would change it. 'quoted' has a letter after its apostrophe, can't be mistaken for a guard and
// stays as it is.
QList<CellCase> awkwardCells() {
    // 140,003 characters, with a comma, a quote and a line feed in the middle, so that the cell is
    // long and needs quoting as well.
    const QString longText = QString(70000, u'x') + u",\"\n"_qs + QString(70000, u'y');
    return {
        {"plain", u"Plain title"_qs, u"Plain title"_qs},
        {"quotes", u"She said \"hi\""_qs, u"She said \"hi\""_qs},
        {"comma", u"Smith, John"_qs, u"Smith, John"_qs},
        {"line feed", u"one\ntwo"_qs, u"one\ntwo"_qs},
        {"carriage return and line feed", u"one\r\ntwo"_qs, u"one\r\ntwo"_qs},
        {"non-ASCII", u"Caf\u00e9 \u65e5\u672c \U0001F3B5"_qs,
         u"Caf\u00e9 \u65e5\u672c \U0001F3B5"_qs},
        {"formula", u"=HYPERLINK(\"http://x\",\"y\")"_qs, u"'=HYPERLINK(\"http://x\",\"y\")"_qs},
        {"plus", u"+1 555"_qs, u"'+1 555"_qs},
        {"minus", u"-33.860000"_qs, u"'-33.860000"_qs},
        {"at", u"@SUM(A1)"_qs, u"'@SUM(A1)"_qs},
        {"leading tab", u"\tindented"_qs, u"'\tindented"_qs},
        {"leading carriage return", u"\rx"_qs, u"'\rx"_qs},
        {"a guard of its own", u"'=x"_qs, u"''=x"_qs},
        {"two apostrophes", u"''"_qs, u"'''"_qs},
        {"apostrophe before text", u"'quoted'"_qs, u"'quoted'"_qs},
        {"lone minus", u"-"_qs, u"'-"_qs},
        {"empty", QString(), QString()},
        {"blanks around", u"  spaced  "_qs, u"  spaced  "_qs},
        {"very long", longText, longText},
    };
}

QByteArray written(const QList<QStringList> &rows, char separator = ',') {
    QByteArray bytes;
    // The writer hands its output to this function piece by piece; the array is captured by
    // reference and declared first, so it outlives the writer.
    csv::Writer writer(
        [&bytes](const QByteArray &b) {
            bytes += b;
            return true;
        },
        separator);
    for (const QStringList &row : rows)
        EXPECT_TRUE(writer.writeRow(row));
    return bytes;
}

// Puts a header in front, so case i is row i of a parsed table, which keeps its header apart, but
// row i + 1 for Python, which does not.
QList<QStringList> tableOf(const QList<CellCase> &cases) {
    QList<QStringList> rows{{u"SourceFile"_qs, u"Title"_qs}};
    for (qsizetype i = 0; i < cases.size(); ++i)
        rows << QStringList{QStringLiteral("/m/file %1.mp3").arg(i), cases[i].value};
    return rows;
}

TEST(CsvTable, AwkwardCellsReadBackExactly) {
    const QList<CellCase> cases = awkwardCells();
    for (const char separator : {',', '\t'}) {
        const QByteArray bytes = written(tableOf(cases), separator);
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        QString error;
        // The separator is not passed on: the parser has to find it from the bytes and report it.
        const auto table = csv::parse(bytes, 0, &error);
        ASSERT_TRUE(table) << error.toStdString();
        EXPECT_EQ(table->separator, separator);
        EXPECT_EQ(table->header, (QStringList{u"SourceFile"_qs, u"Title"_qs}));
        ASSERT_EQ(table->rows.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            // Parsing leaves the guard in the cell. Removing it is a separate step, and only the
            // two together give back the original value.
            EXPECT_EQ(table->rows[i].cells[1], cases[i].shown);
            EXPECT_EQ(csv::unguardedCell(table->rows[i].cells[1]), cases[i].value);
        }
    }
}

TEST(CsvTable, PythonsCsvModuleReadsTheCellsAsASpreadsheetShowsThem) {
    if (!QFile::exists(u"/usr/bin/python3"_qs))
        GTEST_SKIP() << "needs /usr/bin/python3";
    const QList<CellCase> cases = awkwardCells();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.csv"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written(tableOf(cases)));
    file.close();
    // The utf-8-sig encoding takes off the byte-order mark, and newline='' keeps line ends inside
    // cells as they are. The field limit is raised because the very long cell exceeds the module's
    // default of 131,072 characters. JSON brings the cells back without using our own CSV reader.
    const auto read = testsupport::run(
        u"/usr/bin/python3"_qs,
        {u"-c"_qs,
         u"import csv, json, sys\n"
         "csv.field_size_limit(sys.maxsize)\n"
         "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
         "print(json.dumps(rows))"_qs,
         path});
    ASSERT_EQ(read.exitCode, 0) << read.err.constData();
    const QJsonArray rows = QJsonDocument::fromJson(read.out).array();
    ASSERT_EQ(rows.size(), cases.size() + 1);
    // Would fail if the byte-order mark had stayed attached to the first cell.
    EXPECT_EQ(rows[0].toArray()[0].toString(), u"SourceFile");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QJsonArray row = rows[i + 1].toArray();
        ASSERT_EQ(row.size(), 2);
        EXPECT_EQ(row[1].toString(), cases[i].shown);
    }
}

// The reader leaves out blank lines, so the writer must write a single empty cell as something
// other than an empty line, or the row would be lost.
TEST(CsvTable, ARowOfOneEmptyCellStaysARow) {
    const auto table = csv::parse(written({{u"Title"_qs}, {QString()}, {u"x"_qs}}), 0, nullptr);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 2);
    EXPECT_EQ(table->rows[0].cells, QStringList{QString()});
}

// The writer puts its own mark before the one in the name, so the bytes start with two. Removing
// both would change the column's name.
TEST(CsvTable, OnlyTheFirstByteOrderMarkIsTheEncodings) {
    const QString name = u"\uFEFFSourceFile"_qs;
    const auto table =
        csv::parse(written({{name, u"Title"_qs}, {u"a.mp3"_qs, u"x"_qs}}), 0, nullptr);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header.front(), name);
}

TEST(CsvTable, ReadsWhatSpreadsheetsWrite) {
    struct Case {
        const char *what;
        QByteArray bytes;
        QList<QStringList> rows;
    };
    // Written by hand, not by our writer, to cover other line ends and missing cells. In the last
    // row the tab in the header decides the separator, so the comma in "a, b.mp3" is ordinary
    // text.
    const Case cases[] = {
        {"no byte-order mark, LF line ends", "SourceFile,Title\na.mp3,x\n", {{"a.mp3", "x"}}},
        {"no line end at the end", "SourceFile,Title\r\na.mp3,x", {{"a.mp3", "x"}}},
        {"short row padded", "SourceFile,Title,Artist\na.mp3\n", {{"a.mp3", "", ""}}},
        {"blank lines left out", "SourceFile,Title\n\na.mp3,x\n\n", {{"a.mp3", "x"}}},
        {"quote inside an unquoted cell",
         "SourceFile,Title\na.mp3,5\" disc\n",
         {{"a.mp3", "5\" disc"}}},
        {"tab-separated", "SourceFile\tTitle\na, b.mp3\tx\n", {{"a, b.mp3", "x"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const auto table = csv::parse(c.bytes, 0, &error);
        ASSERT_TRUE(table) << error.toStdString();
        ASSERT_EQ(table->rows.size(), c.rows.size());
        for (qsizetype i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(table->rows[i].cells, c.rows[i]);
    }
}

TEST(CsvTable, MalformedTablesAreRefusedWithTheirLine) {
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *error;
    };
    const Case cases[] = {
        {"unbalanced quote", "SourceFile,Title\na.mp3,x\nb.mp3,\"never\nclosed\n",
         "line 3: a quoted cell that begins here is never closed"},
        {"row longer than the header", "SourceFile,Title\na.mp3,x\n\"b\nc.mp3\",y,z\n",
         "line 3: the row has 3 cells, the header 2"},
        {"text after a closing quote", "SourceFile,Title\na.mp3,\"x\"y\n",
         "line 2: text follows the closing quote of a cell"},
        {"not UTF-8", "SourceFile,Title\na.mp3,x\nb.mp3,caf\xe9\n",
         "line 3: the text is not UTF-8"},
        {"a column named twice", "SourceFile,Title,title\n",
         "line 1: the column \"title\" is named twice"},
        {"nothing", "\xEF\xBB\xBF", "the table is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(csv::parse(c.bytes, 0, &error));
        EXPECT_EQ(error, QLatin1String(c.error));
    }
}

TEST(CsvTable, RefusesAFileLargerThan64MiB) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.csv"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SourceFile,Title\n");
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(file.resize(csv::kMaxTableBytes + 1)); // sparse: no 64 MiB written
    file.close();
    QString error;
    EXPECT_FALSE(csv::readFile(path, &error));
    EXPECT_EQ(error, u"the table is larger than 64 MiB");
}

} // namespace
