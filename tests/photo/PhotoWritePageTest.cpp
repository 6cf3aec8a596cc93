// The Photos page's writers on the offscreen platform: the removal commands and the GPS window
// with its map, the map window, their alerts, and the copies they leave in the storage location.
#include "app/BatchStatus.h"
#include "app/GpsWindow.h"
#include "app/PhotoBrowserModel.h"
#include "platform/image/ImageSource.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace photofixtures;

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
        ASSERT_TRUE(exiftoolWrite(
            located, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                      QStringLiteral("-GPSLongitude=151.21"), QStringLiteral("-GPSLongitudeRef=E"),
                      QStringLiteral("-GPSAltitude=4"), QStringLiteral("-GPSAltitudeRef#=1"),
                      QStringLiteral("-GPSDateStamp=2021:06:07"),
                      QStringLiteral("-GPSTimeStamp=08:09:10"), QStringLiteral("-Make=Acme")}));
        plain = dir.filePath(QStringLiteral("in/plain.jpg"));
        ASSERT_TRUE(makePicture(plain, QStringLiteral("green-white")));
    }
    AppDelegate &open() {
        AppDelegate &d = start();
        d.preferences().setStorageLocation(dir.filePath(QStringLiteral("store")));
        d.ui().mainWindow->show();
        d.ui().photoModeBtn->click();
        d.addLocalPhotos({located, plain});
        return d;
    }
    void select(int row) {
        delegate->ui().localImageBrowserView->selectionModel()->select(
            delegate->photoListModel()->index(row), QItemSelectionModel::ClearAndSelect);
    }
    QString stored(const char *name) const {
        return QDir(delegate->storageLocation()).filePath(QLatin1String(name));
    }
    QStringList storedFiles() const {
        return QDir(delegate->storageLocation()).entryList(QDir::Files | QDir::Hidden);
    }
    QString located, plain;
};

TEST_F(PhotoWritePage, RemovalWritesCopiesOfTheSelectionOrAlertsWithoutOne) {
    AppDelegate &d = open();
    d.runCommand(QStringLiteral("RemoveGPSDataFromPhoto"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, u"No Item has been selected");
    EXPECT_EQ(alerts.first().informative, u"Please select at least one item to process.");
    EXPECT_TRUE(storedFiles().isEmpty());

    select(0);
    d.runCommand(QStringLiteral("RemoveGPSDataFromPhoto"));
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("harbour.jpg")});
    const QJsonObject copy = exiftoolRead(stored("harbour.jpg"));
    EXPECT_FALSE(copy.contains(QStringLiteral("GPS:GPSLatitude")));
    EXPECT_EQ(copy.value(QStringLiteral("IFD0:Make")).toString(), u"Acme");
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), stored("harbour.jpg"));
}

TEST_F(PhotoWritePage, GpsWindowShowsThePhotoSignedAndSavesTheTypedPosition) {
    AppDelegate &d = open();
    select(0);
    int runs = 0;
    d.hooks.runModal = [&](QDialog *window) {
        ++runs;
        auto &gps = *static_cast<GpsWindow *>(window);
        EXPECT_EQ(gps.latitudelab->text(), u"-33.86");
        EXPECT_EQ(gps.longtitudelab->text(), u"151.21");
        EXPECT_EQ(gps.altitudelab->text(), u"-4");
        EXPECT_EQ(gps.dateStamplab->text(), u"2021:06:07");
        EXPECT_EQ(gps.timeStamplab->text(), u"08:09:10");
        EXPECT_EQ(gps.previewMapView->pins(), (QList<QPointF>{{-33.86, 151.21}}));
        gps.latitudelab->setText(QStringLiteral("40.5"));
        gps.longtitudelab->setText(QStringLiteral("-3.25"));
        gps.previewButton->click();
        // One pin, at the typed position.
        EXPECT_EQ(gps.previewMapView->pins(), (QList<QPointF>{{40.5, -3.25}}));
        gps.saveButton->click();
    };
    d.runCommand(QStringLiteral("EditeGPSExifDataPhoto"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(alerts.isEmpty());
    ASSERT_EQ(storedFiles(), QStringList{QStringLiteral("harbour.jpg")});
    const QJsonObject copy = exiftoolRead(stored("harbour.jpg"));
    EXPECT_NEAR(copy.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 40.5, 1e-9);
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), u"N");
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), u"W");
    EXPECT_DOUBLE_EQ(copy.value(QStringLiteral("GPS:GPSAltitude")).toDouble(), 4.0);
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSAltitudeRef")).toInt(), 1);
}

TEST_F(PhotoWritePage, GpsWindowRefusesPlaceholdersAndPhotosWithoutGps) {
    AppDelegate &d = open();
    select(1);
    d.runCommand(QStringLiteral("EditeGPSExifDataPhoto"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, u"No GPS Data");
    EXPECT_EQ(alerts.first().informative, u"The selected photo does not contain GPS information.");

    d.hooks.runModal = [&](QDialog *window) {
        auto &gps = *static_cast<GpsWindow *>(window);
        EXPECT_EQ(gps.dateStamplab->text(), u"YYYY:MM:DD");
        EXPECT_EQ(gps.timeStamplab->text(), u"HH:MM:SS");
        gps.latitudelab->setText(QStringLiteral("10"));
        gps.longtitudelab->setText(QStringLiteral("20"));
        gps.altitudelab->setText(QStringLiteral("0"));
        gps.saveButton->click();
        gps.altitudelab->clear();
        gps.saveButton->click();
    };
    d.runCommand(QStringLiteral("AddGPSExifDataPhoto"));
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts[1].message, u"Vaule Error");
    EXPECT_TRUE(alerts[1].informative.contains(u"YYYY:MM:DD"))
        << alerts[1].informative.toStdString();
    EXPECT_EQ(alerts[2].informative, u"Each value cannot be empty.");
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(PhotoWritePage, MapWindowShowsTheSelectedPhotosPositionWithOnePin) {
    AppDelegate &d = open();
    select(1);
    d.runCommand(QStringLiteral("ShowMapAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informative, u"This photo does not contain GPS information.");
    select(0);
    d.runCommand(QStringLiteral("ShowMapAction"));
    d.runCommand(QStringLiteral("ShowMapAction"));
    ASSERT_NE(d.mapPreviewWindow(), nullptr);
    EXPECT_TRUE(d.mapPreviewWindow()->isVisible());
    EXPECT_EQ(d.mapPreviewView()->pins(), (QList<QPointF>{{-33.86, 151.21}}));
}

} // namespace
