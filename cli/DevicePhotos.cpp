/*
 * Lets a photo command work on files that are still on a camera. The device and camera options are
 * first taken out of the argument list, so that the command parses only what is left; the choice
 * they give then decides which camera is opened. A run lists the camera once, downloads each named
 * file into a temporary folder of its own and hands the copy to the command's write callback.
 * Outputs written so far are passed along with each copy, so that a later item can keep clear of
 * them. A failed item does not stop the items after it.
 */
#include "cli/DevicePhotos.h"
#include "cli/Options.h"

#include "platform/NativePath.h"
#include "platform/SafeName.h"
#include "platform/camera/CameraDownload.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace cli {

// Two folders on a camera can hold the same file name, and both would lead to one output. A path
// that this run has not written yet is returned unchanged, without a look at the disk; otherwise
// freeName looks for a name that is not among the earlier outputs.
QString DeviceCopy::outputFor(const QString &path) const {
    if (!earlierOutputs.contains(path))
        return path;
    return NativePath::freeName(path,
                                [this](const QString &p) { return earlierOutputs.contains(p); });
}

bool takeCameraOptions(QStringList &arguments, CameraChoice &choice, QString *error) {
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        QString *target = nullptr;
        QString name = a;
        QString value;
        bool inlineValue = false;
        // Splits at the first "=" only, so a value may contain more of them: "--port=a=b" gives
        // the name "--port" and the value "a=b".
        if (const qsizetype eq = a.indexOf(u'='); a.startsWith(u"--") && eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
            inlineValue = true;
        }
        if (name == u"--port")
            target = &choice.port;
        else if (name == u"--model")
            target = &choice.model;
        if (!target) {
            rest << a;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = arguments[++i];
        }
        if (!isTextValue(name, value, error))
            return false;
        *target = value;
    }
    // The list is replaced only on success; after a failure the caller still has all its
    // arguments, though choice may be partly filled. An option given twice keeps its last value.
    arguments = rest;
    return true;
}

// "--device" with the camera options: the PATHs name files on the camera.
bool takeDeviceOptions(Context &context, const QString &command, QStringList &arguments,
                       bool &device, CameraChoice &choice, int &code) {
    device = arguments.removeAll(u"--device"_qs) > 0;
    QString error;
    if (!takeCameraOptions(arguments, choice, &error)) {
        code = usageError(context, QStringLiteral("%1: %2").arg(command, error));
        return false;
    }
    // code is set only where this method returns false, so a caller should read it only then.
    if (!device && (!choice.port.isEmpty() || !choice.model.isEmpty())) {
        code = usageError(context,
                          QStringLiteral("%1: --port and --model go with --device").arg(command));
        return false;
    }
    return true;
}

// The sources are tried in order: --port, the port override, autodetection. --model alone does not
// skip the override: it replaces the model there, while in autodetection it picks the first camera
// of that model.
std::unique_ptr<camera::CameraSession> openCamera(const CameraChoice &choice, QString *error) {
    camera::DeviceId device;
    if (!choice.port.isEmpty()) {
        device.port = choice.port;
        device.model = choice.model.isEmpty() ? camera::defaultModelFor(choice.port) : choice.model;
    } else if (const auto named = camera::portOverride()) {
        device = *named;
        if (!choice.model.isEmpty())
            device.model = choice.model;
    } else {
        const std::vector<camera::DeviceId> found = camera::CameraSession::autodetect(error);
        for (const camera::DeviceId &d : found)
            if (choice.model.isEmpty() || d.model == choice.model) {
                device = d;
                break;
            }
        if (device.port.isEmpty()) {
            // A reason left by autodetect is kept in favour of the general text, so callers should
            // pass in an empty error.
            if (error->isEmpty())
                *error = choice.model.isEmpty()
                             ? QStringLiteral("no camera is connected")
                             : QStringLiteral("no camera \"%1\" is connected").arg(choice.model);
            return nullptr;
        }
    }
    return camera::CameraSession::open(device, error);
}

int runOnDevice(Context &context, const CameraChoice &choice, const QStringList &items,
                const std::function<bool(const DeviceCopy &, QString *, QString *)> &write) {
    QString error;
    const std::unique_ptr<camera::CameraSession> session = openCamera(choice, &error);
    if (!session) {
        context.err << "clipharbor-cli: " << error << "\n";
        return SomeFailed;
    }
    // The camera is listed once; each named file is looked up in that list.
    std::vector<camera::ItemInfo> listed;
    if (!session->listItems(listed, &error)) {
        context.err << "clipharbor-cli: " << error << "\n";
        return SomeFailed;
    }
    int code = AllDone;
    QJsonArray json;
    QStringList written;
    for (const QString &path : items) {
        QString output;
        bool ok = false;
        error.clear();
        // The path must equal the camera's own path for the file, case included.
        const auto item = std::find_if(listed.cbegin(), listed.cend(),
                                       [&](const camera::ItemInfo &i) { return i.path() == path; });
        if (item == listed.cend()) {
            error = QStringLiteral("the camera has no photo or movie %1").arg(path);
        } else {
            // A private folder of this run's (mode 0700): nobody else sees or swaps the copy.
            QTemporaryDir scratch;
            if (!scratch.isValid()) {
                error =
                    QStringLiteral("cannot make a temporary folder: %1").arg(scratch.errorString());
            } else {
                // The copy lasts only until scratch goes out of scope at the end of this block, so
                // write must be done with it when it returns.
                const camera::DownloadResult download =
                    camera::downloadToFolder(*session, *item, scratch.path());
                if (!download.ok)
                    error = download.error;
                else
                    ok = write({download.path, SafeName::component(item->name), written}, &output,
                               &error);
                // Only successful outputs are added, so the name of a failed item stays free for a
                // later one.
                if (ok)
                    written << output;
            }
        }
        if (context.json) {
            QJsonObject o{{QStringLiteral("source"), path}, {QStringLiteral("ok"), ok}};
            if (ok)
                o[QStringLiteral("output")] = output;
            else
                o[QStringLiteral("error")] = error;
            json.append(o);
        } else if (ok) {
            context.out << output << "\n";
        }
        if (!ok) {
            // Failures go to the error stream in JSON mode too, so they show up before the array
            // is printed at the end.
            context.err << "clipharbor-cli: " << path << ": " << error << "\n";
            code = SomeFailed;
        }
    }
    if (context.json)
        context.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return code;
}

} // namespace cli
