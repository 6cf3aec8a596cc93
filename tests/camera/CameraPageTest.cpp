// The Photos page's camera view on the offscreen platform, with a folder named by
// CLIPHARBOR_CAMERA_PORT as the camera: the device arriving, the listed items, the downloads,
// download to edit, delete with its alert, the properties of a downloaded photo, and the camera
// going away.
#include "app/BatchStatus.h"
#include "app/GpsWindow.h"
#include "app/PhotoBrowserModel.h"
#include "platform/camera/DeviceBrowser.h"
#include "platform/image/ImageSource.h"
#include "tests/camera/CameraFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Drives the application's window through its named commands while a card folder plays the camera,
// then checks the widgets, the item records, the stored files and the card itself. The fixture
// points the application at the card before it starts; openCard() brings the window to the listed
// card, select() picks rows by number, and download() runs a command and waits for its outcome.
// Much of the work finishes after the command returns, so tests wait on a condition with an upper
// limit while events keep running. Rows 0 and 1 are the two photos of the same name and row 2 is
// the movie.
constexpr int kWaitMs = 20000; // an upper bound for the event, never a pause

class CameraPage : public GuiFixture {
protected:
    // The base SetUp comes first because the card is made inside the folder it provides. The
    // variable is set before any test calls openCard(), which starts the application.
    void SetUp() override {
        GuiFixture::SetUp();
        image::initialize();
        QString why;
        if (!camerafixtures::makeCard(dir.path(), card, &why))
            GTEST_SKIP() << why.toStdString();
        qputenv("CLIPHARBOR_CAMERA_PORT", card.port.toUtf8());
    }
    // The variable outlives the base TearDown and is then removed, so the port of a deleted card
    // does not reach later tests in the same process. Google Test calls this after a skipped SetUp
    // too.
    void TearDown() override {
        GuiFixture::TearDown();
        qunsetenv("CLIPHARBOR_CAMERA_PORT");
    }
    // The window on the Photos page in camera mode with the card's items listed.
    AppDelegate &openCard() {
        AppDelegate &d = start();
        d.preferences().setStorageLocation(dir.filePath(QStringLiteral("store")));
        d.ui().mainWindow->show();
        d.ui().photoModeBtn->click();
        // The commands below act on the current camera, so they wait until it has been found. The
        // waits use EXPECT because the ASSERT macros need a function returning void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.currentCamera() != nullptr; }, kWaitMs));
        d.runCommand(QStringLiteral("ChangeToImportiOSDevicePhoto"));
        d.runCommand(QStringLiteral("OpenDeviceAction"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.cameraItems().size() == 3; }, kWaitMs));
        return d;
    }
    // Replaces the selection instead of adding to it. The indexes must come from the model the
    // view shows, as a selection model does not work with those of another.
    void select(const QList<int> &rows) {
        auto *selection = delegate->ui().imageBrowserView->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(delegate->cameraListModel()->index(row), QItemSelectionModel::Select);
    }
    // Runs a download command and waits for its outcome in the status line.
    void download(const char *command) {
        // The hook is set before the command runs, so an outcome reported during the call is
        // counted as well. It refers to this local counter and is therefore cleared once the
        // outcome is in.
        int shown = 0;
        delegate->batchStatus()->outcomeShown = [&shown](const CommandOutcome &) { ++shown; };
        delegate->runCommand(QLatin1String(command));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, kWaitMs));
        delegate->batchStatus()->outcomeShown = nullptr;
    }
    // Hidden files count too, so a temporary file left by a download would break the exact lists
    // compared in the tests.
    QStringList storedFiles() const {
        return QDir(delegate->storageLocation()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    camerafixtures::Card card;
};

TEST_F(CameraPage, TheCameraArrivesAndItsItemsAreListedWithPictures) {
    AppDelegate &d = openCard();
    // False means the page shows the camera; the two browser views swap their visibility with this
    // flag.
    EXPECT_FALSE(d.blocalMode());
    EXPECT_TRUE(d.ui().imageBrowserView->isVisible());
    EXPECT_FALSE(d.ui().localImageBrowserView->isVisible());
    EXPECT_TRUE(d.ui().deviceNamelab->toolTip().startsWith(QStringLiteral("Directory Browse")));
    EXPECT_TRUE(d.ui().deviceNamelab->toolTip().contains(QDir::toNativeSeparators(card.root)));
    EXPECT_TRUE(d.ui().changtoiOSmodemenu->isEnabled());
    EXPECT_EQ(d.cameras().size(), 1);
    ASSERT_EQ(d.cameraItems().size(), 3);
    const char *names[] = {"IMG_0001.JPG", "IMG_0001.JPG", "MVI_0002.MOV"};
    const char *kinds[] = {"Image", "Image", "Movie"};
    for (int i = 0; i < 3; ++i) {
        const IKImageItemPtr &record = d.cameraItems()[i];
        EXPECT_EQ(record->fileName(), QLatin1String(names[i]));
        EXPECT_EQ(record->fileType(), QLatin1String(kinds[i]));
        // The picture is there although the record has no path, so the view can show an item
        // before it is downloaded.
        EXPECT_FALSE(record->fileImage().isNull());
        // No thumbnail file anywhere: the record has no path until it is downloaded.
        EXPECT_TRUE(record->filePath().isEmpty());
        EXPECT_FALSE(
            d.cameraListModel()->data(d.cameraListModel()->index(i), Qt::DecorationRole).isNull());
    }
    EXPECT_FALSE(d.ui().camerataskProgressor->isVisible());

    // Back to the computer's photos.
    d.runCommand(QStringLiteral("ChangeToImportComputerPhoto"));
    EXPECT_TRUE(d.blocalMode());
    EXPECT_TRUE(d.ui().localImageBrowserView->isVisible());
    EXPECT_FALSE(d.ui().imageBrowserView->isVisible());
}

TEST_F(CameraPage, DownloadsOfSameNamedPhotosBothArriveAndAreCounted) {
    AppDelegate &d = openCard();
    // Nothing is selected yet, so the command only raises an alert. It is there as soon as the
    // call returns, and no wait is needed.
    d.runCommand(QStringLiteral("DownloadPhotoAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, u"No Item has been selected");

    select({0, 1});
    download("DownloadPhotoAction");
    // The store starts empty, so the first photo keeps its name and the second becomes "IMG_0001
    // 2.JPG". The numbered name comes first in the sorted list because a space sorts before a dot.
    EXPECT_EQ(storedFiles(),
              (QStringList{QStringLiteral("IMG_0001 2.JPG"), QStringLiteral("IMG_0001.JPG")}));
    const QString first = QDir(d.storageLocation()).filePath(QStringLiteral("IMG_0001.JPG"));
    const QString second = QDir(d.storageLocation()).filePath(QStringLiteral("IMG_0001 2.JPG"));
    EXPECT_EQ(testsupport::fileHash(first), testsupport::fileHash(card.first));
    EXPECT_EQ(testsupport::fileHash(second), testsupport::fileHash(card.second));
    EXPECT_TRUE(d.photoItems().isEmpty()); // plain downloads do not join the photo list
    EXPECT_TRUE(d.batchStatus()->failures().isEmpty());
    EXPECT_FALSE(d.ui().camerataskProgressor->isVisible());

    // The same photo again: a third name, the earlier download stays.
    select({0});
    download("DownloadPhotoAction");
    EXPECT_EQ(storedFiles().size(), 3);
    EXPECT_EQ(testsupport::fileHash(first), testsupport::fileHash(card.first));
}

TEST_F(CameraPage, AFailedDownloadIsCountedAndAddsNoRecord) {
    AppDelegate &d = openCard();
    // The storage location cannot be made: a file is in its place.
    ASSERT_TRUE(QDir(d.storageLocation()).removeRecursively());
    // An ordinary file at the folder's path makes the download fail for any user, root included,
    // which read-only permissions would not do.
    QFile blocker(d.storageLocation());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    select({0});
    download("DownloadImportEditePhotoAction");
    EXPECT_EQ(d.batchStatus()->failures().size(), 1);
    EXPECT_TRUE(d.photoItems().isEmpty());
    // The page changes to the computer's photos even though the only download failed and the list
    // there is empty.
    EXPECT_TRUE(d.blocalMode());
}

TEST_F(CameraPage, DownloadToEditJoinsThePhotoListInLocalMode) {
    AppDelegate &d = openCard();
    select({1, 2});
    download("DownloadImportEditePhotoAction");
    EXPECT_TRUE(d.blocalMode());
    EXPECT_TRUE(d.ui().localImageBrowserView->isVisible());
    ASSERT_EQ(d.photoItems().size(), 2);
    EXPECT_EQ(d.photoItems()[0]->fileName(), u"IMG_0001.JPG");
    EXPECT_EQ(d.photoItems()[1]->fileType(), u"Movie");
    // Both photos have the same name, so the hash is what shows that row 1 arrived and not row 0.
    EXPECT_EQ(testsupport::fileHash(d.photoItems()[0]->filePath()),
              testsupport::fileHash(card.second));
    EXPECT_FALSE(workspace->reveals().isEmpty());
}

TEST_F(CameraPage, ViewExifDataShowsTheDownloadedPhotoAndStopsAtAMovie) {
    AppDelegate &d = openCard();
    select({0, 2}); // a photo, then the movie: only the photo is downloaded
    download("ViewExifData");
    EXPECT_EQ(storedFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
    // The downloaded photo becomes the chosen one, and the detail fields and the tag tree are
    // filled from it.
    EXPECT_EQ(d.chosenPhotoName(), u"IMG_0001.JPG");
    EXPECT_EQ(d.ui().photoFieldOutlets.value(QStringLiteral("cameraMakelab"))->text(), u"Acme");
    EXPECT_GT(d.ui().localTreeController->rowCount(), 0);
}

TEST_F(CameraPage, DeleteAsksFirstAndRemovesOnlyWhatTheCameraDeleted) {
    AppDelegate &d = openCard();
    select({1});
    // The fixture answers alerts with this value: false for the alternate button, true for the
    // default one.
    alertAnswer = false; // Cancel
    d.runCommand(QStringLiteral("DeletePhotoAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, u"Are you sure you want to delete the selected photo ?");
    EXPECT_EQ(alerts[0].defaultButton, u" Delete ");
    EXPECT_EQ(alerts[0].alternateButton, u"Cancel");
    EXPECT_TRUE(QFileInfo::exists(card.second));
    EXPECT_EQ(d.cameraItems().size(), 3);

    alertAnswer = true;
    d.runCommand(QStringLiteral("DeletePhotoAction"));
    // The row goes only after the camera has handled the deletion, so the test waits for the count
    // to fall from 3 to 2 before looking at the card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.cameraItems().size() == 2; }, kWaitMs));
    EXPECT_FALSE(QFileInfo::exists(card.second));
    // The rows close up: the movie moves from index 2 to index 1.
    EXPECT_EQ(d.cameraItems()[1]->fileName(), u"MVI_0002.MOV");
}

// Camera mode of the photo writers: the camera's files are downloaded privately and only the
// results land in the storage location; the camera's files stay as they were.
TEST_F(CameraPage, RemovalAndGpsInCameraModeWriteResultsFromPrivateDownloads) {
    AppDelegate &d = openCard();
    // Compared again at the end, after both commands, to show that neither changed the file on the
    // card.
    const QByteArray before = testsupport::fileHash(card.first);
    select({0});
    download("RemoveGPSDataFromPhoto");
    EXPECT_EQ(storedFiles(), QStringList{QStringLiteral("NoGPS_IMG_0001.JPG")});
    QJsonObject tags = photofixtures::exiftoolRead(
        QDir(d.storageLocation()).filePath(QStringLiteral("NoGPS_IMG_0001.JPG")));
    EXPECT_FALSE(tags.contains(u"GPS:GPSLatitude"));
    EXPECT_EQ(tags.value(u"IFD0:Make").toString(), u"Acme");

    select({0, 1});
    int shown = 0;
    d.batchStatus()->outcomeShown = [&shown](const CommandOutcome &) { ++shown; };
    // Takes the place of running the dialog: it fills in the fields and presses Save before the
    // command returns. The cast holds only because this command opens a GpsWindow.
    d.hooks.runModal = [&](QDialog *window) {
        auto &gps = *static_cast<GpsWindow *>(window);
        gps.setTexts({QStringLiteral("-12.5"), QStringLiteral("130.25"), QStringLiteral("3"),
                      QStringLiteral("2021:06:07"), QStringLiteral("08:09:10")});
        gps.saveButton->click();
    };
    d.runCommand(QStringLiteral("AddGPSExifDataPhoto"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, kWaitMs));
    d.batchStatus()->outcomeShown = nullptr;
    // The second photo of the same name takes a free name: neither result is lost.
    EXPECT_EQ(storedFiles(),
              (QStringList{QStringLiteral("IMG_0001 2.JPG"), QStringLiteral("IMG_0001.JPG"),
                           QStringLiteral("NoGPS_IMG_0001.JPG")}));
    // The numbered file has new GPS tags, so its whole hash differs from the card's; the picture
    // data still proves which photo it came from.
    EXPECT_EQ(photofixtures::pictureDataHash(
                  QDir(d.storageLocation()).filePath(QStringLiteral("IMG_0001 2.JPG"))),
              photofixtures::pictureDataHash(card.second));
    tags = photofixtures::exiftoolRead(
        QDir(d.storageLocation()).filePath(QStringLiteral("IMG_0001.JPG")));
    EXPECT_NEAR(tags.value(u"GPS:GPSLatitude").toDouble(), 12.5, 1e-6);
    EXPECT_EQ(tags.value(u"GPS:GPSLatitudeRef").toString(), u"S");
    EXPECT_EQ(testsupport::fileHash(card.first), before);
}

TEST_F(CameraPage, PhotoDateInCameraModeWritesTheDatesFromAPrivateDownload) {
    AppDelegate &d = openCard();
    select({0});
    d.runCommand(QStringLiteral("ChangeDateExifFromPhoto"));
    // This window does not go through the modal hook. The command returns with it open, and the
    // test finds it and its fields by object name, so the spellings must match those in the window
    // exactly.
    auto *window = d.ui().mainWindow->findChild<QDialog *>(QStringLiteral("changeDateWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->findChild<QLineEdit *>(QStringLiteral("orignalDatelab"))
        ->setText(QStringLiteral("2020:01:02 03:04:05"));
    window->findChild<QLineEdit *>(QStringLiteral("diginalDatelab"))
        ->setText(QStringLiteral("2020:01:02 03:04:06"));
    // Saving starts a download and then a write, so the outcome is awaited here just as download()
    // does it.
    int shown = 0;
    d.batchStatus()->outcomeShown = [&shown](const CommandOutcome &) { ++shown; };
    window->findChild<QPushButton *>(QStringLiteral("ClickDateChangedSaveAction"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, kWaitMs));
    d.batchStatus()->outcomeShown = nullptr;
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
    const QJsonObject tags = photofixtures::exiftoolRead(
        QDir(d.storageLocation()).filePath(QStringLiteral("IMG_0001.JPG")));
    // The two dates differ by one second so that swapping the fields, or writing one date to both
    // tags, would be noticed.
    EXPECT_EQ(tags.value(u"ExifIFD:DateTimeOriginal").toString(), u"2020:01:02 03:04:05");
    EXPECT_EQ(tags.value(u"ExifIFD:CreateDate").toString(), u"2020:01:02 03:04:06");
    // The window opens again with the downloaded photo's dates once it was downloaded.
    download("DownloadPhotoAction");
    d.runCommand(QStringLiteral("ChangeDateExifFromPhoto"));
    // The card's photo is dated 2019 and the copy written above 2020, so this value shows that the
    // window reads the plain download and not the edited copy.
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("orignalDatelab"))->text(),
              u"2019:05:06 07:08:09");
}

TEST_F(CameraPage, EditGpsDownloadsTheCameraPhotoFirstThenShowsItsOwnValues) {
    AppDelegate &d = openCard();
    int windows = 0;
    GpsWindow *shownWindow = nullptr;
    // Records the window and returns at once, as if it had been closed without saving. The pointer
    // is read after the command returns, so the window must outlive the call.
    d.hooks.runModal = [&](QDialog *window) {
        ++windows;
        shownWindow = static_cast<GpsWindow *>(window);
    };
    select({0});
    // Not downloaded yet: the command downloads it and opens nothing.
    download("EditeGPSExifDataPhoto");
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(storedFiles().contains(u"IMG_0001.JPG"_qs));
    // The same command again: the photo now has a local file, so the window opens within the call
    // and no wait is needed.
    d.runCommand(QStringLiteral("EditeGPSExifDataPhoto"));
    ASSERT_EQ(windows, 1);
    // The window shows signed decimal degrees, so a southern latitude has a minus sign here, while
    // the EXIF tags hold 33.86 and "S".
    EXPECT_EQ(shownWindow->latitudelab->text(), u"-33.86");
    EXPECT_EQ(shownWindow->longtitudelab->text(), u"151.21");
    // Nothing of another photo: the card's photo has no GPS time.
    EXPECT_EQ(shownWindow->timeStamplab->text(), QString());
}

TEST_F(CameraPage, TheLastCameraGoingEmptiesTheCameraView) {
    AppDelegate &d = openCard();
    // Removing the card's folder plays the part of unplugging the camera. No command is sent, so
    // the application has to notice it by itself.
    ASSERT_TRUE(QDir(card.root).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.currentCamera() == nullptr; }, kWaitMs));
    // The wait covers only the current camera. The records, the rows, the camera list and the
    // label must already be cleared when it becomes null.
    EXPECT_TRUE(d.cameraItems().isEmpty());
    EXPECT_EQ(d.cameraListModel()->rowCount(), 0);
    EXPECT_TRUE(d.cameras().isEmpty());
    EXPECT_EQ(d.ui().deviceNamelab->toolTip(), u"No camera connected");
}

} // namespace
