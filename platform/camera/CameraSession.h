#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A connected camera as libgphoto2 sees it, used from one thread at a time: the worker of
// camera::DeviceBrowser in the window, the command itself in clipharbor-cli.
namespace camera {

// A camera to open: its driver's model name ("Canon EOS 80D", "Directory Browse") and port
// ("usb:001,004", "disk:/media/card").
struct DeviceId {
    QString model;
    QString port;
    bool operator==(const DeviceId &o) const { return model == o.model && port == o.port; }
    // What the user reads: the model, with the folder for a folder opened as a camera.
    QString displayName() const;
};

enum class ItemKind { Picture, Movie };

// One file on the camera. Names and folders are the device's and must never be used as local
// paths as they are.
struct ItemInfo {
    QString folder; // "/DCIM/100CANON"
    QString name;   // "IMG_0001.JPG"
    QString mimeType;
    qint64 size = -1;
    QDateTime modified; // invalid when the camera does not tell
    ItemKind kind = ItemKind::Picture;
    // "/DCIM/100CANON/IMG_0001.JPG": the item's name on the command line.
    QString path() const;
};

// The kind of a camera file by its MIME type (image/*, video/*), else by its extension; none for
// other files (sound notes, the camera's own databases).
std::optional<ItemKind> kindOf(const QString &mimeType, const QString &fileName);

// The camera of CLIPHARBOR_CAMERA_PORT (and CLIPHARBOR_CAMERA_MODEL), which autodetection does
// not find: a folder given as "disk:/path" opens with the "Directory Browse" driver unless a model
// is named. None when the variable is unset.
std::optional<DeviceId> portOverride();
// The model for `port` when none is named: "Directory Browse" for "disk:" ports, else empty
// (the session then takes the driver autodetection found on that port).
QString defaultModelFor(const QString &port);

class CameraSession {
public:
    ~CameraSession();
    CameraSession(const CameraSession &) = delete;
    CameraSession &operator=(const CameraSession &) = delete;

    // Cameras on the USB bus and other ports libgphoto2 can probe; empty with `error` set when the
    // probe itself fails.
    static std::vector<DeviceId> autodetect(QString *error);
    // Opens the camera; an empty model takes the driver autodetection reports on the port.
    static std::unique_ptr<CameraSession> open(const DeviceId &device, QString *error);

    const DeviceId &device() const { return device_; }
    // Whether the driver gives preview pictures (thumbnails) of its files.
    bool hasPreviews() const { return previews_; }
    // Whether the driver can delete files.
    bool canDelete() const { return deletes_; }

    // Every picture and movie on the camera, folders walked to any depth in name order; other
    // files are left out. False with `error` when a folder cannot be listed.
    bool listItems(std::vector<ItemInfo> &items, QString *error);
    // The item by its path ("/DCIM/100CANON/IMG_0001.JPG"); none when the camera has no such
    // picture or movie.
    std::optional<ItemInfo> find(const QString &path, QString *error);
    // The driver's preview of the item, decoded; a null image when it has none.
    QImage preview(const ItemInfo &item, QString *error);
    // Writes the item's whole file to the open descriptor `fd`; false with `error` set.
    bool download(const ItemInfo &item, int fd, QString *error);
    bool remove(const ItemInfo &item, QString *error);

private:
    CameraSession() = default;
    struct Handles;
    std::unique_ptr<Handles> handles_;
    DeviceId device_;
    bool previews_ = false;
    bool deletes_ = false;
};

// The tile shown for an item whose camera gives no preview: a neutral picture or film frame.
QImage placeholderThumbnail(ItemKind kind, int side = 96);

} // namespace camera
