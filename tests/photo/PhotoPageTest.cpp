// The Photos page on the offscreen platform: photos into the browser, a selection filling the
// property outline, the detail fields and the map pin, clearing, thumbnails and the edit view.
#include "app/PhotoBrowserModel.h"
#include "photo/ThumbnailCache.h"
#include "platform/image/ImageSource.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

using namespace photofixtures;

// SetUp makes three files for the three map cases: harbour.jpg with a position, plain.png with no
// tags added, and time-only.jpg, whose GPS group holds just a time. The browser sorts by file
// name, so with the three loaded they are rows 0, 1 and 2 whatever order they were added in. Tests
// start the app, add photos, then drive it through select() and read the result through field()
// and outlineKeys().
class PhotoPage : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        image::initialize();
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        located = dir.filePath(QStringLiteral("harbour.jpg"));
        ASSERT_TRUE(makePicture(located));
        // The S and W references and the altitude reference 1, written raw through the # suffix,
        // make the three numbers negative once signed: 33.86 S is -33.86, 151.21 W is -151.21 and
        // an altitude of 4 below sea level is -4.
        ASSERT_TRUE(exiftoolWrite(
            located, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                      QStringLiteral("-GPSLongitude=151.21"), QStringLiteral("-GPSLongitudeRef=W"),
                      QStringLiteral("-GPSAltitude=4"), QStringLiteral("-GPSAltitudeRef#=1"),
                      QStringLiteral("-ObjectName=Harbour"), QStringLiteral("-Keywords=boats"),
                      QStringLiteral("-Artist=Ann"), QStringLiteral("-Make=Acme"),
                      QStringLiteral("-Model=Cam 1"), QStringLiteral("-UserComment=calm")}));
        plain = dir.filePath(QStringLiteral("plain.png"));
        ASSERT_TRUE(makePicture(plain, QStringLiteral("green-white")));
        timeOnly = dir.filePath(QStringLiteral("time-only.jpg"));
        ASSERT_TRUE(makePicture(timeOnly));
        ASSERT_TRUE(exiftoolWrite(timeOnly, {QStringLiteral("-GPSTimeStamp=01:02:03")}));
    }

    // The text of a field, or of a fact shown as a label.
    QString field(const char *outlet) const {
        // Facts are looked up first, then the line edits. The outlet must be in one of the two
        // maps, because the second lookup is used without a check.
        const QString name = QString::fromLatin1(outlet);
        if (const QLabel *fact = delegate->ui().photoFactOutlets.value(name))
            return fact->text();
        return delegate->ui().photoFieldOutlets.value(name)->text();
    }
    // Goes through the view's selection model, so the page's own reaction to a selection change is
    // what gets tested, and replaces the earlier selection so that one photo is chosen.
    void select(int row) {
        AppDelegate &d = *delegate;
        d.ui().localImageBrowserView->selectionModel()->select(d.photoListModel()->index(row),
                                                               QItemSelectionModel::ClearAndSelect);
    }
    // The top-level rows of the outline by their keys.
    QStringList outlineKeys() const {
        // Children are left out: a tag inside {GPS} doesn't appear here, while the group itself
        // does.
        QStringList keys;
        const QStandardItemModel *tree = delegate->ui().localTreeController;
        for (int row = 0; row < tree->rowCount(); ++row)
            keys << tree->item(row, 0)->text();
        return keys;
    }

    QString located, plain, timeOnly;
};

TEST_F(PhotoPage, SelectingAPhotoFillsTheOutlineTheFieldsAndPlacesThePin) {
    AppDelegate &d = start();
    d.ui().mainWindow->show();
    d.ui().photoModeBtn->click();
    d.addLocalPhotos({located, plain});
    ASSERT_EQ(d.photoListModel()->rowCount(), 2);
    select(0);

    EXPECT_EQ(d.chosenPhotoPath(), located);
    EXPECT_EQ(d.chosenPhotoName(), u"harbour.jpg");
    EXPECT_EQ(field("photoNamelab"), u"harbour.jpg");
    EXPECT_EQ(field("photoImageSizelab"), u"32 x 24");
    EXPECT_TRUE(field("photoFileSizelab")
                    .endsWith(QStringLiteral(" (%1 bytes)").arg(QFileInfo(located).size())));
    EXPECT_EQ(field("titlelab"), u"Harbour");
    EXPECT_EQ(field("keywordslab"), u"boats");
    EXPECT_EQ(field("artistlab"), u"Ann");
    EXPECT_EQ(field("cameraMakelab"), u"Acme");
    EXPECT_EQ(field("cameraModelab"), u"Cam 1");
    // Despite its name this outlet shows the camera model, the same text as cameraModelab.
    EXPECT_EQ(field("photoDPIlab"), u"Cam 1");
    EXPECT_EQ(field("commentslab"), u"calm");
    EXPECT_EQ(field("gpsLatilab"), u"-33.86");
    EXPECT_EQ(field("gpsLongtlab"), u"-151.21");
    EXPECT_EQ(field("gpsAitlab"), u"-4");
    EXPECT_EQ(d.rememberedGpsLatitude(), u"-33.86");
    EXPECT_EQ(d.photoFields().title, u"Harbour");

    const QStringList keys = outlineKeys();
    EXPECT_TRUE(keys.contains(u"{GPS}")) << keys.join(u' ').toStdString();
    EXPECT_TRUE(keys.contains(u"{IPTC}"));
    EXPECT_LT(keys.indexOf(u"PixelWidth"), keys.indexOf(u"{GPS}"));
    EXPECT_EQ(d.ui().localTreeController->horizontalHeaderItem(0)->text(), u"Key");
    EXPECT_EQ(d.ui().localTreeController->horizontalHeaderItem(1)->text(), u"Value");

    // Asserted, as is the number of pins, because the lines below take the first pin. In a pin and
    // in the map's centre x is the latitude and y the longitude.
    ASSERT_TRUE(d.showsMapPreview());
    EXPECT_TRUE(d.ui().currentlocalMapView->isVisible());
    ASSERT_EQ(d.ui().currentlocalMapView->pins().size(), 1);
    EXPECT_NEAR(d.ui().currentlocalMapView->pins().first().x(), -33.86, 1e-9);
    EXPECT_NEAR(d.ui().currentlocalMapView->pins().first().y(), -151.21, 1e-9);
    EXPECT_NEAR(d.ui().currentlocalMapView->center().x(), -33.86, 1e-9);
    EXPECT_NEAR(d.mediaPane().editState().currentCoords.y(), -151.21, 1e-9);

    // A photo without GPS data shows the world without a pin, to click where it was taken; so
    // does one whose GPS group has no position.
    select(1);
    EXPECT_EQ(field("photoNamelab"), u"plain.png");
    EXPECT_EQ(field("gpsLatilab"), QString());
    EXPECT_FALSE(outlineKeys().contains(u"{GPS}"));
    // Two separate states: showsMapPreview() tells whether the photo has a position, while the map
    // widget itself stays visible so it can be clicked.
    EXPECT_FALSE(d.showsMapPreview());
    EXPECT_TRUE(d.ui().currentlocalMapView->isVisible());
    EXPECT_TRUE(d.ui().currentlocalMapView->pins().isEmpty());
    d.addLocalPhotos({timeOnly});
    // time-only.jpg sorts last, so adding it leaves the earlier rows in place. It has a {GPS}
    // group, which shows that the pin depends on a position and not on the group being there.
    select(2);
    EXPECT_TRUE(outlineKeys().contains(u"{GPS}"));
    EXPECT_EQ(field("gpsTimelab"), u"01:02:03");
    EXPECT_FALSE(d.showsMapPreview());
    EXPECT_TRUE(d.ui().currentlocalMapView->pins().isEmpty());
}

TEST_F(PhotoPage, DoubleClickSignsTheCoordinatesLikeTheSelection) {
    AppDelegate &d = start();
    // The browser lists them by name: harbour.jpg, then plain.png.
    d.addLocalPhotos({plain, located});
    ASSERT_EQ(d.photoItems().at(1)->filePath(), plain);
    // Calls the double-click handler directly, without select(). Row 0 is harbour.jpg although
    // plain.png comes first in the call above.
    d.imageBrowserCellWasDoubleClickedAtIndex(0);
    EXPECT_EQ(d.chosenPhotoPath(), located);
    ASSERT_TRUE(d.showsMapPreview());
    EXPECT_NEAR(d.mediaPane().editState().currentCoords.x(), -33.86, 1e-9);
    EXPECT_NEAR(d.mediaPane().editState().currentCoords.y(), -151.21, 1e-9);
    EXPECT_FALSE(d.ui().localPhotoImageView->pixmap().isNull());
}

TEST_F(PhotoPage, AFileThatIsNoPictureEmptiesTheOutline) {
    AppDelegate &d = start();
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words");
    file.close();
    // The browser takes the text file and even lists it as an Image; that it is no picture shows
    // when it is selected, where its name is filled in and its properties stay empty.
    d.addLocalPhotos({located, text});
    EXPECT_EQ(d.photoItems().at(1)->fileType(), u"Image");
    // The photo with properties goes first so the outline has rows to lose; starting with the text
    // file, an empty outline would prove nothing.
    select(0);
    ASSERT_GT(d.ui().localTreeController->rowCount(), 0);
    select(1);
    EXPECT_EQ(d.ui().localTreeController->rowCount(), 0);
    EXPECT_EQ(field("photoNamelab"), u"notes.txt");
    EXPECT_EQ(field("titlelab"), QString());
    EXPECT_FALSE(d.showsMapPreview());
}

TEST_F(PhotoPage, OpenPanelDropAndFolderImportsFillTheBrowser) {
    AppDelegate &d = start();
    d.ui().mainWindow->show();
    d.ui().photoModeBtn->click();
    d.hooks.choosePaths = [this](QWidget *) { return QStringList{located, plain}; };
    d.runCommand(QStringLiteral("OpenComputerFoldertoImportAction"));
    ASSERT_EQ(d.photoItems().size(), 2);
    EXPECT_EQ(d.photoItems().at(0)->fileName(), u"harbour.jpg");
    EXPECT_EQ(d.photoItems().at(1)->filePath(), plain);
    EXPECT_TRUE(d.blocalMode());

    // A drop on the browser appends and selects the first photo.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(timeOnly)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Item views take drags through their viewport, so both events go there, the enter before the
    // drop as in a real drag.
    QCoreApplication::sendEvent(d.ui().localImageBrowserView->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QCoreApplication::sendEvent(d.ui().localImageBrowserView->viewport(), &drop);
    ASSERT_EQ(d.photoItems().size(), 3);
    // In name order: harbour.jpg, plain.png, time-only.jpg.
    EXPECT_EQ(d.photoItems().at(2)->filePath(), timeOnly);
    EXPECT_EQ(d.chosenPhotoPath(), located);

    // A folder imported on the media page hands its pictures to the photo browser.
    const QString folder = dir.filePath(QStringLiteral("Trip"));
    QDir().mkpath(folder + QStringLiteral("/Day 1"));
    ASSERT_TRUE(QFile::copy(located, folder + QStringLiteral("/Day 1/boat.jpg")));
    d.importPaths({folder});
    // The import runs in the background: wait for it, then process events so that what it queued
    // reaches the photo list before the count is read.
    d.mediaList().waitForImports();
    QCoreApplication::processEvents();
    ASSERT_EQ(d.photoItems().size(), 4);
    EXPECT_EQ(d.photoItems().first()->fileName(), u"boat.jpg");
    EXPECT_EQ(d.mediaList().size(), 0);
}

TEST_F(PhotoPage, ClearingRemovesPhotosAndEmptiesTheFields) {
    AppDelegate &d = start();
    d.addLocalPhotos({located, plain, timeOnly});
    select(0);
    ASSERT_EQ(field("titlelab"), u"Harbour");
    // Rows 0 and 2 with row 1 between them: removal has to cope with the rows shifting, and
    // plain.png must be the one left.
    d.ui().localImageBrowserView->selectionModel()->select(d.photoListModel()->index(2),
                                                           QItemSelectionModel::Select);
    d.runCommand(QStringLiteral("ClearSelectedLeftPhotos"));
    ASSERT_EQ(d.photoItems().size(), 1);
    EXPECT_EQ(d.photoItems().first()->filePath(), plain);

    d.runCommand(QStringLiteral("ClearLeftPhotos"));
    EXPECT_TRUE(d.photoItems().isEmpty());
    EXPECT_EQ(d.photoListModel()->rowCount(), 0);
    // Walks the page's own table of fields, so a field added there is checked too.
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows())
        EXPECT_EQ(field(row.outlet), QString()) << row.outlet;
    EXPECT_EQ(d.ui().localTreeController->rowCount(), 0);
    EXPECT_TRUE(d.ui().currentlocalMapView->pins().isEmpty());
}

TEST_F(PhotoPage, ThumbnailsAreDecodedOnceForEachVersionOfTheFile) {
    AppDelegate &d = start();
    d.addLocalPhotos({located, plain});
    const QModelIndex first = d.photoListModel()->index(0);
    // Asking for the decoration starts a decode; the returned value isn't used. Counting the
    // decodes makes sense after waiting for them.
    d.photoListModel()->data(first, Qt::DecorationRole);
    d.photoListModel()->data(d.photoListModel()->index(1), Qt::DecorationRole);
    d.thumbnails()->waitForDecodes();
    const int decoded = d.thumbnails()->decodesStarted();
    EXPECT_EQ(decoded, 2);
    const auto thumbnail = d.thumbnails()->thumbnail(located);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(32, 24));
    d.photoListModel()->data(first, Qt::DecorationRole);
    EXPECT_EQ(d.thumbnails()->decodesStarted(), decoded);
    // A new modification time is a new version of the file.
    QFile touched(located);
    // The file is opened because setFileTime works on an open file, and ReadWrite leaves its
    // contents alone. A minute ahead is enough to differ from the old time even where the file
    // system keeps coarse times.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                        QFileDevice::FileModificationTime);
    touched.close();
    // This call returns nothing for the new version but starts its decode, which is why the count
    // rises by exactly one after the wait.
    EXPECT_FALSE(d.thumbnails()->thumbnail(located));
    d.thumbnails()->waitForDecodes();
    EXPECT_EQ(d.thumbnails()->decodesStarted(), decoded + 1);
}

TEST_F(PhotoPage, TheEditViewSlidesInOverTheBrowserAndOpensTheFieldsToTyping) {
    AppDelegate &d = start();
    d.ui().mainWindow->resize(1200, 800);
    d.ui().mainWindow->show();
    d.ui().photoModeBtn->click();
    d.addLocalPhotos({located});
    select(0);
    QLineEdit *title = d.ui().photoFieldOutlets.value(QStringLiteral("titlelab"));
    // Shown, not typed into, until the edit view opens.
    EXPECT_TRUE(title->isReadOnly());
    QTest::keyClicks(title, QStringLiteral("x"));
    EXPECT_EQ(title->text(), u"Harbour");
    // Set by hand so that opening the edit view has marks to clear; without them the checks below
    // could pass with the view doing nothing.
    d.mediaPane().editState().basicInfoChange = true;
    d.mediaPane().editState().gpsInfoChange = true;
    // The tool bar's Edit EXIF opens it.
    ASSERT_TRUE(d.ui().localeditexifBtn->isVisible());
    QTest::mouseClick(d.ui().localeditexifBtn, Qt::LeftButton);
    EXPECT_FALSE(d.mediaPane().editState().basicInfoChange);
    EXPECT_FALSE(d.mediaPane().editState().gpsInfoChange);
    EXPECT_TRUE(d.ui().editView->isVisible());
    // Read right after the click, while the view is still on its way in from the right;
    // QTRY_COMPARE then polls until it reaches 0.
    EXPECT_GT(d.ui().editView->x(), 0);
    QTRY_COMPARE(d.ui().editView->x(), 0);
    EXPECT_FALSE(title->isReadOnly());
    // The facts stay text.
    EXPECT_EQ(d.ui().photoFactOutlets.value(QStringLiteral("photoNamelab"))->text(),
              u"harbour.jpg");
    QTest::keyClicks(title, QStringLiteral(" at dawn"));
    EXPECT_TRUE(d.mediaPane().editState().basicInfoChange);
    // Back drops the edit and the fields show the photo again.
    QTest::mouseClick(d.ui().editBackBtn, Qt::LeftButton);
    // Leaving also locks the field again, and the typed " at dawn" is gone because the field shows
    // the photo's title, which is still Harbour.
    EXPECT_FALSE(d.ui().editView->isVisible());
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->text(), u"Harbour");
}

} // namespace
