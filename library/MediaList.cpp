/*
 * Runs imports on worker threads and gathers their records into one list on the main thread.
 * startImport wraps each kind of hand-over in a queued call, so counters, folder state and records
 * change without a lock; the atomic cancel flag is what both sides touch directly. Appending
 * announces nothing by itself: flushRefresh compares the list's size with shownRows_ and announces
 * the difference, when the timer fires or an import ends.
 */
#include "library/MediaList.h"

#include "core/MediaKinds.h"
#include "library/MediaImporter.h"
#include "metadata/Containers.h"
#include "platform/NativePath.h"
#include "platform/index/MetadataIndex.h"

#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>

MediaList::MediaList(QObject *parent) : QObject(parent) {
    // Single-shot, and started only when idle: the first request begins the wait and later ones do
    // not extend it, so a steady stream of records cannot hold the table back.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(RefreshIntervalMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &MediaList::flushRefresh);
}

MediaList::~MediaList() {
    // The flag is raised before the wait, which would otherwise last for the whole import. The
    // wait must end before QObject deletes its children, since destroying a running QThread aborts
    // the program.
    cancelImports();
    for (const QPointer<QThread> &worker : std::as_const(workers_)) {
        if (worker)
            worker->wait();
    }
}

void MediaList::startImport(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    // Only an idle list starts new totals; an import begun while another runs adds to the same
    // counts.
    if (running_ == 0)
        counts_ = {};
    // Every hand-over is a queued call to this object on the main thread: the worker never
    // touches the list, and the calls arrive in the order the worker made them.
    library::ImportTarget target;
    target.append = [this](QList<IKImageItemPtr> records) {
        QMetaObject::invokeMethod(
            this,
            [this, records = std::move(records)] {
                for (const IKImageItemPtr &record : records) {
                    ++counts_.media;
                    if (!record->readError().isEmpty())
                        ++counts_.unreadable;
                    append(record);
                }
            },
            Qt::QueuedConnection);
    };
    target.skipped = [this](const QString &) {
        QMetaObject::invokeMethod(
            this, [this] { ++counts_.skipped; }, Qt::QueuedConnection);
    };
    target.setFolderImport = [this](bool folder, const QString &parentPath) {
        QMetaObject::invokeMethod(
            this,
            [this, folder, parentPath] {
                importLocalFolder_ = folder;
                importLocalPath_ = parentPath;
            },
            Qt::QueuedConnection);
    };
    target.foundPhoto = [this](const QString &path) {
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                ++counts_.photos;
                emit photoFound(path);
            },
            Qt::QueuedConnection);
    };
    // The worker holds its own reference to the flag, so it still sees the stop after
    // cancelImports has replaced the member.
    target.cancelled = [cancel = cancel_] { return cancel->load(); };
    target.loadImported = [this] {
        QMetaObject::invokeMethod(
            this, [this] { scheduleRefresh(); }, Qt::QueuedConnection);
    };

    // The importer is copied into the thread, so a later setImporter affects only later imports.
    QThread *worker =
        QThread::create([paths, target, importer = importer_] { importer(paths, target); });
    worker->setParent(this);
    ++running_;
    // finished is emitted by the worker after its last hand-over, so this queued slot runs after
    // every record of the import has been appended.
    connect(
        worker, &QThread::finished, this,
        [this, worker] {
            workers_.removeAll(worker);
            worker->deleteLater();
            importEnded();
        },
        Qt::QueuedConnection);
    workers_.append(worker);
    worker->start();
}

void MediaList::cancelImports() {
    *cancel_ = true;
    // Running imports keep the old flag, now true. Without a fresh one, every later import would
    // start out cancelled.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
}

void MediaList::importEnded() {
    --running_;
    // The last rows are announced before importsFinished, so its listeners find the table up to
    // date.
    flushRefresh();
    if (running_ == 0)
        emit importsFinished();
}

// With nothing running, no importsFinished would come to quit the loop, hence the early return.
void MediaList::waitForImports() {
    // Sleeps until the next hand-over arrives; the last import's end quits the loop.
    if (running_ == 0)
        return;
    QEventLoop loop;
    connect(this, &MediaList::importsFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

void MediaList::append(IKImageItemPtr record) {
    if (record)
        items_.append(std::move(record));
}

void MediaList::clear() {
    items_.clear();
    shownRows_ = 0;
    emit refreshed();
}

void MediaList::removeRows(const QList<qsizetype> &rows) {
    QList<qsizetype> sorted = rows;
    // Descending order keeps the rows still to be removed at their positions, and brings
    // duplicates together for unique. Rows 1, 3, 3 become 3, 1; a second removal at 3 would take
    // the neighbour that moved up.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const qsizetype row : sorted) {
        if (row >= 0 && row < items_.size())
            items_.removeAt(row);
    }
    // With 10 rows announced and 2 removed, this becomes 8. Left at 10, the next two appended rows
    // would go unannounced.
    shownRows_ = std::min(shownRows_, items_.size());
    emit refreshed();
}

void MediaList::scheduleRefresh() {
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
}

void MediaList::flushRefresh() {
    refreshTimer_.stop();
    if (items_.size() > shownRows_) {
        // With 5 rows announced and 8 in the list, the signal carries 5 and 7, both inclusive.
        // shownRows_ moves first, so a slot that flushes again does not repeat them.
        const qsizetype first = shownRows_;
        shownRows_ = items_.size();
        emit rowsAppended(first, shownRows_ - 1);
    }
    emit refreshed();
}

void importDroppedUrls(const QList<QUrl> &droppedUrls, MediaList &list) {
    for (const QUrl &url : droppedUrls) {
        const QString path = NativePath::fromUrl(url);
        // Ends the whole drop, not just this URL: if the second of three has no entry, the first
        // stays listed and the third is not looked at.
        if (!MetadataIndex::attributes(path))
            break;
        auto record = std::make_shared<IKImageItem>();
        if (const containers::ContainerRow *row = containers::forPath(path))
            record->setFileType(row->media == containers::Media::Audio ? QStringLiteral("Audio")
                                                                       : QStringLiteral("Movie"));
        record->setFileName(QFileInfo(path).fileName());
        record->setFilePath(path);
        list.append(std::move(record));
        list.setLocalMode(true);
    }
}
