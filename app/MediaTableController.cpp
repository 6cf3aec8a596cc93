// The media table: the model over the media list, the column widths, the header sort, the
// selection showing a pane, removal from the list and the import progress.
#include "app/MediaTableController.h"

#include "app/AppDelegate.h"
#include "app/MediaPaneController.h"
#include "app/MediaSort.h"
#include "app/MediaTableModel.h"
#include "app/VideoThumbnails.h"
#include "core/MediaKinds.h"
#include "platform/DefaultsStore.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// The preference that keeps the media table's column widths.
constexpr const char *kColumnWidthsKey = "mediaColumnWidths";
} // namespace

MediaTableController::MediaTableController(AppDelegate &window, MediaList &list,
                                           MediaPaneController &pane, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()), list_(list), pane_(pane) {}

void MediaTableController::bind(DefaultsStore &defaults, bool videoThumbnails) {
    model_ = new MediaTableModel(list_, ui_.dragtableView);
    if (videoThumbnails)
        model_->setVideoThumbnails(new VideoThumbnails(model_));
    ui_.dragtableView->setModel(model_);
    QHeaderView *header = ui_.dragtableView->horizontalHeader();
    // The name takes what the window gives the table; the other columns keep the widths the
    // user gave them (stored), else these.
    int widths[] = {210, 84, 96, 112, 104, 104, 150};
    const QVariantList stored = defaults.value(QLatin1String(kColumnWidthsKey)).toList();
    if (stored.size() == 7)
        for (int i = 1; i < 7; ++i)
            widths[i] = std::clamp(stored[i].toInt(), 40, 600);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    for (int i = 0; i < 7; ++i)
        ui_.dragtableView->setColumnWidth(i, widths[i]);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    auto *saveWidths = new QTimer(this);
    saveWidths->setSingleShot(true);
    saveWidths->setInterval(400);
    connect(saveWidths, &QTimer::timeout, this, [&defaults, header] {
        QVariantList list;
        for (int i = 0; i < header->count(); ++i)
            list << header->sectionSize(i);
        defaults.setValue(QLatin1String(kColumnWidthsKey), list);
        defaults.sync();
    });
    connect(header, &QHeaderView::sectionResized, saveWidths, [saveWidths, header](int section) {
        if (section != 0 && header->isVisible())
            saveWidths->start();
    });
    connect(header, &QHeaderView::sectionClicked, &window_,
            &AppDelegate::tableViewDidClickTableColumn);
    connect(ui_.dragtableView->selectionModel(), &QItemSelectionModel::selectionChanged, &window_,
            [this] { window_.tableViewSelectionDidChange(); });
    pane_.setUpKeyboardOrder();
    connect(&list_, &MediaList::refreshed, this, &MediaTableController::listChanged);
    connect(&list_, &MediaList::rowsAppended, this, &MediaTableController::listChanged);
    connect(&list_, &MediaList::importsFinished, this, [this] {
        ui_.taskProgressor->hide();
        window_.showStatus(importSummary(list_.importCounts(), list_.size()));
    });

    pane_.bindFields();
}

QString MediaTableController::importSummary(const MediaList::ImportCounts &counts,
                                            qsizetype listed) {
    // "11 media files imported, 2 photos to the Photos page, 3 skipped (not media)".
    QStringList parts;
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

void MediaTableController::listChanged() {
    const bool empty = list_.size() == 0;
    ui_.leftTipView->setVisible(empty);
    if (list_.runningImports() > 0) {
        ui_.taskProgressor->show();
        ui_.taskProgressor->setRange(0, 0);
        window_.showStatus(tr("Importing\u2026 %1 items").arg(list_.size()));
    }
}

QList<int> MediaTableController::selectedRows() const {
    QList<int> rows;
    if (!ui_.dragtableView->selectionModel())
        return rows;
    for (const QModelIndex &index : ui_.dragtableView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MediaTableController::importPaths(const QStringList &paths) {
    if (paths.isEmpty() || window_.askAboutUnsavedEdits() == AppDelegate::UnsavedAnswer::Cancel)
        return;
    list_.setLocalMode(true);
    list_.startImport(paths);
    listChanged();
}

void MediaTableController::sortByColumn(int column) {
    if (column < 0 || column >= 7)
        return;
    sortFlags_[column] = !sortFlags_[column];
    const QList<IKImageItemPtr> order =
        MediaSort::sorted(list_.items(), MediaSort::Column(column), sortFlags_[column]);
    // The list itself is reordered, so that row i and list item i stay the same item.
    list_.clear();
    for (const IKImageItemPtr &item : order)
        list_.append(item);
    list_.scheduleRefresh();
    model_->syncNow();
    ui_.mediaHeader->setHighlightedSection(column);
    // Texts sort ascending on a cleared flag; size, length and date on a set one.
    const bool numeric = column == 1 || column == 2 || column == 6;
    ui_.mediaHeader->setSortArrow(numeric ? sortFlags_[column] : !sortFlags_[column]);
    ui_.dragtableView->clearSelection();
    if (!order.isEmpty())
        ui_.dragtableView->selectRow(0);
}

void MediaTableController::selectionChanged() {
    if (restoringSelection_)
        return;
    const QList<int> rows = selectedRows();
    if (rows != pane_.shownRows() && window_.paneHasEdits()) {
        // Leaving the edited row: Cancel goes back to it with its edits.
        if (window_.askAboutUnsavedEdits() == AppDelegate::UnsavedAnswer::Cancel) {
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

void MediaTableController::showSelection() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() >= list_.size()) {
        showEmptyPane();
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
    pane_.rememberShown(selectedRows());
}

void MediaTableController::removeSelected() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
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
}

void MediaTableController::showEmptyPane() {
    pane_.showEmpty();
    updateSelectionActions();
}

void MediaTableController::updateSelectionActions() {
    const bool any = !selectedRows().isEmpty();
    if (ui_.SaveMediaChangesBtn)
        ui_.SaveMediaChangesBtn->setEnabled(any);
    if (ui_.removeMetadataBtn)
        ui_.removeMetadataBtn->setEnabled(any);
    if (!ui_.mainWindow)
        return;
    for (const char *name :
         {"SaveMeidaFileChangesAction", "RemoveSelectedMediaFileAction", "RemoveMediaFileAction"})
        for (QAction *action : ui_.mainWindow->findChildren<QAction *>(QString::fromLatin1(name)))
            action->setEnabled(any && window_.hasCommand(action->objectName()));
}
