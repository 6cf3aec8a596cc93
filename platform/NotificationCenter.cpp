/*
 * Keeps a list of subscriptions and hands each posted notification to the handlers whose name and
 * sender match. post() delivers directly on the application's thread, or when there is no
 * application object, and otherwise queues the delivery to that thread. The list has no lock, so
 * subscribing and unsubscribing belong on the main thread as well.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler,
                                     QObject *sender) {
    // `anySender` is stored separately because a destroyed sender also turns its QPointer null,
    // which would otherwise look like a subscription to every sender.
    entries_.push_back(Entry{observer, name, sender, sender == nullptr, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject *observer) {
    std::erase_if(entries_, [observer](const Entry &e) { return e.observer == observer; });
}

int NotificationCenter::observerCount(const QString &name) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry &e) {
        return e.name == name && !e.observer.isNull();
    }));
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo) {
    Notification note{name, object, userInfo};
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QPointer<QObject> guard(object);
        QMetaObject::invokeMethod(
            app,
            [this, note, guard]() mutable {
                // A sender destroyed while the post was queued is delivered as none.
                note.object = guard.data();
                deliver(note);
            },
            Qt::QueuedConnection);
        return;
    }
    deliver(note);
}

void NotificationCenter::deliver(const Notification &note) {
    // Subscriptions of destroyed observers are dropped here, at the next delivery, not at the
    // moment of destruction.
    std::erase_if(entries_, [](const Entry &e) { return e.observer.isNull(); });
    // Handlers may subscribe or unsubscribe while running: walk a snapshot.
    const std::vector<Entry> snapshot = entries_;
    for (const Entry &e : snapshot) {
        // The observer is tested again because an earlier handler in this walk may have destroyed
        // it. One that was merely unsubscribed during the walk is still in the snapshot and gets
        // this notification.
        if (e.name != note.name || e.observer.isNull())
            continue;
        if (!e.anySender && e.sender.data() != note.object)
            continue;
        e.handler(note);
    }
}
