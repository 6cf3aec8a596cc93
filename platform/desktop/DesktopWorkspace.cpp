/*
 * Asks the desktop's file manager over D-Bus to show a path, falling back to QDesktopServices,
 * which also opens URLs directly.
 */
#include "platform/desktop/DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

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
        // Blocks the caller for up to two seconds; an error or timeout is no ReplyMessage, so the
        // folder fallback runs.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QFileInfo info(target);
    // A directory is opened itself, anything else through its parent: the file "/a/b.txt" gives
    // "/a", even when it no longer exists.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool DesktopWorkspace::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}
