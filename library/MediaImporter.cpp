#include "library/MediaImporter.h"

#include "core/MediaKinds.h"
#include "library/FolderWalk.h"
#include "metadata/Containers.h"
#include "platform/Log.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <deque>
#include <future>
#include <memory>

namespace library {
namespace {

// The readers' threads, shared by every import of the process: one per core, so that two
// imports at once do not run twice as many.
QThreadPool &readerPool() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(2000);
        return p;
    }();
    return *pool;
}

// The files of one import, read on the pool and handed over in the order they were found. At
// most kWindow files are in flight, so memory stays bounded however large the folder.
class OrderedImport {
public:
    explicit OrderedImport(const ImportTarget &target) : target_(target) { sinceDelivery_.start(); }
    ~OrderedImport() { finish(); }

    void file(const QString &path, ImportSource source) {
        Entry entry;
        entry.path = path;
        if (containers::isMedia(path)) {
            auto task = std::make_shared<std::packaged_task<IKImageItemPtr()>>(
                [path, source] { return importMediaFile(path, source); });
            entry.record = task->get_future();
            readerPool().start([task] { (*task)(); });
        }
        push(std::move(entry));
    }
    void photo(const QString &path) {
        Entry entry;
        entry.path = path;
        entry.photo = true;
        push(std::move(entry));
    }
    // Hands over every file found so far (before a change of the folder-import mirror).
    void finish() {
        while (!pending_.empty())
            deliverFront();
        deliverBatch();
    }

private:
    static constexpr std::size_t kWindow = 512;
    static constexpr qsizetype kBatch = 256;
    static constexpr qint64 kBatchMs = 100;

    struct Entry {
        QString path;
        bool photo = false;
        std::future<IKImageItemPtr> record; // invalid: no media name, skipped unread
    };

    void push(Entry entry) {
        pending_.push_back(std::move(entry));
        // Whatever is done at the front goes out now, so that a slow disk still shows progress.
        while (!pending_.empty() &&
               (pending_.size() > kWindow || !pending_.front().record.valid() ||
                pending_.front().record.wait_for(std::chrono::seconds(0)) ==
                    std::future_status::ready))
            deliverFront();
    }
    void deliverFront() {
        Entry entry = std::move(pending_.front());
        pending_.pop_front();
        if (entry.photo) {
            if (target_.foundPhoto)
                target_.foundPhoto(entry.path);
        } else if (IKImageItemPtr record = entry.record.valid() ? entry.record.get() : nullptr) {
            batch_.append(std::move(record));
        } else if (target_.skipped) {
            target_.skipped(entry.path);
        }
        if (batch_.size() >= kBatch || (!batch_.isEmpty() && sinceDelivery_.elapsed() >= kBatchMs))
            deliverBatch();
    }
    void deliverBatch() {
        sinceDelivery_.restart();
        if (batch_.isEmpty())
            return;
        target_.append(std::exchange(batch_, {}));
        target_.loadImported();
    }

    const ImportTarget &target_;
    std::deque<Entry> pending_;
    QList<IKImageItemPtr> batch_;
    QElapsedTimer sinceDelivery_;
};

void scanFolder(const QString &folder, const ImportTarget &target, OrderedImport &files) {
    // Depth first, in the order the file system lists the entries; a folder reached again
    // through a link cycle is not entered twice.
    walkFilesDepthFirst(folder, [&](const QString &path) {
        if (target.cancelled && target.cancelled())
            return false;
        if (target.foundPhoto && MediaKinds::isPicturePath(path))
            files.photo(path);
        else
            files.file(path, ImportSource::FolderScan);
        return true;
    });
}

} // namespace

IKImageItemPtr importMediaFile(const QString &path, ImportSource source) {
    const containers::ContainerRow *row = containers::forPath(path);
    if (!row)
        return nullptr;
    // A FIFO, socket or device with a media name would block the first read for ever (and the
    // import with it): it is skipped before anything opens it.
    if (!NativePath::isRegularFile(path)) {
        const QString kind = NativePath::specialFileKind(path);
        if (!kind.isEmpty())
            Log::line(QStringLiteral("Skipped %1: it is %2, not an ordinary file")
                          .arg(NativePath::shown(path), kind));
        return nullptr;
    }
    return row->read(path, source == ImportSource::ChosenFile ? containers::Found::ChosenFile
                                                              : containers::Found::FolderScan);
}

QStringList mediaFilesIn(const QString &folder) {
    QStringList files;
    walkFilesDepthFirst(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()),
                        [&](const QString &path) {
                            if (containers::forPath(path))
                                files << path;
                            return true;
                        });
    return files;
}

QStringList withFoldersExpanded(const QStringList &paths) {
    QStringList expanded;
    for (const QString &path : paths) {
        const QStringList found = QFileInfo(path).isDir() ? mediaFilesIn(path) : QStringList();
        expanded << (found.isEmpty() ? QStringList{path} : found);
    }
    return expanded;
}

void importFolderContents(const QString &folder, const ImportTarget &target) {
    OrderedImport files(target);
    scanFolder(folder, target, files);
}

void importMediaPaths(const QStringList &paths, const ImportTarget &target) {
    OrderedImport files(target);
    bool mirrorShowsFiles = false; // the mirror was last set for a file
    for (const QString &path : paths) {
        if (target.cancelled && target.cancelled())
            return;
        const QFileInfo info(path);
        if (info.isDir()) {
            // Scanned under its absolute, clean path, so that every record's path starts with
            // the mirror's parent path.
            const QFileInfo folder(QDir::cleanPath(info.absoluteFilePath()));
            scanFolder(folder.filePath(), target, files);
            files.finish();
            target.setFolderImport(true, folder.path());
            mirrorShowsFiles = false;
            continue;
        }
        // Files after files leave the mirror as it is, so that they are read side by side.
        if (!mirrorShowsFiles) {
            files.finish();
            target.setFolderImport(false, QString());
            mirrorShowsFiles = true;
        }
        files.file(path, ImportSource::ChosenFile);
    }
}

} // namespace library
