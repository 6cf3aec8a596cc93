#pragma once

#include "app/GeotagWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class AppDelegate;
class MapView;
class QLabel;

// Places in the window: the geotag preview window opened on the media list's or the Photos
// page's selection, the writes of its positions and of place names on a worker, the export of
// the selection's positions as GPX into the storage location, and the place name shown under
// the detail panes' maps. The place-name data is loaded on a worker at start.
class PlacesController : public QObject {
    Q_OBJECT
public:
    PlacesController(AppDelegate &window, QObject *parent);
    ~PlacesController() override;

    void openGeotagWindow(const QStringList &paths);
    void addPlaceNames(const QStringList &paths);
    void exportGpx(const QStringList &paths);

    GeotagWindow *geotagWindow() const { return geotag_; }
    bool isBusy() const { return busy_; }
    bool placeNamesLoaded() const { return loaded_; }
    // The open panel of the track logs; tests replace it.
    std::function<QStringList()> chooseTrackLogs;

private:
    void captionUnder(MapView *map);
    void refreshCaption(MapView *map, QLabel *label);
    // Runs `work` on the worker and `done` on the main thread after it.
    void runOnWorker(std::function<void()> work, std::function<void()> done);

    AppDelegate &window_;
    QPointer<GeotagWindow> geotag_;
    std::atomic_bool loaded_ = false;
    std::atomic_bool busy_ = false;
    std::atomic_bool stop_ = false;
    std::thread loader_;
    std::thread worker_;
};

// Adds the commands of the Metadata and Photo menus' place items to the window.
void registerPlaceCommands(AppDelegate &window);
