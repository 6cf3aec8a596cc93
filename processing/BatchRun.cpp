/*
 * Keeps the books of one batch and decides when it is over. The worker and the completions of its
 * exports report from their own threads, so mutex_ guards the shared counts and lists, while
 * workerMutex_ guards only the thread handle. Each exportStarted raises an outstanding count that
 * exportFinished lowers, and finishIfDone delivers the report once, when that count is zero and
 * workerFinished has been called. Callbacks run with mutex_ released, so they can call back into
 * the run; waiters sleep on changed_.
 */
#include "processing/BatchRun.h"

namespace processing {

BatchRun::BatchRun(Finished whenAllDone) : whenAllDone_(std::move(whenAllDone)) {}

void BatchRun::setExportEnded(std::function<void(const BatchExport &)> ended) {
    exportEnded_ = std::move(ended);
}

BatchRun::~BatchRun() {
    std::lock_guard lock(workerMutex_);
    if (!worker_.joinable())
        return;
    // The worker holds the run while it walks; when it is the last holder, the run goes as the
    // thread ends, and a thread cannot join itself.
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}

void BatchRun::startWorker(std::function<void()> walk) {
    std::lock_guard lock(workerMutex_);
    // A thread that has ended but was not joined is still joinable, so a second walk is ignored in
    // that case too.
    if (worker_.joinable())
        return; // one worker per run
    worker_ = std::thread(std::move(walk));
}

void BatchRun::joinWorker() {
    std::lock_guard lock(workerMutex_);
    // The id check keeps the worker from joining itself, which std::thread reports as an error.
    // The mutex is held during the join, so a second caller waits as well and then finds nothing
    // left to join.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void BatchRun::cancel() {
    std::vector<std::function<void()>> stoppers;
    {
        // The flag is set and the stoppers are taken under the lock that onCancel uses, so a stop
        // is either in the swapped list or finds the flag set and is run by onCancel; none is lost
        // between the two. The swap also leaves a second cancel with nothing to stop again.
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        // Once the report has been handed over it stays as delivered, though the flag is still
        // set.
        if (!reported_)
            report_.cancelled = true;
        stoppers.swap(stoppers_);
        changed_.notify_all();
    }
    // Outside the lock: a stopped export may report its end from this thread.
    for (const auto &stop : stoppers)
        stop();
}

void BatchRun::onCancel(std::function<void()> stop) {
    {
        std::lock_guard lock(mutex_);
        if (!cancelled_) {
            stoppers_.push_back(std::move(stop));
            return;
        }
    }
    stop();
}

void BatchRun::itemProcessed() {
    std::lock_guard lock(mutex_);
    ++report_.processed;
}

int BatchRun::exportStarted(const QString &sourcePath, const QString &outputPath) {
    std::lock_guard lock(mutex_);
    ++report_.exportsStarted;
    ++outstanding_;
    exports_.append({sourcePath, outputPath, false, media::ExportStatus::Exporting, {}, {}, {}});
    // The index stays valid for the life of the run, because entries are only appended and never
    // removed.
    return int(exports_.size()) - 1;
}

void BatchRun::setProgressReader(int exportIndex, media::Exporter::ProgressReader reader) {
    std::lock_guard lock(mutex_);
    if (exportIndex >= 0 && exportIndex < exports_.size() && !exports_[exportIndex].finished)
        exports_[exportIndex].progress = std::move(reader);
}

void BatchRun::exportFinished(int exportIndex, const media::ExportResult &result,
                              const QStringList &writtenFiles) {
    std::unique_lock lock(mutex_);
    // A second end for the same export is ignored, so outstanding_ falls only once per export and
    // cannot reach zero too early.
    if (exportIndex < 0 || exportIndex >= exports_.size() || exports_[exportIndex].finished)
        return;
    BatchExport &entry = exports_[exportIndex];
    entry.finished = true;
    entry.status = result.status;
    entry.error = result.error;
    entry.writtenFiles = writtenFiles;
    entry.note = result.note;
    entry.progress = {}; // the export is gone; do not keep it alive through its reader
    --outstanding_;
    if (result.status == media::ExportStatus::Completed) {
        ++report_.exportsCompleted;
        // Written files take the place of the output path: work that wrote three pictures adds
        // three completed outputs but raises exportsCompleted by one.
        if (entry.writtenFiles.isEmpty())
            report_.completedOutputs.append(entry.outputPath);
        else
            report_.completedOutputs.append(entry.writtenFiles);
    } else
        report_.failures.append(
            {entry.sourcePath, entry.outputPath,
             result.error.isEmpty() ? QStringLiteral("the export did not complete") : result.error,
             false,
             // The worker's own work (GIF, frames) ends as failed when stopped.
             result.status == media::ExportStatus::Cancelled || cancelled_});
    if (exportEnded_) {
        // The callback gets a copy because entry refers into exports_, and another thread may
        // append to that list, moving its elements, while the lock is released.
        const BatchExport ended = entry;
        lock.unlock();
        exportEnded_(ended);
        lock.lock();
    }
    finishIfDone(lock);
}

void BatchRun::refused(const QString &sourcePath, const QString &outputPath,
                       const QString &reason) {
    std::lock_guard lock(mutex_);
    report_.failures.append({sourcePath, outputPath, reason, true});
}

void BatchRun::skipped(const QString &sourcePath, const QString &reason) {
    std::lock_guard lock(mutex_);
    report_.skipped.append({sourcePath, reason});
}

void BatchRun::workerFinished() {
    std::unique_lock lock(mutex_);
    // Needed even when no export was started. If all exports have already ended, this call
    // delivers the report; otherwise the last exportFinished does.
    workerFinished_ = true;
    finishIfDone(lock);
}

void BatchRun::finishIfDone(std::unique_lock<std::mutex> &lock) {
    changed_.notify_all();
    // With the worker done and two exports outstanding, the first to end leaves a count of 1 and
    // returns here, and the second goes on to deliver.
    if (!workerFinished_ || outstanding_ > 0 || reported_)
        return;
    // Set before the lock is released, so that no other thread can deliver a second report while
    // the callback runs.
    reported_ = true;
    const BatchReport report = report_;
    Finished whenAllDone = whenAllDone_;
    lock.unlock();
    if (whenAllDone)
        whenAllDone(report);
    lock.lock();
    // Set only after the callback has returned, so waitUntilDone also waits for the callback's
    // work. The lock is held again on return, as the callers expect.
    delivered_ = true;
    changed_.notify_all();
}

int BatchRun::processedCount() const {
    std::lock_guard lock(mutex_);
    return report_.processed;
}

bool BatchRun::isWorkerFinished() const {
    std::lock_guard lock(mutex_);
    return workerFinished_;
}

int BatchRun::outstandingExports() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

QList<BatchExport> BatchRun::exports() const {
    std::lock_guard lock(mutex_);
    return exports_;
}

BatchReport BatchRun::report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

void BatchRun::waitForWorker() const {
    std::unique_lock lock(mutex_);
    // This waits for the end of the walk only; exports may still be outstanding and the thread
    // itself may not have ended.
    changed_.wait(lock, [this] { return workerFinished_; });
}

void BatchRun::waitUntilDone() const {
    std::unique_lock lock(mutex_);
    // Must not be called from the batchFinished callback: delivered_ is set only after that
    // callback returns, so the wait would never end.
    changed_.wait(lock, [this] { return delivered_; });
}

} // namespace processing

namespace processing {

bool BatchRun::waitUntilDoneFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Other changes to the run wake this wait too; the predicate sends it back to sleep for the
    // rest of the time limit.
    return changed_.wait_for(lock, timeout, [this] { return delivered_; });
}

} // namespace processing
