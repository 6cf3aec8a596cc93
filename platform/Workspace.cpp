/*
 * Appends every reveal and link request to a list under one mutex and hands out copies of the
 * lists, so several threads may record and read at once.
 */
#include "platform/Workspace.h"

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
