// The date stamp: its text and date, where it lands on black pictures of every corner and
// layout, and the stamped copies against exiftool (carried tags, upright, new sizes, no
// thumbnail, encoders by extension), with the sources left as they were.
#include "photo/DateStamp.h"
#include "photo/DateStampWriter.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;
using photo::StampCorner;
using photo::StampLayout;

// The moment blackPicture() writes as DateTimeOriginal, so expected texts and dates can be derived
// from it. Day 1 and month 5 differ, which keeps 05/01 and 01/05 apart when the order of the
// layout is checked.
const QDateTime kTaken(QDate(2019, 5, 1), QTime(10, 20, 30));

TEST(StampText, LaysTheDateOutAsChosenAndKeepsTheSeconds) {
    struct Case {
        StampLayout layout;
        const char *text;
    };
    constexpr Case cases[] = {
        {StampLayout::MonthDayYear, "05/01/2019 10:20:30"},
        {StampLayout::DayMonthYear, "01/05/2019 10:20:30"},
        {StampLayout::YearMonthDay, "2019/05/01 10:20:30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(photo::stampText(kTaken, c.layout), QString::fromLatin1(c.text));
}

TEST(StampNames, TakePopUpTitlesTheStoredDefaultAndShortNames) {
    // This title starts in lower case and the next in upper case; both spellings have to be
    // accepted.
    EXPECT_EQ(photo::stampCornerNamed(QStringLiteral("lower left corner")), StampCorner::LowerLeft);
    EXPECT_EQ(photo::stampCornerNamed(QStringLiteral("Upper right corner")),
              StampCorner::UpperRight);
    EXPECT_EQ(photo::stampCornerNamed(QStringLiteral("lower-right")), StampCorner::LowerRight);
    // An unknown name gives an empty result instead of some default corner, which leaves the
    // fallback to the caller.
    EXPECT_FALSE(photo::stampCornerNamed(QStringLiteral("middle")));
    // The title stops at HH:MM although stampText() also writes the seconds: it selects the order
    // of day, month and year, not the exact text.
    EXPECT_EQ(photo::stampLayoutNamed(QStringLiteral("DD/MM/YYYY HH:MM")),
              StampLayout::DayMonthYear);
    EXPECT_EQ(photo::stampLayoutNamed(QStringLiteral("ymd")), StampLayout::YearMonthDay);
    EXPECT_FALSE(photo::stampLayoutNamed(QStringLiteral("dd.mm.yyyy")));
}

TEST(StampDate, TakesOriginalThenDigitizedThenDateTimeInLocalTime) {
    // A zone far from UTC makes an unwanted conversion visible, as an EXIF time taken for UTC
    // would move by ten hours or more.
    testsupport::ScopedTimeZone zone("Australia/Sydney");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    // An empty file is enough: the EXIF values are passed in as a map, and the path matters only
    // for the fallback to the file's own date.
    QFile(path).open(QIODevice::WriteOnly);
    // Builds the property map by hand, in the two dictionaries that hold the dates. A null
    // argument leaves its key out, which is a different case from a key whose value is blank.
    const auto exif = [](const char *original, const char *digitized, const char *dateTime) {
        QVariantMap p, e, t;
        if (original)
            e.insert(QStringLiteral("DateTimeOriginal"), QString::fromLatin1(original));
        if (digitized)
            e.insert(QStringLiteral("DateTimeDigitized"), QString::fromLatin1(digitized));
        if (dateTime)
            t.insert(QStringLiteral("DateTime"), QString::fromLatin1(dateTime));
        p.insert(QStringLiteral("{Exif}"), e);
        p.insert(QStringLiteral("{TIFF}"), t);
        return p;
    };
    struct Case {
        QVariantMap properties;
        QDateTime expected;
    };
    const QDateTime other(QDate(2020, 1, 2), QTime(3, 4, 5));
    // The first three rows remove the preferred date one step at a time, and where a lower-ranked
    // date is present it is a 2020 one, so a wrong choice cannot pass. The third also writes its
    // date with dashes instead of colons. In the last, an original date of blanks and colons has
    // to count as absent, so the digitized date is taken.
    const Case cases[] = {
        {exif("2019:05:01 10:20:30", "2020:01:02 03:04:05", "2020:01:02 03:04:05"), kTaken},
        {exif(nullptr, "2019:05:01 10:20:30", "2020:01:02 03:04:05"), kTaken},
        {exif(nullptr, nullptr, "2019-05-01 10:20:30"), kTaken},
        {exif("    :  :     :  :  ", "2020:01:02 03:04:05", nullptr), other},
    };
    for (const Case &c : cases) {
        const auto date = photo::stampDate(c.properties, path);
        ASSERT_TRUE(date);
        // The camera's wall-clock time, shown as it is: no shift by the zone.
        EXPECT_EQ(date->toString(Qt::ISODate), c.expected.toString(Qt::ISODate));
    }
    // Without EXIF dates, the file's creation date in local time.
    const QDateTime created = QDateTime(QDate(2018, 7, 8), QTime(23, 30, 0), Qt::UTC);
    // The EXIF cases above have already run at this point; only the fallback check is dropped
    // where the file system cannot store a creation date.
    if (!FileDates::setCreationDate(path, created))
        GTEST_SKIP() << "no extended attributes here";
    const auto date = photo::stampDate({}, path);
    ASSERT_TRUE(date);
    EXPECT_EQ(photo::stampText(*date, StampLayout::YearMonthDay), u"2018/07/09 09:30:00");
}

// The bounding box of the bright pixels of a stamped black picture, by quadrant.
struct Bright {
    // A default QRect is empty, so isEmpty() on an entry means that no bright pixel was found in
    // that quadrant.
    QRect quadrant[4]; // upper left, upper right, lower left, lower right
};
// Visits each pixel once and grows the box of the quadrant it lies in. The threshold of 128 passes
// over JPEG noise and the dim edges of smoothed glyphs, so a box can be slightly tighter than the
// drawn text.
Bright brightPixels(const QImage &picture) {
    Bright b;
    const int W = picture.width(), H = picture.height();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (qGray(picture.pixel(x, y)) > 128) {
                // The lower half adds 2 and the right half adds 1: in a 640 x 480 picture, (600,
                // 400) gives 3, the lower right.
                const int q = (y >= H / 2 ? 2 : 0) + (x >= W / 2 ? 1 : 0);
                // Uniting with an empty rectangle gives the other one, so the first bright pixel
                // starts the box and later ones extend it.
                b.quadrant[q] |= QRect(x, y, 1, 1);
            }
    return b;
}

// Gives the index that brightPixels() uses for the same corner, so the two have to keep one order.
// A new corner needs its own case here, or it ends at -1, which is no index into the quadrants.
int quadrantOf(StampCorner corner) {
    switch (corner) {
    case StampCorner::UpperLeft:
        return 0;
    case StampCorner::UpperRight:
        return 1;
    case StampCorner::LowerLeft:
        return 2;
    case StampCorner::LowerRight:
        return 3;
    }
    return -1;
}

// Gives each test its own temporary directory: sources are made directly in it and stamped copies
// go to the storage folder below it. Tests usually hash the source, stamp it, then read the copy
// back through Qt and exiftool and compare the hash again.
class DateStamp : public ::testing::Test {
protected:
    void SetUp() override {
        image::initialize();
        ASSERT_TRUE(dir.isValid());
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        // Only the path is set. The folder does not exist yet, so tests that do not create it
        // themselves also require stampPhoto() to do so.
        storage = dir.filePath(QStringLiteral("storage"));
    }
    // A black picture of the size, with the EXIF date of kTaken.
    QString blackPicture(const QString &name, const QString &size = QStringLiteral("640x480")) {
        const QString path = dir.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_EQ(testsupport::run(QStringLiteral("convert"), {QStringLiteral("-size"), size,
                                                               QStringLiteral("xc:black"), path})
                      .exitCode,
                  0);
        EXPECT_TRUE(exiftoolWrite(path, {QStringLiteral("-DateTimeOriginal=2019:05:01 10:20:30"),
                                         QStringLiteral("-Make=Acme")}));
        return path;
    }
    // White text on a black picture gives brightPixels() the strongest contrast. The family and
    // the size of 20 have to match the font measured in SitsInTheChosenCornerForEveryLayout, whose
    // limits are derived from that font's line height.
    photo::StampStyle style(StampCorner corner, StampLayout layout = StampLayout::MonthDayYear) {
        photo::StampStyle s;
        s.fontFamily = QStringLiteral("DejaVu Sans");
        s.size = 20;
        s.colour = Qt::white;
        s.corner = corner;
        s.layout = layout;
        return s;
    }
    QTemporaryDir dir;
    QString storage;
};

TEST_F(DateStamp, SitsInTheChosenCornerForEveryLayout) {
    const QString source = blackPicture(QStringLiteral("black.jpg"));
    const QByteArray before = testsupport::fileHash(source);
    constexpr StampCorner corners[] = {StampCorner::UpperLeft, StampCorner::UpperRight,
                                       StampCorner::LowerLeft, StampCorner::LowerRight};
    constexpr StampLayout layouts[] = {StampLayout::MonthDayYear, StampLayout::DayMonthYear,
                                       StampLayout::YearMonthDay};
    // The same family and pixel size as in style(), measured here to learn the line height that
    // the limits for the lower corners depend on.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const int textHeight = QFontMetrics(font).height();
    for (const StampCorner corner : corners)
        for (const StampLayout layout : layouts) {
            // Each pair of corner and layout gets its own folder. In a shared one the second copy
            // would have to avoid the first one's name, and the check for black_date.jpg would
            // fail.
            const QString folder =
                QDir(storage).filePath(QStringLiteral("%1-%2").arg(int(corner)).arg(int(layout)));
            const photo::StampResult r = photo::stampPhoto(source, folder, style(corner, layout));
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.output, QDir(folder).filePath(QStringLiteral("black_date.jpg")));
            EXPECT_EQ(r.text, photo::stampText(kTaken, layout));
            const QImage out(r.output);
            ASSERT_EQ(out.size(), QSize(640, 480));
            const Bright b = brightPixels(out);
            const int q = quadrantOf(corner);
            // A quadrant must hold bright pixels exactly when it is the chosen one. For the upper
            // right, q is 1 and quadrants 0, 2 and 3 have to be empty, so text that runs over the
            // middle of the picture fails too.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(b.quadrant[i].isEmpty(), i != q)
                    << "corner " << int(corner) << " layout " << int(layout) << " quadrant " << i;
            const QRect text = b.quadrant[q];
            const bool right = q == 1 || q == 3, lower = q >= 2;
            // 50 from the left edge, or ending 20 before the right edge.
            if (right) {
                // The last bright column has to lie between 614 and 620. The 6 pixels of slack
                // allow for the empty margin beside a glyph and for edges too dim to be counted.
                EXPECT_LE(text.right(), 640 - 20);
                EXPECT_GE(text.right(), 640 - 20 - 6);
            } else {
                // The same slack on the left: the first bright column lies between 50 and 56.
                EXPECT_GE(text.left(), 50);
                EXPECT_LE(text.left(), 50 + 6);
            }
            // The text's line starts 10 below the top, or ends a line height plus 30 above the
            // bottom.
            if (lower) {
                // With a line height of 24, for example, the lowest bright row has to lie between
                // 414 and 426. Half a line of slack is needed because digits do not reach down to
                // the bottom of the line.
                EXPECT_LE(text.bottom(), 480 - textHeight - 30);
                EXPECT_GE(text.bottom(), 480 - textHeight - 30 - textHeight / 2);
            } else {
                // Digits start below the top of their line, hence the half line of slack: for a
                // line height of 24 the first bright row lies between 10 and 22.
                EXPECT_GE(text.top(), 10);
                EXPECT_LE(text.top(), 10 + textHeight / 2);
            }
        }
    // Compared once after all twelve stampings, so a change made by any of them shows up here.
    EXPECT_EQ(testsupport::fileHash(source), before);
}

TEST_F(DateStamp, CarriesTheTagsUprightWithTheNewSizeAndNoThumbnail) {
    const QString source = blackPicture(QStringLiteral("tagged.jpg"));
    const QString thumb = dir.filePath(QStringLiteral("thumb.jpg"));
    ASSERT_EQ(testsupport::run(QStringLiteral("convert"),
                               {QStringLiteral("-size"), QStringLiteral("16x12"),
                                QStringLiteral("xc:gray"), thumb})
                  .exitCode,
              0);
    // The EXIF size of 999 x 888 is wrong on purpose: finding 640 x 480 in the copy then proves
    // that the size was written anew and not carried over.
    ASSERT_TRUE(exiftoolWrite(
        source, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                 QStringLiteral("-GPSLongitude=151.21"), QStringLiteral("-GPSLongitudeRef=E"),
                 QStringLiteral("-Keywords=boats"), QStringLiteral("-Keywords=harbour"),
                 QStringLiteral("-XMP-dc:Subject=sea"), QStringLiteral("-Model=Cam 1"),
                 QStringLiteral("-ExifImageWidth=999"), QStringLiteral("-ExifImageHeight=888"),
                 QStringLiteral("-ThumbnailImage<=") + thumb}));
    // Without a thumbnail in the source, the checks below that it is gone would pass without
    // proving anything.
    ASSERT_TRUE(exiftoolRead(source).contains(QStringLiteral("IFD1:ThumbnailImage")));
    const QByteArray before = testsupport::fileHash(source);
    // The 2001 date differs from the photo's own, so the check of the copy's modification date can
    // tell which of the two was used. Setting it does not disturb the hash, which covers the
    // contents only.
    ASSERT_TRUE(
        FileDates::setModificationDate(source, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));

    const photo::StampResult r = photo::stampPhoto(source, storage, style(StampCorner::LowerRight));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QJsonObject tags = exiftoolRead(r.output);
    // EXIF stores coordinates as fractions, so the value is compared with a tolerance. It stays
    // positive for the south, as the hemisphere is held in the Ref tag.
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.86, 1e-6);
    EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), u"S");
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 151.21, 1e-6);
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Make")).toString(), u"Acme");
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Model")).toString(), u"Cam 1");
    EXPECT_EQ(tags.value(QStringLiteral("IPTC:Keywords")).toArray(),
              QJsonArray({QStringLiteral("boats"), QStringLiteral("harbour")}));
    // exiftool's JSON gives a single value as a plain string, while the two keywords above come as
    // an array.
    EXPECT_EQ(tags.value(QStringLiteral("XMP-dc:Subject")).toString(), u"sea");
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(),
              u"2019:05:01 10:20:30");
    // The test gives the source no orientation, and a missing tag would read as 0, so the copy has
    // to state 1 itself.
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Orientation")).toInt(), 1);
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), 640);
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), 480);
    EXPECT_EQ(tags.value(QStringLiteral("File:ImageWidth")).toInt(), 640);
    // Dropping only the thumbnail's bytes is not enough; the entries that describe it have to go
    // as well.
    for (const char *gone : {"IFD1:ThumbnailImage", "IFD1:ThumbnailOffset", "IFD1:Compression"})
        EXPECT_FALSE(tags.contains(QLatin1String(gone))) << gone;
    // Dated by the photo's date, the one stamped on it, not by the source file's dates.
    EXPECT_EQ(FileDates::modificationDate(r.output),
              QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30)));
    // Quality about 92, as ImageMagick estimates it from the quantisation tables.
    const auto quality = testsupport::run(
        QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), r.output});
    ASSERT_EQ(quality.exitCode, 0);
    // Accepts 90 to 94, since the estimate need not equal the number given to the encoder.
    EXPECT_NEAR(quality.out.trimmed().toInt(), 92, 2);
    EXPECT_EQ(testsupport::fileHash(source), before);
}

TEST_F(DateStamp, TurnsAQuarterTurnedPhotoUprightBeforeStamping) {
    // Stored 640 x 480 and marked to be turned a quarter clockwise: the user sees 480 x 640.
    const QString source = blackPicture(QStringLiteral("turned.jpg"));
    // With -n, exiftool takes 6 as the stored number instead of looking for a description of that
    // name.
    ASSERT_TRUE(exiftoolWrite(source, {QStringLiteral("-n"), QStringLiteral("-Orientation=6")}));
    const QByteArray before = testsupport::fileHash(source);
    const photo::StampResult r = photo::stampPhoto(source, storage, style(StampCorner::LowerRight));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QJsonObject tags = exiftoolRead(r.output);
    // The pixels themselves have been turned, so the tag has to go back to 1; a remaining 6 would
    // make viewers turn the picture a second time.
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Orientation")).toInt(), 1);
    EXPECT_EQ(tags.value(QStringLiteral("File:ImageWidth")).toInt(), 480);
    EXPECT_EQ(tags.value(QStringLiteral("File:ImageHeight")).toInt(), 640);
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), 480);
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), 640);
    QImage out(r.output);
    ASSERT_EQ(out.size(), QSize(480, 640));
    // The quadrants are those of the turned picture, split at x 240 and y 320. Text drawn into the
    // lower right before a clockwise turn would end up in the lower left, so this also proves the
    // order of the two steps.
    const Bright b = brightPixels(out);
    EXPECT_FALSE(b.quadrant[3].isEmpty());
    for (int i : {0, 1, 2})
        EXPECT_TRUE(b.quadrant[i].isEmpty()) << i;
    EXPECT_EQ(testsupport::fileHash(source), before);
}

// The output type follows the extension: PNG and TIFF stay, other types become JPEG.
TEST_F(DateStamp, EncodesByTheExtension) {
    struct Case {
        const char *source;
        const char *output;
        const char *fileType;
    };
    // The extension keeps its spelling where the type stays, as in Scan2_date.TIFF, and becomes
    // .jpg where the type changes. The base names differ, so the copies can share one storage
    // folder without numbered names.
    constexpr Case cases[] = {
        {"shot.png", "shot_date.png", "PNG"},      {"scan.tif", "scan_date.tif", "TIFF"},
        {"Scan2.TIFF", "Scan2_date.TIFF", "TIFF"}, {"web.webp", "web_date.jpg", "JPEG"},
        {"old.bmp", "old_date.jpg", "JPEG"},
    };
    for (const Case &c : cases) {
        const QString source = dir.filePath(QString::fromLatin1(c.source));
        ASSERT_EQ(testsupport::run(QStringLiteral("convert"),
                                   {QStringLiteral("-size"), QStringLiteral("320x240"),
                                    QStringLiteral("xc:black"), source})
                      .exitCode,
                  0);
        // The result is kept instead of asserted because exiftool cannot write tags into some
        // types, such as BMP. The tag is then expected in the copy only if the source really
        // received it.
        const bool tagged = exiftoolWrite(source, {QStringLiteral("-EXIF:Make=Acme")});
        // Hashed after the tagging, which rewrites the file.
        const QByteArray before = testsupport::fileHash(source);
        // These sources are given no EXIF date, so the text depends on when the test runs; only
        // the presence of bright pixels is checked, not r.text.
        const photo::StampResult r =
            photo::stampPhoto(source, storage, style(StampCorner::UpperLeft));
        ASSERT_TRUE(r.ok) << c.source << ": " << r.error.toStdString();
        EXPECT_EQ(QFileInfo(r.output).fileName(), QString::fromLatin1(c.output));
        const QJsonObject tags = exiftoolRead(r.output);
        EXPECT_EQ(tags.value(QStringLiteral("File:FileType")).toString(),
                  QString::fromLatin1(c.fileType))
            << c.source;
        if (tagged) {
            EXPECT_EQ(tags.value(QStringLiteral("IFD0:Make")).toString(), u"Acme") << c.source;
        }
        const QImage out(r.output);
        EXPECT_FALSE(brightPixels(out).quadrant[0].isEmpty()) << c.source;
        EXPECT_EQ(testsupport::fileHash(source), before) << c.source;
    }
}

TEST_F(DateStamp, WritesHeicAsJpegWithItsExif) {
    QString why;
    if (!canMake(QStringLiteral("heic"), &why))
        GTEST_SKIP() << why.toStdString();
    const QString png = dir.filePath(QStringLiteral("phone.png"));
    const QString source = dir.filePath(QStringLiteral("phone.heic"));
    // The PNG24 prefix makes ImageMagick write full RGB; a plain black picture might otherwise be
    // stored as greyscale or with a palette before it reaches heif-enc.
    ASSERT_EQ(testsupport::run(QStringLiteral("convert"),
                               {QStringLiteral("-size"), QStringLiteral("320x240"),
                                QStringLiteral("xc:black"), QStringLiteral("PNG24:") + png})
                  .exitCode,
              0);
    ASSERT_EQ(
        testsupport::run(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("60"),
                                                      QStringLiteral("-o"), source, png})
            .exitCode,
        0);
    ASSERT_TRUE(exiftoolWrite(source, {QStringLiteral("-EXIF:Make=Acme"),
                                       QStringLiteral("-DateTimeOriginal=2019:05:01 10:20:30")}));
    const QByteArray before = testsupport::fileHash(source);
    const photo::StampResult r = photo::stampPhoto(
        source, storage, style(StampCorner::LowerLeft, StampLayout::YearMonthDay));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // HEIC is read but not written: the copy takes the .jpg extension, and the file type below has
    // to agree with it.
    EXPECT_EQ(QFileInfo(r.output).fileName(), u"phone_date.jpg");
    EXPECT_EQ(r.text, u"2019/05/01 10:20:30");
    const QJsonObject tags = exiftoolRead(r.output);
    EXPECT_EQ(tags.value(QStringLiteral("File:FileType")).toString(), u"JPEG");
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Make")).toString(), u"Acme");
    EXPECT_FALSE(brightPixels(QImage(r.output)).quadrant[2].isEmpty());
    EXPECT_EQ(testsupport::fileHash(source), before);
}

TEST_F(DateStamp, WritesNoGammaIntoPng) {
    const QString source = blackPicture(QStringLiteral("gamma.png"));
    const photo::StampResult r = photo::stampPhoto(source, storage, style(StampCorner::LowerLeft));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QFile out(r.output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // A PNG stores its chunk names as plain ASCII, so a gAMA chunk would be found in the raw
    // bytes. A gamma entry could make viewers show the copy in other tones than its source.
    EXPECT_FALSE(out.readAll().contains("gAMA"));
    EXPECT_FALSE(exiftoolRead(r.output).contains(QStringLiteral("PNG:Gamma")));
}

TEST_F(DateStamp, NeverReplacesAFileOrAListedPhoto) {
    const QString source = blackPicture(QStringLiteral("IMG.jpg"));
    ASSERT_TRUE(QDir().mkpath(storage));
    const QString existing = QDir(storage).filePath(QStringLiteral("IMG_date.jpg"));
    QFile keep(existing);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep me");
    keep.close();
    // A listed photo that lies in the storage location under the next name.
    const QString listed = QDir(storage).filePath(QStringLiteral("IMG_date-2.jpg"));
    const QStringList list{source, listed};
    const photo::StampResult r =
        photo::stampPhoto(source, storage, style(StampCorner::LowerLeft), list);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.output).fileName(), u"IMG_date-3.jpg");
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "keep me");
    // Nothing else is left in the storage location: no staged or intermediate file.
    EXPECT_EQ(QDir(storage).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("IMG_date-3.jpg"), QStringLiteral("IMG_date.jpg")}));
}

TEST_F(DateStamp, StampsAPhotoThatLiesInTheStorageLocationWithoutTouchingIt) {
    // The folder has to exist first, because the next line has ImageMagick write the source into
    // it.
    ASSERT_TRUE(QDir().mkpath(storage));
    const QString source = blackPicture(QStringLiteral("storage/here.jpg"));
    const QByteArray before = testsupport::fileHash(source);
    const photo::StampResult r = photo::stampPhoto(source, storage, style(StampCorner::LowerLeft));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(testsupport::fileHash(source), before);
    EXPECT_EQ(QDir(storage).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("here.jpg"), QStringLiteral("here_date.jpg")}));
}

TEST_F(DateStamp, SkipsFilesThatAreNoPicture) {
    // The name claims a JPEG while the content is text, so the decision has to rest on the content
    // and not on the extension.
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();
    const photo::StampResult r = photo::stampPhoto(text, storage, style(StampCorner::LowerLeft));
    EXPECT_FALSE(r.ok);
    // skipped sets a file that is no picture apart from a picture that failed.
    EXPECT_TRUE(r.skipped);
    // Holds both when the storage folder was never made and when it was made but stayed empty.
    EXPECT_FALSE(QDir(storage).exists() &&
                 !QDir(storage).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DateStamp, APictureThatDoesNotDecodeFailsAndLeavesNothing) {
    const QString whole = blackPicture(QStringLiteral("whole.jpg"));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The markers up to the frame header, without any picture data.
    const QByteArray head = in.read(120);
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(head);
    out.close();
    const photo::StampResult r = photo::stampPhoto(broken, storage, style(StampCorner::LowerLeft));
    EXPECT_FALSE(r.ok);
    // A failed picture has to carry a reason, as ok alone would not tell the user what went wrong.
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(!QDir(storage).exists() ||
                QDir(storage).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

namespace {

// Has exiftool print the raw bytes of the embedded profile. The result is empty for a file without
// one, which the callers use as their test for a missing profile.
QByteArray embeddedIcc(const QString &path) {
    return testsupport::run(QStringLiteral("exiftool"),
                            {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path})
        .out;
}

} // namespace

TEST_F(DateStamp, KeepsTheColourProfileOfTheSource) {
    // Display P3 colours shift when the stamped copy loses the profile that names them.
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_FALSE(p3.isEmpty());
    const QString iccFile = dir.filePath(QStringLiteral("p3.icc"));
    QFile icc(iccFile);
    ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
    icc.write(p3);
    icc.close();
    for (const char *name : {"wide.png", "wide.tif", "wide.jpg"}) {
        // Names the picture in the messages of failed checks for this round of the loop only.
        SCOPED_TRACE(name);
        const QString source = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(makePicture(source));
        ASSERT_TRUE(exiftoolWrite(source, {QStringLiteral("-DateTimeOriginal=2019:05:01 10:20:30"),
                                           QStringLiteral("-ICC_Profile<=") + iccFile}));
        // Confirms that the source really holds these bytes before the copy is judged by them.
        ASSERT_EQ(embeddedIcc(source), p3);
        const photo::StampResult r =
            photo::stampPhoto(source, storage, style(StampCorner::LowerLeft));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Compares the colour space and not the profile's bytes, since an encoder may write an
        // equal space as a different profile. The next check then requires that a profile is
        // actually embedded in the file.
        EXPECT_EQ(QImage(r.output).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        EXPECT_FALSE(embeddedIcc(r.output).isEmpty());
    }
    QString why;
    // Returns instead of skipping, so the three formats already checked are reported as passed.
    if (!canMake(QStringLiteral("heic"), &why))
        return;
    // heif-enc takes the PNG's profile into the HEIC's colour information.
    const QString png = dir.filePath(QStringLiteral("phone.png"));
    const QString heic = dir.filePath(QStringLiteral("phone.heic"));
    ASSERT_TRUE(makePicture(png));
    ASSERT_TRUE(exiftoolWrite(png, {QStringLiteral("-ICC_Profile<=") + iccFile}));
    ASSERT_EQ(
        testsupport::run(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("60"),
                                                      QStringLiteral("-o"), heic, png})
            .exitCode,
        0);
    // Written after the conversion, so the date does not depend on what heif-enc carries over from
    // the PNG.
    ASSERT_TRUE(exiftoolWrite(heic, {QStringLiteral("-DateTimeOriginal=2019:05:01 10:20:30")}));
    // Without a profile in the HEIC there is nothing for the copy to keep, so the check would say
    // nothing about stamping.
    if (embeddedIcc(heic).isEmpty())
        GTEST_SKIP() << "this heif-enc does not embed the PNG's profile";
    const photo::StampResult r = photo::stampPhoto(heic, storage, style(StampCorner::LowerLeft));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QImage(r.output).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

TEST_F(DateStamp, StampsThePrimaryPictureNotASmallerPreview) {
    // A picture Qt cannot decode whose file holds a smaller preview: the stamp refuses instead
    // of writing the preview's size. A JPEG with an EXIF thumbnail stamps at its own size.
    const QString photo = blackPicture(QStringLiteral("big.jpg"), QStringLiteral("480x360"));
    const QString thumb = dir.filePath(QStringLiteral("thumb.jpg"));
    ASSERT_EQ(testsupport::run(QStringLiteral("convert"),
                               {QStringLiteral("-size"), QStringLiteral("160x120"),
                                QStringLiteral("xc:gray"), thumb})
                  .exitCode,
              0);
    ASSERT_TRUE(exiftoolWrite(photo, {QStringLiteral("-ThumbnailImage<=") + thumb}));
    // The file now holds two pictures, 480 x 360 and a thumbnail of 160 x 120; the size of the
    // copy tells which one was stamped.
    const photo::StampResult r = photo::stampPhoto(photo, storage, style(StampCorner::LowerLeft));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QImage(r.output).size(), QSize(480, 360));

    // The same bytes with the frame's scan cut off: only the thumbnail still decodes.
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // FF DA is the JPEG marker that starts the picture data. The thumbnail lies in the EXIF header
    // and has such a marker of its own, so the last one belongs to the main picture, and cutting
    // there leaves the thumbnail whole.
    const qsizetype scan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const QString damaged = dir.filePath(QStringLiteral("cut.jpg"));
    QFile cut(damaged);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(scan));
    cut.close();
    const auto source = image::ImageSource::fromFile(damaged);
    ASSERT_TRUE(source);
    QString error;
    // Asks the image source directly, without stamping. Some decoders fill in missing data, so a
    // picture of the full 480 x 360 is accepted as well as none; the thumbnail's 160 x 120 is not.
    const QImage full = source->picture({}, &error);
    EXPECT_TRUE(full.isNull() || full.size() == QSize(480, 360)) << full.width();
}
