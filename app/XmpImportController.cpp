// The XMP sidecar import in the window: the sheet, the folder chooser, the run on its worker
// (which hands the path it reads and its end to the main thread), and the end of a run.
#include "app/XmpImportController.h"

#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"
#include "tools/media/XmpImport.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

namespace {

// The open panel of the import: folders only, one choice.
QString chooseXmpFolderPanel(QWidget *parent) {
    QFileDialog panel(parent, tr("Choose a xmp folder to open."), QDir::homePath());
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::LookIn, tr("Choose a xmp folder to open."));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().first();
}

CommandOutcome xmpOutcome(const tools::XmpImportReport &report, const QString &storage) {
    using Kind = tools::SidecarResult::Kind;
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = storage;
    for (const tools::SidecarResult &r : report.results) {
        switch (r.kind) {
        case Kind::Written:
            outcome.outputs << r.output;
            outcome.outputSources << r.video;
            break;
        case Kind::NoVideo:
            outcome.skipped.append({r.sidecar, tr("no video")});
            break;
        case Kind::NoValues:
            outcome.skipped.append({r.sidecar, tr("nothing to import")});
            break;
        case Kind::BadSidecar:
        case Kind::Failed:
            outcome.failures.append({r.sidecar, r.reason});
            break;
        }
    }
    outcome.total = int(report.results.size());
    return outcome;
}

} // namespace

XmpImportController::XmpImportController(AppDelegate &window, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()) {}

void XmpImportController::showSheet() {
    if (!isRunning())
        ui_.writeXmpLocationLabel->setText(
            folder_.isEmpty() ? tr("Choose Write XMP, then the folder that holds the sidecars.")
                              : tr("Last read: %1").arg(NativePath::shown(folder_)));
    ui_.writeXmpWindow->show();
    ui_.writeXmpWindow->raise();
}

void XmpImportController::cancelSheet() {
    // A run keeps its sheet until it ends; its buttons are hidden meanwhile.
    if (isRunning())
        return;
    ui_.writeXmpWindow->hide();
}

void XmpImportController::chooseFolder() {
    if (isRunning())
        return;
    ui_.writeXmpWindow->hide();
    const QString folder = window_.hooks.chooseXmpFolder
                               ? window_.hooks.chooseXmpFolder(ui_.mainWindow.get())
                               : chooseXmpFolderPanel(ui_.mainWindow.get());
    if (folder.isEmpty())
        window_.openPanelDidEnd9(0, {});
    else
        window_.openPanelDidEnd9(1, {folder});
}

void XmpImportController::folderChosen(int returnCode, const QStringList &paths) {
    if (returnCode != 1 || paths.isEmpty())
        return;
    ui_.writeXmpBtn->hide();
    ui_.CancelXmpBtn->hide();
    // A busy bar: the number of sidecars is not known before the walk ends.
    ui_.writeXmpProcesser->setRange(0, 0);
    ui_.writeXmpProcesser->show();
    ui_.writeXmpLocationLabel->setText(tr("Looking for sidecars\u2026"));
    // The sheet stays up while the run goes on, so that its progress can be seen.
    ui_.writeXmpWindow->show();
    ui_.writeXmpWindow->raise();
    window_.showStatus(tr("Importing XMP sidecars\u2026"));

    writers::WriterContext context =
        writers::WriterContext::standard(window_.storageLocation(), window_.workspacePointer());
    context.keepEarlierResults = window_.keepsEarlierResults();
    QPointer<XmpImportController> self(this);
    worker_.start([self, paths, context](const std::atomic_bool &cancel) {
        tools::XmpImportHooks hooks;
        hooks.cancel = &cancel;
        hooks.reading = [self](const QString &sidecar) {
            QMetaObject::invokeMethod(qApp, [self, sidecar] {
                if (!self)
                    return;
                self->folder_ = sidecar;
                self->ui_.writeXmpLocationLabel->setText(NativePath::shown(sidecar));
            });
        };
        const tools::XmpImportReport report = tools::importXmpSidecars(paths, context, hooks);
        // Queued, not waited for: the controller may be going away, and joins this thread.
        QMetaObject::invokeMethod(qApp, [self, report] {
            if (self)
                self->window_.BatchScanXmpPhotosItemToMainThread(report);
        });
    });
}

void XmpImportController::finished(const tools::XmpImportReport &report) {
    // The worker's last step was to queue this call: it ends at once.
    worker_.join();
    ui_.writeXmpBtn->show();
    ui_.CancelXmpBtn->show();
    ui_.writeXmpProcesser->hide();
    ui_.writeXmpProcesser->setRange(0, 100);
    ui_.writeXmpWindow->hide();
    if (!report.results.isEmpty())
        folder_ = report.results.last().sidecar;
    ui_.writeXmpLocationLabel->setText(folder_);

    const CommandOutcome outcome = xmpOutcome(report, window_.storageLocation());
    if (report.results.isEmpty())
        window_.showStatus(tr("No XMP sidecars were found"));
    else
        window_.batchStatus()->showOutcome(outcome);

    // The folder of the last sidecar read: where its updated copy went when it was written,
    // else the sidecar's own folder.
    if (report.results.isEmpty())
        return;
    const tools::SidecarResult &last = report.results.last();
    if (last.kind == tools::SidecarResult::Kind::Written)
        window_.workspace().selectFile(last.output, window_.storageLocation());
    else
        window_.workspace().openUrl(QUrl::fromLocalFile(QFileInfo(last.sidecar).absolutePath()));
}
