// The Photos page's writers on the offscreen platform: the removal commands and the GPS window
// with its map, the map window, their alerts, and the copies they leave in the storage location.
#include "app/BatchStatus.h"
#include "app/GpsWindow.h"
#include "app/PhotoBrowserModel.h"
#include "app/TagsFromNameWindow.h"
#include "platform/image/ImageSource.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

using namespace photofixtures;

// Gives each test two photos: harbour.jpg with a full GPS record, and plain.jpg, to which no tags
// are added. A test opens the page, selects by row, acts through commands, clicks or keys, and
// then reads the files in the storage location back with exiftool.
class PhotoWritePage : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        image::initialize();
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        located = dir.filePath(QStringLiteral("in/harbour.jpg"));
        ASSERT_TRUE(makePicture(located));
        // The position is stored as magnitudes with a reference, so 33.86 with S means -33.86. The
        // # makes exiftool take the raw number, and altitude reference 1 means below sea level, so
        // the altitude of 4 stands for -4.
        ASSERT_TRUE(exiftoolWrite(
            located, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                      QStringLiteral("-GPSLongitude=151.21"), QStringLiteral("-GPSLongitudeRef=E"),
                      QStringLiteral("-GPSAltitude=4"), QStringLiteral("-GPSAltitudeRef#=1"),
                      QStringLiteral("-GPSDateStamp=2021:06:07"),
                      QStringLiteral("-GPSTimeStamp=08:09:10"), QStringLiteral("-Make=Acme")}));
        plain = dir.filePath(QStringLiteral("in/plain.jpg"));
        // No exiftoolWrite follows, so this photo has no position, make or title until a test adds
        // one.
        ASSERT_TRUE(makePicture(plain, QStringLiteral("green-white")));
    }
    // Every test starts here, before the helpers below use `delegate`. The order of the list fixes
    // the rows the tests rely on: 0 is harbour.jpg and 1 is plain.jpg. Copies go to "store", apart
    // from the inputs.
    AppDelegate &open() {
        AppDelegate &d = start();
        d.preferences().setStorageLocation(dir.filePath(QStringLiteral("store")));
        d.ui().mainWindow->show();
        d.ui().photoModeBtn->click();
        d.addLocalPhotos({located, plain});
        return d;
    }
    // Replaces the selection instead of adding to it, so select(0) after select(1) leaves one
    // photo selected.
    void select(int row) {
        delegate->ui().localImageBrowserView->selectionModel()->select(
            delegate->photoListModel()->index(row), QItemSelectionModel::ClearAndSelect);
    }
    QString stored(const char *name) const {
        return QDir(delegate->storageLocation()).filePath(QLatin1String(name));
    }
    // Hidden files are listed too, so a temporary dot file left behind would break the exact
    // comparisons. QDir sorts by name unless told otherwise, which puts harbour.jpg before
    // plain.jpg.
    QStringList storedFiles() const {
        return QDir(delegate->storageLocation()).entryList(QDir::Files | QDir::Hidden);
    }
    // Full paths of the two sources; exiftool changes a source through them.
    QString located, plain;
};

TEST_F(PhotoWritePage, RemovalWritesCopiesOfTheSelectionOrAlertsWithoutOne) {
    AppDelegate &d = open();
    // Nothing has been selected since open, so the command must stop at the alert and write
    // nothing.
    d.runCommand(QStringLiteral("RemoveGPSDataFromPhoto"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, u"No Item has been selected");
    EXPECT_EQ(alerts.first().informative, u"Please select at least one item to process.");
    EXPECT_TRUE(storedFiles().isEmpty());

    select(0);
    d.runCommand(QStringLiteral("RemoveGPSDataFromPhoto"));
    // Comparing the whole list also shows that plain.jpg, which was not selected, got no copy.
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("harbour.jpg")});
    const QJsonObject copy = exiftoolRead(stored("harbour.jpg"));
    EXPECT_FALSE(copy.contains(QStringLiteral("GPS:GPSLatitude")));
    // A tag outside GPS survives, so the copy is not simply stripped bare.
    EXPECT_EQ(copy.value(QStringLiteral("IFD0:Make")).toString(), u"Acme");
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), stored("harbour.jpg"));
    // The status says what went: "Removed GPS from 1 photo: the copies are in …".
    EXPECT_TRUE(d.ui().statuslab->text().startsWith(u"Removed GPS from 1 photo:"))
        << d.ui().statuslab->text().toStdString();
}

TEST_F(PhotoWritePage, GpsWindowShowsThePhotoSignedAndSavesTheTypedPosition) {
    AppDelegate &d = open();
    select(0);
    // The checks on the window sit inside the hook, and a window that never opens would skip them
    // without a failure. The count, tested after the command, rules that out.
    int runs = 0;
    // The hook stands in for the modal loop and plays the user while the command is still running.
    // It must be in place before runCommand, and it may capture locals by reference because it
    // runs within this test.
    d.hooks.runModal = [&](QDialog *window) {
        ++runs;
        auto &gps = *static_cast<GpsWindow *>(window);
        EXPECT_EQ(gps.latitudelab->text(), u"-33.86");
        EXPECT_EQ(gps.longtitudelab->text(), u"151.21");
        EXPECT_EQ(gps.altitudelab->text(), u"-4");
        EXPECT_EQ(gps.dateStamplab->text(), u"2021:06:07");
        EXPECT_EQ(gps.timeStamplab->text(), u"08:09:10");
        // A pin is a point with the latitude as x and the longitude as y, the reverse of the usual
        // map axes.
        EXPECT_EQ(gps.previewMapView->pins(), (QList<QPointF>{{-33.86, 151.21}}));
        gps.latitudelab->setText(QStringLiteral("40.5"));
        gps.longtitudelab->setText(QStringLiteral("-3.25"));
        // Changing the fields with setText is followed by a press of the preview button, and the
        // old pin must be replaced, not joined by a second.
        gps.previewButton->click();
        // One pin, at the typed position.
        EXPECT_EQ(gps.previewMapView->pins(), (QList<QPointF>{{40.5, -3.25}}));
        // Saving happens inside the hook, so the copy exists by the time runCommand returns.
        gps.saveButton->click();
    };
    d.runCommand(QStringLiteral("EditeGPSExifDataPhoto"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(alerts.isEmpty());
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("harbour.jpg")});
    const QJsonObject copy = exiftoolRead(stored("harbour.jpg"));
    // The file holds magnitudes again: 40.5 becomes 40.5 with N, and -3.25 becomes 3.25 with W.
    EXPECT_NEAR(copy.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 40.5, 1e-9);
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), u"N");
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), u"W");
    // The altitude field was left at "-4", and saving must split it back into 4 and reference 1.
    EXPECT_DOUBLE_EQ(copy.value(QStringLiteral("GPS:GPSAltitude")).toDouble(), 4.0);
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSAltitudeRef")).toInt(), 1);
}

TEST_F(PhotoWritePage, GpsWindowNeedsAPositionNamesWhatIsMissingAndTakesNoTime) {
    AppDelegate &d = open();
    select(1);
    // The edit command needs an existing position and gives an alert for this photo. The add
    // command below opens the window for the same photo.
    d.runCommand(QStringLiteral("EditeGPSExifDataPhoto"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, u"No GPS Data");
    EXPECT_EQ(alerts.first().informative, u"The selected photo does not contain GPS information.");

    // Set after the first command, so it serves the add command, with three saves in one visit: no
    // latitude, a bad date, and then valid input.
    d.hooks.runModal = [&](QDialog *window) {
        auto &gps = *static_cast<GpsWindow *>(window);
        // No GPS clock in the photo: the date and time start empty, their forms as placeholders.
        EXPECT_EQ(gps.dateStamplab->text(), QString());
        EXPECT_TRUE(gps.dateStamplab->placeholderText().contains(u"YYYY:MM:DD"));
        // With the latitude empty and a longitude given, the alert has to name the latitude.
        gps.latitudelab->clear();
        gps.longtitudelab->setText(QStringLiteral("20"));
        gps.altitudelab->clear();
        gps.saveButton->click();
        // The map follows the typed position.
        QTest::keyClicks(gps.latitudelab, QStringLiteral("10"));
        // Latitude 10 and longitude 20 are now both present, and the pin appears without a press
        // of the preview button.
        EXPECT_EQ(gps.previewMapView->pins(), (QList<QPointF>{{10, 20}}));
        // The date has the right form, but there is no month 13, so this save must be refused.
        gps.dateStamplab->setText(QStringLiteral("2021:13:01"));
        gps.saveButton->click();
        // An empty date is allowed, unlike an empty latitude, so the third save goes through.
        gps.dateStamplab->clear();
        gps.saveButton->click();
    };
    d.runCommand(QStringLiteral("AddGPSExifDataPhoto"));
    // One alert from the edit command and one from each refused save; the successful save adds
    // none. The texts are compared letter for letter with what the program shows.
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts[1].message, u"Vaule Error");
    EXPECT_EQ(alerts[1].informative, u"Latitude cannot be empty.");
    EXPECT_TRUE(alerts[2].informative.contains(u"GPS date")) << alerts[2].informative.toStdString();
    // Saved without a time and without an altitude: neither is written ("0 m" would be a value).
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("plain.jpg")});
    const QJsonObject copy = exiftoolRead(stored("plain.jpg"));
    EXPECT_NEAR(copy.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 10, 1e-9);
    EXPECT_NEAR(copy.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 20, 1e-9);
    // The altitude field was cleared, and its absence from the copy shows that empty is not taken
    // as zero.
    EXPECT_FALSE(copy.contains(QStringLiteral("GPS:GPSAltitude")));
    EXPECT_FALSE(copy.contains(QStringLiteral("GPS:GPSTimeStamp")));
}

TEST_F(PhotoWritePage, AClickOnTheMapPlacesThePhotoAndApplyWritesThePosition) {
    AppDelegate &d = open();
    // The map's share of the window decides where the click lands, so the window gets a set size
    // before the point is computed.
    d.ui().mainWindow->resize(1240, 780);
    select(1);
    MapView *map = d.ui().currentlocalMapView;
    ASSERT_TRUE(map->isVisible());
    EXPECT_TRUE(map->pins().isEmpty());
    // A third of the way across, away from the centre, so code that used the map's centre instead
    // of the clicked point would fail.
    const QPoint at(map->width() / 3, map->height() / 2);
    // Asked of the map before the click, so the expected place comes from the view the click is
    // made on.
    const QPointF expected = map->positionAt(at);
    QTest::mouseClick(map, Qt::LeftButton, {}, at);
    // The pin, the badge's position and the fields: the clicked place; the edit view is open.
    ASSERT_EQ(map->pins().size(), 1);
    EXPECT_NEAR(map->pins().first().x(), expected.x(), 1e-9);
    EXPECT_TRUE(d.ui().editView->isVisible());
    const QString latitude = d.ui().photoFieldOutlets.value(QStringLiteral("gpsLatilab"))->text();
    // The field holds the number as text, so the tolerance is wider than for the pin; 0.00001
    // degrees of latitude is about one metre.
    EXPECT_NEAR(latitude.toDouble(), expected.x(), 1e-5);
    QTest::mouseClick(d.ui().editApplyBtn, Qt::LeftButton);
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("plain.jpg")});
    const QJsonObject copy = exiftoolRead(stored("plain.jpg"));
    // The file keeps magnitude and hemisphere apart, so the sign is put back before comparing:
    // 12.5 with S gives -12.5.
    const double sign =
        copy.value(QStringLiteral("GPS:GPSLatitudeRef")).toString() == u"S" ? -1 : 1;
    EXPECT_NEAR(sign * copy.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), expected.x(),
                1e-5);
    const double lonSign =
        copy.value(QStringLiteral("GPS:GPSLongitudeRef")).toString() == u"W" ? -1 : 1;
    EXPECT_NEAR(lonSign * copy.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), expected.y(),
                1e-5);
    // A click gives a latitude and a longitude but no height, so none may be written.
    EXPECT_FALSE(copy.contains(QStringLiteral("GPS:GPSAltitude")));
}

TEST_F(PhotoWritePage, PhotosDraggedFromTheBrowserOntoTheMapAllTakeThatPosition) {
    AppDelegate &d = open();
    d.ui().mainWindow->resize(1240, 780);
    // Just one of the two dragged photos is selected beforehand, so the selection of both after
    // the drop must come from the drop itself.
    select(1);
    // What the browser's drag carries: the selected photos' files.
    std::unique_ptr<QMimeData> dragged(
        d.photoListModel()->mimeData({d.photoListModel()->index(0), d.photoListModel()->index(1)}));
    // The model hands over ownership of the new data object. It has to outlive both events, which
    // hold plain pointers to it.
    ASSERT_TRUE(dragged);
    ASSERT_EQ(dragged->urls().size(), 2);
    MapView *map = d.ui().currentlocalMapView;
    const QPoint at(map->width() / 2 + 20, map->height() / 2 - 10);
    const QPointF expected = map->positionAt(at);
    // Events are built by hand because no real drag is running. The enter event goes first, as in
    // Qt a widget receives a drop after it has accepted the drag.
    QDragEnterEvent enter(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(map, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(map, &drop);
    // The drop selects the photos it carried, and that is how Apply comes to write both.
    EXPECT_EQ(d.selectedPhotoRows(), (QList<int>{0, 1}));
    QTest::mouseClick(d.ui().editApplyBtn, Qt::LeftButton);
    ASSERT_EQ(storedFiles(),
              (QStringList{QStringLiteral("harbour.jpg"), QStringLiteral("plain.jpg")}));
    for (const char *name : {"harbour.jpg", "plain.jpg"}) {
        // Both copies are held to the same spot, though one photo had a position before and the
        // other had none.
        const QJsonObject copy = exiftoolRead(stored(name));
        const double sign =
            copy.value(QStringLiteral("GPS:GPSLatitudeRef")).toString() == u"S" ? -1 : 1;
        EXPECT_NEAR(sign * copy.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), expected.x(),
                    1e-5)
            << name;
    }
    // The harbour keeps its own altitude: only the position was given.
    EXPECT_DOUBLE_EQ(
        exiftoolRead(stored("harbour.jpg")).value(QStringLiteral("GPS:GPSAltitude")).toDouble(),
        4.0);
}

TEST_F(PhotoWritePage, FieldsFromFileNamesFillTheSelectedPhotosFromTheMenu) {
    AppDelegate &d = open();
    select(1);
    QAction *item = nullptr;
    // Looks the menu item up by object name; if several actions share it, the last one found is
    // triggered.
    for (QAction *action : d.ui().mainWindow->findChildren<QAction *>(
             QStringLiteral("ShowPhotoTagsFromNameWindowAction")))
        item = action;
    ASSERT_TRUE(item);
    item->trigger();
    // The window is looked up after the trigger and used directly, with no runModal hook, so it
    // must open without blocking.
    auto *window = d.ui().mainWindow->findChild<TagsFromNameWindow *>();
    ASSERT_TRUE(window && window->isVisible());
    // Any pattern already in the field would mix with the typed one.
    window->patternField()->clear();
    // A pattern of one field takes the whole name without its extension, so plain.jpg gives the
    // title "plain".
    QTest::keyClicks(window->patternField(), QStringLiteral("{Title}"));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("plain.jpg")});
    EXPECT_EQ(exiftoolRead(stored("plain.jpg")).value(QStringLiteral("IPTC:ObjectName")).toString(),
              u"plain");
}

TEST_F(PhotoWritePage, SeveralSelectedPhotosShowSharedValuesAndApplyWritesEachFromItsOwn) {
    AppDelegate &d = open();
    // Written after the photo was added to the page, and before the selection that fills the
    // fields. Both photos now share the make "Acme", while the title belongs to plain.jpg alone.
    ASSERT_TRUE(
        exiftoolWrite(plain, {QStringLiteral("-ObjectName=Plain"), QStringLiteral("-Make=Acme")}));
    d.ui().localImageBrowserView->selectAll();
    EXPECT_EQ(d.ui().photoSelectionlab->text(), u"2 photos selected");
    QLineEdit *make = d.ui().photoFieldOutlets.value(QStringLiteral("cameraMakelab"));
    QLineEdit *title = d.ui().photoFieldOutlets.value(QStringLiteral("titlelab"));
    QLineEdit *keywords = d.ui().photoFieldOutlets.value(QStringLiteral("keywordslab"));
    EXPECT_EQ(make->text(), u"Acme");
    // The photos differ in their position and title: "multiple values", nothing shown.
    EXPECT_EQ(title->text(), QString());
    // The placeholder tells differing values apart from a field that is empty in both photos.
    EXPECT_EQ(title->placeholderText(), u"multiple values");
    EXPECT_EQ(d.ui().photoFieldOutlets.value(QStringLiteral("gpsLatilab"))->placeholderText(),
              u"multiple values");
    // Editing is switched on before the keys are sent to the keywords field.
    QTest::mouseClick(d.ui().starteditBtn, Qt::LeftButton);
    // The typed text is split at the comma into two keywords, which the copies are checked for
    // below.
    QTest::keyClicks(keywords, QStringLiteral("sea, boats"));
    QTest::mouseClick(d.ui().editApplyBtn, Qt::LeftButton);
    ASSERT_EQ(storedFiles(),
              (QStringList{QStringLiteral("harbour.jpg"), QStringLiteral("plain.jpg")}));
    const QJsonObject harbour = exiftoolRead(stored("harbour.jpg"));
    const QJsonObject plainCopy = exiftoolRead(stored("plain.jpg"));
    // exiftool gives a list tag with several values as an array. A single keyword "sea, boats"
    // would come as a string, and the size would then be 0.
    for (const QJsonObject &copy : {harbour, plainCopy})
        EXPECT_EQ(copy.value(QStringLiteral("IPTC:Keywords")).toArray().size(), 2);
    // Each keeps what it had: the harbour its position, the plain photo its title.
    EXPECT_NEAR(harbour.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.86, 1e-9);
    EXPECT_EQ(plainCopy.value(QStringLiteral("IPTC:ObjectName")).toString(), u"Plain");
    // The title of one photo must not spill over to the other, nor may the untouched title field
    // be written as an empty value.
    EXPECT_FALSE(harbour.contains(QStringLiteral("IPTC:ObjectName")));
}

TEST_F(PhotoWritePage, MapWindowShowsTheSelectedPhotosPositionWithOnePin) {
    AppDelegate &d = open();
    select(1);
    // For a photo without a position the command ends in an alert.
    d.runCommand(QStringLiteral("ShowMapAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informative, u"This photo does not contain GPS information.");
    select(0);
    d.runCommand(QStringLiteral("ShowMapAction"));
    // The second call is deliberate: a command that added a pin each time would show two at the
    // end.
    d.runCommand(QStringLiteral("ShowMapAction"));
    ASSERT_NE(d.mapPreviewWindow(), nullptr);
    EXPECT_TRUE(d.mapPreviewWindow()->isVisible());
    // The map takes the signed position, so 33.86 with S must appear as -33.86.
    EXPECT_EQ(d.mapPreviewView()->pins(), (QList<QPointF>{{-33.86, 151.21}}));
}

} // namespace
