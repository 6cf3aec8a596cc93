// clipharbor-cli camera [--port P] [--model M] list | download [--to-list] ITEM... |
// delete --yes ITEM...: the camera's pictures and movies, downloads into the storage location
// (a free name when the name is taken, never a replaced file), and deletions from the camera.

#include "cli/Command.h"
#include "cli/DevicePhotos.h"

#include "platform/NativePath.h"
#include "platform/camera/CameraDownload.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Anything that is not a Movie is called Image, so a further ItemKind would also come out as
// Image. The same two words serve the list, the JSON and the --to-list records.
QString kindText(camera::ItemKind kind) {
    return kind == camera::ItemKind::Movie ? QStringLiteral("Movie") : QStringLiteral("Image");
}

// Camera names are the device's: control characters would garble the terminal.
QString printable(QString text) {
    // Each control character is swapped for one question mark, so the length stays the same: IMG,
    // a tab and 1 become IMG?1. The parameter is a copy, so the caller's path keeps its real
    // characters for lookups and JSON.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return text;
}

// Prints whatever the session put into the vector before it looks at the listing's result, so
// items read before a failure can still be shown.
int runList(cli::Context &context, camera::CameraSession &session) {
    std::vector<camera::ItemInfo> items;
    QString error;
    const bool ok = session.listItems(items, &error);
    if (context.json) {
        QJsonArray array;
        for (const camera::ItemInfo &item : items)
            array.append(QJsonObject{
                {u"path"_qs, item.path()},
                {u"folder"_qs, item.folder},
                {u"name"_qs, item.name},
                {u"kind"_qs, kindText(item.kind)},
                {u"mimeType"_qs, item.mimeType},
                {u"size"_qs, item.size},
                {u"modified"_qs,
                 item.modified.isValid() ? QJsonValue(item.modified.toString(Qt::ISODate))
                                         : QJsonValue()},
            });
        context.out << QJsonDocument(QJsonObject{{u"camera"_qs, session.device().displayName()},
                                                 {u"port"_qs, session.device().port},
                                                 {u"previews"_qs, session.hasPreviews()},
                                                 {u"items"_qs, array}})
                           .toJson(QJsonDocument::Indented);
    } else {
        // Path, kind, size and MIME type, tabs apart.
        for (const camera::ItemInfo &item : items)
            context.out << printable(item.path()) << "\t" << kindText(item.kind) << "\t"
                        << item.size << "\t" << item.mimeType << "\n";
    }
    // Checked last so that the items come out first. The JSON document has no error field; a
    // caller learns of a failed listing from the exit code and the error stream.
    if (!ok) {
        context.err << "clipharbor-cli: " << error << "\n";
        return cli::SomeFailed;
    }
    return cli::AllDone;
}

// The named items in the camera's list, in the order given; the missing ones are reported.
std::vector<std::pair<QString, std::optional<camera::ItemInfo>>>
lookUp(camera::CameraSession &session, const QStringList &paths, QString *error, bool *listed) {
    std::vector<camera::ItemInfo> items;
    *listed = session.listItems(items, error);
    // The entries hold copies, since the camera's list ends with this function. Each path given
    // gets one entry, so a path named twice appears twice.
    std::vector<std::pair<QString, std::optional<camera::ItemInfo>>> found;
    for (const QString &path : paths) {
        // The whole path must match, letter case included: IMG_0001.JPG alone does not match
        // /DCIM/100CANON/IMG_0001.JPG.
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const camera::ItemInfo &i) { return i.path() == path; });
        found.emplace_back(path, item == items.cend() ? std::nullopt
                                                      : std::optional<camera::ItemInfo>(*item));
    }
    return found;
}

// Works through the items one at a time; a failed one is counted and reported, and the rest are
// still tried. Only a failed listing ends the run early, and then no JSON array is printed.
int runDownload(cli::Context &context, camera::CameraSession &session, const QStringList &paths,
                bool toList) {
    QString error;
    bool listed = false;
    const auto items = lookUp(session, paths, &error, &listed);
    // Must come before the loop: an empty optional means "not on the camera" only when the listing
    // succeeded. Otherwise items would be called missing from a camera that could not be read.
    if (!listed) {
        context.err << "clipharbor-cli: " << error << "\n";
        return cli::SomeFailed;
    }
    int failed = 0;
    QJsonArray array;
    for (const auto &[path, item] : items) {
        camera::DownloadResult result;
        // This branch sets only the error, so it counts on a new DownloadResult starting with ok
        // false.
        if (!item)
            result.error = QStringLiteral("the camera has no photo or movie %1").arg(path);
        else
            result = camera::downloadToFolder(session, *item, context.storage);
        if (!result.ok) {
            ++failed;
            context.err << "clipharbor-cli: " << printable(path) << ": " << result.error << "\n";
        }
        // The JSON array gets an object for failed items too, while plain output names only the
        // successes. The message on the error stream above is printed in both modes.
        if (context.json) {
            QJsonObject o{{u"source"_qs, path}, {u"ok"_qs, result.ok}};
            if (result.ok) {
                o[u"output"_qs] = NativePath::shown(result.path);
                // The record the photo list gets for the download.
                if (toList)
                    o[u"record"_qs] = QJsonObject{{u"fileType"_qs, kindText(item->kind)},
                                                  {u"fileName"_qs, QFileInfo(result.path).fileName()},
                                                  {u"filePath"_qs, NativePath::shown(result.path)}};
            } else {
                o[u"error"_qs] = result.error;
            }
            array.append(o);
        } else if (result.ok) {
            // With --to-list a plain line has two fields, such as Movie, a tab and the saved path;
            // without it the path stands alone.
            if (toList)
                context.out << kindText(item->kind) << "\t";
            context.out << NativePath::shown(result.path) << "\n";
        }
    }
    // Printed once after the loop, so the output is a single JSON document however many items were
    // named.
    if (context.json)
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    return failed ? cli::SomeFailed : cli::AllDone;
}

// Follows the same steps as runDownload. Only items found in the camera's list reach remove, so a
// mistyped path deletes nothing. If the second of three items fails, the third is still tried and
// the exit code is SomeFailed.
int runDelete(cli::Context &context, camera::CameraSession &session, const QStringList &paths) {
    QString error;
    bool listed = false;
    const auto items = lookUp(session, paths, &error, &listed);
    if (!listed) {
        context.err << "clipharbor-cli: " << error << "\n";
        return cli::SomeFailed;
    }
    int failed = 0;
    QJsonArray array;
    for (const auto &[path, item] : items) {
        QString reason;
        bool ok = false;
        if (!item)
            reason = QStringLiteral("the camera has no photo or movie %1").arg(path);
        else
            ok = session.remove(*item, &reason);
        // A missing item and a refused removal meet here: ok is still false in both cases and
        // reason says which it was.
        if (!ok) {
            ++failed;
            context.err << "clipharbor-cli: " << printable(path) << ": " << reason << "\n";
        }
        if (context.json)
            array.append(ok ? QJsonObject{{u"source"_qs, path}, {u"ok"_qs, true}}
                            : QJsonObject{{u"source"_qs, path}, {u"ok"_qs, false},
                                          {u"error"_qs, reason}});
        else if (ok)
            context.out << "deleted " << printable(path) << "\n";
    }
    if (context.json)
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    return failed ? cli::SomeFailed : cli::AllDone;
}

int runCamera(cli::Context &context, const QStringList &arguments) {
    QStringList args = arguments;
    cli::CameraChoice choice;
    QString error;
    // The camera options are taken out first, wherever they stand, so that the action is then the
    // first word left: --port P list becomes list.
    if (!cli::takeCameraOptions(args, choice, &error))
        return cli::usageError(context, QStringLiteral("camera: %1").arg(error));
    if (args.isEmpty())
        return cli::usageError(context, QStringLiteral("camera needs list, download or delete"));
    const QString action = args.takeFirst();
    bool toList = false, confirmed = false;
    QStringList paths;
    // Each flag counts only with its own action, so list --to-list is refused as an unknown option
    // instead of being ignored.
    for (const QString &a : std::as_const(args)) {
        if (a == u"--to-list" && action == u"download")
            toList = true;
        else if (a == u"--yes" && action == u"delete")
            confirmed = true;
        else if (a.startsWith(u"--"))
            return cli::usageError(context, QStringLiteral("camera %1: unknown option %2")
                                                .arg(action, a));
        else
            paths << a;
    }
    // Tested after the options, so a wrong action with a flag is reported for the flag: camera
    // copy --yes complains about --yes.
    if (action != u"list" && action != u"download" && action != u"delete")
        return cli::usageError(context,
                               QStringLiteral("camera: %1 is not list, download or delete")
                                   .arg(action));
    if (action == u"list" && !paths.isEmpty())
        return cli::usageError(context, QStringLiteral("camera list takes no ITEM"));
    if (action != u"list" && paths.isEmpty())
        return cli::usageError(context, QStringLiteral("camera %1 needs an ITEM "
                                                       "(a path such as /DCIM/100CANON/IMG_0001.JPG)")
                                            .arg(action));
    // Deleting from a camera cannot be undone: the command asks for it in words.
    if (action == u"delete" && !confirmed)
        return cli::usageError(context,
                               QStringLiteral("camera delete removes files from the camera for "
                                              "good; add --yes to do it"));

    // The camera is opened only after every usage check has passed, so a mistyped command never
    // touches the device.
    const std::unique_ptr<camera::CameraSession> session = cli::openCamera(choice, &error);
    if (!session) {
        context.err << "clipharbor-cli: " << error << "\n";
        return cli::SomeFailed;
    }
    if (action == u"list")
        return runList(context, *session);
    if (action == u"download")
        return runDownload(context, *session, paths, toList);
    // Only a confirmed delete gets this far, because the checks above narrowed the action to three
    // names. An action added to those checks needs its own branch before this line, or it would
    // delete.
    return runDelete(context, *session, paths);
}

// Constructing this object is what puts the command into the registry; runCamera is reached
// through the function stored here.
const cli::Registration registration{{
    QStringLiteral("camera"),
    QStringLiteral("camera [--port P] [--model M] list | download [--to-list] ITEM... | "
                   "delete --yes ITEM..."),
    QStringLiteral("a camera's photos and movies: list them, download them into the storage "
                   "location (never replacing a file), delete them from the camera"),
    runCamera,
}};

} // namespace
