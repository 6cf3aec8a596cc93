#pragma once

#include "core/IKImageItem.h"
#include "library/MediaImporter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// The media list: the ordered records that the media table shows row for row, owned and changed
// on the main thread only. Imports run on workers of their own (the files read on a shared pool);
// the new records reach the list in batches by queued calls, so the list grows while a folder is
// read, and the table's refreshes are coalesced to a few per second.
class MediaList : public QObject {
    Q_OBJECT

public:
    explicit MediaList(QObject *parent = nullptr);
    // Stops the imports still running after their current file and waits for them; their
    // undelivered records are dropped.
    ~MediaList() override;

    const QList<IKImageItemPtr> &items() const { return items_; }
    qsizetype size() const { return items_.size(); }
    IKImageItemPtr at(qsizetype row) const { return items_.value(row); }

    // Set when the last entry an import handed over was a folder: the folder's parent path.
    bool folderImported() const { return importLocalFolder_; }
    const QString &importParent() const { return importLocalPath_; }
    // Set by the panel import and the table drop.
    bool localMode() const { return localMode_; }
    void setLocalMode(bool value) { localMode_ = value; }

    // Starts an import of `paths` (files and folders) on a new worker; several may run at once,
    // and their records interleave. Nothing happens for an empty list.
    void startImport(const QStringList &paths);
    // Reads an import's paths on the import's own worker: library::importMediaPaths unless the
    // program set its own (the window sets the application service's import).
    using Importer = std::function<void(const QStringList &, const library::ImportTarget &)>;
    void setImporter(Importer importer) { importer_ = std::move(importer); }
    int runningImports() const { return running_; }
    // Asks every running import to stop after its current file (the program quits); what they
    // read so far still reaches the list.
    void cancelImports();
    // What the imports since the list was last idle found: media files listed, pictures handed to
    // the photo browser, files left out (not media).
    struct ImportCounts {
        int media = 0;
        int photos = 0;
        int skipped = 0;
        int unreadable = 0; // listed, but with a read error
    };
    const ImportCounts &importCounts() const { return counts_; }
    // Runs the main thread's events until every import has ended and its records are in the list.
    void waitForImports();

    // Main thread: appends a record (the import's hand-over, and the table drop).
    void append(IKImageItemPtr record);
    void clear();
    void removeRows(const QList<qsizetype> &rows);

    // Asks for a refresh of the table; refreshes are coalesced to one per refresh interval.
    void scheduleRefresh();
    static constexpr int RefreshIntervalMs = 250;

signals:
    // Rows first..last were appended since the last refresh.
    void rowsAppended(qsizetype first, qsizetype last);
    // The table should show the list as it now is (after appends, removals and clearing).
    void refreshed();
    // Every import has ended.
    void importsFinished();
    // A folder import found a picture, which goes to the photo browser instead of this list.
    void photoFound(const QString &path);

private:
    Importer importer_ = library::importMediaPaths;
    void flushRefresh();
    void importEnded();

    QList<IKImageItemPtr> items_;
    bool importLocalFolder_ = false;
    QString importLocalPath_;
    bool localMode_ = false;
    int running_ = 0;
    qsizetype shownRows_ = 0; // rows already announced by rowsAppended
    QTimer refreshTimer_;
    QList<QPointer<QThread>> workers_;
    // The stop flag of the imports started since the last cancelImports.
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    ImportCounts counts_;
};

// The handler of "NSDragOperationMediaNote": a record per dropped URL (kind by extension, name
// and path only), appended in order; stops at the first file the metadata index has no entry
// for. Sets the local mode; does not refresh the table.
void importDroppedUrls(const QList<QUrl> &droppedUrls, MediaList &list);
