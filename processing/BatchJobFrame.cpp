/*
 * Takes a batch of selected media items through one job and brings the batch to its end.
 * runProcessingAction checks the selection, makes the run and enters runBatchWorker, directly or
 * on the run's thread; that loop builds one BatchContext and hands it to the job with each
 * selected item. Through the context a job picks and claims output names, starts exports and
 * records refusals, and the context passes the bookkeeping on to the run. Exports may outlast the
 * loop, so the end of the walk only ends the progress indicator, while the batch report waits for
 * the last export.
 */
#include "processing/BatchJobFrame.h"

#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

namespace processing {

namespace {

void onMainThreadAndWait(const WindowHooks &hooks, const std::function<void()> &call) {
    if (hooks.runOnMainThread) {
        hooks.runOnMainThread(call);
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so the application's own thread
    // makes the call directly, as does a program without an application object. From another
    // thread the call returns only once the application's thread has processed it, so that thread
    // must be running its event loop.
    if (!application || QThread::currentThread() == application->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(application, call, Qt::BlockingQueuedConnection);
}

} // namespace

BatchContext::BatchContext(const BatchInput &input, media::Exporter &exporter, BatchRun &run)
    : input_(input), exporter_(exporter), run_(run) {}

void BatchContext::reveal(const QString &path) const {
    if (input_.workspace)
        input_.workspace->selectFile(path, input_.storageLocation);
}

void BatchContext::startExport(const media::ExportRequest &request,
                               media::Exporter::Completion onEnd) {
    const int index = run_.exportStarted(request.sourcePath, request.outputPath);
    // The export is recorded before this check, so a cancelled batch still shows it:
    // exportsStarted rises by one, the outstanding count goes up and down again, and one failure
    // marked as cancelled is added.
    if (run_.isCancelled()) {
        const media::ExportResult cancelled{media::ExportStatus::Cancelled,
                                            QStringLiteral("the batch was cancelled")};
        run_.exportFinished(index, cancelled);
        if (onEnd)
            onEnd(cancelled);
        return;
    }
    // The completion holds the run, so that it outlives its exports even when nobody else
    // follows the batch.
    std::shared_ptr<BatchRun> run = run_.shared_from_this();
    // Held weakly, so that a copy of this callback does not itself keep the run alive. A stop that
    // arrives after the run is gone is dropped.
    const auto cancellable = [weak = std::weak_ptr<BatchRun>(run)](media::Exporter::Stop stop) {
        if (const auto held = weak.lock())
            held->onCancel(std::move(stop));
    };
    auto reader = exporter_.start(
        request,
        [run, index, onEnd = std::move(onEnd)](const media::ExportResult &result) {
            run->exportFinished(index, result);
            if (onEnd)
                onEnd(result);
        },
        cancellable);
    // The export may already have ended by now, since its reader only exists once start has
    // returned; the run ignores a reader for a finished entry.
    run_.setProgressReader(index, std::move(reader));
}

int BatchContext::beginWork(const QString &sourcePath, const QString &outputPath,
                            media::Exporter::ProgressReader progress) {
    // The returned index must reach finishWork, or the outstanding count never falls back to zero
    // and the batch never reports its end. No stop is registered for this work; it learns of a
    // cancel through cancelFlag.
    const int index = run_.exportStarted(sourcePath, outputPath);
    run_.setProgressReader(index, std::move(progress));
    return index;
}

void BatchContext::finishWork(int index, const media::ExportResult &result,
                              const QStringList &writtenFiles) {
    run_.exportFinished(index, result, writtenFiles);
}

void BatchContext::refuse(const QString &sourcePath, const QString &outputPath,
                          const QString &reason) {
    run_.refused(sourcePath, outputPath, reason);
}

void BatchContext::skip(const QString &sourcePath, const QString &reason) {
    run_.skipped(sourcePath, reason);
}
QString BatchContext::freeOutput(const QString &outputPath) const {
    if (!input_.keepEarlierResults)
        return outputPath;
    // Names claimed by earlier items count as taken too, because their files may not be on disk
    // yet. The name found is not reserved here; that takes a call to claimOutput.
    return NativePath::freeName(outputPath, [this](const QString &candidate) {
        return claimed_.contains(QFileInfo(candidate).absoluteFilePath());
    });
}

bool BatchContext::claimOutput(const QString &outputPath) {
    // The absolute path is the key, in the same form freeOutput looks up, so relative and absolute
    // spellings of one path match. A claim lasts as long as the context, even when its export
    // fails.
    const QString key = QFileInfo(outputPath).absoluteFilePath();
    if (claimed_.contains(key))
        return false;
    claimed_.insert(key);
    return true;
}

const NativePath::PlaceSet &BatchContext::listedFiles() {
    // Built on first use and then kept. It covers the whole list, not just the selected rows, so
    // an unselected file is protected from being overwritten as well.
    if (!listed_) {
        listed_.emplace();
        for (const IKImageItemPtr &item : input_.items)
            if (item)
                listed_->add(item->filePath());
    }
    return *listed_;
}

bool prepareOutput(const IKImageItem &item, const QString &path, BatchContext &context) {
    if (context.storageLocation().isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath()); // a failure shows in the export
        return true;
    }
    QString error;
    // A failure is recorded as a refusal right here, so a job that gets false has nothing more to
    // report for the item.
    if (NativePath::makeFolderBelow(context.storageLocation(), QFileInfo(path).absolutePath(),
                                    &error))
        return true;
    context.refuse(item.filePath(), path, error);
    return false;
}

void finishBatch(const WindowHooks &hooks) {
    if (hooks.endProgress)
        hooks.endProgress();
}

void runBatchWorker(const BatchInput &input, const WindowHooks &hooks, media::Exporter &exporter,
                    BatchRun &run, const BatchJob &job) {
    // The selection is read once; the list is the snapshot the action was given, so an edit of
    // the window's list while the worker runs cannot move items under it.
    const QSet<int> selected(input.selectedRows.begin(), input.selectedRows.end());
    BatchContext context(input, exporter, run);
    // Walking the list and testing the set gives list order and at most one run per item, whatever
    // the selection holds: rows {5, 1, 1} on a list of four items run item 1 once, and row 5 is
    // never reached.
    for (int i = 0; i < input.items.size(); ++i) {
        if (!selected.contains(i))
            continue;
        const IKImageItemPtr &item = input.items.at(i);
        if (!item)
            continue;
        // The loop goes on after a cancel instead of breaking off, so that each remaining selected
        // item gets its skipped entry.
        if (run.isCancelled()) {
            run.skipped(item->filePath(), kCancelledReason);
            continue;
        }
        // Only a job that returns true raises processedCount, so after a refused first item the
        // next one still sees a count of 0.
        if (job(*item, context))
            run.itemProcessed();
    }
    // The hooks can be captured by reference because this call waits. It comes before
    // workerFinished, which may deliver the final report and wake those waiting for the batch.
    onMainThreadAndWait(hooks, [&hooks] { finishBatch(hooks); });
    run.workerFinished();
}

std::shared_ptr<BatchRun> runProcessingAction(const BatchInput &input, const WindowHooks &hooks,
                                              std::shared_ptr<media::Exporter> exporter,
                                              BatchJob job, WorkerMode mode) {
    if (input.selectedRows.isEmpty()) {
        if (hooks.showAlert)
            hooks.showAlert(noSelectionAlert());
        return nullptr;
    }
    if (hooks.startProgress)
        hooks.startProgress();
    auto run = std::make_shared<BatchRun>(hooks.batchFinished);
    // Set before the worker starts, as the setter takes no lock and exports read the callback from
    // their own threads.
    run->setExportEnded(hooks.exportEnded);
    // In this mode the walk is over when the run is returned, but its exports may still be going;
    // waitUntilDone covers those.
    if (mode == WorkerMode::CallingThread) {
        runBatchWorker(input, hooks, *exporter, *run, job);
        return run;
    }
    // The worker keeps its own copies of everything it reads and holds the run until its walk
    // is over; the run joins the thread when its last holder lets it go.
    run->startWorker([input, hooks, exporter = std::move(exporter), run, job = std::move(job)] {
        runBatchWorker(input, hooks, *exporter, *run, job);
    });
    return run;
}

} // namespace processing
