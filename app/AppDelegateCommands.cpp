// The commands this build has, registered by the names the menus and buttons use. Each gathers
// its inputs from the controller's state and calls the feature code.
#include "app/AppDelegate.h"

#include "metadata/panes/ArtworkDrop.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "processing/BatchJobFrame.h"
#include "processing/BatchRun.h"
#include "processing/VideoEditJobs.h"
#include "processing/VideoJobs.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

QString titleOf(QAction *sender) {
    return sender ? sender->data().toString() : QString();
}

} // namespace

void AppDelegate::showFailures(const QString &summary, const QStringList &details) {
    failureDetails_ = details;
    if (details.isEmpty()) {
        showStatus(summary);
        return;
    }
    statuslab->setText(
        QStringLiteral("%1 \u2014 <a href=\"failures\" style=\"color:#5aa0ff\">%2</a>")
            .arg(summary.toHtmlEscaped(), tr("show failures")));
}

void AppDelegate::showFailureList() {
    QMessageBox box(mainWindow.get());
    box.setIcon(QMessageBox::Information);
    box.setText(tr("These items failed:"));
    box.setDetailedText(failureDetails_.join(QLatin1Char('\n')));
    box.setInformativeText(failureDetails_.mid(0, 8).join(QLatin1Char('\n')));
    box.exec();
}

// While batches run, the status line counts their exports and the bar shows their progress.
void AppDelegate::followBatch(const std::shared_ptr<processing::BatchRun> &run) {
    runningBatches_.push_back(run);
    if (!batchTimer_) {
        batchTimer_ = new QTimer(this);
        batchTimer_->setInterval(400);
        connect(batchTimer_, &QTimer::timeout, this, [this] {
            std::erase_if(runningBatches_, [](const auto &r) {
                return r->isWorkerFinished() && r->outstandingExports() == 0;
            });
            if (runningBatches_.empty()) {
                batchTimer_->stop();
                taskProgressor->hide();
                return;
            }
            int outstanding = 0, started = 0;
            double progress = 0;
            for (const auto &r : runningBatches_) {
                outstanding += r->outstandingExports();
                for (const processing::BatchExport &e : r->exports()) {
                    ++started;
                    progress +=
                        e.finished ? 1.0 : (e.progress ? std::clamp(e.progress(), 0.0, 1.0) : 0.0);
                }
            }
            taskProgressor->show();
            taskProgressor->setRange(0, 1000);
            taskProgressor->setValue(started ? int(progress / started * 1000) : 0);
            showStatus(
                tr("Exporting\u2026 %1 of %2 exports outstanding").arg(outstanding).arg(started));
        });
    }
    batchTimer_->start();
}

void AppDelegate::registerMediaCommands() {
    connect(statuslab, &QLabel::linkActivated, this, [this] { showFailureList(); });

    registerCommand(QStringLiteral("ClickImportPhotosAction"),
                    [this](QAction *) { importPaths(hooks.choosePaths(mainWindow.get())); });
    registerCommand(QStringLiteral("ClickClearandImportPhotosAction"), [this](QAction *) {
        const QStringList paths = hooks.choosePaths(mainWindow.get());
        if (paths.isEmpty())
            return;
        localPhotoItemArray.clear();
        importPaths(paths);
    });
    registerCommand(QStringLiteral("RemoveMediaFileAction"),
                    [this](QAction *) { RemoveMediaFileAction(); });
    registerCommand(QStringLiteral("ClickImportFolderAction"), [this](QAction *) {
        const QString folder = hooks.chooseImportFolder(mainWindow.get());
        if (!folder.isEmpty())
            importPaths({folder});
    });

    // Saving and removing metadata: the pane's edit state into the selected items' writers.
    auto writeCommand = [this](const QString &doing, auto run) {
        return [this, doing, run](QAction *) {
            writers::WriterContext context = writers::WriterContext::standard(storagelocation);
            context.workspace = workspace_;
            context.bImportLocalFolder = bImportLocalFolder();
            context.bImportLocalPath = bImportLocalPath();
            const int routed = run(context);
            if (routed == 0)
                return;
            showStatus(tr("%1 %2 items\u2026").arg(doing).arg(routed));
            // Writers report as they finish: at once for tags written in place, later for
            // exports. The status line follows the report (held weakly: it owns the listener).
            QPointer<AppDelegate> self(this);
            std::weak_ptr<writers::WriteReport> weak = context.report;
            auto update = [self, weak, doing, routed] {
                QMetaObject::invokeMethod(qApp, [self, weak, doing, routed] {
                    const auto report = weak.lock();
                    if (!self || !report)
                        return;
                    const QList<writers::OutputLine> lines = report->lines();
                    QStringList failures;
                    for (const writers::OutputLine &line : lines)
                        if (line.failed)
                            failures << QStringLiteral("%1: %2").arg(line.source, line.reason);
                    self->showFailures(tr("%1: %2 of %3 written to the storage location")
                                           .arg(doing)
                                           .arg(lines.size() - failures.size())
                                           .arg(routed),
                                       failures);
                });
            };
            context.report->setListener([update](const writers::OutputLine &) { update(); });
            if (!context.report->lines().isEmpty())
                update();
        };
    };
    registerCommand(QStringLiteral("SaveMeidaFileChangesAction"),
                    writeCommand(tr("Saving"), [this](const writers::WriterContext &c) {
                        return writers::SaveMeidaFileChangesAction(
                            localPhotoItemArray.localPhotoItemArray(), selectedRows(), editState,
                            c);
                    }));
    registerCommand(
        QStringLiteral("RemoveSelectedMediaFileAction"),
        writeCommand(tr("Removing metadata of"), [this](const writers::WriterContext &c) {
            return writers::RemoveSelectedMediaFileAction(localPhotoItemArray.localPhotoItemArray(),
                                                          selectedRows(), editState, c);
        }));
    registerCommand(
        QStringLiteral("RemoveAllMediaFileAction"),
        writeCommand(tr("Removing metadata of"), [this](const writers::WriterContext &c) {
            return writers::RemoveAllMediaFileAction(localPhotoItemArray.localPhotoItemArray(),
                                                     editState, c);
        }));

    // The video processing commands, in the batch frame.
    auto batch = [this](auto action) {
        return [this, action](QAction *sender) {
            processing::BatchInput input;
            input.localPhotoItemArray = localPhotoItemArray.localPhotoItemArray();
            input.selectedRows = selectedRows();
            input.storagelocation = storagelocation;
            input.folderImport = {bImportLocalFolder(), bImportLocalPath()};
            processing::WindowHooks windowHooks;
            windowHooks.showAlert = [this](const processing::NoSelectionAlert &alert) {
                hooks.runAlert(alert.messageText, alert.defaultButton, QString(),
                               alert.informativeText);
            };
            windowHooks.startProgress = [this] {
                applyVideoProcesser->show();
                showStatus(tr("Processing\u2026"));
            };
            windowHooks.endProgress = [this] { applyVideoProcesser->hide(); };
            QPointer<AppDelegate> self(this);
            windowHooks.batchFinished = [self](const processing::BatchReport &report) {
                QMetaObject::invokeMethod(qApp, [self, report] {
                    if (!self)
                        return;
                    QStringList failures;
                    for (const auto &failure : report.failures)
                        failures << tr("failed: %1: %2").arg(failure.sourcePath, failure.error);
                    for (const auto &skipped : report.skipped)
                        failures << tr("skipped: %1: %2").arg(skipped.sourcePath, skipped.reason);
                    QString summary = tr("%1 of %2 exports completed")
                                          .arg(report.exportsCompleted)
                                          .arg(report.exportsStarted);
                    if (!report.failures.isEmpty())
                        summary += tr(", %1 failed").arg(report.failures.size());
                    if (!report.skipped.isEmpty())
                        summary += tr(", %1 skipped").arg(report.skipped.size());
                    self->showFailures(summary, failures);
                });
            };
            if (!videoExporter_)
                videoExporter_ = processing::makeExportSessionExporter();
            if (auto run = action(input, titleOf(sender), windowHooks, videoExporter_))
                followBatch(run);
        };
    };
    registerCommand(QStringLiteral("CompressSelectedMediaFileAction"),
                    batch([](auto &input, const QString &title, auto &windowHooks, auto exporter) {
                        return processing::CompressSelectedMediaFileAction(input, title,
                                                                           windowHooks, exporter);
                    }));
    registerCommand(QStringLiteral("ConvertSelectedMediaFileFormatAction"),
                    batch([](auto &input, const QString &title, auto &windowHooks, auto exporter) {
                        return processing::ConvertSelectedMediaFileFormatAction(
                            input, title, windowHooks, exporter);
                    }));
    registerCommand(QStringLiteral("ExtractSelectedMediaFileAction"),
                    batch([](auto &input, const QString &, auto &windowHooks, auto exporter) {
                        return processing::ExtractSelectedMediaFileAction(input, windowHooks,
                                                                          exporter);
                    }));
    // The video edits read the item's title where they have a choice (angle, factor).
    const std::pair<const char *, processing::EditAction> edits[] = {
        {"removeSoundFromMediaFileFormatAction", &processing::removeSoundFromMediaFileFormatAction},
        {"removeCaptionMediaFileFormatAction", &processing::removeCaptionMediaFileFormatAction},
        {"AddVideoEffectsMediaFileAction", &processing::AddVideoEffectsMediaFileAction},
        {"RotateVideoMediaFileAction", &processing::RotateVideoMediaFileAction},
        {"SpeedSelectedMediaFileFormatAction", &processing::SpeedSelectedMediaFileFormatAction},
        {"SlowdownSelectedMediaFileFormatAction", &processing::SlowdownSelectedMediaFileFormatAction},
        {"MergeSelectedMediaFileFormatAction", &processing::MergeSelectedMediaFileFormatAction},
    };
    for (const auto &[name, action] : edits)
        registerCommand(QString::fromLatin1(name),
                        batch([action](auto &input, const QString &title, auto &windowHooks,
                                       auto exporter) {
                            return action(input, title, windowHooks, exporter,
                                          processing::WorkerMode::Thread);
                        }));
}
