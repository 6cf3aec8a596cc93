#include "photo/ThumbnailCache.h"

#include "platform/image/ImageSource.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace photo {

ThumbnailCache::ThumbnailCache(QSize bound, QObject *parent) : QObject(parent), bound_(bound) {
    // Leaves a core for the window and the imports.
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

ThumbnailCache::~ThumbnailCache() {
    pool_.clear();
    pool_.waitForDone();
}

std::optional<QImage> ThumbnailCache::thumbnail(const QString &path) {
    const QDateTime modified = QFileInfo(path).lastModified();
    const auto found = entries_.constFind(path);
    if (found != entries_.cend() && found->modified == modified)
        return found->pending ? std::nullopt : std::optional<QImage>(found->image);
    entries_.insert(path, Entry{modified, QImage(), true});
    ++started_;
    ++pending_;
    const QSize bound = bound_;
    QPointer<ThumbnailCache> self(this);
    pool_.start([self, path, modified, bound] {
        QImage image;
        if (const auto source = image::ImageSource::fromFile(path))
            image = source->picture(bound);
        // The result is kept on the cache's thread; a cache gone by then drops it.
        QMetaObject::invokeMethod(
            qApp,
            [self, path, modified, image] {
                if (!self)
                    return;
                --self->pending_;
                auto entry = self->entries_.find(path);
                // A newer request for a changed file supersedes this result.
                if (entry == self->entries_.end() || entry->modified != modified)
                    return;
                entry->image = image;
                entry->pending = false;
                emit self->ready(path);
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void ThumbnailCache::waitForDecodes() {
    while (pending_ > 0) {
        pool_.waitForDone();
        QCoreApplication::processEvents();
    }
}

} // namespace photo
