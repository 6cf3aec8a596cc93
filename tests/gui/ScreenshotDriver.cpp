// Walks the main window through the states users see first and photographs the X screen in
// each with ImageMagick's `import -window root`. Run under Xvfb by scripts/screenshots.sh:
//
//   clipharbor_screenshots OUTPUT_DIR [MEDIA_PATH...]
#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "app/GeotagWindow.h"
#include "app/GpsWindow.h"
#include "app/MainWindowBuilder.h"
#include "app/MediaDateWindow.h"
#include "app/MediaTableController.h"
#include "app/PhotoBrowserModel.h"
#include "app/PlacesController.h"
#include "app/TagsFromNameWindow.h"
#include "library/MediaList.h"
#include "photo/ThumbnailCache.h"
#include "platform/DefaultsStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/image/ImageSource.h"
#include "platform/media/Exporter.h"
#include "platform/plist/PropertyList.h"
#include "tests/support/RecordingExporter.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen part photographed: the 1320 x 860 corner the window is shown in, unless a state
// asks for a whole screen's size (the window as a 1366 x 768 or a 1920 x 1080 screen opens it).
bool shoot(const QDir &out, const QString &name, QSize area = QSize(1320, 860)) {
    settle(400);
    const QString file = out.filePath(name + QStringLiteral(".png"));
    const int code = QProcess::execute(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
         QStringLiteral("%1x%2+0+0").arg(area.width()).arg(area.height()), file});
    std::printf("%s %s\n", code == 0 ? "wrote" : "FAILED", qPrintable(file));
    return code == 0;
}

// Exports that stay at 40 % until the batch stops them.
class HeldExporter : public testsupport::TestExporter {
public:
    ProgressReader start(const media::ExportRequest &, Completion completion,
                         const Cancellable &cancellable) override {
        if (!cancellable) {
            completion({media::ExportStatus::Failed, QStringLiteral("not stoppable")});
            return [] { return 0.0; };
        }
        if (started_++ == 0) {
            completion({media::ExportStatus::Completed, {}});
            return [] { return 1.0; };
        }
        cancellable([completion] {
            completion(
                {media::ExportStatus::Cancelled, QStringLiteral("the export was cancelled")});
        });
        return [] { return 0.4; };
    }

private:
    int started_ = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    image::initialize();
    QApplication::setApplicationName(QStringLiteral("ClipHarbor"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [MEDIA_PATH...]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    QStringList media;
    for (int i = 2; i < argc; ++i)
        media << QString::fromLocal8Bit(argv[i]);

    DefaultsStore defaults;
    auto workspace = std::make_shared<RecordingWorkspace>();
    AppDelegate delegate(defaults, workspace);
    delegate.launch();
    // Menus open without blocking, so that they can be photographed.
    delegate.hooks.popMenu = [](QMenu *menu, const QPoint &at) { menu->popup(at); };
    // The states are photographed at the window's designed size, in the screen's corner.
    delegate.ui().mainWindow->setGeometry(40, 30, 1240, 780);
    delegate.ui().mainWindow->show();
    int failures = 0;
    // The row of a listed file by its name (the list is in name order after an import).
    const auto rowNamed = [&delegate](const QString &name) {
        for (int row = 0; row < delegate.mediaList().size(); ++row)
            if (delegate.mediaList().at(row)->fileName() == name)
                return row;
        return 0;
    };
    failures += !shoot(out, QStringLiteral("01-main-empty"));

    NotificationCenter::defaultCenter().post(QStringLiteral("MybuttonMouseDown"),
                                             delegate.ui().videoCompressBtn);
    failures += !shoot(out, QStringLiteral("02-compress-menu"));
    delegate.ui().videoCompressMenu->hide();

    NotificationCenter::defaultCenter().post(QStringLiteral("MybuttonMouseDown"),
                                             delegate.ui().videoEditBtn);
    failures += !shoot(out, QStringLiteral("03-edit-menu"));
    delegate.ui().videoEditMenu->hide();

    delegate.ShowPreferenceSetting();
    delegate.ui().preferenceWindow->move(420, 240);
    failures += !shoot(out, QStringLiteral("04-preferences"));
    delegate.CancelPreferenceSetting();

    delegate.ClickAbout();
    delegate.ui().aboutWindow->move(520, 250);
    failures += !shoot(out, QStringLiteral("04-about"));
    delegate.ui().aboutWindow->hide();

    // The exit confirmation is modal: photograph it from a timer, then answer Cancel.
    QTimer::singleShot(700, [&] {
        failures += !shoot(out, QStringLiteral("04-exit-alert"));
        if (QWidget *alert = QApplication::activeModalWidget())
            alert->close();
    });
    NotificationCenter::defaultCenter().post(QStringLiteral("MyClosebuttonMouseDown"),
                                             delegate.ui().closedButton);

    delegate.ui().photoModeBtn->click();
    failures += !shoot(out, QStringLiteral("05-photos"));
    delegate.ui().mediaModeBtn->click();

    if (!media.isEmpty()) {
        delegate.importPaths(media);
        settle(3000);
        failures += !shoot(out, QStringLiteral("06-imported"));
        auto *model = delegate.ui().dragtableView->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            delegate.ui().dragtableView->selectRow(row);
            settle(600);
            // A moment of playback puts a frame into the player.
            if (QMediaPlayer *player = delegate.currentPlayer()) {
                player->play();
                settle(900);
                player->pause();
            }
            failures += !shoot(out, QStringLiteral("07-row-%1").arg(row));
            for (auto *scroll : delegate.ui().mediaContentView->findChildren<QScrollArea *>())
                if (scroll->isVisible() && scroll->verticalScrollBar()->maximum() > 0) {
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                    failures += !shoot(out, QStringLiteral("07-row-%1-lower").arg(row));
                    scroll->verticalScrollBar()->setValue(0);
                }
        }
    }
    // The rename window in both modes, over every listed file, and its token pop-up open.
    delegate.ui().dragtableView->selectAll();
    delegate.ShowRenameWindowAction();
    delegate.ui().renameWindow->move(330, 170);
    delegate.ui().customNamelab->setText(QStringLiteral("Harbour trip"));
    delegate.ui().checkStartNumber->setChecked(true);
    failures += !shoot(out, QStringLiteral("09-rename-custom"));
    delegate.ui().metaFileNameBtn->click();
    for (const char *token : {"Title", "Camera Date"}) {
        delegate.ui().addTagsButton->setCurrentText(QString::fromLatin1(token));
        delegate.InsertPhotoTagsFileNameAction();
    }
    delegate.ui().renameDateFormatBtn->setCurrentText(QStringLiteral("YYYY_MM_DD"));
    delegate.ui().seqNumBtn->setChecked(true);
    failures += !shoot(out, QStringLiteral("09-rename-metadata"));
    delegate.ui().addTagsButton->showPopup();
    failures += !shoot(out, QStringLiteral("09-rename-tags"));
    delegate.ui().addTagsButton->hidePopup();
    delegate.CloseRenameWindowAction();
    if (!media.isEmpty()) {
        // Several files in one pane.
        delegate.ui().dragtableView->selectAll();
        failures += !shoot(out, QStringLiteral("09-multiple-selected"));
        // An unsaved edit, then the question when another row is chosen (answered Cancel).
        delegate.ui().dragtableView->selectRow(0);
        settle(300);
        for (QLineEdit *field : delegate.ui().mainWindow->findChildren<QLineEdit *>())
            if (field->isVisible() && field->objectName() == QLatin1String("mediaTitle")) {
                field->setFocus();
                field->setText(field->text() + QStringLiteral(" (edited)"));
                emit field->textEdited(field->text());
            }
        failures += !shoot(out, QStringLiteral("10-edited"));
        QTimer::singleShot(700, [&] {
            failures += !shoot(out, QStringLiteral("10-unsaved-question"));
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        delegate.ui().dragtableView->selectRow(1);
    }
    // A batch with failures, and the list the status line's link opens.
    {
        CommandOutcome outcome;
        outcome.kind = CommandOutcome::Kind::Save;
        outcome.storageFolder =
            QDir::homePath() + QStringLiteral("/Videos/com.Larkspan.clipharbor");
        outcome.outputs << outcome.storageFolder + QStringLiteral("/harbour.mp4");
        outcome.outputSources << QStringLiteral("/media/Holiday/harbour.mp4");
        outcome.failures.append({QStringLiteral("/media/Holiday/pier.mov"),
                                 QStringLiteral("cannot create a temporary file in "
                                                "/media/out: Permission denied")});
        outcome.failures.append(
            {QStringLiteral("/media/broken.mp4"), QStringLiteral("the file has no movie box")});
        delegate.batchStatus()->showOutcome(outcome);
        failures += !shoot(out, QStringLiteral("11-outcome-with-failures"));
        QTimer::singleShot(700, [&] {
            failures += !shoot(out, QStringLiteral("11-failure-list"));
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        delegate.batchStatus()->linkActivated(QStringLiteral("failures"));
    }
    // A compress batch under way with its Stop control, and the outcome once it is stopped. The
    // exports are held part-way, so that the picture does not depend on the machine's speed.
    if (!media.isEmpty()) {
        delegate.hooks.videoExporter = std::make_shared<HeldExporter>();
        // The pane's edits of the earlier pictures are not the subject here.
        const auto ask = delegate.hooks.askToSaveChanges;
        delegate.hooks.askToSaveChanges = [](const QString &) {
            return AppDelegate::UnsavedAnswer::Discard;
        };
        delegate.ui().dragtableView->selectAll();
        delegate.hooks.askToSaveChanges = ask;
        QAction medium;
        medium.setData(QStringLiteral("Medium video quality"));
        delegate.runCommand(QStringLiteral("CompressSelectedMediaFileAction"), &medium);
        settle(900);
        failures += !shoot(out, QStringLiteral("11-batch-running"));
        delegate.ui().stopBatchButton->click();
        settle(900);
        failures += !shoot(out, QStringLiteral("11-batch-stopped"));
        delegate.hooks.videoExporter = nullptr;
    }
    // The open panel.
    QTimer::singleShot(900, [&] {
        failures += !shoot(out, QStringLiteral("12-open-panel"));
        if (QWidget *panel = QApplication::activeModalWidget())
            panel->close();
    });
    delegate.hooks.choosePaths(delegate.ui().mainWindow.get());

    // The Photos page with the pictures the folder import found, the first one selected, and
    // then with the edit view slid in.
    if (!delegate.photoItems().isEmpty()) {
        delegate.ui().photoModeBtn->click();
        delegate.thumbnails()->waitForDecodes();
        delegate.ui().localImageBrowserView->setCurrentIndex(
            delegate.photoListModel()->index(0, 0));
        delegate.thumbnails()->waitForDecodes();
        delegate.imageBrowserSelectionDidChange();
        failures += !shoot(out, QStringLiteral("09-photo-selected"));
        delegate.StartEditViewAction();
        settle(800); // the slide ends
        failures += !shoot(out, QStringLiteral("10-photo-edit-view"));
        delegate.HideEditViewAction();
        // Every photo selected: shared values and "multiple values".
        delegate.ui().localImageBrowserView->selectAll();
        settle(200);
        failures += !shoot(out, QStringLiteral("10-photos-selected"));
        // The photo without a position: the world to click on, then a pin set by a click.
        int unplaced = -1;
        for (int row = 0; row < delegate.photoItems().size() && unplaced < 0; ++row) {
            delegate.ui().localImageBrowserView->setCurrentIndex(
                delegate.photoListModel()->index(row, 0));
            if (!delegate.showsMapPreview())
                unplaced = row;
        }
        if (unplaced >= 0) {
            settle(200);
            failures += !shoot(out, QStringLiteral("10-photo-world-map"));
            MapView *map = delegate.ui().currentlocalMapView;
            QTest::mouseClick(map, Qt::LeftButton, {},
                              QPoint(map->width() * 2 / 5, map->height() / 2));
            settle(800);
            failures += !shoot(out, QStringLiteral("10-photo-pin-by-click"));
            delegate.HideEditViewAction();
            delegate.ui().localImageBrowserView->setCurrentIndex(
                delegate.photoListModel()->index(0, 0));
        }
        // The GPS window with a typed position shown on its map; photographed while open.
        delegate.hooks.runModal = [&](QDialog *window) {
            auto &gps = *static_cast<GpsWindow *>(window);
            gps.move(360, 160);
            gps.show();
            gps.setTexts({QStringLiteral("-33.8568"), QStringLiteral("151.2153"),
                          QStringLiteral("12"), QStringLiteral("2024:03:05"),
                          QStringLiteral("23:10:00")});
            gps.previewButton->click();
            failures += !shoot(out, QStringLiteral("10-photo-gps-window"));
            gps.hide();
        };
        delegate.AddGPSExifDataPhoto();
        delegate.hooks.runModal = nullptr;
        // The date windows: one photo selected, then all of them.
        delegate.runCommand(QStringLiteral("ChangeDateExifFromPhoto"));
        failures += !shoot(out, QStringLiteral("13-photo-date-window"));
        delegate.runCommand(QStringLiteral("ClickDateChangedCancelAction"));
        delegate.ui().localImageBrowserView->selectAll();
        delegate.runCommand(QStringLiteral("ChangeDateExifFromPhoto"));
        failures += !shoot(out, QStringLiteral("14-photos-dates-window"));
        delegate.runCommand(QStringLiteral("ClickDateChangedCancelAction"));
        // A photo stamped with its date (in a size that reads on the 1200-pixel photo), shown
        // large in the edit view.
        delegate.preferences().setFontSize(44);
        delegate.ui().localImageBrowserView->setCurrentIndex(
            delegate.photoListModel()->index(0, 0));
        delegate.runCommand(QStringLiteral("AddDateOnPhotoAction"));
        const auto reveals = workspace->reveals();
        if (!reveals.isEmpty() && reveals.last().path.contains(u'_')) {
            delegate.addLocalPhotos({reveals.last().path});
            delegate.thumbnails()->waitForDecodes();
            delegate.ui().localImageBrowserView->setCurrentIndex(
                delegate.photoListModel()->index(int(delegate.photoItems().size()) - 1, 0));
            delegate.thumbnails()->waitForDecodes();
            delegate.imageBrowserSelectionDidChange();
            delegate.StartEditViewAction();
            settle(800);
            failures += !shoot(out, QStringLiteral("16-stamped-photo"));
            delegate.HideEditViewAction();
        }
        delegate.ui().mediaModeBtn->click();
    }
    // The watermark dialogs over the main window, a video selected.
    if (!media.isEmpty()) {
        delegate.ui().dragtableView->selectRow(rowNamed(QStringLiteral("harbour.mp4")));
        settle(300);
        delegate.ClickShowAddWaterMarktoVideoFileAction();
        delegate.ui().addWaterMarkWindow->move(440, 230);
        delegate.ui().addWaterMarkSlider->setValue(60);
        failures += !shoot(out, QStringLiteral("13-text-watermark"));
        delegate.CancelAddTextWaterMarktoVideoFileAction();
        const QString picture = QDir::temp().filePath(QStringLiteral("clipharbor-logo.png"));
        Pictures::named(QStringLiteral("clipharbor.png")).save(picture);
        delegate.ClickShowImageWaterMarktoVideoFileAction();
        delegate.openPanelDidEndwateMark(1, {picture});
        delegate.ui().addImgWaterMarkWindow->move(440, 230);
        failures += !shoot(out, QStringLiteral("13-image-watermark"));
        delegate.CancelImgWaterMarktoVideoFileAction();
    }
    // A metadata list exported from every listed file, its tide entry edited and the foghorn's
    // left out, reloaded: the status line counts the written and failed copies; the field
    // chooser of the chosen-fields export photographed while open.
    if (!media.isEmpty()) {
        delegate.hooks.askToSaveChanges = [](const QString &) {
            return AppDelegate::UnsavedAnswer::Discard;
        };
        delegate.ui().dragtableView->selectAll();
        settle(300);
        QTimer::singleShot(700, [&] {
            failures += !shoot(out, QStringLiteral("15-export-fields"));
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        delegate.runCommand(QStringLiteral("ExportSelectedItemSelectedmetadataAction"));
        delegate.runCommand(QStringLiteral("ExportSelectedItemAllmetadataAction"));
        QVariantMap list =
            plist::readFile(
                QDir(delegate.storageLocation()).filePath(QStringLiteral("metadata.plist")))
                .value_or(QVariant())
                .toMap();
        QVariantMap tide = list.value(QStringLiteral("tide")).toMap();
        tide.insert(QStringLiteral("Title"), QStringLiteral("Tide song (reloaded)"));
        list.insert(QStringLiteral("tide"), tide);
        list.remove(QStringLiteral("foghorn"));
        const QString edited = QDir::temp().filePath(QStringLiteral("clipharbor-reload.plist"));
        plist::writeXmlFile(edited, list);
        delegate.hooks.chooseList = [edited](QWidget *) { return edited; };
        delegate.runCommand(QStringLiteral("ReloadMetaDataPlistAction"));
        settle(4000);
        failures += !shoot(out, QStringLiteral("15-reload-status"));
        delegate.hooks.chooseList = nullptr;
    }
    // The XMP import sheet, then a run over the imported folder's sidecars and its outcome.
    delegate.WriteXMPMetadataToPhotosAction();
    delegate.ui().writeXmpWindow->move(420, 240);
    failures += !shoot(out, QStringLiteral("15-xmp-sheet"));
    if (!media.isEmpty()) {
        delegate.hooks.chooseXmpFolder = [&media](QWidget *) { return media.first(); };
        delegate.BatchWriteXMPFileToVideoAction();
        for (int i = 0; i < 100 && delegate.isImportingXmp(); ++i)
            settle(100);
        failures += !shoot(out, QStringLiteral("15-xmp-done"));
    } else {
        delegate.CanelXMPMetadataToPhotosAction();
    }
    // The geotag preview: a walk along the harbour logged around the time the media files were
    // made (they have no record date: their creation dates place them), every file selected.
    if (!media.isEmpty()) {
        const QString gpx = QDir::temp().filePath(QStringLiteral("clipharbor-walk.gpx"));
        QFile log(gpx);
        if (log.open(QIODevice::WriteOnly)) {
            const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-900);
            log.write("<gpx version=\"1.1\"><trk><trkseg>\n");
            for (int m = 0; m <= 30; ++m)
                log.write(QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele>"
                                         "<time>%4</time></trkpt>\n")
                              .arg(-33.0500 + 0.0004 * m + 0.0006 * std::sin(m / 4.0), 0, 'f', 6)
                              .arg(-71.6250 + 0.0005 * m, 0, 'f', 6)
                              .arg(5 + m)
                              .arg(start.addSecs(m * 60).toString(Qt::ISODate))
                              .toUtf8());
            log.write("</trkseg></trk></gpx>\n");
            log.close();
        }
        delegate.ui().dragtableView->selectAll();
        settle(300);
        auto *places = delegate.ui().mainWindow->findChild<PlacesController *>(
            QStringLiteral("placesController"));
        if (places) {
            places->chooseTrackLogs = [gpx] { return QStringList{gpx}; };
            delegate.runCommand(QStringLiteral("GeotagFromTrackLogAction"));
            if (GeotagWindow *window = places->geotagWindow()) {
                window->move(230, 110);
                window->chooseTracksButton()->click();
                failures += !shoot(out, QStringLiteral("16-geotag-preview"));
                window->reject();
            }
        }
    }
    // Camera mode: Open Device with no camera, then with the memory card's photos and movies
    // listed and the first one selected.
    if (qEnvironmentVariableIsEmpty("CLIPHARBOR_CAMERA_PORT")) {
        delegate.ui().photoModeBtn->click();
        delegate.runCommand(QStringLiteral("ChangeToImportiOSDevicePhoto"));
        delegate.runCommand(QStringLiteral("OpenDeviceAction"));
        failures += !shoot(out, QStringLiteral("15-camera-none"));
        delegate.runCommand(QStringLiteral("ChangeToImportComputerPhoto"));
        delegate.ui().mediaModeBtn->click();
    } else {
        delegate.ui().photoModeBtn->click();
        for (int i = 0; i < 100 && !delegate.currentCamera(); ++i)
            settle(100);
        delegate.runCommand(QStringLiteral("ChangeToImportiOSDevicePhoto"));
        delegate.runCommand(QStringLiteral("OpenDeviceAction"));
        for (int i = 0; i < 100 && delegate.cameraItems().size() < 4; ++i)
            settle(100);
        if (!delegate.cameraItems().isEmpty())
            delegate.ui().imageBrowserView->setCurrentIndex(
                delegate.cameraListModel()->index(0, 0));
        failures += !shoot(out, QStringLiteral("15-camera-view"));
        delegate.runCommand(QStringLiteral("ChangeToImportComputerPhoto"));
        delegate.ui().mediaModeBtn->click();
    }
    // The media list's date window: a date set in steps, then each file's own date shifted.
    // (The row the watermark dialogs left selected: another selection would ask about the
    // pane's unsaved edit.)
    if (!media.isEmpty()) {
        delegate.runCommand(QStringLiteral("EditvideofileDateInfoAction"));
        DateShiftFields &dates = delegate.mediaDatesWindow()->fields;
        delegate.mediaDatesWindow()->window->move(440, 200);
        dates.mutSetDatelab->setText(QStringLiteral("2024:03:09 07:30:00"));
        dates.AddDateNumBtn->setChecked(true);
        dates.AddDateNumlab->setText(QStringLiteral("10"));
        dates.AddDateUnitBtn->setCurrentText(QStringLiteral("Minute"));
        failures += !shoot(out, QStringLiteral("15-media-dates-set"));
        dates.mutSetDatelab->clear();
        dates.AddDateNumBtn->setChecked(false);
        dates.RemoveTimeBtn->click();
        dates.dayVaulab->setText(QStringLiteral("1"));
        dates.hourVaulab->setText(QStringLiteral("2"));
        failures += !shoot(out, QStringLiteral("15-media-dates-shift"));
        delegate.runCommand(QStringLiteral("ClickMutiDateChangedCancelAction"));
    }
    if (!media.isEmpty()) {
        // A video and an MP3 selected together: what they share, what differs, and the fields
        // the video cannot hold.
        QItemSelectionModel *selection = delegate.ui().dragtableView->selectionModel();
        auto *model = delegate.ui().dragtableView->model();
        selection->clear();
        for (const char *name : {"tide.mp3", "harbour.mp4"})
            selection->select(model->index(rowNamed(QString::fromLatin1(name)), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        settle(300);
        failures += !shoot(out, QStringLiteral("17-mixed-selection"));
        // The Edit menu from the menu bar.
        delegate.ui().dragtableView->selectRow(rowNamed(QStringLiteral("tide.mp3")));
        for (QAction *menu : delegate.ui().mainMenuBar->actions())
            if (menu->text() == QLatin1String("&Edit"))
                menu->menu()->popup(delegate.ui().mainMenuBar->mapToGlobal(
                    delegate.ui().mainMenuBar->actionGeometry(menu).bottomLeft()));
        failures += !shoot(out, QStringLiteral("17-edit-menu"));
        for (QMenu *menu : delegate.ui().mainMenuBar->findChildren<QMenu *>())
            menu->hide();
        // The table with its optional columns.
        for (const char *column : {"Title", "Track", "Folder"})
            delegate.mediaTableController().setColumnShown(QString::fromLatin1(column), true);
        settle(200);
        // Scrolled to the right, where the new columns are.
        QScrollBar *across = delegate.ui().dragtableView->horizontalScrollBar();
        across->setValue(across->maximum());
        failures += !shoot(out, QStringLiteral("17-table-columns"));
        across->setValue(0);
        for (const char *column : {"Title", "Track", "Folder"})
            delegate.mediaTableController().setColumnShown(QString::fromLatin1(column), false);
        // Tags from file names: the preview before anything is written.
        delegate.ui().dragtableView->selectAll();
        delegate.runCommand(QStringLiteral("ShowTagsFromNameWindowAction"));
        if (QWidget *tags = delegate.tagsFromNameWindow()) {
            tags->move(300, 180);
            delegate.tagsFromNameWindow()->patternField()->setText(
                QStringLiteral("{Album}/{Title}"));
            failures += !shoot(out, QStringLiteral("17-tags-from-names"));
            tags->hide();
        }
    }
    // The window as it first opens on a 1366 x 768 and on a 1920 x 1080 screen (a 30-pixel panel).
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        delegate.ui().mainWindow->setGeometry(
            firstWindowGeometry(QRect(0, 0, screen.width(), screen.height() - 30)));
        failures +=
            !shoot(out, QStringLiteral("18-window-%1x%2").arg(screen.width()).arg(screen.height()),
                   screen);
    }
    delegate.ui().mainWindow->setGeometry(40, 30, 1240, 780);
    // The smallest window the program allows.
    delegate.ui().mainWindow->resize(delegate.ui().mainWindow->minimumSize());
    failures += !shoot(out, QStringLiteral("08-smallest"));
    return failures == 0 ? 0 : 1;
}
