// The rename window's actions and the rename run by their names; the rename controller holds
// the window's mode, the run's worker and the records of the running rename.
#include "app/AppDelegate.h"

#include "tools/BatchRename.h"

#include <QAction>

void AppDelegate::registerRenameCommands() {
    registerCommand(QStringLiteral("ShowRenameWindowAction"),
                    [this](QAction *) { ShowRenameWindowAction(); });
    renamer_.bind();
}

void AppDelegate::ShowRenameWindowAction() {
    renamer_.showWindow();
}

void AppDelegate::ClickRenamewithCustomtextAction() {
    renamer_.useCustomText();
}

void AppDelegate::ClickRenamewithMetadataAction() {
    renamer_.useTemplate();
}

void AppDelegate::KeepExistingFileNameAction() {
    renamer_.keepExistingName();
}

void AppDelegate::InsertPhotoTagsFileNameAction() {
    renamer_.insertToken();
}

void AppDelegate::CloseRenameWindowAction() {
    renamer_.closeWindow();
}

tools::RenameOptions AppDelegate::renameOptions() const {
    return renamer_.options();
}

void AppDelegate::SaveChangesRenameWindowAction() {
    renamer_.start();
}

void AppDelegate::ReNameLocalphotowithFileThreader(const tools::RenameRequest &request,
                                                   const std::atomic_bool &cancel) {
    renamer_.renameFiles(request, cancel);
}

void AppDelegate::RefreshRenamePhotoProcessToMainThread(const tools::RenameOutcome &outcome) {
    renamer_.fileRenamed(outcome);
}

void AppDelegate::RenamePhotoFinishedHanderToMainThread(const tools::RenameReport &report) {
    renamer_.finished(report);
}
