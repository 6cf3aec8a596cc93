// The media table's and the detail panes' actions by their names: the table's sort, selection,
// removal and import go to the media table controller, the panes' showing, edit-begin rule and
// map preview to the media pane controller.
#include "app/AppDelegate.h"

#include "app/MediaTableController.h"

void AppDelegate::tableViewDidClickTableColumn(int column) {
    mediaTable_.sortByColumn(column);
}

void AppDelegate::tableViewSelectionDidChange() {
    mediaTable_.selectionChanged();
}

void AppDelegate::RemoveMediaFileAction() {
    mediaTable_.removeSelected();
}

QList<int> AppDelegate::selectedRows() const {
    return mediaTable_.selectedRows();
}

void AppDelegate::importPaths(const QStringList &paths) {
    mediaTable_.importPaths(paths);
}

void AppDelegate::ShowVideoViewWithItem(const IKImageItem &item) {
    mediaPane_.showVideoItem(item, hooks.makePlayers);
}

void AppDelegate::ShowAudioViewWithItem(const IKImageItem &item) {
    mediaPane_.showAudioItem(item, hooks.makePlayers);
}

bool AppDelegate::textShouldBeginEditing(QLineEdit *control) {
    return mediaPane_.beginEditing(control);
}

void AppDelegate::showMapPreview(double latitude, double longitude) {
    mediaPane_.showMapPreview(latitude, longitude);
}
