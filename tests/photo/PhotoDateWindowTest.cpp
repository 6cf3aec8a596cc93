// The photo date windows, the Dates menu's copies and the edit view's Apply on the offscreen
// platform, over the photo browser's selection; exiftool and the file dates as the readers.
#include "app/PhotoBrowserModel.h"
#include "core/DateText.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace {

using namespace photofixtures;

// Runs each test on two source photos that can be told apart by their dates: dated carries camera
// dates from 2019, plain has none, and both have file dates from 2018. A test calls open() first,
// because select(), child(), window() and output() all go through the delegate it starts. Results
// are then read from the storage folder and compared with the sources.
class PhotoDateWindow : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        image::initialize();
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        dated = dir.filePath(QStringLiteral("dated.jpg"));
        ASSERT_TRUE(makePicture(dated));
        // The two camera dates are one second apart, so a window that swaps the original and
        // digitized fields fails the comparison.
        ASSERT_TRUE(exiftoolWrite(dated, {u"-DateTimeOriginal=2019:05:06 07:08:09"_qs,
                                          u"-CreateDate=2019:05:06 07:08:10"_qs,
                                          u"-ObjectName=Harbour"_qs, u"-Keywords=boats"_qs,
                                          u"-Artist=Ann"_qs, u"-LensMake=Sigma"_qs}));
        plain = dir.filePath(QStringLiteral("plain.png"));
        ASSERT_TRUE(makePicture(plain));
        // File dates come last because drawing and tagging rewrite the files and would move the
        // modification date. Creation at 09:00 and modification at 17:00 differ, so a test can see
        // which of them a result was taken from.
        for (const QString &path : {dated, plain}) {
            ASSERT_TRUE(
                FileDates::setCreationDate(path, *DateText::read(u"2018:01:01 09:00:00"_qs)));
            ASSERT_TRUE(
                FileDates::setModificationDate(path, *DateText::read(u"2018:01:01 17:00:00"_qs)));
        }
    }
    // Adds dated before plain, and the tests count on that order: row 0 is dated, row 1 is plain.
    // The storage folder is separate from the sources, since a result keeps its source's file
    // name.
    AppDelegate &open() {
        AppDelegate &d = start();
        d.preferences().setStorageLocation(dir.filePath(QStringLiteral("storage")));
        d.ui().mainWindow->show();
        d.ui().photoModeBtn->click();
        d.addLocalPhotos({dated, plain});
        return d;
    }
    // Select adds to the current selection, so the old one is cleared first and the loop builds up
    // the rows. An empty list leaves nothing selected.
    void select(const QList<int> &rows) {
        auto *selection = delegate->ui().localImageBrowserView->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(delegate->photoListModel()->index(row), QItemSelectionModel::Select);
    }
    // Looks up the dialog by object name, then the widget inside that dialog only. A wrong name or
    // a widget of another type gives nullptr, and most callers dereference the result directly.
    template <class T> T *child(const char *window, const char *name) {
        auto *w = delegate->ui().mainWindow->findChild<QDialog *>(QString::fromLatin1(window));
        return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Finds hidden dialogs too, which lets a test ask isVisible() of a window that was closed or
    // has not been shown.
    QDialog *window(const char *name) {
        return delegate->ui().mainWindow->findChild<QDialog *>(QString::fromLatin1(name));
    }
    QString output(const QString &source) const {
        return QDir(delegate->storageLocation()).filePath(QFileInfo(source).fileName());
    }
    // The free name a second result of the same photo takes ("IMG 2.jpg") while "Replace
    // earlier results" is off.
    QString secondOutput(const QString &source) const {
        // completeBaseName() cuts at the last dot only, so "a.b.jpg" becomes "a.b 2.jpg" and not
        // "a 2.jpg".
        const QFileInfo info(source);
        return QDir(delegate->storageLocation())
            .filePath(info.completeBaseName() + QStringLiteral(" 2.") + info.suffix());
    }
    // Gives whole seconds, so comparisons ignore any fraction a file system stores. The text must
    // be a readable date, as the result is dereferenced unchecked.
    qint64 local(const char *text) {
        return DateText::read(QString::fromLatin1(text))->toSecsSinceEpoch();
    }
    QString dated, plain;
};

TEST_F(PhotoDateWindow, OnePhotoShowsItsDatesAndSavesBothOnlyWhenBothRead) {
    AppDelegate &d = open();
    select({0});
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    QDialog *one = window("changeDateWindow");
    ASSERT_TRUE(one && one->isVisible());
    auto *original = child<QLineEdit>("changeDateWindow", "orignalDatelab");
    auto *digitized = child<QLineEdit>("changeDateWindow", "diginalDatelab");
    EXPECT_EQ(original->text(), u"2019:05:06 07:08:09");
    EXPECT_EQ(digitized->text(), u"2019:05:06 07:08:10");

    // A valid original with an invalid digitized date: the alert, nothing written, still open.
    original->setText(u"2020-01-02 03:04:05"_qs);
    // February 30 has the right shape but is no real date, so this checks the calendar and not
    // just the format.
    digitized->setText(u"2020:02:30 03:04:06"_qs);
    child<QPushButton>("changeDateWindow", "ClickDateChangedSaveAction")->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, u"Invalid date format");
    EXPECT_TRUE(one->isVisible());
    // The original date alone was valid, yet no copy exists: both fields have to be read before
    // anything is written.
    EXPECT_FALSE(QFileInfo::exists(output(dated)));

    digitized->setText(u"2020:01:02 03:04:06"_qs);
    child<QPushButton>("changeDateWindow", "ClickDateChangedSaveAction")->click();
    EXPECT_FALSE(one->isVisible());
    const QJsonObject tags = exiftoolRead(output(dated));
    EXPECT_EQ(tags.value(u"ExifIFD:DateTimeOriginal"_qs).toString(), u"2020:01:02 03:04:05");
    EXPECT_EQ(tags.value(u"ExifIFD:CreateDate"_qs).toString(), u"2020:01:02 03:04:06");
    // ModifyDate and the file's modification date follow the original date (second 05), not the
    // digitized one (second 06). The dashes typed above are stored as colons.
    EXPECT_EQ(tags.value(u"IFD0:ModifyDate"_qs).toString(), u"2020:01:02 03:04:05");
    EXPECT_EQ(FileDates::modificationDate(output(dated))->toSecsSinceEpoch(),
              local("2020:01:02 03:04:05"));
    ASSERT_FALSE(workspace->reveals().isEmpty());
    EXPECT_EQ(workspace->reveals().last().path, output(dated));
    // The edit lands in the copy; the source photo keeps its 2019 date.
    EXPECT_EQ(exiftoolRead(dated).value(u"ExifIFD:DateTimeOriginal"_qs).toString(),
              u"2019:05:06 07:08:09");
}

TEST_F(PhotoDateWindow, SaveFileDatesDatesACopyWithoutCameraDatesByItsOriginalDate) {
    testsupport::ScopedTimeZone tokyo("Asia/Tokyo");
    // SetUp dated the file before the zone changed, so the date is set again under Tokyo time. If
    // SetUp had run in UTC, its 09:00 would show here as 18:00.
    ASSERT_TRUE(FileDates::setCreationDate(plain, *DateText::read(u"2018:01:01 09:00:00"_qs)));
    AppDelegate &d = open();
    select({1});
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    // With no camera date to show, the field falls back to the file's creation date, written with
    // dashes; a camera date appears with the colons it is stored with.
    EXPECT_EQ(child<QLineEdit>("changeDateWindow", "orignalDatelab")->text(),
              u"2018-01-01 09:00:00");
    child<QPushButton>("changeDateWindow", "ClickCreatedDateChangedSaveAction")->click();
    EXPECT_TRUE(alerts.isEmpty());
    // Equal hashes show that this button changes file dates only and writes no metadata into the
    // copy.
    EXPECT_EQ(testsupport::fileHash(output(plain)), testsupport::fileHash(plain));
    // Both file dates are the original date (the file's creation date here).
    EXPECT_EQ(FileDates::creationDate(output(plain)), FileDates::creationDate(plain));
    EXPECT_EQ(FileDates::modificationDate(output(plain)), FileDates::creationDate(plain));
}

TEST_F(PhotoDateWindow, NoSelectionShowsTheAlertAndOpensNothing) {
    AppDelegate &d = open();
    select({});
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, u"No Item has been selected");
    // Both dialogs must already exist as hidden children of the main window, or these calls would
    // dereference null.
    EXPECT_FALSE(window("changeDateWindow")->isVisible());
    EXPECT_FALSE(window("changeMutiDateWindow")->isVisible());
}

TEST_F(PhotoDateWindow, SeveralPhotosGetASetDateInStepsOrTheirOwnShifted) {
    AppDelegate &d = open();
    select({0, 1});
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    QDialog *several = window("changeMutiDateWindow");
    ASSERT_TRUE(several && several->isVisible());
    EXPECT_FALSE(window("changeDateWindow")->isVisible());
    // The typed date goes to the first photo and each following one is a step later: row 0 gets
    // 12:00, row 1 gets 12:00 + 10 minutes = 12:10.
    child<QLineEdit>("changeMutiDateWindow", "mutSetDatelab")->setText(u"2021:06:01 12:00:00"_qs);
    child<QCheckBox>("changeMutiDateWindow", "AddDateNumBtn")->setChecked(true);
    child<QLineEdit>("changeMutiDateWindow", "AddDateNumlab")->setText(u"10"_qs);
    child<QComboBox>("changeMutiDateWindow", "AddDateUnitBtn")->setCurrentText(u"Minute"_qs);
    child<QPushButton>("changeMutiDateWindow", "ClickMutiCreatedDateChangedSaveAction")->click();
    EXPECT_FALSE(several->isVisible());
    EXPECT_EQ(FileDates::creationDate(output(dated))->toSecsSinceEpoch(),
              local("2021:06:01 12:00:00"));
    EXPECT_EQ(FileDates::modificationDate(output(plain))->toSecsSinceEpoch(),
              local("2021:06:01 12:10:00"));
    EXPECT_EQ(testsupport::fileHash(output(dated)), testsupport::fileHash(dated));

    // No date typed: one day added to each photo's own camera date (the PNG's is its creation).
    // The first run's results stay; these take free names beside them.
    const QByteArray firstRun = testsupport::fileHash(output(dated));
    // Reopening has to drop the date typed in the first run; otherwise the photos would get 2021
    // dates instead of their own dates plus one day.
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    child<QLineEdit>("changeMutiDateWindow", "dayVaulab")->setText(u"1"_qs);
    child<QPushButton>("changeMutiDateWindow", "saveSeveralCameraDates")->click();
    EXPECT_EQ(exiftoolRead(secondOutput(dated)).value(u"ExifIFD:DateTimeOriginal"_qs).toString(),
              u"2019:05:07 07:08:09");
    // The PNG's creation date of 2018:01:01 09:00 plus one day is written as a camera date into a
    // file that had none.
    EXPECT_EQ(exiftoolRead(secondOutput(plain)).value(u"ExifIFD:DateTimeOriginal"_qs).toString(),
              u"2018:01:02 09:00:00");
    EXPECT_EQ(testsupport::fileHash(output(dated)), firstRun);
}

// Changes two fields of a photo that has more tags, then checks three outcomes: edited tags
// change, untouched tags stay, and absent tags are not created.
TEST_F(PhotoDateWindow, ApplyWritesOnlyTheEditedFields) {
    AppDelegate &d = open();
    select({0});
    d.ui().photoFieldOutlets.value(u"titlelab"_qs)->setText(u"Bay"_qs);
    d.ui().photoFieldOutlets.value(u"keywordslab"_qs)->setText(u"boats, sea"_qs);
    d.runCommand(u"ClickApplyChangeAction"_qs);
    EXPECT_TRUE(alerts.isEmpty());
    const QJsonObject tags = exiftoolRead(output(dated));
    EXPECT_EQ(tags.value(u"IPTC:ObjectName"_qs).toString(), u"Bay");
    // The comma-separated text becomes two keywords with the space trimmed. exiftool prints an
    // array only for several values; a single keyword would come back as a plain string and
    // toArray() would be empty.
    EXPECT_EQ(tags.value(u"IPTC:Keywords"_qs).toArray(), (QJsonArray{u"boats"_qs, u"sea"_qs}));
    EXPECT_EQ(tags.value(u"IFD0:Artist"_qs).toString(), u"Ann");
    EXPECT_EQ(tags.value(u"ExifIFD:LensMake"_qs).toString(), u"Sigma");
    EXPECT_FALSE(tags.contains(u"IFD0:Make"_qs));
    // Apply edits tags, so the copy keeps the source's modification date instead of the time of
    // writing.
    EXPECT_EQ(FileDates::modificationDate(output(dated)), FileDates::modificationDate(dated));
}

TEST_F(PhotoDateWindow, ThePhotoMenuCopiesRunOnThePhotoSelection) {
    AppDelegate &d = open();
    QStringList photoDates;
    // Collects the enabled copy actions before select() is called, so the check covers the menu's
    // state in photo mode and not the effect of this test's selection.
    for (QAction *action : d.ui().mainWindow->findChildren<QAction *>())
        if (action->objectName().startsWith(u"ClickCopy") && action->isEnabled())
            photoDates << action->objectName();
    for (const char *command :
         {"ClickCopyExifDateToCreateDateAction", "ClickCopyFileNameToCommentsAction",
          "ClickCopyCreatedDateToCameraDateAction", "ClickCopyCreatedDateToModifyDateAction",
          "ClickCopyModiyDateToCreateDateAction"})
        EXPECT_TRUE(photoDates.contains(QString::fromLatin1(command))) << command;
    select({0, 1});
    d.runCommand(u"ClickCopyCreatedDateToModifyDateAction"_qs);
    for (const QString &path : {dated, plain}) {
        // The creation time of 09:00 has replaced the copy's 17:00 modification time, while the
        // hash below shows the contents unchanged.
        EXPECT_EQ(FileDates::modificationDate(output(path))->toSecsSinceEpoch(),
                  local("2018:01:01 09:00:00"));
        EXPECT_EQ(testsupport::fileHash(output(path)), testsupport::fileHash(path));
    }
    // One reveal for each of the two copied photos.
    EXPECT_EQ(workspace->reveals().size(), 2);
}

} // namespace

TEST_F(PhotoDateWindow, AReferencePhotoShiftsEverySelectedPhotosFileDates) {
    AppDelegate &d = open();
    // Stands in for the file chooser, so the button gets its reference photo without a dialog
    // waiting for input.
    d.hooks.chooseReferencePhoto = [this](QWidget *) { return dated; };
    select({0, 1});
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    child<QPushButton>("changeMutiDateWindow", "dateChoosePhotoBtn")->click();
    auto *before = child<QLineEdit>("changeMutiDateWindow", "beforeorignalDatelab");
    ASSERT_EQ(before->text(), u"2019:05:06 07:08:09"_qs);
    // The reference's original date should be two hours and a day later.
    child<QLineEdit>("changeMutiDateWindow", "afterorignalDatelab")
        ->setText(u"2019:05:07 09:08:09"_qs);
    // A bad "should be" text is refused with the alert, nothing written.
    child<QLineEdit>("changeMutiDateWindow", "afterdiginalDatelab")->setText(u"2019:13:99"_qs);
    // Cleared so that the count below covers the refused save alone.
    alerts.clear();
    child<QPushButton>("changeMutiDateWindow", "ClickMutiCreatedDateChangedSaveAction")->click();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(output(dated)));
    child<QLineEdit>("changeMutiDateWindow", "afterdiginalDatelab")
        ->setText(u"2019:05:07 09:08:10"_qs);
    child<QPushButton>("changeMutiDateWindow", "ClickMutiCreatedDateChangedSaveAction")->click();
    EXPECT_FALSE(window("changeMutiDateWindow")->isVisible());
    // From 2019:05:06 07:08:09 to 2019:05:07 09:08:09 is 26 hours, or 93600 seconds. The digitized
    // pair differs by the same amount.
    const qint64 shift = 26 * 3600;
    for (const QString &photo : {dated, plain}) {
        SCOPED_TRACE(photo.toStdString());
        // Both file dates start from each photo's own creation date: 2018:01:01 09:00 becomes
        // 2018:01:02 11:00. Neither the 17:00 modification date nor the 2019 camera date of dated
        // is used as the base.
        EXPECT_EQ(FileDates::creationDate(output(photo))->toSecsSinceEpoch(),
                  local("2018:01:01 09:00:00") + shift);
        EXPECT_EQ(FileDates::modificationDate(output(photo))->toSecsSinceEpoch(),
                  local("2018:01:01 09:00:00") + shift);
        EXPECT_EQ(testsupport::fileHash(output(photo)), testsupport::fileHash(photo));
    }
    // The window forgets the reference once it is closed.
    d.runCommand(u"ChangeDateExifFromPhoto"_qs);
    EXPECT_TRUE(child<QLineEdit>("changeMutiDateWindow", "beforeorignalDatelab")->text().isEmpty());
}
