#pragma once

#include "core/IKImageItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class AppDelegate;
class PhotoPageController;
struct MainWindowUi;
class PhotoBrowserModel;
class QTemporaryDir;
namespace camera {
class CameraDevice;
class CameraItem;
class DeviceBrowser;
} // namespace camera
namespace photo {
class ThumbnailCache;
}

// The camera side of the Photos page: the connected cameras and the one open, its files in the
// camera browser, and the bookkeeping of one camera command's downloads (what is still to come,
// what arrived, what failed) up to the outcome in the status line. The camera is driven on the
// device browser's worker thread; every call here runs on the main thread.
class CameraPageController : public QObject {
    Q_OBJECT
public:
    // Makes a photo tool's result from a downloaded private copy: its output path, or false
    // with the reason.
    using DeviceWrite = std::function<bool(const QString &copy, const QString &cameraFileName,
                                           QString *output, QString *error)>;

    // `photos` shows a downloaded photo's properties.
    CameraPageController(AppDelegate &window, PhotoPageController &photos,
                         QObject *parent = nullptr);
    ~CameraPageController() override;

    // The camera browser's model over the camera's files, and the device browser's polling.
    void bind(photo::ThumbnailCache &thumbnails);
    // Forgets the listed camera files (start-up) or the known cameras (init).
    void clearItems() { items_.clear(); }
    void clearCameras() { cameras_.clear(); }

    const QList<camera::CameraDevice *> &cameras() const { return cameras_; }
    camera::CameraDevice *currentCamera() const { return currentDevice_; }
    const QList<IKImageItemPtr> &items() const { return items_; }
    PhotoBrowserModel *model() const { return model_; }
    QList<int> selectedRows() const;

    // The device view switch: the computer's photos or the camera's.
    void showComputerPhotos();
    void showCameraPhotos();
    // The device browser's and the camera's events.
    void addDevice(camera::CameraDevice *device);
    void removeDevice(camera::CameraDevice *device);
    void addItem(camera::CameraItem *item);
    void downloaded(camera::CameraItem *item, const QString &path, const QString &error);
    // The camera browser's commands.
    void openDevice();
    void download();
    void downloadToEdit();
    void viewProperties();
    void deleteSelected();
    // The photo tools in camera mode: each selected camera file is downloaded into a private
    // temporary folder and `write` makes the result from that copy; the outcome is shown once
    // the last download has been handled.
    void processSelection(int kind, DeviceWrite write);
    // `path`, or a free name beside it when an earlier item of the running command already
    // wrote there (same-named photos of two camera folders).
    QString outputFor(const QString &path) const;

private:
    // What the downloads of one camera command are for.
    void showToolsOf(bool camera);
    enum class Purpose { Keep, Edit, ViewProperties, Process };
    void startDownloads(Purpose purpose, bool stopAtMovie, const QString &folder = {});
    void finishDownloads();
    bool showNoSelection();

    AppDelegate &window_;
    const MainWindowUi &ui_;
    PhotoPageController &photos_;
    camera::DeviceBrowser *deviceBrowser_ = nullptr;
    camera::CameraDevice *currentDevice_ = nullptr;
    QList<camera::CameraDevice *> cameras_;
    QList<IKImageItemPtr> items_;
    PhotoBrowserModel *model_ = nullptr;

    DeviceWrite deviceWrite_;
    int outcomeKind_ = 0;
    std::shared_ptr<QTemporaryDir> scratch_;
    Purpose purpose_ = Purpose::Keep;
    int pending_ = 0;
    int asked_ = 0;
    QStringList outputs_, sources_;
    QList<std::pair<QString, QString>> failures_; // camera path, reason
};
