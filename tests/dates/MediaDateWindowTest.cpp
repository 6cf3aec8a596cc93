// The media list's date window and Dates menu on the offscreen platform, over real clips; the
// copies are read back by exiftool and their file dates by stat.
#include "app/MediaDateWindow.h"
#include "core/DateText.h"
#include "library/MediaImporter.h"
#include "platform/FileDates.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// Each test works on two real files that SetUp makes in the fixture's folder, then calls open() to
// start the app with both listed and selected. field() and output() go through the running
// delegate, so open() has to come before them.
class MediaDateWindowTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // GTEST_SKIP returns from SetUp and the test body is not run, so a machine without the
        // tools reports a skip, not a failure.
        if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("exiftool"))
            GTEST_SKIP() << "needs ffmpeg and exiftool";
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        song = dir.filePath(QStringLiteral("song.mp3"));
        ASSERT_TRUE(writertest::makeMedia(clip, {u"title=Clip"_qs}));
        ASSERT_TRUE(writertest::makeMedia(song, {u"title=Song"_qs, u"artist=Ann"_qs}));
        // A fixed creation date gives the song a known base for shifting; the clip gets none here,
        // and a test that needs one sets it itself.
        ASSERT_TRUE(FileDates::setCreationDate(song, *DateText::read(u"2020:01:31 08:00:00"_qs)));
    }
    AppDelegate &open() {
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        d.hooks.videoThumbnails = false;
        // Copies keep their source's file name, so the storage location must be a folder other
        // than the one holding the sources.
        d.preferences().setStorageLocation(dir.filePath(QStringLiteral("storage")));
        QDir().mkpath(d.storageLocation());
        for (const QString &path : {clip, song})
            d.mediaList().append(library::importMediaFile(path, library::ImportSource::ChosenFile));
        d.mediaList().scheduleRefresh();
        // Waiting a little longer than one refresh interval lets the list show both files before
        // selectAll() picks the rows.
        QTest::qWait(MediaList::RefreshIntervalMs + 100);
        d.ui().mainWindow->show();
        d.ui().dragtableView->selectAll();
        return d;
    }
    // findChild matches both the object name and the widget class, and gives null if either
    // differs, so T must fit the named widget.
    template <class T> T *field(const char *name) {
        return delegate->mediaDatesWindow()->window->findChild<T *>(QString::fromLatin1(name));
    }
    QString output(const QString &source) const {
        return QDir(delegate->storageLocation()).filePath(QFileInfo(source).fileName());
    }
    // Waits until both copies are in place with their file dates set.
    bool waitForCopies(const char *clipDate, const char *songDate) {
        const qint64 clipAt = DateText::read(QString::fromLatin1(clipDate))->toSecsSinceEpoch();
        const qint64 songAt = DateText::read(QString::fromLatin1(songDate))->toSecsSinceEpoch();
        // Polls with the event loop running, for up to 20 seconds. A copy whose date can't be read
        // yet counts as not ready, and both sides are compared in whole seconds, so a fraction in
        // the file system's time doesn't matter.
        return QTest::qWaitFor(
            [&] {
                const auto a = FileDates::modificationDate(output(clip));
                const auto b = FileDates::modificationDate(output(song));
                return a && b && a->toSecsSinceEpoch() == clipAt && b->toSecsSinceEpoch() == songAt;
            },
            20000);
    }
    // The key is exiftool's group and tag name; a tag that is absent reads as an empty string and
    // so fails the comparison.
    static QString tag(const QString &path, const char *key) {
        return writertest::exifTags(path).value(QLatin1String(key)).toString();
    }
    QString clip, song;
};

// Set mode gives the first selected file the typed date and each later one a further step. A
// refused date must leave the window open and the text in place for correction.
TEST_F(MediaDateWindowTest, SetModeRefusesAnIncompleteDateThenSetsStepByStep) {
    AppDelegate &d = open();
    d.runCommand(u"EditvideofileDateInfoAction"_qs);
    QDialog *window = d.mediaDatesWindow()->window;
    ASSERT_TRUE(window->isVisible());
    auto *date = field<QLineEdit>("mutSetDatelab");
    // The first selected file's date (the clip has none but its file's) as the hint.
    EXPECT_TRUE(DateText::read(date->placeholderText()).has_value())
        << date->placeholderText().toStdString();
    EXPECT_EQ(field<QLineEdit>("AddDateNumlab")->text(), u"1");
    EXPECT_EQ(field<QComboBox>("AddDateUnitBtn")->currentText(), u"Second");

    // A date without a time is not enough for this field, although it disables the shift fields as
    // soon as it is typed.
    date->setText(u"2021:06:01"_qs);
    EXPECT_FALSE(field<QLineEdit>("dayVaulab")->isEnabled()) << "a typed date is set, not shifted";
    field<QPushButton>("ClickMutiDateChangedSaveAction")->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, u"Invalid date format");
    EXPECT_EQ(alerts[0].informative,
              u"Input the valid date format: YYYY:MM:DD HH:MM:SS or YYYY-MM-DD HH:MM:SS");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(date->text(), u"2021:06:01");

    date->setText(u"2021:06:01 12:00:00"_qs);
    // With a step of 10 minutes the clip, first in the list, gets 12:00:00 and the song, second,
    // gets 12:00:00 + 10 min = 12:10:00.
    field<QCheckBox>("AddDateNumBtn")->setChecked(true);
    field<QLineEdit>("AddDateNumlab")->setText(u"10"_qs);
    field<QComboBox>("AddDateUnitBtn")->setCurrentText(u"Minute"_qs);
    field<QPushButton>("ClickMutiDateChangedSaveAction")->click();
    // The window closes and clears its field at once, while the copies may still be in the making;
    // hence the wait before any tag is read.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(date->text().isEmpty());
    ASSERT_TRUE(waitForCopies("2021:06:01 12:00:00", "2021:06:01 12:10:00"));
    EXPECT_EQ(tag(output(clip), "UserData:DateTimeOriginal"), u"2021:06:01 12:00:00");
    // The titles and artists written in SetUp must survive a save that changes dates only.
    EXPECT_EQ(tag(output(clip), "ItemList:Title"), u"Clip");
    EXPECT_EQ(tag(output(song), "ID3v2_3:RecordingDates"), u"2021:06:01 12:10:00");
    EXPECT_EQ(tag(output(song), "ID3v2_3:Artist"), u"Ann");
}

// With no date typed, the amounts move each file from its own base, so the two results stay as far
// apart as the bases were.
TEST_F(MediaDateWindowTest, ShiftModeMovesEachFilesOwnDateAndCancelWritesNothing) {
    AppDelegate &d = open();
    d.runCommand(u"EditvideofileDateInfoAction"_qs);
    field<QLineEdit>("dayVaulab")->setText(u"3"_qs);
    d.runCommand(u"ClickMutiDateChangedCancelAction"_qs);
    EXPECT_FALSE(d.mediaDatesWindow()->window->isVisible());
    EXPECT_TRUE(field<QLineEdit>("dayVaulab")->text().isEmpty());
    // Gives a write wrongly started by the cancel a moment to show up before the folder is
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(QDir(d.storageLocation()).entryList(QDir::Files).isEmpty());

    // The clip's base is its creation date; the song's too (it has no recorded date).
    ASSERT_TRUE(FileDates::setCreationDate(clip, *DateText::read(u"2021:02:27 10:00:00"_qs)));
    // The list is emptied and filled again so that its items are made from the files as they are
    // after the clip's date change.
    d.mediaList().clear();
    for (const QString &path : {clip, song})
        d.mediaList().append(library::importMediaFile(path, library::ImportSource::ChosenFile));
    d.mediaList().scheduleRefresh();
    QTest::qWait(MediaList::RefreshIntervalMs + 100);
    d.ui().dragtableView->selectAll();
    d.runCommand(u"EditvideofileDateInfoAction"_qs);
    // One day and two hours: the clip goes from 2021:02:27 10:00:00 to 2021:02:28 12:00:00, and
    // the song from 2020:01:31 08:00:00 over the month's end to 2020:02:01 10:00:00.
    field<QLineEdit>("dayVaulab")->setText(u"1"_qs);
    field<QLineEdit>("hourVaulab")->setText(u"2"_qs);
    field<QPushButton>("ClickMutiDateChangedSaveAction")->click();
    ASSERT_TRUE(waitForCopies("2021:02:28 12:00:00", "2020:02:01 10:00:00"));
    EXPECT_EQ(tag(output(song), "ID3v2_3:RecordingDates"), u"2020:02:01 10:00:00");
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(MediaDateWindowTest, AnAmountPastTheFourDigitYearsSavesNothingAndSaysSo) {
    AppDelegate &d = open();
    d.runCommand(u"EditvideofileDateInfoAction"_qs);
    // Key clicks pass through the field's validator and input limits as a user's typing does,
    // which setText() would bypass. The amount still fits a 32-bit int, so it is the resulting
    // year that is out of range.
    QTest::keyClicks(field<QLineEdit>("yearVaulab"), u"2000000000"_qs);
    QTest::keyClicks(field<QLineEdit>("dayVaulab"), u"1"_qs);
    QTest::mouseClick(field<QPushButton>("ClickMutiDateChangedSaveAction"), Qt::LeftButton);
    // The status text marks the end of the run; only after it does an empty storage folder prove
    // that nothing was saved.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().startsWith(u"0 of 2 saved"_qs); }, 20000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(QDir(d.storageLocation()).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaDateWindowTest, DatesMenuRunsTheMediaCommandsAndThePhotoCopiesSitInThePhotoMenu) {
    AppDelegate &d = open();
    QMenu *dates = nullptr;
    QMenu *photo = nullptr;
    for (QAction *a : d.ui().mainMenuBar->actions()) {
        const QString title = QString(a->text()).remove(u'&'); // without the access key's mark
        if (title == u"Dates")
            dates = a->menu();
        if (title == u"Photo")
            photo = a->menu();
    }
    ASSERT_TRUE(dates && photo);
    QStringList inDates;
    for (QAction *a : dates->actions())
        if (!a->isSeparator()) {
            inDates << a->objectName();
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    // Comparing whole lists fixes the order of the commands as well as their presence; separators
    // were left out above.
    EXPECT_EQ(inDates, (QStringList{u"EditvideofileDateInfoAction"_qs,
                                    u"ClickSetVideoDateFromFileNameAction"_qs,
                                    u"ClickCopyVideoCreatedDateToCameraDateAction"_qs,
                                    u"ClickCopyVideoExifDateToCreateDateAction"_qs}));
    QStringList inPhoto;
    // findChildren also looks below the menu's direct children, so an action owned by a nested
    // submenu is found too.
    for (QAction *a : photo->findChildren<QAction *>())
        inPhoto << a->objectName();
    for (const char *command :
         {"ClickCopyModiyDateToCreateDateAction", "ClickCopyCreatedDateToModifyDateAction"})
        EXPECT_TRUE(inPhoto.contains(QString::fromLatin1(command))) << command;
    for (QAction *a : d.ui().mainWindow->findChildren<QAction *>()) {
        if (a->objectName() == u"CopyvideoTitletoFileNameAction" ||
            a->objectName() == u"CopyvideofilenametoTitleAction") {
            EXPECT_TRUE(a->isEnabled());
        }
    }

    // File name to title over the selection: each copy titled after its own name.
    d.runCommand(u"CopyvideofilenametoTitleAction"_qs);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(output(clip)) && QFileInfo::exists(output(song)); }, 20000));
    // The files' existence doesn't show that they are finished, so a short pause comes before
    // exiftool reads them.
    QTest::qWait(100);
    // The lower-case title comes from the file name clip.mp4; the one written in SetUp was "Clip",
    // so the case tells them apart.
    EXPECT_EQ(tag(output(clip), "ItemList:Title"), u"clip");
    EXPECT_EQ(tag(output(song), "ID3v2_3:Title"), u"song");
    EXPECT_EQ(tag(output(song), "ID3v2_3:Artist"), u"Ann");
}

} // namespace
