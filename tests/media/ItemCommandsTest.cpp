// clipharbor-cli items and rewrite, run as a user's script runs them.

#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediatest;
using testsupport::cliPath;
using testsupport::run;

namespace {

// Runs the command-line tool and judges its items and rewrite commands by exit code, printed text
// and the file they write. Tests start from a clip whose title and artist come from ffmpeg and
// whose creation date comes from exiftool. A rewrite goes to a second file, which the items
// command then reads back, with exiftool and stream hashes as outside witnesses. Exit code 1
// stands for a rewrite refused because of its output path, 2 for a command line the tool cannot
// use.
class ItemCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe and exiftool are needed";
        ASSERT_TRUE(dir.isValid());
        clip = testsupport::makeClipIn(
            kClip, dir.path(), QStringLiteral("clip.mp4"),
            {QStringLiteral("-metadata"), QStringLiteral("title=Harbour"),
             QStringLiteral("-metadata"), QStringLiteral("artist=Ana Lind")});
        ASSERT_FALSE(clip.isEmpty());
        picture = testsupport::makePictureIn(dir.path(), QStringLiteral("cover.jpg"));
        // Stored as a QuickTime key, the date gives the clip a second key space: it lists as mdta,
        // after the itsk items from ffmpeg.
        ASSERT_TRUE(
            exiftoolWrite(clip, {QStringLiteral("-Keys:CreationDate=2019:05:12 10:20:30+02:00")}));
    }
    QString path(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
    // The items command's lines, each split into its four fields.
    QList<QStringList> itemLines(const QString &file) const {
        const auto r = run(cliPath(), {QStringLiteral("items"), file});
        // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that has a result. After a failure the lines printed so far are still returned.
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        QList<QStringList> lines;
        // Skipping empty parts drops the piece after the last newline. The split at tabs keeps
        // empty parts, so an empty field does not shift the ones behind it.
        for (const QString &line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
            lines.append(line.split(u'\t'));
        return lines;
    }
    QTemporaryDir dir;
    QString clip;
    QString picture;
};

TEST_F(ItemCommands, ItemsListsEveryItemInFileOrderAsTextAndJson) {
    const auto lines = itemLines(clip);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              (QStringList{"itsk/%A9nam", "itsk", "com.apple.metadata.datatype.UTF-8", "Harbour"}));
    EXPECT_EQ(lines[1], (QStringList{"itsk/%A9ART", "itsk", "com.apple.metadata.datatype.UTF-8",
                                     "Ana Lind"}));
    // Only the identifier is compared: ffmpeg fills this item with its own library version, which
    // differs between machines.
    EXPECT_EQ(lines[2][0], QStringLiteral("itsk/%A9too"));
    EXPECT_EQ(lines[3],
              (QStringList{"mdta/com.apple.quicktime.creationdate", "mdta",
                           "com.apple.metadata.datatype.UTF-8", "2019-05-12T10:20:30+0200"}));

    const auto json = run(cliPath(), {QStringLiteral("--json"), QStringLiteral("items"), clip});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray items =
        QJsonDocument::fromJson(json.out).object().value(QStringLiteral("items")).toArray();
    // Output that is not valid JSON parses to an empty array, so this check covers that case too
    // and protects the indexing below.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("identifier")).toString(),
              QStringLiteral("itsk/%A9nam"));
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("Harbour"));
    EXPECT_EQ(items[3].toObject().value(QStringLiteral("keySpace")).toString(),
              QStringLiteral("mdta"));
}

TEST_F(ItemCommands, ItemsShowsControlAndDirectionCharactersOfATagAsEscapes) {
    // A title with a terminal sequence, a carriage return and a right-to-left override.
    const QString title = QStringLiteral("\x1b]0;pwned\x07Red\rX %1gpj.exe").arg(QChar(0x202E));
    const QString tagged = path("tagged.mp4");
    ASSERT_TRUE(run(cliPath(), {QStringLiteral("rewrite"), clip, tagged, QStringLiteral("--set"),
                                QStringLiteral("itsk/%A9nam=") + title})
                    .exitCode == 0);
    const auto text = run(cliPath(), {QStringLiteral("items"), tagged});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    for (const char raw : {'\x1b', '\x07', '\r'})
        EXPECT_FALSE(text.out.contains(raw)) << int(raw);
    // The output is raw bytes, so the override has to be searched for in its UTF-8 form, E2 80 AE.
    EXPECT_FALSE(text.out.contains(QString(QChar(0x202E)).toUtf8()));
    EXPECT_TRUE(text.out.contains("\\x1b]0;pwned\\x07Red\\rX \\u{202e}gpj.exe"))
        << text.out.constData();

    const auto json = run(cliPath(), {QStringLiteral("--json"), QStringLiteral("items"), tagged});
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_FALSE(json.out.contains('\x1b'));
    EXPECT_FALSE(json.out.contains(QString(QChar(0x202E)).toUtf8()));
    const QJsonArray items =
        QJsonDocument::fromJson(json.out).object().value(QStringLiteral("items")).toArray();
    ASSERT_FALSE(items.isEmpty());
    // Parsing undoes the JSON escapes, so the full title must come back here, control characters
    // included.
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("value")).toString(), title);
}

TEST_F(ItemCommands, RewriteSetsDropsAndKeepsTheRest) {
    const QString out = path("out.mov");
    const QByteArray sourceHash = testsupport::fileHash(clip);
    // The title is set as %a9nam, in lower-case hex, and is expected back as %A9nam in its old
    // first place: the spelling must not lead to a second title beside the first.
    const auto r =
        run(cliPath(),
            {QStringLiteral("rewrite"), clip, out, QStringLiteral("--type"), QStringLiteral("mov"),
             QStringLiteral("--set"), QStringLiteral("itsk/%a9nam=Harbour at dusk"),
             QStringLiteral("--drop"), QStringLiteral("itsk/%A9ART"), QStringLiteral("--set-file"),
             QStringLiteral("itsk/covr=") + picture, QStringLiteral("--set"),
             QStringLiteral("uiso/loci=+37.3318-122.0312+010.000/")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out.trimmed(), out.toUtf8());
    const auto lines = itemLines(out);
    QStringList ids;
    for (const auto &l : lines)
        ids << l[0];
    // The listing goes by place in the file, not by age: the cover and the location are new, yet
    // both come before the creation date that the source already had.
    EXPECT_EQ(ids, (QStringList{"itsk/%A9nam", "itsk/%A9too", "itsk/covr", "uiso/loci",
                                "mdta/com.apple.quicktime.creationdate"}));
    EXPECT_EQ(lines[0][3], QStringLiteral("Harbour at dusk"));
    // A binary value is listed as its size and its first bytes in hex; a JPEG begins with ffd8ff.
    EXPECT_TRUE(
        lines[2][3].startsWith(QStringLiteral("%1 bytes ffd8ff").arg(readAll(picture).size())))
        << lines[2][3].toStdString();
    EXPECT_EQ(exiftoolRead(out, QStringLiteral("ItemList:Title")),
              QStringLiteral("Harbour at dusk"));
    EXPECT_TRUE(exiftoolRead(out, QStringLiteral("ItemList:Artist")).isEmpty());
    EXPECT_TRUE(exiftoolRead(out, QStringLiteral("UserData:LocationInformation"))
                    .contains(QStringLiteral("Lat=37.3318")));
    // ffmpeg counts the new cover as a stream of its own, so only the first two lines, picture and
    // sound, can match the source, which has no cover.
    EXPECT_EQ(streamHashes(out).mid(0, 2), streamHashes(clip));
    EXPECT_EQ(testsupport::fileHash(clip), sourceHash);

    // --clear starts from nothing; what follows it is all the output holds.
    const QString cleared = path("cleared.mp4");
    const auto c =
        run(cliPath(), {QStringLiteral("rewrite"), clip, cleared, QStringLiteral("--clear"),
                        QStringLiteral("--set"), QStringLiteral("common/title=Only")});
    ASSERT_EQ(c.exitCode, 0) << c.err.constData();
    const auto only = itemLines(cleared);
    // A single item also shows that the writer adds none of its own, such as the %A9too item seen
    // in the source.
    ASSERT_EQ(only.size(), 1);
    // The common identifier is stored under the container's own one: in an .mp4, common/title
    // reads back as itsk/%A9nam.
    EXPECT_EQ(only[0][0], QStringLiteral("itsk/%A9nam"));
    EXPECT_EQ(only[0][3], QStringLiteral("Only"));
}

TEST_F(ItemCommands, RewriteFailuresAndUsageErrors) {
    const QString existing = path("existing.mp4");
    ASSERT_TRUE(writeAll(existing, "x"));
    const auto taken = run(cliPath(), {QStringLiteral("rewrite"), clip, existing});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_TRUE(taken.err.contains("a file exists at the output path")) << taken.err.constData();
    // A refusal that came only after opening the output for writing would have emptied the file.
    EXPECT_EQ(readAll(existing), QByteArray("x"));

    // The clip exists too, so the message for a taken path would also fit; the more exact one has
    // to win.
    const auto same =
        run(cliPath(), {QStringLiteral("rewrite"), clip, clip, QStringLiteral("--clear")});
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_TRUE(same.err.contains("the output path is the source file")) << same.err.constData();

    const struct {
        QStringList arguments;
        const char *message;
    } kUsage[] = {
        {{QStringLiteral("rewrite"), clip}, "rewrite needs IN and OUT"},
        {{QStringLiteral("rewrite"), clip, path("a.mp4"), QStringLiteral("--type"),
          QStringLiteral("avi")},
         "--type takes"},
        {{QStringLiteral("rewrite"), clip, path("a.mp4"), QStringLiteral("--set"),
          QStringLiteral("novalue")},
         "is not IDENTIFIER=VALUE"},
        {{QStringLiteral("rewrite"), clip, path("a.mp4"), QStringLiteral("--set-file"),
          QStringLiteral("itsk/covr=/no/such")},
         "cannot read"},
        {{QStringLiteral("rewrite"), clip, path("a.mp4"), QStringLiteral("--drop")},
         "--drop needs"},
        {{QStringLiteral("items")}, "items needs one FILE"},
    };
    // The messages are fragments of the error text, enough to tell which complaint was made.
    for (const auto &u : kUsage) {
        const auto r = run(cliPath(), u.arguments);
        EXPECT_EQ(r.exitCode, 2) << u.message;
        EXPECT_TRUE(r.err.contains(u.message)) << r.err.constData();
    }
    // The rows that name an output share a.mp4, so one look after the loop covers them.
    EXPECT_FALSE(QFile::exists(path("a.mp4")));
}

} // namespace
