#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <optional>

// The photo browser's thumbnails: decoded on worker threads, kept by path and modification time,
// so that a file changed on disk is decoded again and an unchanged one never twice.
namespace photo {

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailCache(QSize bound, QObject *parent = nullptr);
    // Waits for the decodes still running; their results are dropped.
    ~ThumbnailCache() override;

    // The thumbnail of the file as it is now (a null image when it cannot be decoded); none
    // while it is being decoded, and `ready` follows.
    std::optional<QImage> thumbnail(const QString &path);
    // Runs until every decode asked for has ended and its result is kept (tests, screenshots).
    void waitForDecodes();
    int decodesStarted() const { return started_; }

signals:
    void ready(const QString &path);

private:
    struct Entry {
        QDateTime modified;
        QImage image;
        bool pending = true;
    };
    QSize bound_;
    QHash<QString, Entry> entries_;
    QThreadPool pool_;
    int started_ = 0;
    int pending_ = 0;
};

} // namespace photo
