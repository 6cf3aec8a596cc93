// The pane's unsaved edits: what the pane showed when it was filled, the mark of an edited pane,
// the question before its edits would be lost, several selected files shown at once, and where
// the last save of the shown file went.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "core/MediaKinds.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "service/MediaService.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

bool isVideoItem(const IKImageItem &item) {
    const QString extension = QFileInfo(item.filePath()).suffix();
    return MediaKinds::audioExtensionIndex(extension) < 0 &&
           MediaKinds::videoExtensionIndex(extension) >= 0;
}

} // namespace

bool AppDelegate::paneHasEdits() const {
    return mediaPane_.hasEdits();
}

void AppDelegate::rememberShownPane() {
    mediaPane_.rememberShown(selectedRows());
}

AppDelegate::UnsavedAnswer AppDelegate::askAboutUnsavedEdits() {
    if (!paneHasEdits())
        return UnsavedAnswer::Discard;
    const IKImageItemPtr &shown = mediaPane_.shownItem();
    const QString name = shown ? shown->fileName() : QString();
    const UnsavedAnswer answer =
        hooks.askToSaveChanges ? hooks.askToSaveChanges(name) : UnsavedAnswer::Discard;
    if (answer == UnsavedAnswer::Save) {
        saveEdits(mediaPane_.shownRows(), true);
        rememberShownPane();
    }
    return answer;
}

std::shared_ptr<writers::WriteReport> AppDelegate::saveEdits(const QList<int> &rows, bool wait) {
    // The edited pane's changes go to every selected file, of either kind, each in its own
    // container's form.
    const IKImageItem *shown = mediaPane_.shownItem().get();
    const metadata::MetadataEdit edit = shown && isVideoItem(*shown)
                                            ? panes::videoPaneEdit(editState, shown)
                                            : panes::audioPaneEdit(editState, shown);
    const service::WriteRun written =
        mediaService().saveEdits(localPhotoItemArray.items(), rows, edit);
    const int routed = written.routed;
    if (routed == 0)
        return nullptr;
    batchStatus_->followReport(written.report, routed, CommandOutcome::Kind::Save, storagelocation);
    if (wait) {
        // Before the pane or the program goes away: the exports of videos end on their own
        // threads; wait for their lines (a stuck export gives up after two minutes).
        QDeadlineTimer deadline(120000);
        while (written.report->lines().size() < routed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return written.report;
}

void AppDelegate::revealLastSavedCopy() {
    if (!mediaPane_.lastSavedCopy().isEmpty())
        workspace_->selectFile(mediaPane_.lastSavedCopy(), storagelocation);
}
