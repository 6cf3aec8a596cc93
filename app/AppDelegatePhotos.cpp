// The Photos page's local browser by its actions' names: photos into the photo list, the
// browser's selection and double-click, and the slide-in edit view; the photo page controller
// holds the list and the photo shown.
#include "app/AppDelegate.h"

#include "app/PhotoDateWindows.h"

#include <QAction>

void AppDelegate::registerPhotoCommands() {
    registerCommand(QStringLiteral("OpenComputerFoldertoImportAction"),
                    [this](QAction *) { OpenComputerFoldertoImportAction(); });
    registerCommand(QStringLiteral("importPhotosFromDrop"),
                    [this](QAction *) { photoPage_.importDrop(); });
    registerCommand(QStringLiteral("importPhotoFolder"),
                    [this](QAction *) { photoPage_.importFolder(); });
    registerCommand(QStringLiteral("ClearLeftPhotos"), [this](QAction *) { ClearLeftPhotos(); });
    registerCommand(QStringLiteral("AddDateOnPhotoAction"),
                    [this](QAction *) { AddDateOnPhotoAction(); });
    registerCommand(QStringLiteral("ClearSelectedLeftPhotos"),
                    [this](QAction *) { ClearSelectedLeftPhotos(); });
    registerCommand(QStringLiteral("StartEditViewAction"),
                    [this](QAction *) { StartEditViewAction(); });
    registerCommand(QStringLiteral("HideEditViewAction"),
                    [this](QAction *) { HideEditViewAction(); });
    // The date windows, the Dates menu's copies and the edit view's Apply.
    new PhotoDateWindows(*this);
}

void AppDelegate::OpenComputerFoldertoImportAction() {
    photoPage_.openFromComputer();
}

void AppDelegate::addLocalPhotos(const QStringList &paths) {
    photoPage_.addPhotos(paths);
}

QList<int> AppDelegate::selectedPhotoRows() const {
    return photoPage_.selectedRows();
}

void AppDelegate::ClearLeftPhotos() {
    photoPage_.clear();
}

void AppDelegate::ClearSelectedLeftPhotos() {
    photoPage_.clearSelected();
}

void AppDelegate::imageBrowserSelectionDidChange() {
    photoPage_.selectionChanged();
}

void AppDelegate::imageBrowserCellWasDoubleClickedAtIndex(int index) {
    photoPage_.showAt(index);
}

void AppDelegate::AddDateOnPhotoAction() {
    photoPage_.stampDates();
}

void AppDelegate::StartEditViewAction() {
    photoPage_.startEditView();
}

void AppDelegate::HideEditViewAction() {
    photoPage_.hideEditView();
}
