// The metadata list as a spreadsheet table through the command line: export, edit with Python's
// csv module, reload, and read the copies back with exiftool; exiftool's own -csv tables both
// ways.
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using writertest::makeMedia;

namespace {

// Runs the command-line program against metadata tables in CSV or tab-separated form and checks
// that cells survive export, an edit in Python and reload. Media is made in `sources`, the
// exported table and the reloaded copies go to `storage`, and edited tables go to `work`. Rows are
// tied to files by their SourceFile cell, first by path and otherwise by file name, so several
// tests rewrite or choose that cell on purpose. exiftool is both the independent reader of the
// results and a partner that exchanges its own tables with the program.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Reads the table SRC with the csv module, prints its rows as JSON, applies each change and
// writes the table to OUT. A change is "ROW|COLUMN=VALUE": ROW is the end of the row's
// SourceFile; a COLUMN not in the header is added.
const char *kEditScript = R"(
import csv, json, sys
csv.field_size_limit(sys.maxsize)
src, out = sys.argv[1:3]
with open(src, encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
print(json.dumps(rows))
for change in sys.argv[3:]:
    where, _, value = change.partition('=')
    row, _, column = where.partition('|')
    if column not in rows[0]:
        rows[0].append(column)
        for r in rows[1:]:
            r.append('')
    c = rows[0].index(column)
    for r in rows[1:]:
        if r[0].endswith(row):
            r[c] = value
with open(out, 'w', encoding='utf-8', newline='') as f:
    csv.writer(f).writerows(rows)
)";

class TableRoundTrip : public ::testing::Test {
protected:
    // Skipping in the set-up keeps the test body from running, so missing tools do not show up as
    // failures.
    void SetUp() override {
        for (const char *tool : {"ffmpeg", "exiftool"})
            if (!testsupport::haveTool(QLatin1String(tool)))
                GTEST_SKIP() << "needs " << tool;
        if (!QFile::exists(kPython))
            GTEST_SKIP() << "needs /usr/bin/python3";
    }
    // Passing the same `--storage` each time makes the table of one call available to the next
    // through `table()`, and puts the reloaded copies where `output` looks for them.
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage.path()} + arguments);
    }
    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }
    QString table() const { return output(QStringLiteral("metadata.csv")); }
    // Edits the table `from` into `to`; returns its rows as Python's csv module read them.
    QJsonArray edit(const QString &from, const QString &to, const QStringList &changes) {
        // Changes are applied in the order given, and each is matched against the SourceFile cell
        // as it stands at that moment: after a row has been renamed, later changes must use its
        // new name. The script prints the rows first, so the returned array is the table before
        // the edit. Each change is split at its first "=", so a value may contain more of them.
        const auto result = testsupport::run(
            kPython, QStringList{u"-c"_qs, QLatin1String(kEditScript), from, to} + changes);
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return QJsonDocument::fromJson(result.out).array();
    }
    // `-s3` leaves out the tag name and `-b` writes the raw value, so line breaks inside a value
    // can be compared exactly. A tag that is absent gives an empty string.
    static QString tag(const QString &path, const char *name) {
        const auto read = testsupport::run(
            u"exiftool"_qs, {u"-s3"_qs, u"-b"_qs, u"-"_qs + QLatin1String(name), path});
        return QString::fromUtf8(read.out);
    }
    // Finds a column by its header text, because the position of a field is not fixed by these
    // tests. Needs at least the header row, and returns -1 when the name is missing, so callers
    // check the result before indexing with it.
    static int column(const QJsonArray &rows, const char *name) {
        const QJsonArray header = rows[0].toArray();
        for (qsizetype i = 0; i < header.size(); ++i)
            if (header[i].toString() == QLatin1String(name))
                return int(i);
        return -1;
    }

    // `work` keeps edited tables apart from `storage`, whose complete contents are compared in
    // some tests.
    QTemporaryDir sources, storage, work;
};

struct TitleCase {
    const char *what;
    QString title;
    QString cell; // as the spreadsheet reads the exported cell
};
// A title that a spreadsheet could take for a formula is exported behind an apostrophe, which
// reload takes off again. A title that already starts with an apostrophe and "=" gets a second
// one: "'=kept" becomes "''=kept", so removing one on reload gives back the original and not
// "=kept".
QList<TitleCase> awkwardTitles() {
    // 3007 characters in all, ending in a comma and quotes, so the long cell also has to be quoted
    // correctly.
    const QString longTitle = QString(3000, u'L') + u", \"end\""_qs;
    return {
        {"quotes and comma", u"The \"Best\", Live"_qs, u"The \"Best\", Live"_qs},
        {"new line", u"First line\nSecond line"_qs, u"First line\nSecond line"_qs},
        {"non-ASCII", u"Gr\u00fc\u00dfe \u65e5\u672c"_qs, u"Gr\u00fc\u00dfe \u65e5\u672c"_qs},
        {"formula", u"=HYPERLINK(\"http://evil\",\"x\")"_qs,
         u"'=HYPERLINK(\"http://evil\",\"x\")"_qs},
        {"leading minus", u"-5 dB mix"_qs, u"'-5 dB mix"_qs},
        {"apostrophe before equals", u"'=kept"_qs, u"''=kept"_qs},
        {"very long", longTitle, longTitle},
        {"empty", QString(), QString()},
    };
}

// Carries each title from one file to another: exported from "from" files, pointed at "to" files
// in the table, and reloaded into copies of those.
TEST_F(TableRoundTrip, AwkwardCellsTravelThroughExportEditAndReload) {
    const QList<TitleCase> cases = awkwardTitles();
    QStringList from, to, changes;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        from << source(QStringLiteral("from%1.m4a").arg(i));
        to << source(QStringLiteral("to%1.m4a").arg(i));
        // The empty case gets no title at all, so its exported cell is empty.
        ASSERT_TRUE(makeMedia(from.back(), cases[i].title.isEmpty()
                                               ? QStringList()
                                               : QStringList{u"title="_qs + cases[i].title}));
        // The targets start with another title and an artist, so a title that arrives and an
        // artist that stays can both be told from the start values.
        ASSERT_TRUE(makeMedia(to.back(), {u"title=old"_qs, u"artist=Someone"_qs}));
    }
    const auto exported = cli(QStringList{u"export-metadata"_qs, u"--format"_qs, u"csv"_qs} + from);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
    // The export prints the path of the table it wrote; trimming drops the line end.
    ASSERT_EQ(exported.out.trimmed(), table().toUtf8());

    // The edited table names the other files, leaves their dates, and clears the first one's
    // artist.
    for (qsizetype i = 0; i < cases.size(); ++i)
        changes << QStringLiteral("from%1.m4a|SourceFile=%2").arg(i).arg(to[i]);
    // An empty cell means "leave as it is", while "-" means "clear". The first change matches
    // every row, as all names end in m4a. The second finds its row as to0.m4a because the renaming
    // comes earlier in the list.
    changes << QStringLiteral("m4a|CreatedDate=") << QStringLiteral("to0.m4a|Artist=-");
    const QString edited = QDir(work.path()).filePath(u"edited.csv"_qs);
    const QJsonArray rows = edit(table(), edited, changes);
    // One row more than there are cases, for the header; case i is therefore row i + 1 below.
    ASSERT_EQ(rows.size(), cases.size() + 1);
    const int title = column(rows, "Title");
    ASSERT_GE(title, 0);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Still the "from" path: these rows were read before the renaming was applied.
        EXPECT_EQ(rows[i + 1].toArray()[0].toString(), from[i]);
        EXPECT_EQ(rows[i + 1].toArray()[title].toString(), cases[i].cell);
    }

    // The files passed are the "to" files, which the edited table now names by full path.
    const auto reloaded = cli(QStringList{u"reload-metadata"_qs, edited} + to);
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData() << reloaded.err.constData();
    // The row of empty cells changes nothing, and its file is not written.
    EXPECT_TRUE(reloaded.out.contains(QStringLiteral("reloaded: %1 written, 1 unchanged, 0 failed")
                                          .arg(cases.size() - 1)
                                          .toUtf8()))
        << reloaded.out.constData();
    // Seven of the eight rows hold a title and yield a copy; the empty one is the row counted as
    // unchanged above.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QString copy = output(QStringLiteral("to%1.m4a").arg(i));
        if (cases[i].title.isEmpty()) {
            EXPECT_FALSE(QFile::exists(copy));
            continue;
        }
        // Compared with the title and not with the cell, so an apostrophe left over from the
        // export would fail here.
        EXPECT_EQ(tag(copy, "Title"), cases[i].title);
        // Row 0 had "-" as its artist, which removes the tag. The other rows have no artist in the
        // cell and keep the target's own.
        EXPECT_EQ(tag(copy, "Artist"), i == 0 ? QString() : u"Someone"_qs);
    }
}

// Tests the exchange in both directions: a table written by exiftool goes into `reload-metadata`,
// then a table written by `export-metadata` goes into exiftool.
TEST_F(TableRoundTrip, ExiftoolTablesReloadAndOurTablesReadIntoExiftool) {
    const QString x = source(u"x.m4a"_qs), y = source(u"y.m4a"_qs);
    ASSERT_TRUE(makeMedia(x, {u"title=X"_qs, u"artist=Ann"_qs, u"album=First"_qs}));
    ASSERT_TRUE(makeMedia(y, {u"title=Y"_qs, u"artist=Bob"_qs, u"album=Second"_qs}));

    // exiftool's table, edited, reloads.
    const auto listed = testsupport::run(
        u"exiftool"_qs, {u"-csv"_qs, u"-Title"_qs, u"-Artist"_qs, u"-Album"_qs, x, y});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.constData();
    const QString theirs = QDir(work.path()).filePath(u"exiftool.csv"_qs);
    {
        // The inner scope closes the file, and so flushes it, before Python opens it by name.
        QFile file(theirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(listed.out);
    }
    const QString edited = QDir(work.path()).filePath(u"edited.csv"_qs);
    // The new values contain a comma, quotes, a line break and a non-ASCII letter, so the edited
    // table needs quoted cells that span lines.
    edit(theirs, edited, {u"x.m4a|Title=Nouveau, \"titre\""_qs, u"y.m4a|Album=\u00c5lbum\nTwo"_qs});
    const auto reloaded = cli({u"reload-metadata"_qs, edited, x, y});
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData() << reloaded.err.constData();
    EXPECT_TRUE(reloaded.out.contains("reloaded: 2 written, 0 failed")) << reloaded.out.constData();
    EXPECT_EQ(tag(output(u"x.m4a"_qs), "Title"), u"Nouveau, \"titre\"");
    // x had just its title changed and y just its album; the cells left alone must come back with
    // the values exiftool listed.
    EXPECT_EQ(tag(output(u"x.m4a"_qs), "Album"), u"First");
    EXPECT_EQ(tag(output(u"y.m4a"_qs), "Album"), u"\u00c5lbum\nTwo");
    EXPECT_EQ(tag(output(u"y.m4a"_qs), "Title"), u"Y");

    // Our table, read by exiftool -csv=, brings the values back into files that lost them.
    const QString quoted = u"Say \"cheese\", twice\nplease \u00e9"_qs;
    const QString z = source(u"z.m4a"_qs);
    ASSERT_TRUE(makeMedia(z, {u"title="_qs + quoted, u"artist=Zed, Jr."_qs}));
    ASSERT_EQ(cli({u"export-metadata"_qs, u"--format"_qs, u"csv"_qs, z}).exitCode, 0);
    // The values are overwritten in the file itself, after the export. From here on the table is
    // the one place that still has them, so finding them again below proves that exiftool read the
    // table.
    const auto blanked = testsupport::run(u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs,
                                                           u"-Title=old"_qs, u"-Artist=old"_qs, z});
    ASSERT_EQ(blanked.exitCode, 0) << blanked.err.constData();
    // exiftool looks up the row whose SourceFile matches the file it is given, so the path in the
    // exported table has to be the one passed here.
    const auto imported =
        testsupport::run(u"exiftool"_qs, {u"-overwrite_original"_qs, u"-csv="_qs + table(), z});
    ASSERT_EQ(imported.exitCode, 0) << imported.out.constData() << imported.err.constData();
    EXPECT_EQ(tag(z, "Title"), quoted);
    EXPECT_EQ(tag(z, "Artist"), u"Zed, Jr.");
}

// Changes one cell in each of two rows out of ten and checks that exactly those two files are
// written, with an unknown column present on all rows.
TEST_F(TableRoundTrip, TwoChangedCellsOfTenRowsWriteTwoFiles) {
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << source(QStringLiteral("song%1.mp3").arg(i));
        ASSERT_TRUE(
            makeMedia(files.back(), {QStringLiteral("title=Song %1").arg(i), u"artist=Band"_qs}));
    }
    // A table takes a folder: its media files, as the import finds them.
    ASSERT_EQ(cli({u"export-metadata"_qs, u"--format"_qs, u"csv"_qs, sources.path()}).exitCode, 0);
    const QString edited = QDir(work.path()).filePath(u"edited.csv"_qs);
    // A column that names no field, filled on every row, is said once.
    edit(table(), edited,
         {u"song3.mp3|Title=Song three"_qs, u"song7.mp3|Artist=Other band"_qs, u"mp3|Rating=5"_qs});
    // The export took the folder, while the reload is given the ten files by path.
    const auto reloaded = cli(QStringList{u"reload-metadata"_qs, edited} + files);
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData() << reloaded.err.constData();
    // Rating is filled in on all ten rows, yet eight files count as unchanged: a column that names
    // no field does not make a row differ.
    EXPECT_TRUE(reloaded.out.contains("reloaded: 2 written, 8 unchanged, 0 failed"))
        << reloaded.out.constData();
    // Ten rows carry the column, but the message on standard error mentions it once.
    EXPECT_EQ(reloaded.err.count("Rating"), 1) << reloaded.err.constData();
    // The table itself is in the same folder, so it belongs to the expected set; an extra copy of
    // any other song would break the comparison.
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{u"metadata.csv"_qs, u"song3.mp3"_qs, u"song7.mp3"_qs}));
    EXPECT_EQ(tag(output(u"song3.mp3"_qs), "Title"), u"Song three");
    // Each edited row changes one field, and the other field of that song keeps its value.
    EXPECT_EQ(tag(output(u"song3.mp3"_qs), "Artist"), u"Band");
    EXPECT_EQ(tag(output(u"song7.mp3"_qs), "Artist"), u"Other band");
}

// Covers four ways a file can meet the table: found by name, ambiguous by name, named by path, and
// without a row of its own.
TEST_F(TableRoundTrip, RowsOfAnotherFolderAreFoundByNameUnlessTwoShareIt) {
    const QString song = source(u"song.mp3"_qs), dup = source(u"dup.mp3"_qs);
    const QString own = source(u"own.mp3"_qs);
    ASSERT_TRUE(makeMedia(song, {u"title=Old"_qs}));
    ASSERT_TRUE(makeMedia(dup, {u"title=Old"_qs}));
    // The subfolder has to exist before a second own.mp3 can be created in it.
    ASSERT_TRUE(QDir().mkpath(source(u"other"_qs)));
    const QString otherOwn = source(u"other/own.mp3"_qs);
    ASSERT_TRUE(makeMedia(own, {u"title=Old"_qs}));
    ASSERT_TRUE(makeMedia(otherOwn, {u"title=Old"_qs}));
    // Tab-separated, as a spreadsheet saves "Text (tab-separated)".
    const QString tsv = QDir(work.path()).filePath(u"list.tsv"_qs);
    QFile file(tsv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The folders in the first three rows do not match the sources, so those rows can be found by
    // file name alone. "Found, by name" holds an unquoted comma, which would split the cell if
    // commas were taken as separators here.
    file.write("SourceFile\tTitle\n"
               "/elsewhere/song.mp3\tFound, by name\n"
               "/a/dup.mp3\tOne\n"
               "/b/dup.mp3\tTwo\n" +
               own.toUtf8() + "\tMine\n");
    file.close();
    // The row that names own.mp3 by its path is not found by name by the other own.mp3.
    const auto reloaded = cli({u"reload-metadata"_qs, tsv, song, dup, own, otherOwn});
    // dup.mp3 and the second own.mp3 fail, so the exit code is 1, although the other two files are
    // written in the same run.
    EXPECT_EQ(reloaded.exitCode, 1);
    EXPECT_EQ(tag(output(u"song.mp3"_qs), "Title"), u"Found, by name");
    EXPECT_TRUE(reloaded.out.contains("the rows on lines 3, 4 all name dup.mp3"))
        << reloaded.out.constData();
    // With two candidate rows neither is picked, so no copy is made.
    EXPECT_FALSE(QFile::exists(output(u"dup.mp3"_qs)));
    EXPECT_EQ(tag(output(u"own.mp3"_qs), "Title"), u"Mine");
    // Concerns other/own.mp3. The row for own.mp3 carries that file's full path and so belongs to
    // it; matching it by name as well would give the second file a title meant for the first.
    EXPECT_TRUE(reloaded.out.contains("the table has no row for own.mp3"))
        << reloaded.out.constData();
}

// A table that cannot be parsed is refused as a whole, even though its row names a file that was
// passed.
TEST_F(TableRoundTrip, AMalformedTableWritesNothing) {
    const QString song = source(u"song.mp3"_qs);
    ASSERT_TRUE(makeMedia(song, {u"title=Old"_qs}));
    const QString bad = QDir(work.path()).filePath(u"bad.csv"_qs);
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quote before New opens a cell that runs to the end of the data without a closing quote.
    file.write("SourceFile,Title\n" + song.toUtf8() + ",\"New\n");
    file.close();
    const auto reloaded = cli({u"reload-metadata"_qs, bad, song});
    EXPECT_EQ(reloaded.exitCode, 1);
    EXPECT_TRUE(reloaded.err.contains("line 2: a quoted cell that begins here is never closed"))
        << reloaded.err.constData();
    // The folder is completely empty: no copy of the song was made, not even an unchanged one.
    EXPECT_TRUE(QDir(storage.path()).isEmpty());
}

} // namespace

namespace {

// Exports a photo's properties as a table whose columns are named group and property, then lets
// exiftool read that table back.
TEST_F(TableRoundTrip, PhotoTablesNameEachPropertyByItsGroup) {
    const QString photo = source(u"p.jpg"_qs);
    ASSERT_TRUE(testsupport::ffmpeg(
        {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"color=s=16x16"_qs, u"-frames:v"_qs, u"1"_qs, photo}));
    // ObjectName is followed by two equal signs: the first ends the tag name, the second belongs
    // to the value "=SUM(A1)", which looks like a formula. The two Keywords arguments add two
    // separate items to one list.
    const auto tagged = testsupport::run(
        u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs, u"-Artist=Ann, \"A\""_qs,
                         u"-DateTimeOriginal=2020:01:02 03:04:05"_qs, u"-GPSLatitude=33.5"_qs,
                         u"-GPSLatitudeRef=S"_qs, u"-GPSLongitude=151.25"_qs,
                         u"-GPSLongitudeRef=E"_qs, u"-IPTC:Keywords=one"_qs,
                         u"-IPTC:Keywords=two"_qs, u"-IPTC:ObjectName==SUM(A1)"_qs, photo});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err.constData();
    const auto exported =
        cli({u"photo-export"_qs, u"--group"_qs, u"all"_qs, u"--format"_qs, u"csv"_qs, photo});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
    const QString list = output(u"ExportAllMetadataInfo.csv"_qs);
    ASSERT_EQ(exported.out.trimmed(), list.toUtf8());

    // No changes are passed, so this just reads the rows; the identical copy goes to `work` and
    // the exported table stays as it was for exiftool below.
    const QJsonArray rows = edit(list, QDir(work.path()).filePath(u"same.csv"_qs), {});
    ASSERT_EQ(rows.size(), 2);
    // The latitude is exported unsigned, with its hemisphere in a column of its own, unlike the
    // signed position in the property list. The two keywords share one cell, "one, two", and the
    // formula-like name gets the same leading apostrophe as in the metadata table.
    const struct {
        const char *column;
        QString cell;
    } cells[] = {
        {"SourceFile", photo},
        {"TIFF:Artist", u"Ann, \"A\""_qs},
        {"EXIF:DateTimeOriginal", u"2020:01:02 03:04:05"_qs},
        {"GPS:Latitude", u"33.5"_qs},
        {"GPS:LatitudeRef", u"S"_qs},
        {"GPS:Longitude", u"151.25"_qs},
        {"IPTC:Keywords", u"one, two"_qs},
        {"IPTC:ObjectName", u"'=SUM(A1)"_qs},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.column);
        const int at = column(rows, c.column);
        // Stops before the next line would index the row with -1.
        ASSERT_GE(at, 0);
        EXPECT_EQ(rows[1].toArray()[at].toString(), c.cell);
    }

    // exiftool takes the group-qualified columns it knows.
    const auto cleared = testsupport::run(
        u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs, u"-DateTimeOriginal="_qs, photo});
    // The date is gone from the photo at this point, so the value checked at the end has to come
    // from the table.
    ASSERT_EQ(cleared.exitCode, 0);
    const auto imported = testsupport::run(
        u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs, u"-csv="_qs + list, photo});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.constData();
    // exiftool accepted the column EXIF:DateTimeOriginal and wrote back the same date text that
    // was exported.
    EXPECT_EQ(tag(photo, "DateTimeOriginal"), u"2020:01:02 03:04:05");
}

} // namespace
