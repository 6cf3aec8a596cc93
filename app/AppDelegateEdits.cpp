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
    return mediaPane_.saveEdits(mediaService(), batchStatus_, storagelocation, rows, wait);
}

void AppDelegate::revealLastSavedCopy() {
    if (!mediaPane_.lastSavedCopy().isEmpty())
        workspace_->selectFile(mediaPane_.lastSavedCopy(), storagelocation);
}
