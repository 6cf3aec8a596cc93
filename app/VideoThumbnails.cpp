/*
 * Decodes small frames of video files on a private thread pool and keeps them in memory. The first
 * request for a file starts a decode and returns a null image; the result is then posted back to
 * the object's own thread, stored, and announced through ready(). The cache and the pending set
 * have no lock, so thumbnail() must be called on that same thread.
 */
#include "app/VideoThumbnails.h"

#include "platform/media/FfmpegModule.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace {

QImage decodeWithModule(const QString &path, int maxSide) {
    const media::ffmpeg::ModuleTable *module = media::ffmpeg::module();
    if (!module || !module->frameThumbnail)
        return {};
    return module->frameThumbnail(path, maxSide);
}

} // namespace

VideoThumbnails::VideoThumbnails(QObject *parent, Decoder decode, int maxSide)
    : QObject(parent), decode_(decode ? std::move(decode) : Decoder(decodeWithModule)),
      maxSide_(maxSide) {
    // Two at a time: enough to fill the visible rows quickly, without starving exports.
    pool_.setMaxThreadCount(2);
}

VideoThumbnails::~VideoThumbnails() {
    // Drops the decodes still queued, so that only the running ones are waited for.
    pool_.clear();
    pool_.waitForDone();
}

QString VideoThumbnails::keyOf(const QString &path) const {
    const QFileInfo info(path);
    // A file saved again gets a new key and so a new decode; the entry under its old key stays.
    return path + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QImage VideoThumbnails::thumbnail(const QString &path) {
    const QString key = keyOf(path);
    // A stored null image counts as found, so a failed decode is not repeated for the same key.
    if (const auto found = done_.constFind(key); found != done_.constEnd())
        return *found;
    if (pending_.contains(key))
        return {};
    pending_.insert(key);
    QPointer<VideoThumbnails> self(this);
    const Decoder decode = decode_;
    pool_.start([self, decode, path, key, maxSide = maxSide_] {
        const QImage image = decode(path, maxSide);
        if (!self)
            return;
        QMetaObject::invokeMethod(self, [self, path, key, image] {
            if (!self)
                return;
            self->pending_.remove(key);
            self->done_.insert(key, image);
            emit self->ready(path);
        });
    });
    return {};
}

void VideoThumbnails::waitForAll() {
    // Waits for the pool only: the results reach done_ when the event loop next runs.
    pool_.waitForDone();
}
