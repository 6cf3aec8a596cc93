// The geotag preview window and the place under the video pane's map, driven through the menu
// items and the window's controls: the preview's rows and map, the offset typed, the write.

#include "app/GeotagWindow.h"
#include "app/MainWindowUi.h"
#include "app/PhotoBrowserModel.h"
#include "app/PlacesController.h"
#include "places/PlaceIndex.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

#ifdef CLIPHARBOR_REQUIRE_PLACES_DATA
// True in builds that define CLIPHARBOR_REQUIRE_PLACES_DATA. There a missing place-name file fails
// the tests that need it, where other builds skip them, so a build meant to have the data cannot
// pass without it.
constexpr bool requirePlaces = true;
#else
constexpr bool requirePlaces = false;
#endif

// Shared steps of the tests below. Each one makes its media in dir first, calls opened() for a
// running app that writes to dir/out, imports and selects files, then drives menu items or widgets
// and looks at the widgets or at the files under out/.
class GeotagWindowTest : public GuiFixture {
protected:
    AppDelegate &opened() {
        // Stored before start(), so the app comes up with this folder as its storage path. The
        // tests look for written copies under out/, apart from the source files that lie directly
        // in dir.
        store->setValue(QStringLiteral("storagePath"), dir.filePath(QStringLiteral("out")));
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        d.ui().mainWindow->show();
        return d;
    }
    // Looks the controller up by type and object name among the main window's children. The result
    // is null when there is none, so callers assert it before use.
    PlacesController *places(AppDelegate &d) {
        return d.ui().mainWindow->findChild<PlacesController *>(u"placesController"_qs);
    }
    // The menu bar's item of `command`, as the user picks it.
    static void pick(AppDelegate &d, const QString &command) {
        // More than one action may carry the same object name, so the first enabled one is
        // triggered and the search ends there. With none enabled, the test is marked as failed but
        // goes on running, because ADD_FAILURE does not return from the caller.
        for (QAction *action : d.ui().mainMenuBar->findChildren<QAction *>(command))
            if (action->isEnabled()) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no enabled menu item " << command.toStdString();
    }
};

// Follows one clip through the whole window: choose a track log, check the previewed row and map,
// shift the clock until nothing can be placed, shift it back, write, and read the position from
// the copy.
TEST_F(GeotagWindowTest, PreviewsTheTrackAndWritesThePositionsFromTheMetadataMenu) {
    if (!testsupport::haveTool(u"ffmpeg"_qs))
        GTEST_SKIP() << "needs ffmpeg";
    testsupport::ClipShape shape;
    shape.seconds = 0.2;
    // The clip's time has to come from its metadata, since the preview names the movie header as
    // the source. 09:00:30 lies halfway between the two track points written below.
    const QString clip =
        testsupport::makeClipIn(shape, dir.path(), u"walk.mp4"_qs,
                                {u"-metadata"_qs, u"creation_time=2024-05-01T09:00:30Z"_qs});
    ASSERT_FALSE(clip.isEmpty());
    const QString gpx = dir.filePath(u"walk.gpx"_qs);
    {
        // The inner scope closes the file when it ends, which flushes the track to disk before the
        // app reads it.
        QFile file(gpx);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<gpx version="1.1"><trk><trkseg>
<trkpt lat="38.70" lon="-9.14"><ele>10</ele><time>2024-05-01T09:00:00Z</time></trkpt>
<trkpt lat="38.71" lon="-9.13"><ele>20</ele><time>2024-05-01T09:01:00Z</time></trkpt>
</trkseg></trk></gpx>)");
    }
    AppDelegate &d = opened();
    d.importPaths({clip});
    // The row can be selected only once the import has finished and the table shows it, so both
    // waits come before selectRow().
    d.mediaList().waitForImports();
    waitForTable(d);
    d.ui().dragtableView->selectRow(0);

    PlacesController *controller = places(d);
    ASSERT_TRUE(controller);
    // Stands in for the file dialog, which would block the test. It must be set before the click
    // on the choose button, and it holds its own copy of the path.
    controller->chooseTrackLogs = [gpx] { return QStringList{gpx}; };
    pick(d, u"GeotagFromTrackLogAction"_qs);
    GeotagWindow *window = controller->geotagWindow();
    ASSERT_TRUE(window && window->isVisible());
    // No track log has been chosen yet, so there is no position to write.
    EXPECT_FALSE(window->writeButton()->isEnabled());
    QTest::mouseClick(window->chooseTracksButton(), Qt::LeftButton);

    QTableWidget *table = window->table();
    // Fatal on a wrong count, because item(0, n) is null when the row is missing and the checks
    // below dereference it.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), u"walk.mp4"_qs);
    EXPECT_EQ(table->item(0, 1)->text(), u"2024-05-01T09:00:30Z (movie header)"_qs);
    // Interpolated by time: 30 of the 60 seconds between the points have passed, so latitude is
    // 38.70 + 0.5 × 0.01 = 38.705, longitude -9.14 + 0.5 × 0.01 = -9.135, and height 10 + 0.5 × 10
    // = 15 m.
    EXPECT_EQ(table->item(0, 2)->text(), u"38.705000, -9.135000"_qs);
    EXPECT_EQ(table->item(0, 3)->text(), u"15.0 m"_qs);
    EXPECT_EQ(window->map()->track().size(), 2);
    ASSERT_EQ(window->map()->pins().size(), 1);
    // A pin keeps its latitude in x, not its longitude.
    EXPECT_NEAR(window->map()->pins().front().x(), 38.705, 1e-9);

    // A camera an hour behind puts the clip beyond the log: nothing to write.
    QTest::keyClicks(window->offsetField(), u"+1:00:00"_qs);
    // Return applies the typed offset to the preview. The clip then counts as taken at 10:00:30,
    // while the log ends at 09:01:00.
    QTest::keyClick(window->offsetField(), Qt::Key_Return);
    EXPECT_TRUE(table->item(0, 2)->text().startsWith(u"not placed: "_qs))
        << table->item(0, 2)->text().toStdString();
    EXPECT_FALSE(window->writeButton()->isEnabled());
    // Emptying the field and pressing Return brings the unshifted preview back, so the write below
    // uses the halfway position again.
    window->offsetField()->selectAll();
    QTest::keyClick(window->offsetField(), Qt::Key_Backspace);
    QTest::keyClick(window->offsetField(), Qt::Key_Return);
    ASSERT_TRUE(window->writeButton()->isEnabled());

    // The click hides the window at once and the copy is written afterwards, hence the waits that
    // follow.
    QTest::mouseClick(window->writeButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    const QString output = dir.filePath(u"out/walk.mp4"_qs);
    // Waits for both conditions, as a file that exists may still be in the middle of being
    // written. The status text is printed on a timeout to show what went wrong.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !controller->isBusy() && QFile::exists(output); }, 20000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().contains(u"Saved walk.mp4"_qs); }, 5000))
        << d.ui().statuslab->text().toStdString();
    // Return in the offset field only updated the preview: one write, one copy.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"out/walk 2.mp4"_qs)));
    // Reads the copy back through the command-line tool rather than the window. The string is in
    // ISO 6709 form with padded degrees, so -9.135 becomes -009.135000 and 15 m becomes +015.000.
    const auto items = testsupport::run(testsupport::cliPath(), {u"items"_qs, output});
    EXPECT_TRUE(items.out.contains("+38.705000-009.135000+015.000/")) << items.out.constData();
}

TEST_F(GeotagWindowTest, ThePhotoMenuNamesTheSelectedPhotosPlaces) {
    if (!testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs exiftool";
    if (!QFile::exists(places::PlaceIndex::defaultDataPath())) {
        if (requirePlaces)
            FAIL() << "no place-name data (scripts/make-places.sh makes it)";
        GTEST_SKIP() << "no place-name data (scripts/make-places.sh makes it)";
    }
    const QString photo = testsupport::makePictureIn(dir.path(), u"gosau.jpg"_qs);
    ASSERT_FALSE(photo.isEmpty());
    // Latitude and longitude are given without a sign, and the N and E references carry the
    // hemisphere.
    ASSERT_EQ(testsupport::run(u"exiftool"_qs,
                               {u"-q"_qs, u"-overwrite_original"_qs, u"-GPSLatitude=47.58"_qs,
                                u"-GPSLatitudeRef=N"_qs, u"-GPSLongitude=13.54"_qs,
                                u"-GPSLongitudeRef=E"_qs, photo})
                  .exitCode,
              0);
    AppDelegate &d = opened();
    d.addLocalPhotos({photo});
    // The menu item works on the selected photos. Row 0 is the one photo added above.
    d.ui().localImageBrowserView->selectionModel()->select(d.photoListModel()->index(0),
                                                           QItemSelectionModel::ClearAndSelect);
    PlacesController *controller = places(d);
    ASSERT_TRUE(controller);
    pick(d, u"AddPlaceNamesToPhotosAction"_qs);
    const QString output = dir.filePath(u"out/gosau.jpg"_qs);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !controller->isBusy() && QFile::exists(output); }, 20000))
        << d.ui().statuslab->text().toStdString();
    // With -s3 exiftool prints bare values, one to a line in the order asked for, so the output
    // can be compared as a whole.
    const auto tags =
        testsupport::run(u"exiftool"_qs, {u"-s3"_qs, u"-IPTC:City"_qs,
                                          u"-IPTC:Country-PrimaryLocationName"_qs, output});
    EXPECT_EQ(tags.out, "Gosau\nAustria\n");
}

TEST_F(GeotagWindowTest, ThePaneNamesThePlaceUnderItsMap) {
    if (!testsupport::haveTool(u"ffmpeg"_qs))
        GTEST_SKIP() << "needs ffmpeg";
    testsupport::ClipShape shape;
    shape.seconds = 0.2;
    const QString clip = testsupport::makeClipIn(
        shape, dir.path(), u"tui.mp4"_qs, {u"-metadata"_qs, u"location=+42.0470-008.6440/"_qs});
    ASSERT_FALSE(clip.isEmpty());
    AppDelegate &d = opened();
    PlacesController *controller = places(d);
    ASSERT_TRUE(controller);
    // The names load in the background, so this waits for them before the clip is selected. It
    // stands ahead of the check for the data file, so loading has to be reported as finished even
    // where that file is missing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->placeNamesLoaded(); }, 10000));
    d.importPaths({clip});
    d.mediaList().waitForImports();
    waitForTable(d);
    d.ui().dragtableView->selectRow(0);
    auto *label = d.ui().mainWindow->findChild<QLabel *>(u"mediaPlaceLabel"_qs);
    ASSERT_TRUE(label);
    if (!QFile::exists(places::PlaceIndex::defaultDataPath())) {
        if (requirePlaces)
            FAIL() << "no place-name data (scripts/make-places.sh makes it)";
        GTEST_SKIP() << "no place-name data (scripts/make-places.sh makes it)";
    }
    // The label may be filled some time after the selection, so its text is polled for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == u"Tui, Spain"_qs; }, 5000))
        << label->text().toStdString();
    EXPECT_TRUE(label->isVisible());
}

TEST_F(GeotagWindowTest, TheSearchFieldFindsFilesByThePlaceTheyWereTakenAt) {
    if (!testsupport::haveTool(u"ffmpeg"_qs))
        GTEST_SKIP() << "needs ffmpeg";
    if (!QFile::exists(places::PlaceIndex::defaultDataPath())) {
        if (requirePlaces)
            FAIL() << "no place-name data (scripts/make-places.sh makes it)";
        GTEST_SKIP() << "no place-name data (scripts/make-places.sh makes it)";
    }
    testsupport::ClipShape shape;
    shape.seconds = 0.2;
    const QString lisbon = testsupport::makeClipIn(
        shape, dir.path(), u"tram.mp4"_qs, {u"-metadata"_qs, u"location=+38.7107-009.1366/"_qs});
    const QString tui = testsupport::makeClipIn(
        shape, dir.path(), u"bridge.mp4"_qs, {u"-metadata"_qs, u"location=+42.0470-008.6440/"_qs});
    // This clip has no position. It can match "lisbon" by its file name alone, while tram.mp4 can
    // match only by its place.
    const QString plain = testsupport::makeClipIn(shape, dir.path(), u"lisbon notes.mp4"_qs, {});
    ASSERT_FALSE(lisbon.isEmpty() || tui.isEmpty() || plain.isEmpty());
    AppDelegate &d = opened();
    d.importPaths({lisbon, tui, plain});
    d.mediaList().waitForImports();
    waitForTable(d);
    // Filtering hides table rows and leaves the list as it is, so a row number is also an index
    // into items(). The names are sorted to keep the comparisons free of the import order.
    const auto shownNames = [&d] {
        QStringList names;
        for (int row = 0; row < int(d.mediaList().items().size()); ++row)
            if (!d.ui().dragtableView->isRowHidden(row))
                names << d.mediaList().items()[row]->fileName();
        names.sort();
        return names;
    };
    // A place name, a country, and a word of a file name: each shows what it names.
    QTest::keyClicks(d.ui().mediaSearchField, u"lisbon"_qs);
    EXPECT_EQ(shownNames(), (QStringList{u"lisbon notes.mp4"_qs, u"tram.mp4"_qs}));
    // keyClicks adds to what the field holds; without clearing it the next search would be
    // "lisbonspain".
    d.ui().mediaSearchField->clear();
    QTest::keyClicks(d.ui().mediaSearchField, u"spain"_qs);
    EXPECT_EQ(shownNames(), QStringList{u"bridge.mp4"_qs});
    // Select All takes only what the table shows.
    d.ui().dragtableView->setFocus();
    QTest::keyClick(d.ui().dragtableView, Qt::Key_A, Qt::ControlModifier);
    // Hidden rows must stay out of the selection, or a later command would also act on files the
    // user cannot see.
    ASSERT_EQ(d.selectedRows().size(), 1);
    EXPECT_EQ(d.mediaList().items()[d.selectedRows().first()]->fileName(), u"bridge.mp4"_qs);
    d.ui().mediaSearchField->clear();
    // An empty search shows the clip without a position again too.
    EXPECT_EQ(shownNames().size(), 3);
}

} // namespace
