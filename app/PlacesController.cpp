// Places in the window: the geotag preview and its write, place names for the selection, the
// selection's positions as GPX, and the place named under the detail panes' maps.
#include "app/PlacesController.h"

#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "app/GeotagWindow.h"
#include "app/MainWindowUi.h"
#include "places/PlaceIndex.h"
#include "platform/Localization.h"
#include "service/PlaceTagging.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>

namespace {

// Runs modally and returns an empty list on cancel, which the caller takes as leaving the present
// tracks alone.
QStringList trackLogPanel(QWidget *parent) {
    QFileDialog panel(parent, tr("Choose the track logs"), QDir::homePath());
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setNameFilters({tr("Track logs and videos with GPS tracks (*.gpx *.GPX *.kml *.KML "
                             "*.nmea *.nma *.log *.txt *.mp4 *.MP4 *.mov *.MOV)"),
                          tr("All files (*)")});
    if (panel.exec() != QDialog::Accepted)
        return {};
    return panel.selectedFiles();
}

// The box layout that holds `widget`, searched from `layout` down.
QBoxLayout *layoutHolding(QLayout *layout, QWidget *widget) {
    if (!layout)
        return nullptr;
    // indexOf() sees direct children only, so a widget in a nested layout is found by the
    // recursion below. A widget held directly by a layout that is not a box, such as a grid, gives
    // null, and captionUnder() then adds no caption.
    if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->indexOf(widget) >= 0)
        return box;
    // Items that are widgets or spacers have no layout; they pass null down and the check at the
    // top ends that branch.
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout *found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

// Sorts each line by two marks: failed wins, then an empty output means skipped, and the rest are
// written files. The total counts lines, which for a GPX export is not the number of photos.
CommandOutcome outcomeOf(const QList<service::PlaceOutcome> &lines, const QString &storage) {
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.total = int(lines.size());
    outcome.storageFolder = storage;
    for (const auto &line : lines) {
        const QString name = QFileInfo(line.source).fileName();
        if (line.failed)
            outcome.failures.append({name, line.reason});
        else if (line.output.isEmpty())
            outcome.skipped.append({name, line.reason});
        else {
            outcome.outputs << line.output;
            outcome.outputSources << line.source;
        }
    }
    return outcome;
}

// Shows the outcome when the window still exists.
void showOutcome(AppDelegate &window, const QList<service::PlaceOutcome> &lines) {
    if (BatchStatus *status = window.batchStatus())
        status->showOutcome(outcomeOf(lines, window.storageLocation()));
}

// A free name in `folder`: "Positions.gpx", else "Positions 2.gpx" ...
QString freeName(const QString &folder, const QString &stem, const QString &suffix) {
    // The plain name is tried first and numbering starts at 2. With "Positions.gpx" and "Positions
    // 2.gpx" present, the loop ends at "Positions 3.gpx".
    QString path = QDir(folder).filePath(stem + u'.' + suffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 %2.%3").arg(stem).arg(n).arg(suffix));
    return path;
}

} // namespace

PlacesController::PlacesController(AppDelegate &window, QObject *parent)
    : QObject(parent), window_(window) {
    chooseTrackLogs = [this] { return trackLogPanel(window_.ui().mainWindow.get()); };
    // The place names load off the main thread; the captions shown before then follow.
    loader_ = std::thread([this] {
        // The first call does the loading on this thread. loaded_ is set only after it returns,
        // because refreshCaption() on the main thread takes the flag as leave to ask for the
        // index.
        places::PlaceIndex::shared();
        loaded_ = true;
        // Widgets belong to the main thread, so the refresh is queued there. The destructor joins
        // this thread, so the object still exists when the call is posted.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Emitting pinsChanged again runs the connections made in captionUnder(), which
                // fill in captions for pins set before the names had loaded.
                for (MapView *map : {window_.ui().mediaMapView, window_.ui().currentlocalMapView})
                    if (map)
                        Q_EMIT map->pinsChanged();
            },
            Qt::QueuedConnection);
    });
    for (MapView *map : {window.ui().mediaMapView, window.ui().currentlocalMapView})
        if (map)
            captionUnder(map);
}

PlacesController::~PlacesController() {
    // Quitting: a write starts no further file; the copies under way end.
    stop_ = true;
    // Both threads use members of this object, and destroying a std::thread that is still joinable
    // ends the program, so each is joined before the members go.
    if (loader_.joinable())
        loader_.join();
    if (worker_.joinable())
        worker_.join();
}

// Places a hidden label right below the map in the same box layout. A map named "mediaMapView"
// would get a label named "mediaPlaceLabel".
void PlacesController::captionUnder(MapView *map) {
    QWidget *holder = map->parentWidget();
    QBoxLayout *layout = holder ? layoutHolding(holder->layout(), map) : nullptr;
    if (!layout)
        return;
    auto *label = new QLabel(holder);
    label->setObjectName(map->objectName().replace(u"MapView"_qs, u"PlaceLabel"_qs));
    label->setWordWrap(true);
    label->hide();
    layout->insertWidget(layout->indexOf(map) + 1, label);
    // The label is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(map, &MapView::pinsChanged, label, [this, map, label] { refreshCaption(map, label); });
}

// Names the place nearest the first pin; further pins are ignored. Until the names are loaded, or
// with no pin or no place within the radius, the label is emptied and hidden so that no earlier
// place stays on show.
void PlacesController::refreshCaption(MapView *map, QLabel *label) {
    const places::PlaceIndex *index = loaded_ ? places::PlaceIndex::shared() : nullptr;
    std::optional<places::PlaceName> place;
    if (index && !map->pins().isEmpty())
        place = index->nearest(map->pins().front().x(), map->pins().front().y(),
                               places::kDefaultPlaceRadiusKm);
    label->setText(place ? service::placeText(*place) : QString());
    label->setVisible(place.has_value());
}

void PlacesController::runOnWorker(std::function<void()> work, std::function<void()> done) {
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program. The openers turn the user away while busy_ is set, since this join would
    // hold up the main thread for as long as a write is running.
    if (worker_.joinable())
        worker_.join();
    busy_ = true;
    // `work` must keep away from widgets. It shares its results with `done` through shared
    // pointers, which `done` reads only after `work` has returned.
    worker_ = std::thread([this, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                // Cleared on the main thread and before done(), so the object no longer counts as
                // busy when the outcome is shown.
                busy_ = false;
                done();
            },
            Qt::QueuedConnection);
    });
}

void PlacesController::openGeotagWindow(const QStringList &paths) {
    if (paths.isEmpty()) {
        window_.showStatus(tr("Select the photos or videos to geotag first."));
        return;
    }
    if (busy_) {
        window_.showStatus(tr("Places are being written; try again when they are done."));
        return;
    }
    // The window is built and connected once and then reused; connecting at each opening would
    // start one write per earlier opening. geotag_ is a QPointer, so it turns null if the window
    // is deleted, and the next opening builds a new one.
    if (!geotag_) {
        geotag_ = new GeotagWindow(window_.ui().mainWindow.get());
        connect(geotag_, &GeotagWindow::tracksRequested, this, [this] {
            const QStringList chosen = chooseTrackLogs ? chooseTrackLogs() : QStringList();
            if (!chosen.isEmpty())
                geotag_->setTracks(chosen);
        });
        connect(geotag_, &GeotagWindow::writeRequested, this,
                [this](const QList<service::GeotagRow> &rows) {
                    // The service is fetched here on the main thread and copied into the work
                    // along with the rows, so the worker does not reach into the window. stop_
                    // goes in by address so the destructor can halt a write in progress.
                    const service::MediaService service = window_.mediaService();
                    auto lines = std::make_shared<QList<service::PlaceOutcome>>();
                    window_.showStatus(tr("Writing positions\u2026"));
                    runOnWorker([this, service, rows,
                                 lines] { *lines = service::writeGeotag(service, rows, &stop_); },
                                [this, lines] { showOutcome(window_, *lines); });
                });
    }
    geotag_->setFiles(paths);
    geotag_->show();
    geotag_->raise();
}

// Looks up and writes on the worker, then reports on the main thread. Either `error` or `lines` is
// filled there, and the closing step picks what to show by whether the error is empty.
void PlacesController::addPlaceNames(const QStringList &paths) {
    if (paths.isEmpty()) {
        window_.showStatus(tr("Select the photos or videos to name first."));
        return;
    }
    if (busy_) {
        window_.showStatus(tr("Places are being written; try again when they are done."));
        return;
    }
    const service::MediaService service = window_.mediaService();
    auto lines = std::make_shared<QList<service::PlaceOutcome>>();
    auto error = std::make_shared<QString>();
    window_.showStatus(tr("Adding place names\u2026"));
    runOnWorker(
        [this, service, paths, lines, error] {
            // Asked again here rather than relying on loaded_, as the command can be chosen before
            // the loader is done. Without an index nothing is planned or written.
            const places::PlaceIndex *index = places::PlaceIndex::shared(error.get());
            if (!index)
                return;
            const auto rows = service::planPlaceNames(paths, *index, places::kDefaultPlaceRadiusKm);
            *lines = service::writePlaceNames(service, rows, false, &stop_);
        },
        [this, lines, error] {
            if (!error->isEmpty())
                window_.showStatus(*error);
            else
                showOutcome(window_, *lines);
        });
}

// Runs wholly on the main thread and leaves worker_ alone, so it needs no busy check.
void PlacesController::exportGpx(const QStringList &paths) {
    if (paths.isEmpty()) {
        window_.showStatus(tr("Select the photos or videos to export first."));
        return;
    }
    QStringList skipped;
    const QByteArray gpx = service::exportGpx(paths, &skipped);
    const QString storage = window_.storageLocation();
    // The folder must exist before the file is opened, as QSaveFile does not create it.
    QDir().mkpath(storage);
    const QString output = freeName(storage, u"Positions"_qs, u"gpx"_qs);
    QSaveFile file(output);
    QList<service::PlaceOutcome> lines;
    // QSaveFile writes to a temporary file and gives it the final name only in commit(), so a
    // failed open or a short write leaves no partial GPX under the output name.
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(gpx) == gpx.size() && file.commit();
    for (const QString &path : skipped)
        lines.append({path, {}, false, tr("no position")});
    // One line stands for the GPX file itself. Its source is the photo when just one was chosen,
    // else the file. Five photos of which two lack a position give three lines: two skipped and
    // one written.
    lines.append({paths.size() == 1 ? paths.front() : output, ok ? output : QString(), !ok,
                  ok ? QString() : file.errorString()});
    showOutcome(window_, lines);
}

// The main window is the controller's parent and deletes it; the commands hold a plain pointer to
// it. Each pair of commands calls the same method and differs only in whose selection it reads,
// the media list's or the Photos page's.
void registerPlaceCommands(AppDelegate &window) {
    auto *controller = new PlacesController(window, window.ui().mainWindow.get());
    controller->setObjectName(QStringLiteral("placesController"));
    const auto mediaPaths = [&window] {
        QList<int> rows = window.selectedRows();
        // Sorted so that files are handled in list order, whatever order the selection reports.
        std::sort(rows.begin(), rows.end());
        QStringList paths;
        for (int row : rows)
            if (const IKImageItemPtr item = window.mediaList().at(row))
                paths << item->filePath();
        return paths;
    };
    // The same for the Photos page, where rows outside the list and empty items are passed over.
    // Like mediaPaths it runs when a command is chosen, so it sees the selection of that moment.
    const auto photoPaths = [&window] {
        QList<int> rows = window.selectedPhotoRows();
        std::sort(rows.begin(), rows.end());
        QStringList paths;
        for (int row : rows)
            if (row >= 0 && row < window.photoItems().size() && window.photoItems()[row])
                paths << window.photoItems()[row]->filePath();
        return paths;
    };
    window.registerCommand(
        QStringLiteral("GeotagFromTrackLogAction"),
        [controller, mediaPaths](QAction *) { controller->openGeotagWindow(mediaPaths()); });
    window.registerCommand(
        QStringLiteral("GeotagPhotosFromTrackLogAction"),
        [controller, photoPaths](QAction *) { controller->openGeotagWindow(photoPaths()); });
    window.registerCommand(
        QStringLiteral("AddPlaceNamesAction"),
        [controller, mediaPaths](QAction *) { controller->addPlaceNames(mediaPaths()); });
    window.registerCommand(
        QStringLiteral("AddPlaceNamesToPhotosAction"),
        [controller, photoPaths](QAction *) { controller->addPlaceNames(photoPaths()); });
    window.registerCommand(
        QStringLiteral("ExportPositionsGpxAction"),
        [controller, mediaPaths](QAction *) { controller->exportGpx(mediaPaths()); });
    window.registerCommand(
        QStringLiteral("ExportPhotoPositionsGpxAction"),
        [controller, photoPaths](QAction *) { controller->exportGpx(photoPaths()); });
}
