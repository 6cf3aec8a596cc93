// clipharbor-cli photo-export, photo-template and photo-import against Python's plistlib (which
// reads and edits the lists) and exiftool (which reads the copies back): the lists are keyed by
// file name, an import writes what the list changed and nothing else, the picture data and the
// sources stay as they were, and bad values are refused before anything is written.
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;

// Names the tags that may differ between two files with the same metadata: offsets depend on the
// layout, the XMP toolkit on the program that wrote the packet, and the listed groups on the
// file's name, place and dates or on what exiftool works out itself. expectRestEqual skips them.
// SourceFile is a key of its own, the others are group prefixes, so System:FileName is matched by
// System:.
bool aboutTheFile(const QString &key) {
    if (key.endsWith(u"Offset") || key == u"XMP-x:XMPToolkit")
        return true;
    for (const char *group : {"SourceFile", "File:", "System:", "ExifTool:", "Composite:"})
        if (key.startsWith(QLatin1String(group)))
            return true;
    return false;
}

// Runs a Python snippet with plistlib and json imported; argv[1:] are `arguments`.
testsupport::RunResult python(const QString &script, const QStringList &arguments) {
    return testsupport::run(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral("-c"), QStringLiteral("import plistlib, json, sys\n") + script} +
            arguments);
}

// The list at `path` as plistlib reads it, as JSON (dates and data as texts).
QJsonObject readList(const QString &path) {
    const auto r = python(QStringLiteral("print(json.dumps(plistlib.load(open(sys.argv[1], 'rb')),"
                                         " default=str))"),
                          {path});
    // When Python fails its output isn't JSON and the result is an empty object, so the caller
    // sees missing keys.
    return QJsonDocument::fromJson(r.out).object();
}

// Applies `edit` (Python statements over `d`, each entry of the list) to every entry.
bool editList(const QString &path, const QString &edit) {
    // The edit becomes the body of a Python loop, so its lines need the same indentation: the
    // first gets four spaces in front, and each newline is replaced by one followed by four
    // spaces. Two statements parted by a newline thus both run for each entry. The list is loaded
    // whole before the same file is opened for writing, so it can be dumped over itself.
    const auto r =
        python(QStringLiteral("root = plistlib.load(open(sys.argv[1], 'rb'))\n"
                              "for d in root.values():\n") +
                   QStringLiteral("    ") + QString(edit).replace(u'\n', QStringLiteral("\n    ")) +
                   QStringLiteral("\nplistlib.dump(root, open(sys.argv[1], 'wb'))\n"),
               {path});
    // Reports Python's error text here and returns false as well, so a caller can stop with
    // ASSERT_TRUE.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.exitCode == 0;
}

// Writes `json` (a dictionary) as a property list at `path`.
void writeList(const QString &path, const QString &json) {
    // A number with a decimal point becomes a real in the list and one in quotes stays a text,
    // which the template tests rely on: 12.25 and "-33.5" arrive as different types.
    const auto r = python(QStringLiteral("plistlib.dump(json.loads(sys.argv[2]), "
                                         "open(sys.argv[1], 'wb'))"),
                          {path, json});
    // ASSERT returns from this helper alone; the test that called it goes on.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Shares three tagged photos, a runner for the program and helpers over its storage folder. A test
// calls cli(), finds the results through outFile() or written(), and reads them back with
// readList() or exiftoolRead(). The hashes taken in SetUp are compared again in TearDown, so a
// source that was touched fails the test that did it.
class PhotoLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        // Two folders, so that a second a.jpg can exist beside the first for the duplicate-name
        // case.
        QDir().mkpath(dir.filePath(QStringLiteral("in2")));
        photo = dir.filePath(QStringLiteral("in/a.jpg"));
        other = dir.filePath(QStringLiteral("in/b.jpg"));
        plain = dir.filePath(QStringLiteral("in2/plain.jpg"));
        ASSERT_TRUE(makePicture(photo));
        ASSERT_TRUE(makePicture(other, QStringLiteral("green-yellow")));
        ASSERT_TRUE(makePicture(plain, QStringLiteral("white-black")));
        // a.jpg and b.jpg carry tags in the groups the lists cover: TIFF, EXIF, GPS and IPTC, plus
        // an XMP creator. Orientation#=6 writes the raw number, and Keywords given twice makes a
        // list of two. The tests look for orientation 6 later, as it must neither be overwritten
        // by an import nor be carried into another photo.
        const QStringList tags = {QStringLiteral("-Make=Acme"),
                                  QStringLiteral("-Model=Snap 1"),
                                  QStringLiteral("-Artist=Ann"),
                                  QStringLiteral("-Orientation#=6"),
                                  QStringLiteral("-ExifIFD:DateTimeOriginal=2020:02:03 04:05:06"),
                                  QStringLiteral("-ExifIFD:ExposureTime=0.01"),
                                  QStringLiteral("-ExifIFD:ISO=200"),
                                  QStringLiteral("-LensModel=Wide"),
                                  QStringLiteral("-GPSLatitude=48.8584"),
                                  QStringLiteral("-GPSLatitudeRef=N"),
                                  QStringLiteral("-GPSLongitude=2.2945"),
                                  QStringLiteral("-GPSLongitudeRef=E"),
                                  QStringLiteral("-GPSAltitude=35"),
                                  QStringLiteral("-GPSAltitudeRef=0"),
                                  QStringLiteral("-Keywords=one"),
                                  QStringLiteral("-Keywords=two"),
                                  QStringLiteral("-ObjectName=Tower"),
                                  QStringLiteral("-XMP-dc:Creator=Ann")};
        ASSERT_TRUE(exiftoolWrite(photo, tags));
        ASSERT_TRUE(exiftoolWrite(other, tags));
        // plain.jpg has a make and an exposure time but gets no artist, model, title or position,
        // so whatever an import adds to it is easy to tell from what it had.
        ASSERT_TRUE(exiftoolWrite(
            plain, {QStringLiteral("-Make=Plain"), QStringLiteral("-ExifIFD:ExposureTime=0.5")}));
        // Taken after the tags are written, as exiftool has changed the files by then. A test that
        // makes further sources adds their hashes itself.
        for (const QString &p : {photo, other, plain})
            hashes.insert(p, testsupport::fileHash(p));
    }
    // Runs after a failed test too. After a skip in SetUp the map is empty and nothing is
    // compared.
    void TearDown() override {
        for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
            EXPECT_EQ(testsupport::fileHash(it.key()), it.value())
                << "the source changed: " << it.key().toStdString();
    }
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{QStringLiteral("--storage"), out()} + arguments);
    }
    // SetUp doesn't make this folder; written() gives an empty list while it is missing.
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QString outFile(const QString &name) const { return QDir(out()).filePath(name); }
    QStringList written() const {
        // Hidden files count too, so a temporary file left behind would show up. The names come
        // sorted, which lets tests compare the whole list.
        return QDir(out()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Every tag of `before` but those starting with `changed` is in `after` as it was.
    void expectRestEqual(const QJsonObject &before, const QJsonObject &after,
                         const QStringList &changed) {
        // A name in `changed` works as a prefix: GPS:GPSLatitude also covers GPS:GPSLatitudeRef,
        // and XMP-exif:GPS covers the XMP copies of the position. A tag missing from `after` is
        // caught, because value() then gives an undefined value; a tag that is new in `after`
        // isn't looked at, since the loop goes over `before`.
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (aboutTheFile(it.key()) ||
                std::any_of(changed.cbegin(), changed.cend(),
                            [&](const QString &c) { return it.key().startsWith(c); }))
                continue;
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    QTemporaryDir dir;
    QString photo, other, plain;
    QMap<QString, QByteArray> hashes;
};

struct ExportCase {
    const char *group;
    const char *file;
    QStringList keysOfEntry; // keys each entry of a.jpg holds (at least)
};

TEST_F(PhotoLists, ExportsKeyEveryPhotoByFileName) {
    // The same file name from another folder. Keys must be unique, so the later photo becomes
    // "a.jpg (2)" instead of replacing the first entry.
    const QString twin = dir.filePath(QStringLiteral("in2/a.jpg"));
    ASSERT_TRUE(QFile::copy(plain, twin));
    hashes.insert(twin, testsupport::fileHash(twin));
    const ExportCase cases[] = {
        {"tiff", "ExportTiffInfo.plist", {QStringLiteral("Make"), QStringLiteral("Artist")}},
        {"exif",
         "ExportExifInfo.plist",
         {QStringLiteral("ExposureTime"), QStringLiteral("LensModel")}},
        {"exif-tiff",
         "ExportExifandTiffInfo.plist",
         {QStringLiteral("{Exif}"), QStringLiteral("{TIFF}")}},
        {"exif-gps",
         "ExportExifandGPSInfo.plist",
         {QStringLiteral("{Exif}"), QStringLiteral("{GPS}")}},
        {"all",
         "ExportAllMetadataInfo.plist",
         {QStringLiteral("{Exif}"), QStringLiteral("{GPS}"), QStringLiteral("{TIFF}"),
          QStringLiteral("{IPTC}"), QStringLiteral("Orientation")}},
    };
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.group);
        QDir(out()).removeRecursively(); // the storage location is made by the export
        const auto r = cli({QStringLiteral("photo-export"), QStringLiteral("--group"),
                            QLatin1String(c.group), photo, other, twin});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString list = outFile(QLatin1String(c.file));
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), list);
        EXPECT_EQ(written(), QStringList{QLatin1String(c.file)});
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Six bytes are enough to tell the XML form from the binary one, which begins with bplist.
        EXPECT_TRUE(file.read(6).startsWith("<?xml"));
        const QJsonObject root = readList(list);
        EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a.jpg (2)"),
                                            QStringLiteral("b.jpg")}));
        for (const QString &key : c.keysOfEntry)
            EXPECT_TRUE(root.value(QStringLiteral("a.jpg")).toObject().contains(key))
                << key.toStdString();
    }
    // The plain photo has no GPS: the EXIF-and-GPS entry holds its EXIF group only.
    QDir(out()).removeRecursively();
    ASSERT_EQ(cli({QStringLiteral("photo-export"), QStringLiteral("--group"),
                   QStringLiteral("exif-gps"), plain})
                  .exitCode,
              0);
    EXPECT_EQ(readList(outFile(QStringLiteral("ExportExifandGPSInfo.plist")))
                  .value(QStringLiteral("plain.jpg"))
                  .toObject()
                  .keys(),
              QStringList{QStringLiteral("{Exif}")});
    // One photo's properties, not keyed.
    ASSERT_EQ(cli({QStringLiteral("photo-export"), QStringLiteral("--photo"), photo}).exitCode, 0);
    const QJsonObject one = readList(outFile(QStringLiteral("a.plist")));
    EXPECT_EQ(one.value(QStringLiteral("{TIFF}")).toObject().value(QStringLiteral("Artist")),
              QStringLiteral("Ann"));
}

// One round of export, edit and import. `changed` holds the tags whose new values are checked;
// tags read before the import that neither `changed` nor `mayFollow` covers must come out as they
// were.
struct ImportCase {
    const char *group;
    const char *file;
    const char *edit; // Python over d, the entry
    // exiftool tags (-G1 -n) and the values they must have after the import
    QList<QPair<QString, QJsonValue>> changed;
    QStringList mayFollow; // tags that follow the changed ones (XMP copies)
};

TEST_F(PhotoLists, ImportWritesWhatTheListChangedAndKeepsTheRest) {
    // Some edits describe the picture itself and are missing from `changed`, because the import
    // must not apply them: Orientation is set to 1 in the list, yet a.jpg has 6 and
    // expectRestEqual demands 6 in the copy. In the exif-gps case the signed altitude -12.0 has to
    // come out as 12 with reference 1, and in the exif-tiff case the ISO array [400] as the single
    // number 400.
    const ImportCase cases[] = {
        {"tiff",
         "ExportTiffInfo.plist",
         "d['Artist'] = 'Bea'\nd['Orientation'] = 1",
         {{QStringLiteral("IFD0:Artist"), QStringLiteral("Bea")}},
         {}},
        {"exif",
         "ExportExifInfo.plist",
         "d['LensModel'] = 'Tele'\nd['PixelXDimension'] = 999\nd['PixelYDimension'] = 7",
         {{QStringLiteral("ExifIFD:LensModel"), QStringLiteral("Tele")}},
         {}},
        {"exif-tiff",
         "ExportExifandTiffInfo.plist",
         "d['{TIFF}']['Model'] = 'Snap 2'\nd['{Exif}']['ISOSpeedRatings'] = [400]",
         {{QStringLiteral("IFD0:Model"), QStringLiteral("Snap 2")},
          {QStringLiteral("ExifIFD:ISO"), 400}},
         {}},
        {"exif-gps",
         "ExportExifandGPSInfo.plist",
         "d['{GPS}']['Latitude'] = 10.5\nd['{GPS}']['LatitudeRef'] = 'S'\n"
         "d['{GPS}']['Altitude'] = -12.0",
         {{QStringLiteral("GPS:GPSLatitude"), 10.5},
          {QStringLiteral("GPS:GPSLatitudeRef"), QStringLiteral("S")},
          {QStringLiteral("GPS:GPSAltitude"), 12},
          {QStringLiteral("GPS:GPSAltitudeRef"), 1}},
         {QStringLiteral("XMP-exif:GPS")}},
        {"all",
         "ExportAllMetadataInfo.plist",
         "d['{IPTC}']['ObjectName'] = 'Bridge'\nd['{TIFF}']['Artist'] = 'Bea'\n"
         "d['Orientation'] = 1\nd['PixelWidth'] = 5",
         {{QStringLiteral("IPTC:ObjectName"), QStringLiteral("Bridge")},
          {QStringLiteral("IFD0:Artist"), QStringLiteral("Bea")}},
         {}},
    };
    const QJsonObject before = exiftoolRead(photo);
    const QString lists = dir.filePath(QStringLiteral("lists"));
    for (const ImportCase &c : cases) {
        SCOPED_TRACE(c.group);
        // Each case starts with both folders gone, so a copy or list from the case before can't
        // pass for a new one.
        QDir(out()).removeRecursively();
        QDir(lists).removeRecursively();
        ASSERT_EQ(cli({QStringLiteral("photo-export"), QStringLiteral("--group"),
                       QLatin1String(c.group), photo})
                      .exitCode,
                  0);
        // The list is kept outside the storage location, which the import's outputs go to.
        QDir().mkpath(lists);
        const QString list = QDir(lists).filePath(QLatin1String(c.file));
        ASSERT_TRUE(QFile::rename(outFile(QLatin1String(c.file)), list));
        ASSERT_TRUE(editList(list, QLatin1String(c.edit)));
        const auto r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"),
                            QLatin1String(c.group), list, photo});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString copy = outFile(QStringLiteral("a.jpg"));
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), copy);
        const QJsonObject after = exiftoolRead(copy);
        QStringList changed = c.mayFollow;
        for (const auto &[tag, value] : c.changed) {
            EXPECT_EQ(after.value(tag), value) << tag.toStdString();
            changed << tag;
        }
        expectRestEqual(before, after, changed);
        // The picture data is compared by its own hash, as the whole file's hash changes with the
        // metadata.
        EXPECT_EQ(pictureDataHash(copy), pictureDataHash(photo));
    }
}

TEST_F(PhotoLists, EntriesMatchByFileNameAndAOneEntryListAppliesToAll) {
    const QString list = dir.filePath(QStringLiteral("one.plist"));
    // The single entry names a photo that isn't among the arguments, so it applies to both of
    // them; the list in the second half has several entries and is matched by file name.
    writeList(list, QStringLiteral(R"({"elsewhere.jpg": {"Artist": "Zed"}})"));
    auto r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"), QStringLiteral("tiff"),
                  list, photo, other});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char *name : {"a.jpg", "b.jpg"})
        EXPECT_EQ(exiftoolRead(outFile(QLatin1String(name))).value(QStringLiteral("IFD0:Artist")),
                  QStringLiteral("Zed"));

    QDir(out()).removeRecursively();
    const QString two = dir.filePath(QStringLiteral("two.plist"));
    writeList(two, QStringLiteral(R"({"a.jpg": {"Artist": "Amy"}, "plain.jpg": {"Artist": "Pat"},
                                      "zzz.jpg": {"Artist": "Nobody"}})"));
    r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"), QStringLiteral("tiff"), two,
             photo, other, plain});
    // A partial result: a.jpg and plain.jpg are found and written, b.jpg has no entry and is named
    // in the error text, and the exit code is 1 though two copies were made. zzz.jpg, an entry
    // without a photo, has no effect on the files.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("b.jpg")) << r.err.toStdString();
    EXPECT_EQ(written(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("plain.jpg")}));
    EXPECT_EQ(exiftoolRead(outFile(QStringLiteral("a.jpg"))).value(QStringLiteral("IFD0:Artist")),
              QStringLiteral("Amy"));
    EXPECT_EQ(
        exiftoolRead(outFile(QStringLiteral("plain.jpg"))).value(QStringLiteral("IFD0:Artist")),
        QStringLiteral("Pat"));
}

TEST_F(PhotoLists, AOnePhotoListAppliesToPhotosOfOtherFormats) {
    // a.jpg's TIFF group holds its own resolution and layout tags, which must not land in a
    // TIFF or PNG file whose picture they do not describe.
    QStringList targets;
    // A format that can't be made here is left out instead of skipping the test, so the other one
    // still gets its check.
    for (const char *extension : {"tif", "png"}) {
        QString why;
        if (!canMake(QLatin1String(extension), &why))
            continue;
        const QString target = dir.filePath(QStringLiteral("in2/shot.") + QLatin1String(extension));
        ASSERT_TRUE(makePicture(target));
        hashes.insert(target, testsupport::fileHash(target));
        targets << target;
    }
    const QString lists = dir.filePath(QStringLiteral("lists"));
    QDir().mkpath(lists);
    for (const char *group : {"tiff", "exif-tiff", "all"}) {
        SCOPED_TRACE(group);
        QDir(out()).removeRecursively();
        const auto e = cli({QStringLiteral("photo-export"), QStringLiteral("--group"),
                            QLatin1String(group), photo});
        ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
        const QString list = QDir(lists).filePath(QStringLiteral("list.plist"));
        // QFile::rename doesn't overwrite, so the list of the previous group has to go before the
        // new one takes its name.
        QFile::remove(list);
        ASSERT_TRUE(QFile::rename(QString::fromUtf8(e.out).trimmed(), list));
        // The list has one entry, a.jpg, so it applies to shot.tif and shot.png although the names
        // differ.
        const auto r = cli(QStringList{QStringLiteral("photo-import"), QStringLiteral("--group"),
                                       QLatin1String(group), list} +
                           targets);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString &target : targets) {
            SCOPED_TRACE(target.toStdString());
            const QString copy = outFile(QFileInfo(target).fileName());
            const QJsonObject after = exiftoolRead(copy);
            EXPECT_EQ(after.value(QStringLiteral("IFD0:Artist")), QStringLiteral("Ann"));
            EXPECT_EQ(after.value(QStringLiteral("IFD0:Make")), QStringLiteral("Acme"));
            // 6 is a.jpg's orientation. A copy without the tag passes as well, since toInt() gives
            // 0 for a missing value.
            EXPECT_NE(after.value(QStringLiteral("IFD0:Orientation")).toInt(), 6);
            EXPECT_EQ(pictureDataHash(copy), pictureDataHash(target));
        }
    }
}

TEST_F(PhotoLists, NoGpsIsMadeUpWithoutBothCoordinates) {
    const QString list = dir.filePath(QStringLiteral("gps.plist"));
    // Latitude, altitude and speed are there but no longitude. A lone coordinate is no position,
    // so the whole group has to be dropped, not just the latitude.
    writeList(list, QStringLiteral(R"({"plain.jpg": {"{Exif}": {"LensModel": "Tele"},
        "{GPS}": {"Latitude": 5.0, "LatitudeRef": "N", "Altitude": 3.0, "Speed": 0.0}}})"));
    for (const char *group : {"exif-gps", "all"}) {
        SCOPED_TRACE(group);
        QDir(out()).removeRecursively();
        const auto r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"),
                            QLatin1String(group), list, plain});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject after = exiftoolRead(outFile(QStringLiteral("plain.jpg")));
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            EXPECT_FALSE(it.key().startsWith(u"GPS:")) << it.key().toStdString();
    }
    // Reads the copy left by the last group and proves that the import did work on this photo, so
    // the missing GPS tags don't come from an import that did nothing.
    EXPECT_EQ(exiftoolRead(outFile(QStringLiteral("plain.jpg")))
                  .value(QStringLiteral("ExifIFD:LensModel")),
              QStringLiteral("Tele"));
}

TEST_F(PhotoLists, TemplateTextsLeftEmptyKeepThePhotosValues) {
    // The template from a.jpg's detail fields with a new artist and an emptied title.
    auto r =
        cli({QStringLiteral("photo-template"), QStringLiteral("--artist"), QStringLiteral("Bea"),
             QStringLiteral("--title"), QString(), QStringLiteral("--make"), QString(),
             QStringLiteral("--latitude"), QString(), photo});
    // The options replace what was read from a.jpg. An emptied title is kept in the template as an
    // empty text, while an emptied latitude takes the key out altogether.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString tmpl = dir.filePath(QStringLiteral("templatefile.plist"));
    ASSERT_TRUE(QFile::rename(outFile(QStringLiteral("templatefile.plist")), tmpl));
    const QJsonObject fields = readList(tmpl);
    EXPECT_EQ(fields.value(QStringLiteral("Artist")), QStringLiteral("Bea"));
    EXPECT_EQ(fields.value(QStringLiteral("Model")), QStringLiteral("Snap 1"));
    EXPECT_EQ(fields.value(QStringLiteral("ObjectName")), QString());
    EXPECT_FALSE(fields.contains(QStringLiteral("Latitude")));
    QDir(out()).removeRecursively();
    r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"), QStringLiteral("template"),
             tmpl, plain});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject before = exiftoolRead(plain);
    const QJsonObject after = exiftoolRead(outFile(QStringLiteral("plain.jpg")));
    // Tag by tag: Artist has the new text; Make was emptied, so plain.jpg keeps its own Plain;
    // Model comes from a.jpg; the empty title adds no ObjectName; both keywords come across as a
    // list.
    EXPECT_EQ(after.value(QStringLiteral("IFD0:Artist")), QStringLiteral("Bea"));
    EXPECT_EQ(after.value(QStringLiteral("IFD0:Make")), QStringLiteral("Plain"));
    EXPECT_EQ(after.value(QStringLiteral("IFD0:Model")), QStringLiteral("Snap 1"));
    EXPECT_FALSE(after.contains(QStringLiteral("IPTC:ObjectName")));
    EXPECT_EQ(after.value(QStringLiteral("IPTC:Keywords")),
              QJsonArray({QStringLiteral("one"), QStringLiteral("two")}));
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        EXPECT_FALSE(it.key().startsWith(u"GPS:")) << it.key().toStdString();
    EXPECT_EQ(pictureDataHash(outFile(QStringLiteral("plain.jpg"))), pictureDataHash(plain));
    EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExposureTime")),
              before.value(QStringLiteral("ExifIFD:ExposureTime")));

    // A template written by hand in the property names: texts, and a position as a magnitude
    // with its reference; the form earlier builds wrote (plain names, signed texts) reads too.
    const QString named = dir.filePath(QStringLiteral("named.plist"));
    // Both forms of a coordinate in one list: 12.25 with S is a magnitude, -20.5 with W already
    // has its sign. The copy must hold 12.25 S and 20.5 W, so the sign isn't applied a second time
    // and the minus isn't stored.
    writeList(named, QStringLiteral(R"({"Artist": "Dee", "ObjectName": "Cove",
        "Latitude": 12.25, "LatitudeRef": "S", "Longitude": -20.5, "LongitudeRef": "W"})"));
    QDir(out()).removeRecursively();
    r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"), QStringLiteral("template"),
             named, plain});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject fromNamed = exiftoolRead(outFile(QStringLiteral("plain.jpg")));
    EXPECT_EQ(fromNamed.value(QStringLiteral("IFD0:Artist")), QStringLiteral("Dee"));
    EXPECT_EQ(fromNamed.value(QStringLiteral("IPTC:ObjectName")), QStringLiteral("Cove"));
    EXPECT_EQ(fromNamed.value(QStringLiteral("GPS:GPSLatitude")), 12.25);
    EXPECT_EQ(fromNamed.value(QStringLiteral("GPS:GPSLatitudeRef")), QStringLiteral("S"));
    EXPECT_EQ(fromNamed.value(QStringLiteral("GPS:GPSLongitude")), 20.5);
    EXPECT_EQ(fromNamed.value(QStringLiteral("GPS:GPSLongitudeRef")), QStringLiteral("W"));
    // A file that names no template field writes nothing and fails.
    const QString foreign = dir.filePath(QStringLiteral("foreign.plist"));
    writeList(foreign, QStringLiteral(R"({"Colour": "teal"})"));
    QDir(out()).removeRecursively();
    r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"), QStringLiteral("template"),
             foreign, plain});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(outFile(QStringLiteral("plain.jpg"))));

    // A position: magnitudes with their references.
    const QString gps = dir.filePath(QStringLiteral("gps.plist"));
    // Signed texts without references: -33.5 becomes 33.5 with S, and the altitude -10 becomes 10
    // with reference 1. The empty artist leaves a.jpg's Ann in place.
    writeList(gps, QStringLiteral(R"({"latitude": "-33.5", "longitude": "151.2",
                                      "altitude": "-10", "artist": ""})"));
    QDir(out()).removeRecursively();
    r = cli({QStringLiteral("photo-import"), QStringLiteral("--group"), QStringLiteral("template"),
             gps, photo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject placed = exiftoolRead(outFile(QStringLiteral("a.jpg")));
    EXPECT_EQ(placed.value(QStringLiteral("GPS:GPSLatitude")), 33.5);
    EXPECT_EQ(placed.value(QStringLiteral("GPS:GPSLatitudeRef")), QStringLiteral("S"));
    EXPECT_EQ(placed.value(QStringLiteral("GPS:GPSLongitude")), 151.2);
    EXPECT_EQ(placed.value(QStringLiteral("GPS:GPSAltitude")), 10);
    EXPECT_EQ(placed.value(QStringLiteral("GPS:GPSAltitudeRef")), 1);
    EXPECT_EQ(placed.value(QStringLiteral("IFD0:Artist")), QStringLiteral("Ann"));
    EXPECT_FALSE(placed.contains(QStringLiteral("GPS:GPSSpeed")));
}

TEST_F(PhotoLists, BadValuesAndPhotosInTheStorageLocationAreRefused) {
    const QString badTemplate = dir.filePath(QStringLiteral("bad.plist"));
    // 95 lies beyond the 90 degrees a latitude can have; the longitude is in range, so the
    // latitude is what gets refused.
    writeList(badTemplate, QStringLiteral(R"({"latitude": "95", "longitude": "10"})"));
    const QString notAList = dir.filePath(QStringLiteral("notalist.plist"));
    {
        // The block ends before the program runs, so the file is closed and its text is on disk by
        // then.
        QFile f(notAList);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no property list");
    }
    const QString s = QStringLiteral("--group");
    // Calls that must fail before there is output: a group such as iptc, an export without photos,
    // a file that is no property list, and values that can't be read or are out of range.
    const QList<QStringList> refused = {
        {QStringLiteral("photo-export"), s, QStringLiteral("iptc"), photo},
        {QStringLiteral("photo-export"), s, QStringLiteral("tiff")},
        {QStringLiteral("photo-import"), s, QStringLiteral("gps"), notAList, photo},
        {QStringLiteral("photo-import"), s, QStringLiteral("tiff"), notAList, photo},
        {QStringLiteral("photo-import"), s, QStringLiteral("template"), badTemplate, photo},
        {QStringLiteral("photo-template"), QStringLiteral("--latitude"), QStringLiteral("abc"),
         QStringLiteral("--longitude"), QStringLiteral("1")},
        {QStringLiteral("photo-template"), QStringLiteral("--camera-date"),
         QStringLiteral("yesterday")},
    };
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto r = cli(arguments);
        // 2 stands for a call refused as a whole, where nothing is written; 1, as in the test with
        // the missing entry, for a run in which a photo failed.
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(written().isEmpty());
    }

    // A photo that lies in the storage location would be replaced by its own copy.
    QDir().mkpath(out());
    const QString inside = outFile(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::copy(photo, inside));
    // This copy isn't in `hashes`, so its hash is kept here and compared by hand after the refused
    // import.
    const QByteArray insideHash = testsupport::fileHash(inside);
    const QString list = dir.filePath(QStringLiteral("one.plist"));
    writeList(list, QStringLiteral(R"({"a.jpg": {"Artist": "Zed"}})"));
    const auto r = cli({QStringLiteral("photo-import"), s, QStringLiteral("tiff"), list, inside});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("storage location")) << r.err.toStdString();
    EXPECT_EQ(testsupport::fileHash(inside), insideHash);
    EXPECT_EQ(written(), QStringList{QStringLiteral("a.jpg")});
}

} // namespace
