#pragma once

#include "core/IKImageItem.h"
#include "platform/Workspace.h"
#include "platform/media/Exporter.h"
#include "processing/BatchRun.h"
#include "processing/NoSelectionAlert.h"
#include "processing/OutputPaths.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The frame every video processing command runs in: the selection check with its alert, the
// progress indicator, a batch worker that walks the media list in list order and runs one job per
// selected item, the exports those jobs start, and the end of the batch. The window's actions
// gather their inputs and call in here; the command line and the tests do the same without a
// window.
namespace processing {

// What the controller hands a processing command.
struct BatchInput {
    QList<IKImageItemPtr> items; // the media list; row i is element i
    QList<int> selectedRows;     // dragtableView's selected row indexes
    QString storageLocation;
    FolderImport folderImport;
    // An output whose name is taken goes to a free name ("clip 2.mp4") instead of replacing an
    // earlier result.
    bool keepEarlierResults = false;
    // The file viewer the jobs reveal their outputs in; none reveals nothing.
    std::shared_ptr<Workspace> workspace;
};

// The window's side of a batch. Every member may be empty.
struct WindowHooks {
    // Shows the no-selection alert as a sheet on the main window; its end handler is
    // noSelectionAlertEnded.
    std::function<void(const NoSelectionAlert &)> showAlert;
    // Shows applyVideoProcesser and starts its animation (main thread, before the worker starts).
    std::function<void()> startProgress;
    // finishBatch's window work: sets addImgWaterMarkPathlab to "",
    // hides applyVideoProcesser and stops its animation.
    std::function<void()> endProgress;
    // After the worker has ended and the batch's last export has completed: the counts and the
    // failures for the status bar. Runs on the thread of the last completion.
    std::function<void(const BatchReport &)> batchFinished;
    // Each export (or the worker's own work) as it ends, on the thread that ended it: the
    // command line's batch manifest.
    std::function<void(const BatchExport &)> exportEnded;
    // Runs a call on the main thread and waits for it; when empty, a blocking queued call to the
    // application object (or a direct call on the main thread itself).
    std::function<void(const std::function<void()> &)> runOnMainThread;
};

// Where the worker runs: its own thread (the window), or the calling thread (the command line,
// which waits for the batch anyway).
enum class WorkerMode { Thread, CallingThread };

// What a job sees of its batch.
class BatchContext {
public:
    BatchContext(const BatchInput &input, media::Exporter &exporter, BatchRun &run);

    const BatchInput &input() const { return input_; }
    const QString &storageLocation() const { return input_.storageLocation; }
    // Shows `path` in the file viewer rooted at the storage location (an empty path shows the
    // folder); nothing without a workspace.
    void reveal(const QString &path) const;
    // Items processed before the current one (the reveal rules key on the first).
    int processedCount() const { return run_.processedCount(); }
    // Set when the batch is asked to stop (the program quits): work a job does on the worker
    // itself reads it between pictures.
    const std::atomic<bool> *cancelFlag() const { return run_.cancelFlag(); }

    // Starts an export the batch counts as outstanding until it ends; `onEnd` runs after the
    // batch has recorded the result (the job's own log line goes there). A cancelled batch
    // starts none: the export ends at once as cancelled.
    void startExport(const media::ExportRequest &request, media::Exporter::Completion onEnd);
    // Work a job does on the worker itself (the GIF and frame pictures): followed and counted
    // like an export. `progress` reads 0 to 1 while it runs; finishWork records how it ended.
    int beginWork(const QString &sourcePath, const QString &outputPath,
                  media::Exporter::ProgressReader progress);
    void finishWork(int index, const media::ExportResult &result,
                    const QStringList &writtenFiles = {});
    // Records an item the job would not process because its output would replace its source.
    void refuse(const QString &sourcePath, const QString &outputPath, const QString &reason);
    // Records an item the job leaves alone (not a video, for a video job).
    void skip(const QString &sourcePath, const QString &reason);
    // False when an earlier item of this batch already writes `outputPath` (two sources of one
    // name): the later one would silently replace the first's result.
    bool claimOutput(const QString &outputPath);
    // `outputPath`, or with keepEarlierResults the first free name beside it that neither a file
    // nor an earlier item of this batch has.
    QString freeOutput(const QString &outputPath) const;
    // Every file of the media list, which no output may replace.
    const NativePath::PlaceSet &listedFiles();

private:
    std::optional<NativePath::PlaceSet> listed_;
    QSet<QString> claimed_;
    const BatchInput &input_;
    media::Exporter &exporter_;
    BatchRun &run_;
};

// One job: runs on `item` and returns whether it processed it.
using BatchJob = std::function<bool(const IKImageItem &item, BatchContext &context)>;

// The processing action. Without a selected row it shows the no-selection alert and returns
// null; otherwise it shows the progress indicator, starts the batch worker and returns at once
// with the batch's run. The run owns the worker thread (BatchRun::cancel stops it after its
// current item, BatchRun::joinWorker waits for it); a caller that drops the run lets the worker
// hold it until the walk is over.
std::shared_ptr<BatchRun> runProcessingAction(const BatchInput &input, const WindowHooks &hooks,
                                              std::shared_ptr<media::Exporter> exporter,
                                              BatchJob job, WorkerMode mode = WorkerMode::Thread);

// The batch worker loop: reads the selection once, walks the list from 0 in list order running
// the job on each selected item, then calls finishBatch on the main
// thread and waits for it. Once the run is cancelled no further item's job runs; those items
// are recorded as skipped.
void runBatchWorker(const BatchInput &input, const WindowHooks &hooks, media::Exporter &exporter,
                    BatchRun &run, const BatchJob &job);

// Ends a batch on the main thread: the window hides its progress indicator.
void finishBatch(const WindowHooks &hooks);

// Creates the folder of the output at `path` below the storage location, through no link (see
// NativePath::makeFolderBelow); false, and the item refused with the reason, when it cannot. An
// earlier output there is not removed: the export replaces it when the new file is complete.
bool prepareOutput(const IKImageItem &item, const QString &path, BatchContext &context);

} // namespace processing
