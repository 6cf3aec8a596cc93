/*
 * Finds cameras and lists, previews, downloads and deletes their pictures and movies through
 * libgphoto2, which is opened at run time into a table of function pointers. autodetect() and
 * open() load that table and must come before anything that calls gp(). open() binds a driver, a
 * port and the device into one Handles, which the session's other methods share and the destructor
 * closes. listItems() walks the camera's folders and yields items whose folder and name are what
 * preview(), download() and remove() send back to the device. Failure shows as a false, null or
 * empty result; preview() may return a null image without touching *error.
 */
#include "platform/camera/CameraSession.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <gphoto2/gphoto2.h>

#include <algorithm>
#include <mutex>

#include <dlfcn.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace camera {
namespace {

// A hostile or broken device must not make the walk endless.
constexpr int kMaxFolderDepth = 32;
// Reaching this count ends listItems() with success, so a list of 200000 items may have been cut
// short.
constexpr qsizetype kMaxItems = 200000;

// libgphoto2 is opened when a camera is first looked for instead of being linked: the programs
// would otherwise map and relocate it, its port library and their drivers' helpers at every
// start, also for the commands that never talk to a camera.
struct Gphoto {
#define CLIPHARBOR_GPHOTO_FUNCTIONS(X)                                                             \
    X(gp_abilities_list_free)                                                                      \
    X(gp_abilities_list_get_abilities)                                                             \
    X(gp_abilities_list_load)                                                                      \
    X(gp_abilities_list_lookup_model)                                                              \
    X(gp_abilities_list_new)                                                                       \
    X(gp_camera_autodetect)                                                                        \
    X(gp_camera_exit)                                                                              \
    X(gp_camera_file_delete)                                                                       \
    X(gp_camera_file_get)                                                                          \
    X(gp_camera_file_get_info)                                                                     \
    X(gp_camera_folder_list_files)                                                                 \
    X(gp_camera_folder_list_folders)                                                               \
    X(gp_camera_init)                                                                              \
    X(gp_camera_new)                                                                               \
    X(gp_camera_set_abilities)                                                                     \
    X(gp_camera_set_port_info)                                                                     \
    X(gp_camera_unref)                                                                             \
    X(gp_context_new)                                                                              \
    X(gp_context_unref)                                                                            \
    X(gp_file_get_data_and_size)                                                                   \
    X(gp_file_new)                                                                                 \
    X(gp_file_new_from_fd)                                                                         \
    X(gp_file_unref)                                                                               \
    X(gp_list_count)                                                                               \
    X(gp_list_free)                                                                                \
    X(gp_list_get_name)                                                                            \
    X(gp_list_get_value)                                                                           \
    X(gp_list_new)                                                                                 \
    X(gp_port_info_list_free)                                                                      \
    X(gp_port_info_list_get_info)                                                                  \
    X(gp_port_info_list_load)                                                                      \
    X(gp_port_info_list_lookup_path)                                                               \
    X(gp_port_info_list_new)                                                                       \
    X(gp_result_as_string)
// X(gp_file_unref) becomes a member gp_file_unref with the type the header declares, so calls
// through the table are type-checked like direct ones. The leading :: names the header's function,
// not the member, and decltype does not evaluate it, so nothing has to be linked.
#define CLIPHARBOR_GPHOTO_POINTER(name) decltype(&::name) name = nullptr;
    CLIPHARBOR_GPHOTO_FUNCTIONS(CLIPHARBOR_GPHOTO_POINTER)
#undef CLIPHARBOR_GPHOTO_POINTER
    QString error;
};

// Returns either a table with every pointer set or one with none set and the reason in `error`,
// never a mixture. The handle is deliberately not closed, as the pointers lead into the library.
Gphoto openLibrary() {
    Gphoto gphoto;
    // The library stays loaded for the life of the process; its port functions are found
    // through it, as it links the port library.
    void *handle = dlopen("libgphoto2.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its message when read and may return null, so it is read once and the
        // library's name stands in for a missing reason.
        const char *reason = dlerror();
        gphoto.error =
            QStringLiteral("libgphoto2 cannot be loaded: %1")
                .arg(reason ? QString::fromLocal8Bit(reason) : QStringLiteral("libgphoto2.so.6"));
        return gphoto;
    }
    bool complete = true;
// Once one lookup gives null, `complete` stays false; the remaining names are still looked up,
// which does no harm.
#define CLIPHARBOR_GPHOTO_RESOLVE(name)                                                            \
    gphoto.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                       \
    complete = complete && gphoto.name;
    CLIPHARBOR_GPHOTO_FUNCTIONS(CLIPHARBOR_GPHOTO_RESOLVE)
#undef CLIPHARBOR_GPHOTO_RESOLVE
    if (!complete) {
        // Drops the pointers already found. library() tests a single pointer, so a half-filled
        // table would pass there and crash at the first missing function.
        gphoto = Gphoto();
        gphoto.error =
            QStringLiteral("libgphoto2 cannot be loaded: libgphoto2.so.6 lacks a function");
    }
    return gphoto;
}

// The table when every function was found, else null with the reason in *error.
const Gphoto *library(QString *error) {
    // The first caller loads the library while concurrent callers wait. The outcome is kept for
    // the life of the process, a failure too: installing the library later has no effect until a
    // restart.
    static std::once_flag once;
    static Gphoto gphoto;
    std::call_once(once, [] { gphoto = openLibrary(); });
    // One pointer can stand for the whole table because openLibrary() fills all of them or none.
    if (!gphoto.gp_context_new) {
        if (error)
            *error = gphoto.error;
        return nullptr;
    }
    return &gphoto;
}

// Only called once library() has succeeded (every session starts in autodetect() or open()).
const Gphoto &gp() {
    // Dereferences without a check, so a new entry point that needs no session must call
    // library(error) itself first, as autodetect() does.
    return *library(nullptr);
}

// The deleters go through gp() because the library is not linked. unique_ptr skips them for null,
// so an empty owner never reaches the library.
struct ContextFree {
    void operator()(GPContext *c) const { gp().gp_context_unref(c); }
};
struct CameraFree {
    void operator()(Camera *c) const { gp().gp_camera_unref(c); }
};
struct ListFree {
    void operator()(CameraList *l) const { gp().gp_list_free(l); }
};
struct FileFree {
    void operator()(CameraFile *f) const { gp().gp_file_unref(f); }
};
struct AbilitiesFree {
    void operator()(CameraAbilitiesList *l) const { gp().gp_abilities_list_free(l); }
};
struct PortsFree {
    void operator()(GPPortInfoList *l) const { gp().gp_port_info_list_free(l); }
};
using ContextPtr = std::unique_ptr<GPContext, ContextFree>;

// libgphoto2 loads its camera and port drivers for every list it builds and unloads them again;
// some keep a few bytes of their start-up for the life of the process, in code that is gone by the
// time the leak checker of a sanitizer build looks. Those allocations are not counted.
class DriverLoading {
public:
#if defined(__SANITIZE_ADDRESS__)
    // Leak checking is switched off and on in matched pairs, which the scope of the object
    // guarantees on every return path. Keep that scope to the loading call alone, or real leaks
    // around it go unreported. In other builds the class is empty and does nothing.
    DriverLoading() {
        __lsan_disable();
    }
    ~DriverLoading() {
        __lsan_enable();
    }
#endif
};
using ListPtr = std::unique_ptr<CameraList, ListFree>;
using FilePtr = std::unique_ptr<CameraFile, FileFree>;

// Joins the two parts as "cannot look for cameras: reason". Both are filled in by one arg() call,
// so a "%1" inside the first is not taken for a placeholder. `what` is copied before the return,
// so callers may pass qPrintable() of a temporary.
QString failure(const char *what, int code) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromUtf8(gp().gp_result_as_string(code)));
}

// Null when the library cannot make the list; callers report that as lack of memory.
ListPtr newList() {
    CameraList *list = nullptr;
    if (gp().gp_list_new(&list) < GP_OK)
        return {};
    return ListPtr(list);
}

// A failed count is negative, so the loop does not run and the result is empty. Entries whose name
// cannot be read are left out, so the result can be shorter than the camera's list.
QStringList namesOf(CameraList *list) {
    QStringList names;
    const int count = gp().gp_list_count(list);
    for (int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (gp().gp_list_get_name(list, i, &name) >= GP_OK && name)
            names << QString::fromUtf8(name);
    }
    return names;
}

// A folder path joined with a child's name as the camera spells paths.
QString childPath(const QString &folder, const QString &name) {
    // The root already ends in a slash: "/" and "DCIM" give "/DCIM", then "100CANON" gives
    // "/DCIM/100CANON". A doubled slash would matter, as find() compares paths as plain strings.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Names the driver gives for entries must be single components; anything else is skipped.
bool plainComponent(const QString &name) {
    // A ".." would lead the walk back up to the parent, and a name holding a slash would make
    // path() ambiguous. Control characters, those below 0x20, are refused as well.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

} // namespace

// Members are destroyed in reverse order, so the camera is released before the context; keep the
// context first. `initialised` records that gp_camera_init() succeeded and gp_camera_exit() is
// therefore due.
struct CameraSession::Handles {
    ContextPtr context;
    std::unique_ptr<Camera, CameraFree> camera;
    bool initialised = false;
};

// For a "disk:" port the folder is added, because the model alone is the same for each of them:
// "disk:/media/card" loses its first 5 characters and gives "Directory Browse (/media/card)".
QString DeviceId::displayName() const {
    if (port.startsWith(u"disk:"))
        return QStringLiteral("%1 (%2)").arg(model, QDir::toNativeSeparators(port.mid(5)));
    return model;
}

// Put together on each call, in the same spelling that find() expects.
QString ItemInfo::path() const {
    return childPath(folder, name);
}

// The MIME type goes before the name: "image/jpeg" is a picture even when the file is called
// a.mov. An empty type, or one that is neither image nor video, leaves the choice to the
// extension. No value means neither kind, and listItems() drops such files.
std::optional<ItemKind> kindOf(const QString &mimeType, const QString &fileName) {
    const QString mime = mimeType.toLower();
    if (mime.startsWith(u"image/"))
        return ItemKind::Picture;
    if (mime.startsWith(u"video/"))
        return ItemKind::Movie;
    // Drivers that do not know a type say "application/octet-stream"; the name then decides.
    static const QStringList pictures = {
        u"jpg"_qs, u"jpeg"_qs, u"png"_qs, u"tif"_qs, u"tiff"_qs, u"heic"_qs, u"heif"_qs, u"dng"_qs,
        u"cr2"_qs, u"cr3"_qs,  u"nef"_qs, u"arw"_qs, u"orf"_qs,  u"rw2"_qs,  u"raf"_qs,  u"pef"_qs};
    // Entries in both lists are lower case and without the dot, to match the extension as prepared
    // below.
    static const QStringList movies = {u"mov"_qs, u"mp4"_qs, u"m4v"_qs,
                                       u"avi"_qs, u"mts"_qs, u"3gp"_qs};
    // The suffix is what follows the last dot, so IMG_0001.CR2 gives "cr2" and a picture. A name
    // without a dot gives an empty extension, which is in neither list.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (pictures.contains(extension))
        return ItemKind::Picture;
    if (movies.contains(extension))
        return ItemKind::Movie;
    return std::nullopt;
}

// An empty result tells open() to find the model by autodetection.
QString defaultModelFor(const QString &port) {
    return port.startsWith(u"disk:") ? QStringLiteral("Directory Browse") : QString();
}

// Takes the device from the environment. An empty port counts as unset. The port "disk:/tmp/dcim"
// without a model gives the model "Directory Browse"; any other port without one keeps an empty
// model, which open() then looks up.
std::optional<DeviceId> portOverride() {
    const QString port = qEnvironmentVariable("CLIPHARBOR_CAMERA_PORT");
    if (port.isEmpty())
        return std::nullopt;
    QString model = qEnvironmentVariable("CLIPHARBOR_CAMERA_MODEL");
    if (model.isEmpty())
        model = defaultModelFor(port);
    return DeviceId{model, port};
}

// The body runs before handles_ is destroyed, so camera and context are still alive for the exit
// call. A session that open() gives up half-way also ends here, with `initialised` still false,
// and skips it.
CameraSession::~CameraSession() {
    if (handles_ && handles_->initialised)
        gp().gp_camera_exit(handles_->camera.get(), handles_->context.get());
}

// An empty list can mean failure or simply no camera; *error is written just for a failure, so
// pass in an empty string to tell them apart.
std::vector<DeviceId> CameraSession::autodetect(QString *error) {
    std::vector<DeviceId> devices;
    if (!library(error))
        return devices;
    ContextPtr context(gp().gp_context_new());
    ListPtr list = newList();
    if (!context || !list) {
        *error = QStringLiteral("out of memory");
        return devices;
    }
    int result;
    {
        const DriverLoading loading;
        result = gp().gp_camera_autodetect(list.get(), context.get());
    }
    if (result < GP_OK) {
        *error = failure("cannot look for cameras", result);
        return devices;
    }
    const int count = gp().gp_list_count(list.get());
    for (int i = 0; i < count; ++i) {
        // In each list entry the name is the model and the value is the port.
        const char *model = nullptr, *port = nullptr;
        if (gp().gp_list_get_name(list.get(), i, &model) < GP_OK ||
            gp().gp_list_get_value(list.get(), i, &port) < GP_OK || !model || !port)
            continue;
        // Hubs and cards that only look like cameras report "usb:" alone.
        if (QByteArrayView(port) == "usb:")
            continue;
        // Both strings belong to the list, which is freed on return, so they are copied here.
        devices.push_back({QString::fromUtf8(model), QString::fromUtf8(port)});
    }
    return devices;
}

// Sets up the context and camera, then the model, its driver and the port, and connects last. Each
// early return destroys the session, which releases whatever it holds by then. `error` must point
// to a string.
std::unique_ptr<CameraSession> CameraSession::open(const DeviceId &device, QString *error) {
    if (!library(error))
        return nullptr;
    std::unique_ptr<CameraSession> session(new CameraSession);
    session->device_ = device;
    session->handles_ = std::make_unique<Handles>();
    Handles &h = *session->handles_;
    h.context.reset(gp().gp_context_new());
    Camera *camera = nullptr;
    if (!h.context || gp().gp_camera_new(&camera) < GP_OK) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    // From here h.camera owns the object; `camera` stays as a plain alias for the calls below.
    h.camera.reset(camera);

    // Without a model, the cameras found now are matched by port. The loop does not stop at a hit,
    // so the last of several on the same port wins.
    QString model = device.model;
    if (model.isEmpty()) {
        QString detectError;
        for (const DeviceId &found : autodetect(&detectError))
            if (found.port == device.port)
                model = found.model;
        if (model.isEmpty()) {
            *error = QStringLiteral("no camera found on %1").arg(device.port);
            return nullptr;
        }
        // Stored back so that the session's device carries the model actually used.
        session->device_.model = model;
    }

    CameraAbilitiesList *abilitiesList = nullptr;
    if (gp().gp_abilities_list_new(&abilitiesList) < GP_OK) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    const std::unique_ptr<CameraAbilitiesList, AbilitiesFree> abilitiesOwner(abilitiesList);
    int result;
    {
        const DriverLoading loading;
        result = gp().gp_abilities_list_load(abilitiesList, h.context.get());
    }
    if (result < GP_OK) {
        *error = failure("cannot load the camera drivers", result);
        return nullptr;
    }
    // The lookup returns an index from 0 upwards or a negative error code, so a single comparison
    // with GP_OK tells them apart. The port lookup below works alike.
    const int modelIndex =
        gp().gp_abilities_list_lookup_model(abilitiesList, model.toUtf8().constData());
    if (modelIndex < GP_OK) {
        *error = QStringLiteral("no camera driver for the model \"%1\"").arg(model);
        return nullptr;
    }
    // Filled as a copy and handed over by value, so the driver list may be freed when open()
    // returns.
    CameraAbilities abilities;
    gp().gp_abilities_list_get_abilities(abilitiesList, modelIndex, &abilities);
    gp().gp_camera_set_abilities(camera, abilities);
    // Taken from the driver's flags once, for the whole session. preview() returns at once when
    // previews_ is false; remove() does not consult deletes_.
    session->previews_ = (abilities.file_operations & GP_FILE_OPERATION_PREVIEW) != 0;
    session->deletes_ = (abilities.file_operations & GP_FILE_OPERATION_DELETE) != 0;

    GPPortInfoList *portList = nullptr;
    if (gp().gp_port_info_list_new(&portList) < GP_OK) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    // Keeps the port list alive past the last use of portInfo.
    const std::unique_ptr<GPPortInfoList, PortsFree> portsOwner(portList);
    {
        const DriverLoading loading;
        result = gp().gp_port_info_list_load(portList);
    }
    if (result < GP_OK) {
        *error = failure("cannot load the port drivers", result);
        return nullptr;
    }
    const int portIndex =
        gp().gp_port_info_list_lookup_path(portList, device.port.toUtf8().constData());
    if (portIndex < GP_OK) {
        *error = QStringLiteral("no such port: %1").arg(device.port);
        return nullptr;
    }
    GPPortInfo portInfo;
    gp().gp_port_info_list_get_info(portList, portIndex, &portInfo);
    gp().gp_camera_set_port_info(camera, portInfo);

    // Driver and port must be set before this call: without a driver, libgphoto2 would detect a
    // camera by itself and might open another one.
    result = gp().gp_camera_init(camera, h.context.get());
    if (result < GP_OK) {
        *error =
            failure(qPrintable(QStringLiteral("cannot open %1").arg(device.displayName())), result);
        return nullptr;
    }
    // Set just after a successful connection, since from now on the destructor owes the camera an
    // exit call.
    h.initialised = true;
    return session;
}

// Appends to `items` without clearing it. After a failure the items found so far remain there, so
// the return value must be checked before using them.
bool CameraSession::listItems(std::vector<ItemInfo> &items, QString *error) {
    Handles &h = *handles_;
    // Depth-first in name order, so the list reads like the camera's folders.
    struct Pending {
        QString folder;
        int depth;
    };
    // An explicit stack takes the place of recursion, so nesting on the device does not use up the
    // call stack.
    std::vector<Pending> stack{{QStringLiteral("/"), 0}};
    while (!stack.empty()) {
        // A copy, because the entry is gone after pop_back() and pushing children may move the
        // storage.
        const Pending current = stack.back();
        stack.pop_back();
        const QByteArray folder = current.folder.toUtf8();

        ListPtr files = newList();
        // A list that could not be made is turned into the library's own memory error, so both
        // failures share the one branch below.
        int result = files ? gp().gp_camera_folder_list_files(h.camera.get(), folder.constData(),
                                                              files.get(), h.context.get())
                           : GP_ERROR_NO_MEMORY;
        if (result < GP_OK) {
            *error =
                failure(qPrintable(QStringLiteral("cannot list %1").arg(current.folder)), result);
            return false;
        }
        // Sorted by character, not by number: IMG_10.JPG comes before IMG_2.JPG.
        QStringList names = namesOf(files.get());
        names.sort();
        for (const QString &name : std::as_const(names)) {
            if (!plainComponent(name))
                continue;
            CameraFileInfo info{};
            QString mime;
            // Starts with size -1 and an invalid date, both meaning unknown. When the camera gives
            // no details the item keeps them, and its name alone decides the kind;
            // downloadToFolder() sets no date from an invalid one.
            ItemInfo item{current.folder, name, {}, -1, {}, ItemKind::Picture};
            if (gp().gp_camera_file_get_info(h.camera.get(), folder.constData(),
                                             name.toUtf8().constData(), &info,
                                             h.context.get()) >= GP_OK) {
                // `fields` tells which details the driver filled in; the others must not be read
                // as values. The type is a fixed-size array, so its length is bounded in case no
                // terminator is found.
                if (info.file.fields & GP_FILE_INFO_TYPE)
                    mime = QString::fromUtf8(info.file.type,
                                             int(qstrnlen(info.file.type, sizeof info.file.type)));
                if (info.file.fields & GP_FILE_INFO_SIZE)
                    item.size = qint64(info.file.size);
                // A time of 0 counts as unknown; it would otherwise date the file to 1970.
                if ((info.file.fields & GP_FILE_INFO_MTIME) && info.file.mtime > 0)
                    item.modified = QDateTime::fromSecsSinceEpoch(info.file.mtime);
            }
            const std::optional<ItemKind> kind = kindOf(mime, name);
            if (!kind)
                continue;
            item.mimeType = mime;
            item.kind = *kind;
            items.push_back(std::move(item));
            // Checked after the push, so an initially empty list ends at exactly kMaxItems.
            if (qsizetype(items.size()) >= kMaxItems)
                return true;
        }

        // The root has depth 0. A folder at depth 32 still has its files listed above, but its
        // subfolders are not visited.
        if (current.depth >= kMaxFolderDepth)
            continue;
        ListPtr folders = newList();
        result = folders ? gp().gp_camera_folder_list_folders(h.camera.get(), folder.constData(),
                                                              folders.get(), h.context.get())
                         : GP_ERROR_NO_MEMORY;
        if (result < GP_OK) {
            *error =
                failure(qPrintable(QStringLiteral("cannot list %1").arg(current.folder)), result);
            return false;
        }
        // With 100CANON and 101CANON, 101CANON is pushed first and 100CANON last. The next pop
        // takes 100CANON, and its whole subtree is walked before 101CANON.
        QStringList children = namesOf(folders.get());
        children.sort();
        // Pushed in reverse so that the first name is walked first.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (plainComponent(*it))
                stack.push_back({childPath(current.folder, *it), current.depth + 1});
    }
    return true;
}

// Lists the whole camera on each call and picks the match, so looking up many paths is better done
// on one listItems() result. It finds just what that lists: an existing file that is neither
// picture nor movie is reported as absent.
std::optional<ItemInfo> CameraSession::find(const QString &path, QString *error) {
    // Refuses relative paths and those ending in a slash. For "/" the last slash is at 0, which
    // equals size - 1, so the root is refused too.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (!path.startsWith(u'/') || slash < 0 || slash == path.size() - 1) {
        *error =
            QStringLiteral("%1 is not a camera path such as /DCIM/100CANON/IMG_0001.JPG").arg(path);
        return std::nullopt;
    }
    std::vector<ItemInfo> items;
    if (!listItems(items, error))
        return std::nullopt;
    for (ItemInfo &item : items)
        if (item.path() == path)
            return std::move(item);
    *error = QStringLiteral("the camera has no photo or movie %1").arg(path);
    return std::nullopt;
}

// Test the image, not *error: a driver without previews, empty data and data that cannot be
// decoded all give a null image with no message.
QImage CameraSession::preview(const ItemInfo &item, QString *error) {
    if (!previews_)
        return {};
    Handles &h = *handles_;
    CameraFile *file = nullptr;
    if (gp().gp_file_new(&file) < GP_OK) {
        *error = QStringLiteral("out of memory");
        return {};
    }
    const FilePtr owner(file);
    const int result = gp().gp_camera_file_get(h.camera.get(), item.folder.toUtf8().constData(),
                                               item.name.toUtf8().constData(), GP_FILE_TYPE_PREVIEW,
                                               file, h.context.get());
    if (result < GP_OK) {
        *error = failure("no preview", result);
        return {};
    }
    // `data` points into the buffer held by `file`, and the view below does not copy it, so
    // decoding has to finish while `owner` is alive.
    const char *data = nullptr;
    unsigned long size = 0;
    if (gp().gp_file_get_data_and_size(file, &data, &size) < GP_OK || !data || size == 0)
        return {};
    // Stays null when the preview is larger than 32 MiB (33554432 bytes), which keeps a huge reply
    // away from the image decoders.
    QImage picture;
    // Decoded from memory only: the preview is never written to a shared folder.
    if (size <= 32ul * 1024 * 1024)
        picture.loadFromData(QByteArrayView(data, qsizetype(size)));
    return picture;
}

// Writes the item's full data through `fd`, which stays the caller's to close. The duplicate
// shares its file offset, so the caller's position moves as well. After a failure part of the data
// may already be written; downloadToFolder() therefore commits its staged file only after true.
bool CameraSession::download(const ItemInfo &item, int fd, QString *error) {
    Handles &h = *handles_;
    CameraFile *file = nullptr;
    // The file takes a duplicate: closing it leaves the caller's descriptor open.
    const int own = ::dup(fd);
    if (own < 0 || gp().gp_file_new_from_fd(&file, own) < GP_OK) {
        // No CameraFile has taken the duplicate over, so it is closed here. After success the file
        // closes it when `owner` lets go.
        if (own >= 0)
            ::close(own);
        *error = QStringLiteral("cannot write the downloaded file");
        return false;
    }
    const FilePtr owner(file);
    const int result = gp().gp_camera_file_get(h.camera.get(), item.folder.toUtf8().constData(),
                                               item.name.toUtf8().constData(), GP_FILE_TYPE_NORMAL,
                                               file, h.context.get());
    if (result < GP_OK) {
        *error = failure(qPrintable(QStringLiteral("cannot download %1").arg(item.path())), result);
        return false;
    }
    return true;
}

// Deletes on the device straight away. Lists fetched earlier still hold the item, so callers have
// to drop it from them or list again.
bool CameraSession::remove(const ItemInfo &item, QString *error) {
    Handles &h = *handles_;
    const int result = gp().gp_camera_file_delete(h.camera.get(), item.folder.toUtf8().constData(),
                                                  item.name.toUtf8().constData(), h.context.get());
    if (result < GP_OK) {
        *error = failure(qPrintable(QStringLiteral("cannot delete %1").arg(item.path())), result);
        return false;
    }
    return true;
}

// Draws on a grid of 96 by 96 units scaled to `side` pixels, so the shapes keep their proportions.
// With side 192, s is 2 and the card of 79 by 63 units covers 158 by 126 pixels.
QImage placeholderThumbnail(ItemKind kind, int side) {
    QImage tile(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, noise would show around the card.
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side / 96.0;
    painter.scale(s, s);
    painter.setPen(QPen(QColor(120, 114, 112), 1.5));
    painter.setBrush(QColor(80, 74, 72));
    // Runs from 8.5 to 87.5 across and 16.5 to 79.5 down, so the card is centred on (48, 48).
    // Marks drawn on it have to stay within that range.
    painter.drawRoundedRect(QRectF(8.5, 16.5, 79, 63), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 144, 140));
    if (kind == ItemKind::Movie) {
        // A play mark.
        QPainterPath play;
        // The triangle spans 34 to 62 down, which centres it on the card's middle line at 48.
        play.moveTo(40, 34);
        play.lineTo(62, 48);
        play.lineTo(40, 62);
        play.closeSubpath();
        painter.drawPath(play);
    } else {
        // A sun over a hill.
        painter.drawEllipse(QPointF(66, 34), 6, 6);
        QPainterPath hill;
        // Two peaks, at (38, 44) and (66, 54), stand on a base at 74, inside the card's lower edge
        // at 79.5.
        hill.moveTo(14, 74);
        hill.lineTo(38, 44);
        hill.lineTo(56, 64);
        hill.lineTo(66, 54);
        hill.lineTo(82, 74);
        hill.closeSubpath();
        painter.drawPath(hill);
    }
    return tile;
}

} // namespace camera
