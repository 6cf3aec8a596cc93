// The commands this build has, registered by the names the menus and buttons use. Each gathers
// its inputs from the controller's state and calls the feature code.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "app/MenuJobs.h"
#include "app/TagsFromNameWindow.h"

#include "metadata/panes/ArtworkDrop.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/WriteReport.h"
#include "platform/DefaultsStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/media/ExportSession.h"
#include "processing/BatchJobFrame.h"
#include "processing/BatchRun.h"
#include "processing/VideoJob.h"
#include "service/MediaService.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace {

// Reads the action's data, not its displayed text. A null sender, or an action without data, gives
// an empty string.
QString titleOf(QAction *sender) {
    return sender ? sender->data().toString() : QString();
}

// Sorts a finished batch's report into the groups the status shows. The interrupted and notStarted
// groups are filled only when the batch was stopped; otherwise each item without a result lands in
// failures or skipped.
CommandOutcome batchOutcome(const processing::BatchReport &report, const QString &storage) {
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = storage;
    for (const QString &output : report.completedOutputs)
        outcome.outputs << output;
    // After a stop, the exports it ended and the items it never reached are told apart from
    // real failures and skips.
    outcome.stopped = report.cancelled;
    // Both flags must hold for an item to count as interrupted: one that failed by itself before
    // the stop keeps its own error text, even in a cancelled batch.
    for (const auto &failure : report.failures) {
        if (report.cancelled && failure.cancelled)
            outcome.interrupted.append(
                {failure.sourcePath, tr("stopped while it was written; nothing of it was kept")});
        else
            outcome.failures.append({failure.sourcePath, failure.error});
    }
    // Items never reached are recognised by their reason text, so the batch has to record exactly
    // kCancelledReason for them.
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
    // With 5 completed exports, 1 failure, 2 skips, 1 interrupted and 3 not started, the total is
    // 12, even if the 5 exports left 40 picture paths in outputs.
    return outcome;
}

} // namespace

// Needs registerMediaCommands to have run, since that is where batchStatus_ is created.
void AppDelegate::followBatch(const std::shared_ptr<processing::BatchRun> &run) {
    batchStatus_->followRun(run);
}

void AppDelegate::stopRunningBatches() {
    batchStatus_->stopRuns();
}

// Cancels everything first and waits afterwards, so imports, renaming, batch workers and exports
// wind down side by side. Events are handled during the waits, so other handlers of this
// controller can run before it returns.
void AppDelegate::stopBackgroundWork() {
    localPhotoItemArray.cancelImports();
    renamer_.stop();
    // The shared pointers keep the runs alive through the waits below, whoever else lets go of
    // them. The test covers a call before registerMediaCommands has created batchStatus_.
    const std::vector<std::shared_ptr<processing::BatchRun>> runs =
        batchStatus_ ? batchStatus_->cancelAllRuns()
                     : std::vector<std::shared_ptr<processing::BatchRun>>{};
    // Ending the running exports here keeps the waits below from lasting as long as an export
    // would.
    media::ExportSession::cancelAllExports();
    // The events are answered while waiting: a worker ends its walk with a blocking call to the
    // main thread.
    const auto waitWhile = [](const auto &busy) {
        while (busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents returns as soon as nothing is pending, so without this pause an idle
            // wait would keep a processor core busy.
            QThread::msleep(5);
        }
    };
    // The worker is polled before it is joined. Joining at once would block the main thread, and a
    // worker making its blocking call to that thread would then wait for it forever.
    for (const auto &run : runs) {
        waitWhile([&run] { return !run->isWorkerFinished(); });
        run->joinWorker();
    }
    // Exports a worker started just before it saw the cancel, and the writers' own exports.
    media::ExportSession::cancelAllExports();
    // Comes after the joins because a worker still running could start another export and raise
    // the count again.
    waitWhile([] { return media::ExportSession::outstandingExports() > 0; });
    localPhotoItemArray.waitForImports();
}

// Creates batchStatus_ first, because the handlers below report through it. The handlers read the
// selection, the storage folder and the settings when they run, not when they are registered, so
// later changes take effect without registering again.
void AppDelegate::registerMediaCommands() {
    batchStatus_ = new BatchStatus(ui_.statuslab, workspace_, ui_.mainWindow.get(), this);
    batchStatus_->setProgressControls(ui_.taskProgressor, ui_.stopBatchButton);
    // Only Save outcomes go further; batches arrive as Process and removals as Remove, so their
    // results do not join the list here.
    batchStatus_->outcomeShown = [this](const CommandOutcome &outcome) {
        if (outcome.kind != CommandOutcome::Kind::Save)
            return;
        mediaPane_.showWhereSaved(outcome);
        // "Add results to the list": the saved copies join the list beside their sources.
        if (defaults_.value(QLatin1String(kAddResultsToListKey)).toBool() &&
            !outcome.outputs.isEmpty())
            localPhotoItemArray.startImport(outcome.outputs);
    };

    registerCommand(QStringLiteral("ClickImportPhotosAction"),
                    [this](QAction *) { importPaths(hooks.choosePaths(ui_.mainWindow.get())); });
    registerCommand(QStringLiteral("ClickClearandImportPhotosAction"), [this](QAction *) {
        // The paths are chosen before the list is cleared, so a cancelled dialog, which yields no
        // paths, leaves the list as it was.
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

    // Removing metadata: a copy of each file without it, through the service.
    auto removeCommand = [this](auto run, std::function<int()> copies) {
        // Builds the handler shared by both removal commands: run does the removal and copies
        // counts the files for the question. Both are captured by value, since the handler is
        // called long after this function has returned.
        return [this, run, copies](QAction *) {
            // A removal is asked about once per batch: it writes a copy of every file.
            const int count = copies();
            // An empty selection or list ends here, without a question.
            if (count == 0)
                return;
            if (!hooks.runAlert(count == 1 ? tr("Remove all metadata from 1 copy?")
                                           : tr("Remove all metadata from %1 copies?").arg(count),
                                tr(" Remove "), tr("Cancel"),
                                tr("The files themselves stay as they are: copies without "
                                   "metadata are written to %1.")
                                    .arg(QDir::toNativeSeparators(storagelocation))))
                return;
            // Reached only after the question is accepted. run reads the list, and for the
            // selected files the rows too, at this moment rather than before the question.
            const service::WriteRun written = run(mediaService());
            // routed is the number of writers followReport is told to expect, so at zero there is
            // nothing to follow.
            if (written.routed == 0)
                return;
            // Writers report as they finish: at once for tags written in place, later for
            // exports; the status line holds the report until the last one is in.
            batchStatus_->followReport(written.report, written.routed, CommandOutcome::Kind::Remove,
                                       storagelocation);
        };
    };
    registerCommand(QStringLiteral("SaveMeidaFileChangesAction"), [this](QAction *) {
        // The edits went into the copies: the pane shows the listed files again as they are,
        // so that a second Save has nothing to write.
        if (saveEdits(selectedRows())) {
            // Reached only when saveEdits returns true; otherwise the pane is not reloaded here
            // and the typed values stay in it.
            mediaTable_.showSelection();
            mediaPane_.showSavedLabel();
        }
    });
    // The Edit menu: typing undone and redone, the selection's unsaved edits dropped, the last
    // rename moved back, and the previous or next file with the focus kept in its field.
    registerCommand(QStringLiteral("UndoPaneEditAction"),
                    [this](QAction *) { mediaPane_.undoTyping(false); });
    registerCommand(QStringLiteral("RedoPaneEditAction"),
                    [this](QAction *) { mediaPane_.undoTyping(true); });
    registerCommand(QStringLiteral("RevertPaneEditsAction"), [this](QAction *) {
        // Without edits the command stays silent, so the status line does not announce a revert
        // that did not happen.
        if (!paneHasEdits())
            return;
        // Edits are not undone one by one: the pane is filled again from the selection, which
        // replaces what was typed.
        mediaTable_.showSelection();
        showStatus(tr("Reverted: the pane shows the files as they are"));
    });
    registerCommand(QStringLiteral("UndoLastRenameAction"), [this](QAction *) {
        if (!renamer_.canUndo()) {
            showStatus(tr("No rename to undo"));
            return;
        }
        renamer_.undoLastRename();
    });
    registerCommand(QStringLiteral("SelectPreviousMediaFileAction"),
                    [this](QAction *) { mediaTable_.stepSelection(-1); });
    registerCommand(QStringLiteral("SelectNextMediaFileAction"),
                    [this](QAction *) { mediaTable_.stepSelection(1); });
    registerCommand(QStringLiteral("ShowTagsFromNameWindowAction"),
                    [this](QAction *) { showTagsFromNameWindow(); });
    registerCommand(QStringLiteral("ShowPhotoTagsFromNameWindowAction"),
                    [this](QAction *) { showPhotoTagsFromNameWindow(); });
    registerCommand(QStringLiteral("ToggleAddResultsToListAction"), [this](QAction *sender) {
        // A checkable item has already flipped when it triggers, so isChecked is the new value.
        // Run without an item, the command inverts the stored setting instead: stored true becomes
        // false.
        const bool on = sender ? sender->isChecked()
                               : !defaults_.value(QLatin1String(kAddResultsToListKey)).toBool();
        defaults_.setValue(QLatin1String(kAddResultsToListKey), on);
        defaults_.sync();
    });
    // The question's count and the removal both use selectedRows, so the number asked about
    // follows the table's selection.
    registerCommand(QStringLiteral("RemoveSelectedMediaFileAction"),
                    removeCommand(
                        [this](const service::MediaService &service) {
                            return service.removeMetadata(localPhotoItemArray.items(),
                                                          selectedRows(),
                                                          panes::removalDatesOf(editState));
                        },
                        [this] { return int(selectedRows().size()); }));
    // Works on the whole list whatever is selected, and counts it the same way for the question.
    registerCommand(QStringLiteral("RemoveAllMediaFileAction"),
                    removeCommand(
                        [this](const service::MediaService &service) {
                            return service.removeAllMetadata(localPhotoItemArray.items(),
                                                             panes::removalDatesOf(editState));
                        },
                        [this] { return int(localPhotoItemArray.size()); }));

    // The video processing commands: the menu item's title becomes the job's choice here, and
    // the service runs the job in the batch frame.
    // Each with what the status says it did ("Compressed 3 videos into …/Long").
    struct VideoJobCommand {
        // Serves twice: as the id the command is registered under and as the key jobForMenuItem
        // gets along with the item's title.
        const char *name;
        // The opening words of the status sentence, passed through tr when the command is
        // registered.
        const char *work;
    };
    const VideoJobCommand videoJobCommands[] = {
        {"CompressSelectedMediaFileAction", "Compressed"},
        {"ConvertSelectedMediaFileFormatAction", "Converted"},
        {"ExtractSelectedMediaFileAction", "Extracted the audio of"},
        {"removeSoundFromMediaFileFormatAction", "Removed the sound of"},
        {"removeCaptionMediaFileFormatAction", "Removed the captions of"},
        {"AddVideoEffectsMediaFileAction", "Gave the sepia effect to"},
        {"RotateVideoMediaFileAction", "Rotated"},
        {"SpeedSelectedMediaFileFormatAction", "Changed the speed of"},
        {"SlowdownSelectedMediaFileFormatAction", "Slowed down"},
        {"MergeSelectedMediaFileFormatAction", "Merged"},
        {"ConvertSelectedMediaFileToGIFAction", "Converted to GIF"},
        {"ExtractImagesSelectedMediaFileAction", "Extracted pictures of"},
    };
    // The name and wording are turned into strings and captured by copy, because entry refers into
    // an array local to this function.
    for (const VideoJobCommand &entry : videoJobCommands) {
        const QString command = QString::fromLatin1(entry.name);
        const QString work = tr(entry.work);
        registerCommand(command, [this, command, work](QAction *sender) {
            // An empty result means the command and title together name no job, and nothing may be
            // started.
            const std::optional<processing::VideoJob> job =
                menujobs::jobForMenuItem(command, titleOf(sender));
            if (!job) {
                // Compress run without one of its quality items: the selection is checked as
                // for any batch, and nothing is exported.
                if (selectedRows().isEmpty()) {
                    const processing::NoSelectionAlert alert = processing::noSelectionAlert();
                    hooks.runAlert(alert.messageText, alert.defaultButton, QString(),
                                   alert.informativeText);
                } else {
                    // With files selected, the missing choice is only logged; no alert is shown.
                    Log::line(QStringLiteral("Export failed: no quality for the menu item \"%1\"")
                                  .arg(titleOf(sender)));
                }
                return;
            }
            // The inner lambda may hold job by reference because startBatch calls it before
            // returning. The wording is needed after that, so startBatch copies it into its finish
            // callback.
            startBatch(
                [&job](const service::MediaService &service, const QList<IKImageItemPtr> &items,
                       const QList<int> &rows, const processing::WindowHooks &windowHooks) {
                    return service.runVideoJob(*job, items, rows, windowHooks);
                },
                work);
        });
    }
}

// Opens the tag window for the selected media files. The same window object also serves
// showPhotoTagsFromNameWindow, so its files and its save callback have to be set again at each
// opening; otherwise a save would go to the other page's files.
void AppDelegate::showTagsFromNameWindow() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        const processing::NoSelectionAlert alert = processing::noSelectionAlert();
        hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
        return;
    }
    if (!tagsFromNameWindow_)
        tagsFromNameWindow_ = new TagsFromNameWindow(ui_.mainWindow.get());
    QList<IKImageItemPtr> files;
    // A row past the end of the list is left out of the preview instead of being read.
    for (int row : rows)
        if (row < localPhotoItemArray.size())
            files << localPhotoItemArray.at(row);
    tagsFromNameWindow_->setFiles(files);
    // The rows the preview showed are the ones written, whatever the table selects meanwhile.
    tagsFromNameWindow_->save = [this, rows](const tools::NamePattern &pattern) {
        const service::WriteRun written =
            mediaService().saveFieldsFromNames(localPhotoItemArray.items(), rows, pattern);
        // Writers may finish later, so the report is followed rather than shown at once; with
        // nothing routed there is none to wait for.
        if (written.routed > 0)
            batchStatus_->followReport(written.report, written.routed, CommandOutcome::Kind::Save,
                                       storagelocation);
    };
    tagsFromNameWindow_->show();
    tagsFromNameWindow_->raise();
    tagsFromNameWindow_->patternField()->setFocus();
}

// The photo page's counterpart of showTagsFromNameWindow. It hands the service file paths instead
// of rows, and its results come back as a finished list rather than through a report that is
// followed.
void AppDelegate::showPhotoTagsFromNameWindow() {
    QList<IKImageItemPtr> files;
    QStringList paths;
    // Both lists are filled in the same step, so the files previewed and the paths written match
    // one for one. Movies are left out of both.
    for (int row : photoPage_.selectedRows())
        if (row < photoPage_.items().size() && photoPage_.items().at(row)->fileType() != u"Movie") {
            files << photoPage_.items().at(row);
            paths << photoPage_.items().at(row)->filePath();
        }
    // Also reached when rows are selected but all of them are movies.
    if (files.isEmpty()) {
        const processing::NoSelectionAlert alert = processing::noSelectionAlert();
        hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
        return;
    }
    if (!tagsFromNameWindow_)
        tagsFromNameWindow_ = new TagsFromNameWindow(ui_.mainWindow.get());
    tagsFromNameWindow_->setFiles(files);
    // The paths are captured by copy, so a later change of the page's selection does not alter
    // what is saved.
    tagsFromNameWindow_->save = [this, paths](const tools::NamePattern &pattern) {
        CommandOutcome outcome;
        outcome.kind = CommandOutcome::Kind::Save;
        outcome.storageFolder = storagelocation;
        outcome.total = int(paths.size());
        // The loop runs over the returned outcomes, so each file's result is known by the time
        // showOutcome is called.
        for (const photo::PhotoOutcome &o :
             mediaService().savePhotoFieldsFromNames(paths, pattern)) {
            if (o.ok) {
                // outputs and outputSources grow together, so the same index gives a copy and the
                // file it came from. A failed file enters neither.
                outcome.outputs << o.output;
                outcome.outputSources << o.source;
            } else {
                outcome.failures.append({o.source, o.error});
            }
        }
        batchStatus_->showOutcome(outcome);
    };
    tagsFromNameWindow_->show();
    tagsFromNameWindow_->raise();
    tagsFromNameWindow_->patternField()->setFocus();
}

// Builds a new service for each call, so it works with the storage folder, exporter and import
// settings of that moment. A service already handed to a batch does not pick up later changes to
// them through this function.
service::MediaService AppDelegate::mediaService() const {
    service::ServiceContext context;
    context.storageLocation = storagelocation;
    context.exporter = hooks.videoExporter; // none: the media engine's
    context.workspace = workspace_;
    context.keepEarlierResults = keepsEarlierResults();
    context.folderImported = bImportLocalFolder();
    context.importParent = bImportLocalPath();
    return service::MediaService(std::move(context));
}

// Prepares the callbacks a batch uses to reach the window, then calls action with a new service,
// the whole list and the selected rows. The action runs before this returns, while the callbacks
// may be called much later, so they hold self and copies, never references to the parameters.
void AppDelegate::startBatch(const std::function<std::shared_ptr<processing::BatchRun>(
                                 const service::MediaService &, const QList<IKImageItemPtr> &,
                                 const QList<int> &, const processing::WindowHooks &)> &action,
                             const QString &work) {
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
    // Copied at the start, so choosing another folder during the batch does not change where the
    // finished outcome says the results are.
    const QString storage = storagelocation;
    windowHooks.batchFinished = [self, storage, work](const processing::BatchReport &report) {
        // With qApp as context the lambda runs on the main thread: directly if already there,
        // otherwise queued. The report is therefore copied, and self is tested inside, since the
        // window may go away while the call is queued.
        QMetaObject::invokeMethod(qApp, [self, report, storage, work] {
            if (!self)
                return;
            self->watermarks_.batchEnded();
            CommandOutcome outcome = batchOutcome(report, storage);
            // batchOutcome knows only the report and the folder, so the wording for the status is
            // added here.
            outcome.work = work;
            self->batchStatus_->showOutcome(outcome);
        });
    };
    // A null run means the action started nothing to follow.
    if (auto run = action(mediaService(), localPhotoItemArray.items(), selectedRows(), windowHooks))
        followBatch(run);
}
