#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

// A notification posted by a control: its name and the posting object ("MybuttonMouseDown" with
// the pressed button). Handlers compare the object with their outlets to know who posted.
struct Notification {
    QString name;
    QObject *object = nullptr;
    QVariantMap userInfo;
};

// The default notification centre. Handlers always run on the main thread: a post from the main
// thread calls them at once, in subscription order; a post from another thread is queued to it.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Subscribes `handler` to `name` from any sender (sender null) or from one sender only. The
    // subscription ends when `observer` is destroyed or removeObserver() is called with it.
    void addObserver(QObject *observer, const QString &name, Handler handler,
                     QObject *sender = nullptr);
    void removeObserver(QObject *observer);
    void post(const QString &name, QObject *object, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Entry {
        QPointer<QObject> observer;
        QString name;
        QPointer<QObject> sender;
        bool anySender = true;
        Handler handler;
    };
    void deliver(const Notification &note);

    std::vector<Entry> entries_;
};
