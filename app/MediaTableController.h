#pragma once

#include "core/IKImageItem.h"
#include "library/MediaList.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class AppDelegate;
class DefaultsStore;
class MediaPaneController;
class MediaTableModel;
struct MainWindowUi;

// The media page's table: its model over the media list, the column widths the user gave it,
// the header sort (one direction flag per column, flipped by each click), the selection showing
// the detail pane (or its empty view, with the item commands off), removal from the list, and
// the import progress and summary in the status line.
class MediaTableController : public QObject {
    Q_OBJECT
public:
    MediaTableController(AppDelegate &window, MediaList &list, MediaPaneController &pane,
                         QObject *parent = nullptr);

    // Makes the table's model and binds the header, the selection and the list's signals.
    void bind(DefaultsStore &defaults, bool videoThumbnails);
    MediaTableModel *model() const { return model_; }
    // The selected rows, in ascending order.
    QList<int> selectedRows() const;

    // Imports files and folders as a drop on the table would (after the unsaved-edits question).
    void importPaths(const QStringList &paths);
    // Sorts the list itself by a column and selects the first row. The first click on a column
    // sorts it ascending, each further click reverses.
    void sortByColumn(int column);
    // Moves the selection to the previous (-1) or next (+1) file; the focus stays in the pane's
    // field it was in.
    void stepSelection(int delta);
    // Shows or hides an optional column (Title, Track, Folder ...) and keeps the choice.
    void setColumnShown(const QString &identifier, bool shown);
    bool isColumnShown(const QString &identifier) const;
    // The selection moved: the pane shows its first row (or asks about unsaved edits first and
    // goes back to the edited row on Cancel).
    void selectionChanged();
    // Fills the pane again from the selected rows' records (after a save: the pane shows what
    // the files hold, and its edits are gone with the save that took them).
    void showSelection();
    // Removes the selected rows from the list; the row that took the first one's place is
    // selected.
    void removeSelected();
    // The list changed: the empty-list tip, and the running import's progress.
    void listChanged();

    // "11 media files imported, 2 photos to the Photos page, 3 skipped (not media); ...".
    static QString importSummary(const MediaList::ImportCounts &counts, qsizetype listed);

    // Hides the rows that do not match the search field's text (and deselects them).
    void applySearch();

private:
    // Puts the list in `order`; the selected files stay selected (and the pane's edits theirs).
    void applyOrder(const QList<IKImageItemPtr> &order);
    // After an import: the list by name, ascending, and the first new file scrolled to.
    void importEnded();
    void showHeaderMenu(const QPoint &at);
    void fitNameColumn();
    // With no row selected the pane shows its empty view and the item commands are off.
    void showEmptyPane();
    void updateSelectionActions();

    AppDelegate &window_;
    const MainWindowUi &ui_;
    MediaList &list_;
    MediaPaneController &pane_;
    MediaTableModel *model_ = nullptr;
    QList<bool> sortFlags_;
    DefaultsStore *defaults_ = nullptr;
    class QMenu *headerMenu_ = nullptr; // the header's menu of optional columns
    // The files listed when the running imports began: the others are new.
    QSet<const IKImageItem *> listedBeforeImport_;
    bool restoringSelection_ = false;
};
