#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>

// Frames of listed videos for the media table's Name column, decoded off the main thread by the
// FFmpeg module and kept by path and modification time. Until a frame is ready the table shows
// the file's icon.
class VideoThumbnails : public QObject {
    Q_OBJECT
public:
    // `decode` makes the picture (tests put their own in; the default asks the FFmpeg module).
    using Decoder = std::function<QImage(const QString &path, int maxSide)>;
    // `maxSide`: the longest side of the frames made (the table's 32 pixels are 16 points at up
    // to twice the pixel density).
    explicit VideoThumbnails(QObject *parent = nullptr, Decoder decode = {}, int maxSide = 32);
    ~VideoThumbnails() override;

    // The frame of `path` if it is ready; otherwise null, and a decode is started (once).
    QImage thumbnail(const QString &path);
    // Waits for the decodes started so far (tests).
    void waitForAll();

signals:
    // On the main thread, when the frame of `path` is ready (or known to be unavailable).
    void ready(const QString &path);

private:
    QString keyOf(const QString &path) const;

    Decoder decode_;
    int maxSide_ = 32;
    QThreadPool pool_;
    QHash<QString, QImage> done_; // by path and modification time; null: no frame
    QSet<QString> pending_;
};
