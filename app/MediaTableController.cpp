// The media table: the model over the media list, the column widths, the header sort, the
// selection showing a pane, removal from the list and the import progress.
#include "app/MediaTableController.h"

#include "app/AppDelegate.h"
#include "app/MediaColumns.h"
#include "app/MediaPaneController.h"
#include "app/MediaSort.h"
#include "app/MediaTableModel.h"
#include "app/VideoThumbnails.h"
#include "core/MediaKinds.h"
#include "places/PlaceIndex.h"
#include "platform/DefaultsStore.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {
// The preferences that keep the media table's column widths and its optional columns shown.
constexpr const char *kColumnWidthsKey = "mediaColumnWidths";
// Holds the identifiers of the optional columns that are shown, not their positions; bind() hides
// every optional column missing from this list.
constexpr const char *kShownColumnsKey = "mediaShownColumns";
} // namespace

// Only keeps references, so the window, the list and the pane must outlive the controller. The
// model and the preferences are null until bind(), which has to come before calls such as
// stepSelection() that use the model without a check.
MediaTableController::MediaTableController(AppDelegate &window, MediaList &list,
                                           MediaPaneController &pane, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()), list_(list), pane_(pane) {}

// Sets up the table once. The model goes in first, because the header has no sections to size or
// hide and the view has no selection model to connect to until then. The stored widths are applied
// before the resize connection exists, so loading them does not start a save. `defaults` is kept
// by address and by the save timer, so it must outlive the controller.
void MediaTableController::bind(DefaultsStore &defaults, bool videoThumbnails) {
    defaults_ = &defaults;
    model_ = new MediaTableModel(list_, ui_.dragtableView);
    if (videoThumbnails)
        model_->setVideoThumbnails(new VideoThumbnails(model_));
    ui_.dragtableView->setModel(model_);
    // A long name keeps both ends: the distinguishing end ("... take 12.mov") stays visible.
    ui_.dragtableView->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *header = ui_.dragtableView->horizontalHeader();
    const auto columns = mediaColumns();
    // One flag for each column, true when its last sort was ascending. All start false and
    // sortByColumn() flips the flag before sorting, which makes the first click ascending.
    sortFlags_ = QList<bool>(columns.size(), false);
    // The name takes what the window gives the table; the other columns keep the widths the
    // user gave them (stored), else these.
    QList<int> widths(columns.size(), 110);
    // Widths in the order of the standard columns, so there must be at least kStandardMediaColumns
    // entries; optional columns keep the 110 set above.
    const int standard[] = {210, 84, 96, 112, 104, 104, 150};
    for (int i = 0; i < kStandardMediaColumns; ++i)
        widths[i] = standard[i];
    const QVariantList stored = defaults.value(QLatin1String(kColumnWidthsKey)).toList();
    // Starts at 1 because the name column's width comes from fitNameColumn(). A stored list
    // shorter than the table leaves the remaining columns at their defaults, and an entry that is
    // no number reads as 0 and is clamped to 40.
    for (int i = 1; i < std::min<int>(int(stored.size()), int(widths.size())); ++i)
        widths[i] = std::clamp(stored[i].toInt(), 40, 600);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    for (int i = 0; i < int(widths.size()); ++i)
        ui_.dragtableView->setColumnWidth(i, widths[i]);
    // The mode for all sections must be set before the one for section 0, since this call would
    // overwrite the stretch.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The optional columns show as the user chose them.
    const QStringList shown = defaults.value(QLatin1String(kShownColumnsKey)).toStringList();
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].optional)
            header->setSectionHidden(i,
                                     !shown.contains(QString::fromLatin1(columns[i].identifier)));
    fitNameColumn();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            &MediaTableController::showHeaderMenu);
    // Dragging a column edge reports many sizes. Each one restarts this timer, so the widths are
    // written once, 400 ms after the last change.
    auto *saveWidths = new QTimer(this);
    saveWidths->setSingleShot(true);
    saveWidths->setInterval(400);
    connect(saveWidths, &QTimer::timeout, this, [&defaults, header] {
        QVariantList list;
        // A hidden section reports a size of 0, which would come back as the 40 minimum at the
        // next start, so the header's default size is stored in its place.
        for (int i = 0; i < header->count(); ++i)
            list << (header->isSectionHidden(i) ? header->defaultSectionSize()
                                                : header->sectionSize(i));
        defaults.setValue(QLatin1String(kColumnWidthsKey), list);
        defaults.sync();
    });
    connect(header, &QHeaderView::sectionResized, saveWidths,
            [saveWidths, header](int section, int, int size) {
                // Section 0 changes with the window's width, and hiding a column reports a size of
                // 0; neither is a width the user chose, so neither starts a save.
                if (section != 0 && size > 0 && header->isVisible())
                    saveWidths->start();
            });
    connect(header, &QHeaderView::sectionClicked, &window_,
            &AppDelegate::tableViewDidClickTableColumn);
    connect(ui_.dragtableView->selectionModel(), &QItemSelectionModel::selectionChanged, &window_,
            [this] { window_.tableViewSelectionDidChange(); });
    pane_.setUpKeyboardOrder();
    connect(&list_, &MediaList::refreshed, this, &MediaTableController::listChanged);
    connect(&list_, &MediaList::rowsAppended, this, &MediaTableController::listChanged);
    // The list is put in order before the summary is written, so the summary is the last status
    // text and counts the whole list, not just the new files.
    connect(&list_, &MediaList::importsFinished, this, [this] {
        ui_.taskProgressor->hide();
        importEnded();
        window_.showStatus(importSummary(list_.importCounts(), list_.size()));
    });

    pane_.bindFields();
    pane_.bindMap();

    // The search keeps to the rows as the list changes (imports, sorts, removals).
    connect(ui_.mediaSearchField, &QLineEdit::textChanged, this,
            &MediaTableController::applySearch);
    // Each of these changes can leave the hidden flags on the wrong rows, because the view hides
    // by row number and not by item, so the filter runs again over the whole list.
    connect(model_, &QAbstractItemModel::modelReset, this, &MediaTableController::applySearch);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &MediaTableController::applySearch);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &MediaTableController::applySearch);
}

namespace {

// Whether the record's name, title, artist, album, place name or the place at its position
// holds every word of the search.
bool matchesSearch(const IKImageItem &item, const QStringList &words) {
    QStringList texts{item.fileName(), item.fileTitle(), item.fileArist(), item.fileAblumName()};
    // The place name is found by the end of the identifier, so entries with different prefixes
    // before "location.name" all count.
    for (const media::MetadataItem &entry : item.fileMetaArray())
        if (entry.identifier().endsWith(u"location.name"))
            texts << entry.stringValue();
    // The place lookup needs both halves of the position; without this check an item with no
    // position would be looked up from whatever its numbers default to. A missing index or no
    // place within the radius just adds no texts.
    if (!item.latitudeFormat().isEmpty() && !item.longtitudeFormat().isEmpty()) {
        if (const places::PlaceIndex *index = places::PlaceIndex::shared())
            if (const auto place = index->nearest(item.signedLatitude(), item.signedLongitude(),
                                                  places::kDefaultPlaceRadiusKm))
                texts << place->city << place->region << place->country << place->countryCode;
    }
    // Joined by line breaks so that a word cannot match across the end of one text and the start
    // of the next. The words may be spread over different texts: "rome anna" finds a file by the
    // artist Anna taken in Rome.
    const QString all = texts.join(u'\n');
    return std::all_of(words.cbegin(), words.cend(), [&all](const QString &word) {
        return all.contains(word, Qt::CaseInsensitive);
    });
}

} // namespace

// Goes through all rows and sets the hidden state both ways, so clearing the search field shows
// every row again. Row i of the table is taken to be item i of the list.
void MediaTableController::applySearch() {
    const QStringList words = ui_.mediaSearchField->text().split(u' ', Qt::SkipEmptyParts);
    QItemSelectionModel *selection = ui_.dragtableView->selectionModel();
    const QList<IKImageItemPtr> &items = list_.items();
    for (int row = 0; row < int(items.size()); ++row) {
        const bool hidden = !words.isEmpty() && !matchesSearch(*items[row], words);
        ui_.dragtableView->setRowHidden(row, hidden);
        // A command works on what the table shows: a hidden row is no part of the selection.
        if (hidden && selection && selection->isRowSelected(row))
            selection->select(model_->index(row, 0),
                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

// Moves the selection by `delta` rows and keeps the keyboard in the same pane field, so one field
// can be filled file after file. From several selected rows it goes on from the edge in the
// direction of travel: with rows 2 and 5 selected, +1 gives 6 and -1 gives 1.
void MediaTableController::stepSelection(int delta) {
    if (list_.size() == 0)
        return;
    // Taken before the selection changes, since showing the next item can switch panes and move
    // the focus.
    QWidget *focus = QApplication::focusWidget();
    const QString outlet = focus ? focus->objectName() : QString();
    const QList<int> rows = selectedRows();
    const int current = rows.isEmpty() ? -1 : (delta < 0 ? rows.first() : rows.last());
    // With nothing selected current is -1, so +1 gives row 0, and -1 gives -2, which is clamped to
    // row 0 as well.
    const int next = std::clamp(current + delta, 0, int(list_.size()) - 1);
    // At either end of the list a single selected row stays as it is. A selection of several rows
    // still shrinks to one: rows 3 and 4 of five with +1 leave row 4.
    if (next == current && rows.size() == 1)
        return;
    // Not selectRow: it reads the keys held, and Ctrl or Shift would extend the selection.
    ui_.dragtableView->selectionModel()->setCurrentIndex(
        model_->index(next, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui_.dragtableView->scrollTo(model_->index(next, 0));
    if (selectedRows() != QList<int>{next})
        return; // the unsaved edits were kept (Cancel)
    // The field is looked up by name and must be visible, because the item now shown may use the
    // other pane; if it is not, the widget that had the focus gets it back.
    if (QLineEdit *field = ui_.fieldOutlets.value(outlet); field && field->isVisible()) {
        field->setFocus();
        field->selectAll();
    } else if (focus) {
        focus->setFocus();
    }
}

// Reads the header's own state instead of the preference, so it is right before anything is
// stored. An unknown identifier counts as not shown.
bool MediaTableController::isColumnShown(const QString &identifier) const {
    const auto columns = mediaColumns();
    for (int i = 0; i < int(columns.size()); ++i)
        if (identifier == QLatin1String(columns[i].identifier))
            return !ui_.dragtableView->horizontalHeader()->isSectionHidden(i);
    return false;
}

// Shows or hides one optional column, then stores the complete list of those shown, rebuilt from
// the header in column order. A standard column's identifier changes nothing, as the loop passes
// over it.
void MediaTableController::setColumnShown(const QString &identifier, bool shown) {
    const auto columns = mediaColumns();
    QHeaderView *header = ui_.dragtableView->horizontalHeader();
    QStringList chosen;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (!columns[i].optional)
            continue;
        const QString name = QString::fromLatin1(columns[i].identifier);
        if (name == identifier) {
            header->setSectionHidden(i, !shown);
            // A column that comes back narrower than the 40 minimum would be hard to see or grab,
            // so it gets the default width.
            if (shown && header->sectionSize(i) < 40)
                header->resizeSection(i, 110);
        }
        if (!header->isSectionHidden(i))
            chosen << name;
    }
    fitNameColumn();
    if (defaults_) {
        defaults_->setValue(QLatin1String(kShownColumnsKey), chosen);
        defaults_->sync();
    }
}

void MediaTableController::fitNameColumn() {
    // The name takes the room the other columns leave; with optional columns shown there may be
    // none left, and then it keeps a readable width and the table scrolls sideways.
    QHeaderView *header = ui_.dragtableView->horizontalHeader();
    const auto columns = mediaColumns();
    bool optionalShown = false;
    for (int i = 0; i < int(columns.size()); ++i)
        optionalShown = optionalShown || (columns[i].optional && !header->isSectionHidden(i));
    if (!optionalShown) {
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        return;
    }
    // A stretched section cannot be wider than the room left over, so the column must be
    // interactive before it can be given a width. A name column of 150 grows to 220; one of 400
    // stays.
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->resizeSection(0, std::max(header->sectionSize(0), 220));
}

void MediaTableController::showHeaderMenu(const QPoint &at) {
    // The optional columns, each shown or hidden by its item.
    if (!headerMenu_) {
        headerMenu_ = new QMenu(ui_.dragtableView);
        headerMenu_->setObjectName(QStringLiteral("mediaColumnsMenu"));
    }
    // The menu is reused, and clearing it deletes the actions it owns together with their
    // connections, so items do not pile up from one opening to the next.
    headerMenu_->clear();
    for (const MediaColumn &column : mediaColumns()) {
        if (!column.optional)
            continue;
        const QString identifier = QString::fromLatin1(column.identifier);
        QAction *action = headerMenu_->addAction(headerTitleForColumn(identifier));
        action->setObjectName(identifier);
        action->setCheckable(true);
        // The check mark is set before the signal is connected; the other way round, opening the
        // menu would call setColumnShown() and write the preferences.
        action->setChecked(isColumnShown(identifier));
        connect(action, &QAction::toggled, this,
                [this, identifier](bool on) { setColumnShown(identifier, on); });
    }
    const QPoint global = ui_.dragtableView->horizontalHeader()->mapToGlobal(at);
    // The hook, when set, takes the place of exec(), which blocks until the menu closes.
    if (window_.hooks.popMenu)
        window_.hooks.popMenu(headerMenu_, global);
    else
        headerMenu_->exec(global);
}

QString MediaTableController::importSummary(const MediaList::ImportCounts &counts,
                                            qsizetype listed) {
    // "11 media files imported, 2 photos to the Photos page, 3 skipped (not media)".
    QStringList parts;
    // The imported count is given even when it is zero; the other parts appear only when there is
    // something to count.
    parts << (counts.media == 1 ? tr("1 media file imported")
                                : tr("%1 media files imported").arg(counts.media));
    if (counts.unreadable > 0)
        parts << (counts.unreadable == 1 ? tr("1 cannot be read")
                                         : tr("%1 cannot be read").arg(counts.unreadable));
    if (counts.photos > 0)
        parts << (counts.photos == 1 ? tr("1 photo to the Photos page")
                                     : tr("%1 photos to the Photos page").arg(counts.photos));
    if (counts.skipped > 0)
        parts << tr("%1 skipped (not media)").arg(counts.skipped);
    return parts.join(QStringLiteral(", ")) +
           (listed == 1 ? tr("; 1 item in the list") : tr("; %1 items in the list").arg(listed));
}

// Runs on each refresh or append of the list. It only ever shows the progress bar; the
// importsFinished handler in bind() hides it.
void MediaTableController::listChanged() {
    const bool empty = list_.size() == 0;
    ui_.leftTipView->setVisible(empty);
    if (list_.runningImports() > 0) {
        ui_.taskProgressor->show();
        // An empty range makes the bar a busy indicator, which needs no total.
        ui_.taskProgressor->setRange(0, 0);
        window_.showStatus(tr("Importing\u2026 %1 items").arg(list_.size()));
    }
}

// The selected row numbers in ascending order. The selection model gives no such order, and
// callers rely on it: first() and last() are the edges of the selection, and lists are compared
// with the pane's shown rows.
QList<int> MediaTableController::selectedRows() const {
    QList<int> rows;
    if (!ui_.dragtableView->selectionModel())
        return rows;
    for (const QModelIndex &index : ui_.dragtableView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Asks about unsaved edits first, since the import ends in a new order for the list; on Cancel
// nothing has been touched yet.
void MediaTableController::importPaths(const QStringList &paths) {
    if (paths.isEmpty() || window_.askAboutUnsavedEdits() == AppDelegate::UnsavedAnswer::Cancel)
        return;
    // An import started while another runs belongs to the same batch, so the record of what was
    // listed before is taken only by the first. importEnded() uses it to tell new files from old.
    if (list_.runningImports() == 0) {
        listedBeforeImport_.clear();
        for (const IKImageItemPtr &item : list_.items())
            listedBeforeImport_.insert(item.get());
    }
    list_.setLocalMode(true);
    list_.startImport(paths);
    listChanged();
}

// Puts the list in the given order and selects the same items at their new rows. `order` must be a
// list of its own, because list_ is cleared before `order` is read; its shared pointers also keep
// the items alive meanwhile.
void MediaTableController::applyOrder(const QList<IKImageItemPtr> &order) {
    QList<const IKImageItem *> selected;
    for (int row : selectedRows())
        if (row < list_.size())
            selected << list_.at(row).get();
    // Asked before the list is touched, while the pane and the selection still agree.
    const bool edited = window_.paneHasEdits();
    // The list itself is reordered, so that row i and list item i stay the same item.
    restoringSelection_ = true;
    list_.clear();
    for (const IKImageItemPtr &item : order)
        list_.append(item);
    list_.scheduleRefresh();
    // Brings the model up to date now instead of at the scheduled refresh, so that the indexes
    // made below point at the new rows.
    model_->syncNow();
    ui_.dragtableView->clearSelection();
    QList<int> rows;
    for (int row = 0; row < int(order.size()); ++row)
        if (selected.contains(order[row].get())) {
            rows << row;
            ui_.dragtableView->selectionModel()->select(
                model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    restoringSelection_ = false;
    // With unsaved edits the pane is not filled again, as that would lose the typing; it only
    // learns its files' new rows. If the edited file moves from row 4 to row 1, shownRows()
    // becomes 1 and the next selectionChanged() does not take the move for leaving it.
    if (edited)
        pane_.setShownRows(rows);
    else
        selectionChanged();
}

void MediaTableController::importEnded() {
    // Imports arrive in the order the folders were walked: the list is put in name order, and
    // the first new file is scrolled to.
    if (!model_ || list_.size() == 0)
        return;
    const QList<IKImageItemPtr> order =
        MediaSort::sorted(list_.items(), MediaSort::Column::Name, false);
    applyOrder(order);
    std::fill(sortFlags_.begin(), sortFlags_.end(), false);
    // The list is now in ascending name order, so the flag says so and the next click on the name
    // column sorts descending.
    if (!sortFlags_.isEmpty())
        sortFlags_[0] = true;
    ui_.mediaHeader->setHighlightedSection(0);
    ui_.mediaHeader->setSortArrow(true);
    // `order` is sorted, so this finds the new file that comes first by name, not the one that was
    // imported first.
    for (int row = 0; row < int(order.size()); ++row)
        if (!listedBeforeImport_.contains(order[row].get())) {
            // Once the table has laid out its new rows.
            const QPersistentModelIndex first = model_->index(row, 0);
            // The index is persistent because rows may move or go before the timer fires; it then
            // follows its row or turns invalid. NoUpdate moves only the current cell, which leaves
            // the selection and the pane alone.
            QTimer::singleShot(0, ui_.dragtableView, [view = ui_.dragtableView, first] {
                if (!first.isValid())
                    return;
                view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
                view->scrollTo(first, QAbstractItemView::PositionAtCenter);
            });
            break;
        }
    listedBeforeImport_.clear();
}

void MediaTableController::sortByColumn(int column) {
    const auto columns = mediaColumns();
    if (column < 0 || column >= int(columns.size()))
        return;
    if (sortFlags_.size() < qsizetype(columns.size()))
        sortFlags_.resize(qsizetype(columns.size()), false);
    // The flag is flipped first and then read as the direction. For the name column false becomes
    // true, so sorted() gets false, its ascending value for texts; for size it gets true, which is
    // ascending there.
    sortFlags_[column] = !sortFlags_[column];
    // The first click sorts ascending, whatever the column.
    const bool ascending = sortFlags_[column];
    QList<IKImageItemPtr> order;
    if (column < kStandardMediaColumns) {
        // Size, length and date sort ascending on a set flag, texts on a cleared one.
        const bool numeric = column == 1 || column == 2 || column == 6;
        // The cast needs the standard columns to be in the order of MediaSort::Column: 0 is Name,
        // 1 Size, 2 Time and so on to 6, Date.
        order = MediaSort::sorted(list_.items(), MediaSort::Column(column),
                                  numeric ? ascending : !ascending);
    } else {
        order = MediaSort::sortedByText(list_.items(), columns[column].text, !ascending);
    }
    // Selection signals caused by the refill are ignored until the model matches the list again.
    // Unlike applyOrder(), a header sort does not carry the selection over but selects the top
    // row.
    restoringSelection_ = true;
    list_.clear();
    for (const IKImageItemPtr &item : order)
        list_.append(item);
    list_.scheduleRefresh();
    model_->syncNow();
    restoringSelection_ = false;
    ui_.mediaHeader->setHighlightedSection(column);
    ui_.mediaHeader->setSortArrow(ascending);
    ui_.dragtableView->clearSelection();
    if (!order.isEmpty())
        ui_.dragtableView->selectRow(0);
}

// Decides whether the pane may follow a new selection. restoringSelection_ is set while this class
// rebuilds the list or the selection itself, and those changes must neither ask about edits nor
// refill the pane.
void MediaTableController::selectionChanged() {
    if (restoringSelection_)
        return;
    // Select All takes the hidden rows too; the search keeps them out.
    if (!ui_.mediaSearchField->text().trimmed().isEmpty()) {
        QItemSelectionModel *selection = ui_.dragtableView->selectionModel();
        // selectedRows() returns a list of its own, so deselecting rows inside the loop does not
        // disturb it.
        for (const QModelIndex &index : selection->selectedRows())
            if (ui_.dragtableView->isRowHidden(index.row()))
                selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    const QList<int> rows = selectedRows();
    // Selecting the rows already shown asks nothing. Any other set does, even one that includes
    // the edited row: from row 2 to rows 2 and 3 counts as leaving.
    if (rows != pane_.shownRows() && window_.paneHasEdits()) {
        // Leaving the edited row: Cancel goes back to it with its edits.
        if (window_.askAboutUnsavedEdits() == AppDelegate::UnsavedAnswer::Cancel) {
            // The flag keeps this restoring from asking the same question again for each row put
            // back.
            restoringSelection_ = true;
            ui_.dragtableView->clearSelection();
            for (int row : pane_.shownRows())
                ui_.dragtableView->selectionModel()->select(
                    model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            restoringSelection_ = false;
            return;
        }
    }
    updateSelectionActions();
    showSelection();
}

// Fills the pane from the first selected row, picking audio or video by the file's extension;
// audio is tested first. showSelectionState() then handles the fields in which several selected
// files differ.
void MediaTableController::showSelection() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() >= list_.size()) {
        showEmptyPane();
        // An empty pane is remembered too, so that its blank fields are the state later edits are
        // measured against.
        pane_.rememberShown(selectedRows());
        return;
    }
    const IKImageItemPtr item = list_.at(rows.first());
    const QString extension = QFileInfo(item->filePath()).suffix();
    pane_.setShownItem(item);
    if (MediaKinds::audioExtensionIndex(extension) >= 0) {
        window_.ShowAudioViewWithItem(*item);
        pane_.showSelectionState(rows, false);
    } else if (MediaKinds::videoExtensionIndex(extension) >= 0) {
        window_.ShowVideoViewWithItem(*item);
        pane_.showSelectionState(rows, true);
    }
    // Must come after the pane is filled, because what it shows at this moment counts as unedited.
    pane_.rememberShown(selectedRows());
}

// Takes rows out of the list only. A single row goes without a question, and declining the
// question for several leaves the list and the selection as they were.
void MediaTableController::removeSelected() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Several rows at once are asked about: one Delete too many takes a whole selection.
    if (rows.size() > 1 &&
        !window_.hooks.runAlert(tr("Remove %1 files from the list?").arg(rows.size()),
                                tr(" Remove "), tr("Cancel"),
                                tr("The files themselves stay where they are.")))
        return;
    list_.removeRows(QList<qsizetype>(rows.cbegin(), rows.cend()));
    list_.scheduleRefresh();
    if (model_)
        model_->syncNow();
    listChanged();
    // The row that took the first removed one's place is selected, so Delete can go on.
    const int next = std::min<int>(rows.first(), int(list_.size()) - 1);
    ui_.dragtableView->clearSelection();
    if (next >= 0)
        ui_.dragtableView->selectRow(next);
    else
        showEmptyPane();
    window_.showStatus((rows.size() == 1 ? tr("Removed 1 file from the list")
                                         : tr("Removed %1 files from the list").arg(rows.size())) +
                       (list_.size() == 1 ? tr("; 1 item in the list")
                                          : tr("; %1 items in the list").arg(list_.size())));
}

void MediaTableController::showEmptyPane() {
    pane_.showEmpty();
    updateSelectionActions();
}

// Save and Remove follow the selection. The buttons and the main window may be null, and each is
// checked on its own.
void MediaTableController::updateSelectionActions() {
    const bool any = !selectedRows().isEmpty();
    if (ui_.SaveMediaChangesBtn)
        ui_.SaveMediaChangesBtn->setEnabled(any);
    if (ui_.removeMetadataBtn)
        ui_.removeMetadataBtn->setEnabled(any);
    if (!ui_.mainWindow)
        return;
    // The actions are found by object name, and findChildren() returns all that share one, so each
    // copy of a command is switched together. An action whose command the window does not have
    // stays disabled even with rows selected.
    for (const char *name :
         {"SaveMeidaFileChangesAction", "RemoveSelectedMediaFileAction", "RemoveMediaFileAction"})
        for (QAction *action : ui_.mainWindow->findChildren<QAction *>(QString::fromLatin1(name)))
            action->setEnabled(any && window_.hasCommand(action->objectName()));
}
