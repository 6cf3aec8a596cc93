#pragma once

#include "platform/camera/CameraDownload.h"
#include "platform/camera/CameraSession.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QThread;

// Connected cameras for the window. One worker thread owns every open camera and does all
// libgphoto2 work (the USB probe every few seconds, sessions, listing, previews, downloads,
// deletions); its results arrive on the main thread as the signals below. A camera named by
// CLIPHARBOR_CAMERA_PORT stands in for the probe: it is there while its port is (for a "disk:"
// folder, while the folder exists).
namespace camera {

class DeviceBrowser;

// A file on a connected camera as the window lists it; owned by its device and alive as long as
// the device is, also after it was deleted from the camera.
class CameraItem {
public:
    ItemInfo info;
    // The driver's preview, or the placeholder tile when it gives none.
    QImage thumbnail;
    bool hasPreview = false;
    bool deleted = false;
};

class CameraDevice : public QObject {
    Q_OBJECT
public:
    const DeviceId &id() const { return id_; }
    QString name() const { return id_.displayName(); }
    bool hasOpenSession() const { return open_; }
    const std::vector<std::unique_ptr<CameraItem>> &items() const { return items_; }

    // Opens a session and lists the camera's pictures and movies: didAddItem for each, then
    // didCompleteContent. A second request while open lists nothing again.
    void requestOpenSession();
    // Downloads the item into `folder` under a free name; didDownloadFile follows once.
    void requestDownloadFile(CameraItem *item, const QString &folder);
    // Deletes the items from the camera; didRemoveItem follows for each.
    void requestDeleteFiles(const QList<CameraItem *> &items);

signals:
    void didOpenSession(const QString &error);
    void didAddItem(camera::CameraItem *item);
    void didCompleteContent(const QString &error);
    // `path` is the downloaded file; empty with `error` when the download failed.
    void didDownloadFile(camera::CameraItem *item, const QString &path, const QString &error);
    void didRemoveItem(camera::CameraItem *item, const QString &error);

private:
    friend class DeviceBrowser;
    CameraDevice(DeviceBrowser &browser, DeviceId id);
    DeviceBrowser &browser_;
    DeviceId id_;
    bool open_ = false;
    bool opening_ = false;
    std::vector<std::unique_ptr<CameraItem>> items_;
};

class DeviceBrowser : public QObject {
    Q_OBJECT
public:
    explicit DeviceBrowser(QObject *parent = nullptr);
    // Stops the worker; open cameras are closed on it.
    ~DeviceBrowser() override;

    // Starts looking for cameras, every `pollMs` milliseconds.
    void start(int pollMs = 2000);
    const QList<CameraDevice *> &devices() const { return devices_; }

signals:
    void didAddDevice(camera::CameraDevice *device, bool moreComing);
    // The device is deleted soon after this signal.
    void didRemoveDevice(camera::CameraDevice *device, bool moreGoing);
    void lastDeviceRemoved();

private:
    friend class CameraDevice;
    class Worker;
    // Runs `work` on the worker thread with the worker.
    void post(std::function<void(Worker &)> work);
    CameraDevice *deviceFor(const DeviceId &id) const;
    void devicesSeen(const std::vector<DeviceId> &present);

    QThread *thread_ = nullptr;
    QObject *anchor_ = nullptr; // lives on the worker thread
    std::unique_ptr<Worker> worker_;
    QList<CameraDevice *> devices_;
};

} // namespace camera
