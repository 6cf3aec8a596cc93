/*
 * Keeps one process-wide workspace behind a mutex and implements both kinds of it: one that asks
 * the desktop to show things and one that only notes the requests. Callers get a copy of the
 * shared pointer and use it after the lock is released, so their object stays alive even when
 * another thread installs a replacement meanwhile.
 */
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace {

// Built on first use and returned by reference so that setShared can assign to it; the caller must
// hold sharedMutex().
std::shared_ptr<Workspace> &sharedSlot() {
    static std::shared_ptr<Workspace> slot = std::make_shared<DesktopWorkspace>();
    return slot;
}

QMutex &sharedMutex() {
    static QMutex mutex;
    return mutex;
}

} // namespace

std::shared_ptr<Workspace> Workspace::shared() {
    QMutexLocker lock(&sharedMutex());
    return sharedSlot();
}

void Workspace::setShared(std::shared_ptr<Workspace> workspace) {
    QMutexLocker lock(&sharedMutex());
    // Null puts a fresh desktop workspace back, so shared() never hands out null.
    sharedSlot() = workspace ? std::move(workspace) : std::make_shared<DesktopWorkspace>();
}

bool DesktopWorkspace::selectFile(const QString &path, const QString &rootFolder) {
    const QString target = path.isEmpty() ? rootFolder : path;
    if (target.isEmpty())
        return false;
    // A headless machine has no session bus: fall back to opening the folder, quietly.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(target).toString()} << QString();
        // Waits at most two seconds; an error or a timeout falls through to opening the folder.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QFileInfo info(target);
    // For "/a/b.wav" this opens "/a"; a folder opens itself.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool DesktopWorkspace::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool RecordingWorkspace::selectFile(const QString &path, const QString &rootFolder) {
    QMutexLocker lock(&mutex_);
    reveals_.append({path, rootFolder});
    return true;
}

bool RecordingWorkspace::openUrl(const QUrl &url) {
    QMutexLocker lock(&mutex_);
    urls_.append(url);
    return true;
}

QList<RecordingWorkspace::Reveal> RecordingWorkspace::reveals() const {
    QMutexLocker lock(&mutex_);
    return reveals_;
}

QList<QUrl> RecordingWorkspace::openedUrls() const {
    QMutexLocker lock(&mutex_);
    return urls_;
}
