/*
 * Keeps the list of connected cameras current and runs their slow work away from the window.
 * Requests made on a CameraDevice go through post() to the Worker, whose calls run one after the
 * other on the camera thread; results come back through toMain() and toDevice() as queued calls
 * that update the devices and emit their signals. Requests carry copies, a serial and an item
 * index instead of pointers to devices or items, and the answer finds its target again by them.
 * start() has to come first, since work posted before it is dropped.
 */
#include "platform/camera/DeviceBrowser.h"

#include "platform/Log.h"

#include <QDir>
#include <QThread>
#include <QTimer>

#include <map>

namespace camera {

// Everything that touches libgphoto2 in the window: lives on the worker thread and is called
// only there. Results go back to the browser (which outlives the thread) as queued calls; the
// browser finds the device again by its serial, so a result for a device that went away is
// dropped.
class DeviceBrowser::Worker {
public:
    explicit Worker(DeviceBrowser &browser) : browser_(browser) {}

    // Has to run on the worker thread, because a QTimer can only be started from the thread it
    // lives in; start() therefore posts this call. The timer is a child of the anchor and is
    // deleted with it.
    void startPolling(QObject *anchor, int pollMs) {
        timer_ = new QTimer(anchor);
        QObject::connect(timer_, &QTimer::timeout, anchor, [this] { poll(); });
        timer_->start(pollMs);
        poll();
    }

    void poll() {
        std::vector<DeviceId> present;
        if (const std::optional<DeviceId> named = portOverride()) {
            // A folder opened as a camera is connected while the folder is there.
            if (!named->port.startsWith(u"disk:") || QDir(named->port.mid(5)).exists())
                present.push_back(*named);
        } else {
            QString error;
            present = CameraSession::autodetect(&error);
            // A probe that keeps failing with the same text is logged once, not at every interval.
            // A good probe clears lastError_, so the failure is logged again if it returns.
            if (!error.isEmpty() && error != lastError_)
                Log::line(error);
            lastError_ = error;
        }
        // The comparison includes the order, so a mere reordering is passed on too; devicesSeen()
        // matches by id and then changes nothing.
        if (present == lastSeen_)
            return;
        lastSeen_ = present;
        toMain([present](DeviceBrowser &b) { b.devicesSeen(present); });
    }

    void open(quint64 serial, const DeviceId &id) {
        QString error;
        if (!sessions_.count(serial)) {
            std::unique_ptr<CameraSession> session = CameraSession::open(id, &error);
            if (session)
                sessions_[serial] = std::move(session);
        }
        // The flags change before the signal, so a slot already sees the new state. After a
        // failure both are false and the session can be requested again.
        toDevice(serial, [error](CameraDevice &d) {
            d.open_ = error.isEmpty();
            d.opening_ = false;
            emit d.didOpenSession(error);
        });
        const auto found = sessions_.find(serial);
        if (found == sessions_.end())
            return;
        CameraSession &session = *found->second;
        std::vector<ItemInfo> items;
        QString listError;
        session.listItems(items, &listError);
        for (ItemInfo &info : items) {
            // std::function needs a callable that can be copied, which a captured unique_ptr would
            // prevent. The item therefore crosses the threads in a shared_ptr and moves into its
            // own unique_ptr on the main thread.
            auto item = std::make_shared<CameraItem>();
            QString previewError;
            item->thumbnail = session.preview(info, &previewError);
            item->hasPreview = !item->thumbnail.isNull();
            if (!item->hasPreview)
                item->thumbnail = placeholderThumbnail(info.kind);
            // Moved last, because the preview and the placeholder above still read info.
            item->info = std::move(info);
            toDevice(serial, [item](CameraDevice &d) {
                d.items_.push_back(std::make_unique<CameraItem>(std::move(*item)));
                emit d.didAddItem(d.items_.back().get());
            });
        }
        toDevice(serial, [listError](CameraDevice &d) { emit d.didCompleteContent(listError); });
    }

    void download(quint64 serial, std::size_t index, const ItemInfo &info, const QString &folder) {
        DownloadResult result;
        if (CameraSession *session = sessionFor(serial, &result.error))
            result = downloadToFolder(*session, info, folder);
        toDevice(serial, [index, result](CameraDevice &d) {
            if (index < d.items_.size())
                emit d.didDownloadFile(d.items_[index].get(), result.path, result.error);
        });
    }

    void remove(quint64 serial, std::size_t index, const ItemInfo &info) {
        QString error;
        if (CameraSession *session = sessionFor(serial, &error))
            session->remove(info, &error);
        // A deleted item is only marked and stays in items_: taking it out would shift the indexes
        // that queued requests and answers carry.
        toDevice(serial, [index, error](CameraDevice &d) {
            if (index >= d.items_.size())
                return;
            CameraItem *item = d.items_[index].get();
            item->deleted = error.isEmpty();
            emit d.didRemoveItem(item, error);
        });
    }

    // Runs in queue order, so work posted before the device went away still finds its session.
    void close(quint64 serial) { sessions_.erase(serial); }

private:
    // The pointer holds for the current call only: a later close() on this same thread destroys
    // the session.
    CameraSession *sessionFor(quint64 serial, QString *error) {
        const auto found = sessions_.find(serial);
        if (found != sessions_.end())
            return found->second.get();
        *error = QStringLiteral("the camera has no open session");
        return nullptr;
    }

    void toMain(std::function<void(DeviceBrowser &)> work) {
        DeviceBrowser *browser = &browser_;
        QMetaObject::invokeMethod(
            browser, [browser, work = std::move(work)] { work(*browser); }, Qt::QueuedConnection);
    }

    void toDevice(quint64 serial, std::function<void(CameraDevice &)> work) {
        toMain([serial, work = std::move(work)](DeviceBrowser &b) {
            for (CameraDevice *d : std::as_const(b.devices_))
                if (d->property("serial").toULongLong() == serial)
                    return work(*d);
        });
    }

    DeviceBrowser &browser_;
    QTimer *timer_ = nullptr;
    std::vector<DeviceId> lastSeen_;
    QString lastError_;
    // Keyed by serial, not by DeviceId: a camera that was unplugged and comes back may have an
    // equal id, but it is a new device with its own session.
    std::map<quint64, std::unique_ptr<CameraSession>> sessions_;
};

namespace {
// Counts from 1, so no device gets 0, the value toULongLong() returns for a missing property.
quint64 nextSerial() {
    static quint64 serial = 0;
    return ++serial;
}
} // namespace

CameraDevice::CameraDevice(DeviceBrowser &browser, DeviceId id)
    : QObject(&browser), browser_(browser), id_(std::move(id)) {
    setProperty("serial", nextSerial());
}

void CameraDevice::requestOpenSession() {
    if (open_ || opening_)
        return;
    // Set before the worker answers, so a second request made meanwhile posts nothing.
    opening_ = true;
    const quint64 serial = property("serial").toULongLong();
    const DeviceId id = id_;
    browser_.post([serial, id](DeviceBrowser::Worker &w) { w.open(serial, id); });
}

void CameraDevice::requestDownloadFile(CameraItem *item, const QString &folder) {
    const quint64 serial = property("serial").toULongLong();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() != item)
            continue;
        // Copied here because the worker must not read an item that belongs to the main thread. A
        // pointer that is not in items_ never gets this far, and then no signal follows.
        const ItemInfo info = item->info;
        browser_.post([serial, i, info, folder](DeviceBrowser::Worker &w) {
            w.download(serial, i, info, folder);
        });
        return;
    }
}

void CameraDevice::requestDeleteFiles(const QList<CameraItem *> &items) {
    const quint64 serial = property("serial").toULongLong();
    for (CameraItem *item : items)
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item) {
                const ItemInfo info = item->info;
                // One call per item, so each gets its own result and a failure does not stop the
                // rest.
                browser_.post(
                    [serial, i, info](DeviceBrowser::Worker &w) { w.remove(serial, i, info); });
            }
}

DeviceBrowser::DeviceBrowser(QObject *parent) : QObject(parent) {}

DeviceBrowser::~DeviceBrowser() {
    if (thread_) {
        // The order matters: wait() lasts until the call in progress returns, and queued calls
        // hold a plain pointer to the worker, so it may go only after the thread has ended.
        thread_->quit();
        thread_->wait();
        // The cameras are closed here, with the thread that used them gone.
        worker_.reset();
        delete thread_;
    }
}

void DeviceBrowser::start(int pollMs) {
    if (thread_)
        return;
    worker_ = std::make_unique<Worker>(*this);
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("camera"));
    // Has no parent, since moveToThread() refuses objects that have one. It gives queued calls a
    // target on the worker thread and is deleted when that thread finishes.
    anchor_ = new QObject;
    anchor_->moveToThread(thread_);
    connect(thread_, &QThread::finished, anchor_, &QObject::deleteLater);
    thread_->start();
    post([this, pollMs](Worker &w) { w.startPolling(anchor_, pollMs); });
}

void DeviceBrowser::post(std::function<void(Worker &)> work) {
    if (!anchor_)
        return;
    Worker *worker = worker_.get();
    QMetaObject::invokeMethod(
        anchor_, [worker, work = std::move(work)] { work(*worker); }, Qt::QueuedConnection);
}

CameraDevice *DeviceBrowser::deviceFor(const DeviceId &id) const {
    for (CameraDevice *d : devices_)
        if (d->id() == id)
            return d;
    return nullptr;
}

void DeviceBrowser::devicesSeen(const std::vector<DeviceId> &present) {
    QList<CameraDevice *> gone;
    for (CameraDevice *d : std::as_const(devices_))
        if (std::find(present.cbegin(), present.cend(), d->id()) == present.cend())
            gone << d;
    // Both lists are complete before anything changes, because lastDeviceRemoved() depends on
    // them: when one camera replaces another in the same probe, it is not emitted.
    QList<DeviceId> added;
    for (const DeviceId &id : present)
        if (!deviceFor(id))
            added << id;

    for (qsizetype i = 0; i < gone.size(); ++i) {
        CameraDevice *d = gone[i];
        // Slots see a list without the device, yet can still use the device itself, which
        // deleteLater() keeps until control is back in the event loop. With two devices gone,
        // moreGoing is true for the first and false for the second.
        devices_.removeOne(d);
        const quint64 serial = d->property("serial").toULongLong();
        post([serial](Worker &w) { w.close(serial); });
        emit didRemoveDevice(d, i + 1 < gone.size());
        d->deleteLater();
    }
    if (!gone.isEmpty() && devices_.isEmpty() && added.isEmpty())
        emit lastDeviceRemoved();
    for (qsizetype i = 0; i < added.size(); ++i) {
        auto *d = new CameraDevice(*this, added[i]);
        devices_ << d;
        emit didAddDevice(d, i + 1 < added.size());
    }
}

} // namespace camera
