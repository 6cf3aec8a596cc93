#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <memory>

// The desktop workspace: reveal a produced file in the file viewer, open a web or mail address.
// The window makes the desktop one (platform/desktop) and hands it to every command through its
// context; the command line and the tests hand a recording one.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Shows `path` selected in the file viewer; `rootFolder` is the folder the viewer starts from
    // (the storage location). Returns false when nothing could be shown.
    virtual bool selectFile(const QString &path, const QString &rootFolder) = 0;
    // Opens a web address in the browser or a mailto: address in the mail program.
    virtual bool openUrl(const QUrl &url) = 0;
};

// Records every request and opens nothing (tests and the command line).
class RecordingWorkspace : public Workspace {
public:
    struct Reveal {
        QString path;
        QString rootFolder;
    };
    bool selectFile(const QString &path, const QString &rootFolder) override;
    bool openUrl(const QUrl &url) override;

    QList<Reveal> reveals() const;
    QList<QUrl> openedUrls() const;

private:
    mutable QMutex mutex_;
    QList<Reveal> reveals_;
    QList<QUrl> urls_;
};
