// Every photo writer over real camera files and files exiftool makes: exiftool reads every tag
// of the source (maker notes and unknown tags included) with the same value in the copy but the
// edited ones, validates the copy with no warning the source lacks, and the picture data stays.
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;

// exiftool -a -G1 -s -u: "Group:Tag" to its values (a tag may come more than once).
using TagLines = QMap<QString, QStringList>;

// Turns exiftool's listing into a map that two files can be compared by: the line "[IFD0] Make :
// Acme" becomes key "IFD0:Make" with value "Acme". Both round-trip passes and the removal tests
// work on these maps.
TagLines readTags(const QString &path) {
    const auto r = testsupport::run(QStringLiteral("exiftool"),
                                    {QStringLiteral("-a"), QStringLiteral("-G1"),
                                     QStringLiteral("-s"), QStringLiteral("-u"), path});
    // The tag name holds no space, so the first colon after it ends the name and later colons stay
    // in the value: "DateTimeOriginal : 2019:01:02 03:04:05" keeps its whole date. At most one
    // space after the colon is dropped, so further leading spaces still count as part of the
    // value.
    static const QRegularExpression line(QStringLiteral(R"(^\[([^\]]+)\]\s+(\S+)\s*:\s?(.*)$)"));
    TagLines tags;
    for (const QString &text : QString::fromUtf8(r.out).split(u'\n')) {
        const auto m = line.match(text);
        // The empty piece after the last newline ends up here, as does any line without a
        // bracketed group.
        if (!m.hasMatch())
            continue;
        const QString group = m.captured(1);
        // What describes the file, not its metadata; warnings are compared by -validate.
        if (group == u"ExifTool" || group == u"System" || group == u"File" ||
            group == u"Composite" || m.captured(2) == u"XMPToolkit")
            continue;
        // Appending keeps repeats in the order exiftool lists them, so a copy that loses or
        // reorders one of two equal-named tags no longer compares equal.
        tags[group + u':' + m.captured(2)] << m.captured(3);
    }
    return tags;
}

// Gives the texts of exiftool's complaints as a set, so that a test can subtract the source's from
// the copy's. Order and repeats drop out, and what remains is the complaints the source did not
// have.
QSet<QString> warnings(const QString &path) {
    const auto r = testsupport::run(QStringLiteral("exiftool"),
                                    {QStringLiteral("-validate"), QStringLiteral("-warning"),
                                     QStringLiteral("-a"), QStringLiteral("-s3"), path});
    QSet<QString> found;
    // The summary value of -validate, such as "OK" or "2 Warnings", is left out. Its count changes
    // whenever a warning goes away, and it would then look like a new warning in the copy.
    for (const QString &text : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
        if (!text.contains(QRegularExpression(QStringLiteral(R"(^(OK|\d+ Warnings?))"))))
            found.insert(text.trimmed());
    return found;
}

// A pattern "Group:Tag", "Group:*" or "*:Tag" against a key.
bool matches(const QString &key, const QStringList &patterns) {
    // The key splits at its first colon, and whatever follows belongs to the tag.
    const QString group = key.section(u':', 0, 0), tag = key.section(u':', 1);
    for (const QString &p : patterns) {
        const QString pg = p.section(u':', 0, 0), pt = p.section(u':', 1);
        // The group is either a lone star or an exact name, so "XMP-exif" does not cover "XMP-dc".
        // Just the tag half takes a prefix: "GPS*" is chopped to "GPS" and then fits
        // "GPSLatitude".
        const bool groupOk = pg == u"*" || pg == group;
        const bool tagOk =
            pt == u"*" || pt == tag || (pt.endsWith(u'*') && tag.startsWith(pt.chopped(1)));
        if (groupOk && tagOk)
            return true;
    }
    // An empty pattern list ends here too and matches nothing.
    return false;
}

// The tags a JPEG's first EXIF block must hold, added when a write makes one.
const QStringList kNewBlockTags = {
    QStringLiteral("IFD0:XResolution"),        QStringLiteral("IFD0:YResolution"),
    QStringLiteral("IFD0:ResolutionUnit"),     QStringLiteral("IFD0:YCbCrPositioning"),
    QStringLiteral("ExifIFD:ExifVersion"),     QStringLiteral("ExifIFD:ComponentsConfiguration"),
    QStringLiteral("ExifIFD:FlashpixVersion"), QStringLiteral("ExifIFD:ColorSpace"),
    QStringLiteral("ExifIFD:ExifImageWidth"),  QStringLiteral("ExifIFD:ExifImageHeight"),
};

// What a raw developer needs of a DNG's first directory.
const QStringList kDngTags = {
    QStringLiteral("-DNGVersion=1.4.0.0"),
    QStringLiteral("-UniqueCameraModel=Acme Snap 2"),
    QStringLiteral("-ColorMatrix1=0.9 -0.3 -0.1 -0.4 1.2 0.2 -0.1 0.2 0.6"),
    QStringLiteral("-AsShotNeutral=0.5 1 0.7"),
};

// One command line to try and the changes it may make. The round-trip test runs each entry once
// over the whole set of photos and forgives differences just in the tags that `edited` covers.
struct Writer {
    // Names the output folder and the failure trace, and is what mustBeRefused compares with. It
    // has to be unique, or two writers would share a folder.
    const char *name;
    // The subcommand and its options; the test puts --storage in front and the photo paths behind.
    QStringList arguments;
    QStringList edited; // the tags the writer is asked to change (patterns of `matches`)
};

// The patterns must cover each place a command may write, XMP and IPTC copies included, or the
// test reports those as damage. A pattern wider than needed would hide real losses. The title and
// strip-iptc entries also list Photoshop:IPTCDigest, since that digest is computed from the IPTC
// block they change.
const Writer kWriters[] = {
    {"gps",
     {QStringLiteral("photo-gps"), QStringLiteral("--latitude"), QStringLiteral("-33.5"),
      QStringLiteral("--longitude"), QStringLiteral("151.25"), QStringLiteral("--altitude"),
      QStringLiteral("12")},
     {QStringLiteral("GPS:*"), QStringLiteral("XMP-exif:GPS*")}},
    {"date",
     {QStringLiteral("photo-date"), QStringLiteral("--original"),
      QStringLiteral("2021:06:07 08:09:10")},
     {QStringLiteral("*:DateTimeOriginal"), QStringLiteral("*:CreateDate"),
      QStringLiteral("*:ModifyDate"), QStringLiteral("*:DateTimeDigitized"),
      QStringLiteral("*:DateCreated"), QStringLiteral("*:TimeCreated"),
      QStringLiteral("*:DigitalCreation*"), QStringLiteral("XMP-exif:DateTime")}},
    {"edit",
     {QStringLiteral("photo-edit"), QStringLiteral("--artist"), QStringLiteral("Ann Example"),
      QStringLiteral("--description"), QStringLiteral("A much longer description than before")},
     {QStringLiteral("IFD0:Artist"), QStringLiteral("IFD0:ImageDescription")}},
    {"title",
     {QStringLiteral("photo-edit"), QStringLiteral("--title"), QStringLiteral("Harbour at dusk"),
      QStringLiteral("--keywords"), QStringLiteral("boats,sea")},
     {QStringLiteral("IPTC:ObjectName"), QStringLiteral("IPTC:Keywords"),
      QStringLiteral("Photoshop:IPTCDigest")}},
    {"strip-gps",
     {QStringLiteral("photo-strip"), QStringLiteral("--remove"), QStringLiteral("gps")},
     {QStringLiteral("GPS:*"), QStringLiteral("XMP-exif:GPS*")}},
    {"strip-iptc",
     {QStringLiteral("photo-strip"), QStringLiteral("--remove"), QStringLiteral("iptc")},
     {QStringLiteral("IPTC:*"), QStringLiteral("Photoshop:IPTCDigest")}},
};

// Photo and writer pairs that must be refused: their XMP packet cannot be parsed and holds
// copies of what the writer changes.
bool mustBeRefused(const QString &photo, const QString &writer) {
    // The edit, title and strip-iptc writers are not listed, so for this photo they must still
    // produce a copy that passes the full comparison.
    return photo == u"exiv2-bug1026.jpg" &&
           (writer == u"gps" || writer == u"date" || writer == u"strip-gps");
}

// Builds a fresh set of source photos for each test: the JPEG samples plus four made files, in an
// "in" folder under a temporary directory. Tests send their output to sibling folders, so sources
// and copies can carry the same file names.
class PhotoRoundTrip : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the tests can rely on
    // `photos` being complete.
    void SetUp() override {
        QString why;
        if (!canMake(QStringLiteral("tif"), &why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(in());
        const QDir samples(testsupport::sourceDir() + QStringLiteral("/tests/photo/samples"));
        for (const QString &name : samples.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
            // The program works on copies, which keeps the samples in the source tree out of its
            // reach.
            ASSERT_TRUE(QFile::copy(samples.filePath(name), QDir(in()).filePath(name)));
            photos << name;
        }
        // Checked before the made files join the list; after that the list could not be empty, and
        // a missing samples folder would go unnoticed.
        ASSERT_FALSE(photos.isEmpty());
        // Files exiftool makes: a TIFF (the picture's layout in IFD0, XMP and IPTC in its tags),
        // a DNG, and a big-endian JPEG and PNG (its EXIF in an eXIf chunk) with XMP copies of
        // their GPS and dates.
        const QStringList rich = {
            QStringLiteral("-Make=Acme"),
            QStringLiteral("-Model=Snap 2"),
            QStringLiteral("-ExifIFD:DateTimeOriginal=2019:01:02 03:04:05"),
            QStringLiteral("-ExifIFD:ExposureTime=1/180"),
            QStringLiteral("-ExifIFD:FNumber=5.6"),
            QStringLiteral("-GPSLatitude=10.5"),
            QStringLiteral("-GPSLatitudeRef=N"),
            QStringLiteral("-GPSLongitude=20.25"),
            QStringLiteral("-GPSLongitudeRef=E"),
            QStringLiteral("-XMP-exif:GPSLatitude=10.5 N"),
            QStringLiteral("-XMP-exif:DateTimeOriginal=2019:01:02 03:04:05"),
            QStringLiteral("-XMP-dc:Title=Harbour"),
            // An old-style resource URI, which Exiv2 alone would drop or turn into an ID.
            QStringLiteral("-XMP-rdf:About=uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b"),
            QStringLiteral("-IPTC:ObjectName=Harbour"),
            QStringLiteral("-IPTC:Keywords=boats"),
        };
        for (const QString &name : {QStringLiteral("made.tif"), QStringLiteral("made.jpg"),
                                    QStringLiteral("made.dng"), QStringLiteral("made.png")}) {
            const QString path = QDir(in()).filePath(name);
            // A DNG is built on the TIFF format, so its picture is made as "made.dng.tif" and then
            // renamed to "made.dng". The tags that make it a DNG follow from kDngTags.
            ASSERT_TRUE(makePicture(name.endsWith(u"dng") ? path + QStringLiteral(".tif") : path));
            if (name.endsWith(u"dng")) {
                ASSERT_TRUE(QFile::rename(path + QStringLiteral(".tif"), path));
            }
            // A fresh copy for each file, so that the byte order or DNG tags added for one do not
            // reach the next.
            QStringList args = rich;
            // Photoshop's digest of the IPTC block, which a changed block must bring up to date.
            if (name.endsWith(u"jpg"))
                args << QStringLiteral("-ExifByteOrder=Big-endian")
                     << QStringLiteral("-IPTCDigest=new");
            if (name.endsWith(u"png"))
                args << QStringLiteral("-ExifByteOrder=Big-endian");
            if (name.endsWith(u"dng"))
                args << kDngTags;
            // The tags go in before the tests take their snapshots, so they count as part of the
            // source.
            ASSERT_TRUE(exiftoolWrite(path, args));
            photos << name;
        }
    }
    // Derived from `dir`, so it is of use just while that directory is valid.
    QString in() const { return dir.filePath(QStringLiteral("in")); }
    // Deletes the sources and the output folders when the fixture is destroyed after the test.
    QTemporaryDir dir;
    // Bare file names, joined to the input folder for the source and to a writer's folder for the
    // copy.
    QStringList photos;
};

// Records the state of each source first, then runs the writers and compares every copy in both
// directions: source to copy for lost or changed tags, copy to source for new ones.
TEST_F(PhotoRoundTrip, EveryWriterKeepsEveryTagItWasNotAskedToChange) {
    // These records are taken once, before the first writer runs, so a source altered by any
    // writer shows up against them.
    QMap<QString, TagLines> before;
    QMap<QString, QSet<QString>> warned;
    QMap<QString, QByteArray> pictures, sources;
    for (const QString &name : std::as_const(photos)) {
        const QString path = QDir(in()).filePath(name);
        before[name] = readTags(path);
        warned[name] = warnings(path);
        pictures[name] = pictureDataHash(path);
        sources[name] = testsupport::fileHash(path);
    }
    for (const Writer &writer : kWriters) {
        SCOPED_TRACE(writer.name);
        // A folder for each writer, such as "out-gps", so a copy left by an earlier writer cannot
        // stand in for one that was not written.
        const QString out = dir.filePath(QStringLiteral("out-") + QLatin1String(writer.name));
        QStringList paths;
        for (const QString &name : std::as_const(photos))
            paths << QDir(in()).filePath(name);
        // One run takes the whole batch, refused photo included. The other copies are still
        // expected below, so a refusal must not stop the rest of the batch.
        const auto r =
            testsupport::run(testsupport::cliPath(), QStringList{QStringLiteral("--storage"), out} +
                                                         writer.arguments + paths);
        for (const QString &name : std::as_const(photos)) {
            SCOPED_TRACE(name.toStdString());
            const QString copy = QDir(out).filePath(name);
            // A refusal means no copy, a stated reason and a failing exit code, even though other
            // photos in the same run succeeded. There is then nothing to compare.
            if (mustBeRefused(name, QLatin1String(writer.name))) {
                EXPECT_FALSE(QFileInfo::exists(copy));
                EXPECT_TRUE((r.out + r.err).contains("XMP packet cannot be read"))
                    << r.err.toStdString();
                EXPECT_NE(r.exitCode, 0);
                continue;
            }
            // The checks below read the copy, so a missing one ends the test here, with the
            // program's error output as the message.
            ASSERT_TRUE(QFileInfo::exists(copy)) << r.err.toStdString();
            const TagLines &was = before[name];
            const TagLines now = readTags(copy);
            // Looks at the source, not the copy: a photo with no IFD0 tag may gain a first EXIF
            // block, for instance when the gps writer adds a position to it.
            const bool hadExif = std::any_of(was.keyBegin(), was.keyEnd(), [](const QString &k) {
                return k.startsWith(u"IFD0:");
            });
            for (auto it = was.cbegin(); it != was.cend(); ++it) {
                if (matches(it.key(), writer.edited))
                    continue;
                // Values of a repeated tag are joined, so "boats" and "sea" compare as
                // "boats|sea". A tag that vanished gives an empty text here.
                EXPECT_EQ(now.value(it.key()).join(u'|').toStdString(),
                          it.value().join(u'|').toStdString())
                    << it.key().toStdString();
            }
            // The first pass walks the source's keys and cannot see additions; this one walks the
            // copy's.
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (was.contains(it.key()) || matches(it.key(), writer.edited))
                    continue;
                // Where the source had EXIF, any tag that is new and not asked for fails. Where it
                // had none, the ten block tags are accepted as well.
                EXPECT_TRUE(!hadExif && kNewBlockTags.contains(it.key()))
                    << "new tag " << it.key().toStdString();
            }
            // A warning that disappears is fine; one that appears is printed with its text.
            const QSet<QString> added = warnings(copy) - warned[name];
            EXPECT_TRUE(added.isEmpty()) << QStringList(added.values()).join(u'\n').toStdString();
            EXPECT_EQ(pictureDataHash(copy), pictures[name]);
            // The hash covers the whole source file, so a writer that touches its input fails even
            // when the copy is right.
            EXPECT_EQ(testsupport::fileHash(QDir(in()).filePath(name)), sources[name]);
        }
    }
}

} // namespace

namespace {

// Checks the copies twice: through exiftool, against a list of what may stay, and then in the raw
// bytes, where leftovers that exiftool does not report would still be found.
TEST_F(PhotoRoundTrip, RemoveAllLeavesOnlyThePictureItsOrientationAndProfile) {
    // Every sample holds something a parsed rewrite keeps by mistake: extended or second XMP,
    // IPTC in an AFCP trailer, vendor segments, comments.
    const QString out = dir.filePath(QStringLiteral("out-all"));
    QStringList paths;
    for (const QString &name : std::as_const(photos))
        if (name.endsWith(u".jpg"))
            paths << QDir(in()).filePath(name);
    const auto r = testsupport::run(testsupport::cliPath(),
                                    QStringList{QStringLiteral("--storage"), out,
                                                QStringLiteral("photo-strip"),
                                                QStringLiteral("--remove"), QStringLiteral("all")} +
                                        paths);
    // Unlike the GPS and date writers, removing everything must not refuse any JPEG, not even the
    // one whose XMP packet cannot be parsed.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // These tags are permitted, not required: a copy that has none of them passes the loop below.
    const QStringList kept = {QStringLiteral("JFIF:*"),
                              QStringLiteral("IFD0:Orientation"),
                              QStringLiteral("IFD0:XResolution"),
                              QStringLiteral("IFD0:YResolution"),
                              QStringLiteral("IFD0:ResolutionUnit"),
                              QStringLiteral("IFD0:YCbCrPositioning"),
                              QStringLiteral("ICC_Profile:*"),
                              QStringLiteral("ICC-header:*"),
                              QStringLiteral("Adobe:*")};
    for (const QString &source : std::as_const(paths)) {
        const QString name = QFileInfo(source).fileName();
        SCOPED_TRACE(name.toStdString());
        const QString copy = QDir(out).filePath(name);
        const TagLines was = readTags(source), now = readTags(copy);
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            EXPECT_TRUE(matches(it.key(), kept)) << it.key().toStdString();
        // For a photo without an orientation both lists are empty, so the copy must not gain one.
        EXPECT_EQ(now.value(QStringLiteral("IFD0:Orientation")),
                  was.value(QStringLiteral("IFD0:Orientation")));
        EXPECT_TRUE((warnings(copy) - warnings(source)).isEmpty());
        EXPECT_EQ(pictureDataHash(copy), pictureDataHash(source));
        // Nothing of the removed metadata is left in the bytes either.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The first two texts open XMP and Photoshop segments in a JPEG, and the last belongs to
        // the AFCP trailer. Finding one means a block was left behind, even if its tags no longer
        // show.
        for (const char *gone : {"http://ns.adobe.com/", "Photoshop 3.0", "AXS"})
            EXPECT_FALSE(bytes.contains(gone)) << gone;
    }
}

} // namespace

namespace {

// A DNG keeps its picture layout and colour data in the same directory as its descriptive tags, so
// removal there cannot simply drop the block.
TEST_F(PhotoRoundTrip, RemoveAllFromADngKeepsWhatDevelopingNeeds) {
    const QString dng = QDir(in()).filePath(QStringLiteral("made.dng"));
    const QString out = dir.filePath(QStringLiteral("out-dng"));
    const auto r = testsupport::run(
        testsupport::cliPath(), {QStringLiteral("--storage"), out, QStringLiteral("photo-strip"),
                                 QStringLiteral("--remove"), QStringLiteral("all"), dng});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString copy = QDir(out).filePath(QStringLiteral("made.dng"));
    const TagLines was = readTags(dng), now = readTags(copy);
    // Each value must equal the source's, since a changed matrix or neutral would alter how the
    // raw picture is developed.
    for (const char *kept : {"IFD0:Make", "IFD0:Model", "IFD0:DNGVersion", "IFD0:UniqueCameraModel",
                             "IFD0:ColorMatrix1", "IFD0:AsShotNeutral",
                             "IFD0:PhotometricInterpretation", "IFD0:BitsPerSample"})
        EXPECT_EQ(now.value(QLatin1String(kept)), was.value(QLatin1String(kept))) << kept;
    // Forbidden groups are tested here instead of a list of permitted tags, because IFD0 also
    // holds the many layout tags that a TIFF needs. The exposure time and F-number written by
    // SetUp sit in ExifIFD and so must be gone.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        EXPECT_FALSE(it.key().startsWith(u"GPS:") || it.key().startsWith(u"IPTC:") ||
                     it.key().startsWith(u"XMP-") || it.key().startsWith(u"ExifIFD:"))
            << it.key().toStdString();
    EXPECT_EQ(pictureDataHash(copy), pictureDataHash(dng));
}

} // namespace
