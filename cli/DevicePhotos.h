#pragma once

#include "cli/Command.h"

#include "platform/camera/CameraSession.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The camera the command line works on, and the device mode of the photo commands: each named
// camera file is downloaded into a private temporary folder, the command writes its result from
// that copy into the storage location, and the temporary copy goes away.
namespace cli {

// Which camera: --port P and --model M, else CLIPHARBOR_CAMERA_PORT (and _MODEL), else the first
// camera autodetection finds.
struct CameraChoice {
    QString port;
    QString model;
};

// Takes "--port P" and "--model M" (or "--port=P") out of `arguments`; false with `error` when
// one lacks its value.
bool takeCameraOptions(QStringList &arguments, CameraChoice &choice, QString *error);

// Takes "--device" and the camera options out of `arguments`; the camera options without
// "--device" are a usage error (printed, its exit code in `code`).
bool takeDeviceOptions(Context &context, const QString &command, QStringList &arguments,
                       bool &device, CameraChoice &choice, int &code);

// Opens the chosen camera; null with `error` when there is none or it cannot be opened.
std::unique_ptr<camera::CameraSession> openCamera(const CameraChoice &choice, QString *error);

// One camera file of a device-mode run: the private downloaded copy and the name it had on the
// camera (kept to one path component).
struct DeviceCopy {
    QString localPath;
    QString fileName;
};

// For each camera path in `items`: downloads the file privately and calls `write`, which returns
// the output written or fails with its error; one line per item is printed as the file commands
// print theirs. The exit code: AllDone, SomeFailed (an item failed), or SomeFailed when the camera
// cannot be opened.
int runOnDevice(Context &context, const CameraChoice &choice, const QStringList &items,
                const std::function<bool(const DeviceCopy &copy, QString *output, QString *error)>
                    &write);

} // namespace cli
