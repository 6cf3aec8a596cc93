// Cameras on the Photos page: the device view switch, the device browser's and the camera's
// events and the camera browser's commands, by their names; the camera page controller holds
// the cameras, their files and the downloads.
#include "app/AppDelegate.h"

#include <QAction>

// Ties each command id to a member function without arguments. The lambda drops the QAction it is
// given, so these commands behave the same from a menu item and from a picture button.
void AppDelegate::registerCameraCommands() {
    const std::pair<const char *, void (AppDelegate::*)()> commands[] = {
        {"ChangeToImportComputerPhoto", &AppDelegate::ChangeToImportComputerPhoto},
        {"ChangeToImportiOSDevicePhoto", &AppDelegate::ChangeToImportiOSDevicePhoto},
        {"OpenDeviceAction", &AppDelegate::OpenDeviceAction},
        {"DownloadPhotoAction", &AppDelegate::DownloadPhotoAction},
        {"DownloadImportEditePhotoAction", &AppDelegate::DownloadImportEditePhotoAction},
        {"DeletePhotoAction", &AppDelegate::DeletePhotoAction},
        {"ViewExifData", &AppDelegate::ViewExifData},
    };
    // The member pointer is captured by value because the array is local to this call, while the
    // command runs later.
    for (const auto &[name, action] : commands)
        registerCommand(QString::fromLatin1(name),
                        [this, action](QAction *) { (this->*action)(); });
}

QList<int> AppDelegate::selectedCameraRows() const {
    return cameraPage_.selectedRows();
}

// When localphotoBtn is pressed, the press table has already switched the pictures of both source
// buttons before this runs.
void AppDelegate::ChangeToImportComputerPhoto() {
    cameraPage_.showComputerPhotos();
}

void AppDelegate::ChangeToImportiOSDevicePhoto() {
    cameraPage_.showCameraPhotos();
}

// Each device is passed on as it arrives; moreComing is not used to gather several into one
// update.
void AppDelegate::deviceBrowserDidAddDevice(camera::CameraDevice *device, bool moreComing) {
    Q_UNUSED(moreComing);
    cameraPage_.addDevice(device);
}

void AppDelegate::deviceBrowserDidRemoveDevice(camera::CameraDevice *device, bool moreGoing) {
    Q_UNUSED(moreGoing);
    cameraPage_.removeDevice(device);
}

void AppDelegate::cameraDeviceDidAddItem(camera::CameraItem *item) {
    cameraPage_.addItem(item);
}

void AppDelegate::OpenDeviceAction() {
    cameraPage_.openDevice();
}

void AppDelegate::DownloadPhotoAction() {
    cameraPage_.download();
}

void AppDelegate::DownloadImportEditePhotoAction() {
    cameraPage_.downloadToEdit();
}

void AppDelegate::ViewExifData() {
    cameraPage_.viewProperties();
}

// Nothing is decided here: the path and the error text both go on, and the controller tells
// success from failure.
void AppDelegate::didDownloadFile(camera::CameraItem *item, const QString &path,
                                  const QString &error) {
    cameraPage_.downloaded(item, path, error);
}

void AppDelegate::processCameraSelection(int kind, DeviceWrite write) {
    // The by-value parameter is moved on, so write must not be used after this call.
    cameraPage_.processSelection(kind, std::move(write));
}

QString AppDelegate::cameraOutputFor(const QString &path) const {
    return cameraPage_.outputFor(path);
}

void AppDelegate::DeletePhotoAction() {
    cameraPage_.deleteSelected();
}
