#pragma once

#include "platform/media/Exporter.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace processing {

// The reason recorded for the items a cancelled batch never reached.
inline const QString kCancelledReason = QStringLiteral("the batch was cancelled");

// One export of a batch as the window or the command line follows it.
struct BatchExport {
    QString sourcePath;
    QString outputPath;
    bool finished = false;
    media::ExportStatus status = media::ExportStatus::Waiting;
    QString error;
    media::Exporter::ProgressReader progress; // 0 to 1 while it runs
    QStringList writtenFiles;                 // when the job wrote several files (frame pictures)
    QString note; // how the output was made, when not as the job's preset says
};

// What a batch did, once its worker has walked the list and its last export has ended.
struct BatchReport {
    int processed = 0; // items whose job ran (an export started)
    int exportsStarted = 0;
    int exportsCompleted = 0;
    QList<QString> completedOutputs; // in the order the exports completed
    // Failed and cancelled exports and refused items (an output that would replace its source).
    struct Failure {
        QString sourcePath;
        QString outputPath;
        QString error;
        bool refused = false;   // no export was started for it
        bool cancelled = false; // its export was stopped by the batch's cancel
    };
    QList<Failure> failures;
    // Items the job left alone (a sound file given to a video job), with the reason.
    struct Skipped {
        QString sourcePath;
        QString reason;
    };
    QList<Skipped> skipped;
    bool cancelled = false; // the batch was asked to stop before it ended
};

// The state of one run of a processing command: the worker's progress through the selection and
// the outstanding exports it started. Shared between the worker, the exports' completions and
// whoever follows the batch (the window's status bar, the command line, tests).
// Always made with std::make_shared: the exports' completions keep the run alive.
class BatchRun : public std::enable_shared_from_this<BatchRun> {
public:
    using Finished = std::function<void(const BatchReport &)>;

    explicit BatchRun(Finished whenAllDone = {});
    // Joins the worker thread (see startWorker) unless it is the worker itself that lets the run
    // go, at the very end of its walk.
    ~BatchRun();
    BatchRun(const BatchRun &) = delete;
    BatchRun &operator=(const BatchRun &) = delete;

    // Runs `walk` on the run's own worker thread, which the run owns and joins.
    void startWorker(std::function<void()> walk);
    // Called with each export (or the worker's own work) as it ends, after the run has recorded
    // it, on the thread that ended it. Set before the first export starts.
    void setExportEnded(std::function<void(const BatchExport &)> ended);
    // Waits for the worker thread to end; at once when there is none or it has been joined.
    void joinWorker();

    // Asks the batch to stop: the worker starts no job after the current one, and the work a job
    // does on the worker itself (the GIF and the frame pictures) stops at its next picture. The
    // exports already started are asked to stop through what they handed to onCancel.
    void cancel();
    // Runs `stop` when the run is cancelled, or at once when it already is: how an export the
    // run started is stopped (the encode ends at its next packet, its staged file is removed).
    void onCancel(std::function<void()> stop);
    bool isCancelled() const { return cancelled_.load(); }
    // The flag the worker's own work reads.
    const std::atomic<bool> *cancelFlag() const { return &cancelled_; }

    // The worker: an item's job ran, an export started or ended, the item was refused, the walk
    // is over.
    void itemProcessed();
    int exportStarted(const QString &sourcePath, const QString &outputPath);
    void setProgressReader(int exportIndex, media::Exporter::ProgressReader reader);
    // `writtenFiles`: the files of work that wrote several (frame pictures), in order.
    void exportFinished(int exportIndex, const media::ExportResult &result,
                        const QStringList &writtenFiles = {});
    void refused(const QString &sourcePath, const QString &outputPath, const QString &reason);
    void skipped(const QString &sourcePath, const QString &reason);
    void workerFinished();

    int processedCount() const;
    bool isWorkerFinished() const;
    int outstandingExports() const;
    QList<BatchExport> exports() const;
    BatchReport report() const;

    void waitForWorker() const;
    // Blocks until the worker is done, every export it started has ended and the end-of-batch
    // report has been handed over.
    void waitUntilDone() const;
    // The same with a limit; false when the batch is still running after `timeout`.
    bool waitUntilDoneFor(std::chrono::milliseconds timeout) const;

private:
    void finishIfDone(std::unique_lock<std::mutex> &lock);

    std::thread worker_;
    std::mutex workerMutex_;
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Finished whenAllDone_;
    std::function<void(const BatchExport &)> exportEnded_;
    BatchReport report_;
    QList<BatchExport> exports_;
    int outstanding_ = 0;
    bool workerFinished_ = false;
    bool reported_ = false;
    bool delivered_ = false;                      // the end-of-batch report has been handed over
    std::vector<std::function<void()>> stoppers_; // see onCancel
};

} // namespace processing
