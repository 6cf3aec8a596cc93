// The commands this build has, registered by the names the menus and buttons use. Each gathers
// its inputs from the controller's state and calls the feature code.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"

#include "metadata/panes/ArtworkDrop.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "platform/media/ExportSession.h"
#include "processing/BatchJobFrame.h"
#include "processing/BatchRun.h"
#include "processing/PictureJobs.h"
#include "processing/VideoEditJobs.h"
#include "processing/VideoJobs.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace {

QString titleOf(QAction *sender) {
    return sender ? sender->data().toString() : QString();
}

CommandOutcome batchOutcome(const processing::BatchReport &report, const QString &storage) {
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = storage;
    for (const QString &output : report.completedOutputs)
        outcome.outputs << output;
    // After a stop, the exports it ended and the items it never reached are told apart from
    // real failures and skips.
    outcome.stopped = report.cancelled;
    for (const auto &failure : report.failures) {
        if (report.cancelled && failure.cancelled)
            outcome.interrupted.append(
                {failure.sourcePath, tr("stopped while it was written; nothing of it was kept")});
        else
            outcome.failures.append({failure.sourcePath, failure.error});
    }
    for (const auto &skipped : report.skipped) {
        if (report.cancelled && skipped.reason == processing::kCancelledReason)
            outcome.notStarted.append(
                {skipped.sourcePath, tr("not started: the batch was stopped")});
        else
            outcome.skipped.append({skipped.sourcePath, skipped.reason});
    }
    // Items, not files: a frame item writes several pictures.
    outcome.total = int(report.exportsCompleted + outcome.failures.size() + outcome.skipped.size() +
                        outcome.interrupted.size() + outcome.notStarted.size());
    return outcome;
}

} // namespace

void AppDelegate::followBatch(const std::shared_ptr<processing::BatchRun> &run) {
    batchStatus_->followRun(run);
}

void AppDelegate::stopRunningBatches() {
    batchStatus_->stopRuns();
}

void AppDelegate::stopBackgroundWork() {
    localPhotoItemArray.cancelImports();
    renameWorker_.stop();
    const std::vector<std::shared_ptr<processing::BatchRun>> runs =
        batchStatus_ ? batchStatus_->cancelAllRuns()
                     : std::vector<std::shared_ptr<processing::BatchRun>>{};
    media::ExportSession::cancelAllExports();
    // The events are answered while waiting: a worker ends its walk with a blocking call to the
    // main thread.
    const auto waitWhile = [](const auto &busy) {
        while (busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    };
    for (const auto &run : runs) {
        waitWhile([&run] { return !run->isWorkerFinished(); });
        run->joinWorker();
    }
    // Exports a worker started just before it saw the cancel, and the writers' own exports.
    media::ExportSession::cancelAllExports();
    waitWhile([] { return media::ExportSession::outstandingExports() > 0; });
    localPhotoItemArray.waitForImports();
}

void AppDelegate::registerMediaCommands() {
    batchStatus_ = new BatchStatus(ui_.statuslab, workspace_, ui_.mainWindow.get(), this);
    batchStatus_->setProgressControls(ui_.taskProgressor, ui_.stopBatchButton);
    batchStatus_->outcomeShown = [this](const CommandOutcome &outcome) {
        if (outcome.kind == CommandOutcome::Kind::Save)
            mediaPane_.showWhereSaved(outcome);
    };

    registerCommand(QStringLiteral("ClickImportPhotosAction"),
                    [this](QAction *) { importPaths(hooks.choosePaths(ui_.mainWindow.get())); });
    registerCommand(QStringLiteral("ClickClearandImportPhotosAction"), [this](QAction *) {
        const QStringList paths = hooks.choosePaths(ui_.mainWindow.get());
        if (paths.isEmpty())
            return;
        localPhotoItemArray.clear();
        importPaths(paths);
    });
    registerCommand(QStringLiteral("RemoveMediaFileAction"),
                    [this](QAction *) { RemoveMediaFileAction(); });
    registerCommand(QStringLiteral("ClickImportFolderAction"), [this](QAction *) {
        const QString folder = hooks.chooseImportFolder(ui_.mainWindow.get());
        if (!folder.isEmpty())
            importPaths({folder});
    });

    // Saving and removing metadata: the pane's edit state into the selected items' writers.
    auto writeCommand = [this](CommandOutcome::Kind kind, auto run,
                               std::function<int()> copies = {}) {
        return [this, kind, run, copies](QAction *) {
            writers::WriterContext context = writers::WriterContext::standard(storagelocation);
            context.workspace = workspace_;
            context.bImportLocalFolder = bImportLocalFolder();
            context.bImportLocalPath = bImportLocalPath();
            context.keepEarlierResults = keepsEarlierResults();
            // A removal is asked about once per batch: it writes a copy of every file.
            if (copies) {
                const int count = copies();
                if (count == 0)
                    return;
                if (!hooks.runAlert(count == 1
                                        ? tr("Remove all metadata from 1 copy?")
                                        : tr("Remove all metadata from %1 copies?").arg(count),
                                    tr(" Remove "), tr("Cancel"),
                                    tr("The files themselves stay as they are: copies without "
                                       "metadata are written to %1.")
                                        .arg(QDir::toNativeSeparators(storagelocation))))
                    return;
            }
            const int routed = run(context);
            if (routed == 0)
                return;
            // Writers report as they finish: at once for tags written in place, later for
            // exports; the status line holds the report until the last one is in.
            batchStatus_->followReport(context.report, routed, kind, storagelocation);
        };
    };
    registerCommand(QStringLiteral("SaveMeidaFileChangesAction"), [this](QAction *) {
        if (saveEdits(selectedRows()))
            rememberShownPane(); // what the pane shows is what was saved
    });
    registerCommand(QStringLiteral("RemoveSelectedMediaFileAction"),
                    writeCommand(
                        CommandOutcome::Kind::Remove,
                        [this](const writers::WriterContext &c) {
                            return panes::removeMetadata(localPhotoItemArray.localPhotoItemArray(),
                                                         selectedRows(), editState, c);
                        },
                        [this] { return int(selectedRows().size()); }));
    registerCommand(QStringLiteral("RemoveAllMediaFileAction"),
                    writeCommand(
                        CommandOutcome::Kind::Remove,
                        [this](const writers::WriterContext &c) {
                            return panes::removeAllMetadata(
                                localPhotoItemArray.localPhotoItemArray(), editState, c);
                        },
                        [this] { return int(localPhotoItemArray.size()); }));

    // The video processing commands, in the batch frame.
    auto batch = [this](auto action) {
        return [this, action](QAction *sender) {
            startBatch([&](const processing::BatchInput &input,
                           const processing::WindowHooks &windowHooks,
                           std::shared_ptr<processing::VideoExporter> exporter) {
                return action(input, titleOf(sender), windowHooks, exporter);
            });
        };
    };
    registerCommand(QStringLiteral("CompressSelectedMediaFileAction"),
                    batch([](auto &input, const QString &title, auto &windowHooks, auto exporter) {
                        return processing::compressVideos(input, title, windowHooks, exporter);
                    }));
    registerCommand(QStringLiteral("ConvertSelectedMediaFileFormatAction"),
                    batch([](auto &input, const QString &title, auto &windowHooks, auto exporter) {
                        return processing::convertVideos(input, title, windowHooks, exporter);
                    }));
    registerCommand(QStringLiteral("ExtractSelectedMediaFileAction"),
                    batch([](auto &input, const QString &, auto &windowHooks, auto exporter) {
                        return processing::extractAudio(input, windowHooks, exporter);
                    }));
    // The video edits read the item's title where they have a choice (angle, factor).
    const std::pair<const char *, processing::EditAction> edits[] = {
        {"removeSoundFromMediaFileFormatAction", &processing::removeSound},
        {"removeCaptionMediaFileFormatAction", &processing::removeCaptions},
        {"AddVideoEffectsMediaFileAction", &processing::applySepia},
        {"RotateVideoMediaFileAction", &processing::rotateVideos},
        {"SpeedSelectedMediaFileFormatAction", &processing::speedUpVideos},
        {"SlowdownSelectedMediaFileFormatAction", &processing::slowDownVideos},
        {"MergeSelectedMediaFileFormatAction", &processing::mergeVideos},
        {"ConvertSelectedMediaFileToGIFAction", &processing::makeGifs},
        {"ExtractImagesSelectedMediaFileAction", &processing::extractFrames},
    };
    for (const auto &[name, action] : edits)
        registerCommand(
            QString::fromLatin1(name),
            batch([action](auto &input, const QString &title, auto &windowHooks, auto exporter) {
                return action(input, title, windowHooks, exporter, processing::WorkerMode::Thread);
            }));
}

void AppDelegate::startBatch(const std::function<std::shared_ptr<processing::BatchRun>(
                                 const processing::BatchInput &, const processing::WindowHooks &,
                                 std::shared_ptr<processing::VideoExporter>)> &action) {
    processing::BatchInput input;
    input.keepEarlierResults = keepsEarlierResults();
    input.localPhotoItemArray = localPhotoItemArray.localPhotoItemArray();
    input.selectedRows = selectedRows();
    input.storagelocation = storagelocation;
    input.folderImport = {bImportLocalFolder(), bImportLocalPath()};
    processing::WindowHooks windowHooks;
    // The worker calls these on the main thread; the window may be gone by then.
    QPointer<AppDelegate> self(this);
    windowHooks.showAlert = [self](const processing::NoSelectionAlert &alert) {
        if (self)
            self->hooks.runAlert(alert.messageText, alert.defaultButton, QString(),
                                 alert.informativeText);
    };
    windowHooks.startProgress = [self] {
        if (!self)
            return;
        self->ui_.applyVideoProcesser->show();
        self->showStatus(tr("Processing\u2026"));
    };
    windowHooks.endProgress = [self] {
        if (self)
            self->ui_.applyVideoProcesser->hide();
    };
    const QString storage = storagelocation;
    windowHooks.batchFinished = [self, storage](const processing::BatchReport &report) {
        QMetaObject::invokeMethod(qApp, [self, report, storage] {
            if (!self)
                return;
            self->batchStatus_->showOutcome(batchOutcome(report, storage));
        });
    };
    if (!videoExporter_)
        videoExporter_ =
            hooks.videoExporter ? hooks.videoExporter : processing::makeExportSessionExporter();
    if (auto run = action(input, windowHooks, videoExporter_))
        followBatch(run);
}
