// The media table and the detail panes: the model over the media list, the header sort, the
// selection showing a pane, removal from the list, the panes' fields bound to their edit state,
// the player and the map preview.
#include "app/AppDelegate.h"

#include "app/MediaSort.h"
#include "app/MediaTableModel.h"
#include "app/VideoThumbnails.h"
#include "core/MediaKinds.h"
#include "platform/DefaultsStore.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"
#include "ui/PlayerBar.h"

#include <QAction>
#include <QAudioOutput>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
// The preference that keeps the media table's column widths.
constexpr const char *kColumnWidthsKey = "mediaColumnWidths";
} // namespace

void AppDelegate::bindMediaTable() {
    mediaController = new MediaTableModel(localPhotoItemArray, ui_.dragtableView);
    if (hooks.videoThumbnails)
        mediaController->setVideoThumbnails(new VideoThumbnails(mediaController));
    ui_.dragtableView->setModel(mediaController);
    QHeaderView *header = ui_.dragtableView->horizontalHeader();
    // The name takes what the window gives the table; the other columns keep the widths the
    // user gave them (stored), else these.
    int widths[] = {210, 84, 96, 112, 104, 104, 150};
    const QVariantList stored = defaults_.value(QLatin1String(kColumnWidthsKey)).toList();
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
    connect(saveWidths, &QTimer::timeout, this, [this, header] {
        QVariantList list;
        for (int i = 0; i < header->count(); ++i)
            list << header->sectionSize(i);
        defaults_.setValue(QLatin1String(kColumnWidthsKey), list);
        defaults_.sync();
    });
    connect(header, &QHeaderView::sectionResized, saveWidths, [saveWidths, header](int section) {
        if (section != 0 && header->isVisible())
            saveWidths->start();
    });
    connect(header, &QHeaderView::sectionClicked, this, &AppDelegate::tableViewDidClickTableColumn);
    connect(ui_.dragtableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    mediaPane_.setUpKeyboardOrder();
    connect(&localPhotoItemArray, &MediaList::refreshed, this, &AppDelegate::mediaListChanged);
    connect(&localPhotoItemArray, &MediaList::rowsAppended, this, &AppDelegate::mediaListChanged);
    connect(&localPhotoItemArray, &MediaList::importsFinished, this, [this] {
        ui_.taskProgressor->hide();
        showStatus(importSummary(localPhotoItemArray.importCounts(), localPhotoItemArray.size()));
    });

    mediaPane_.bindFields();
}

QString AppDelegate::importSummary(const MediaList::ImportCounts &counts, qsizetype listed) {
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

void AppDelegate::mediaListChanged() {
    const bool empty = localPhotoItemArray.size() == 0;
    ui_.leftTipView->setVisible(empty);
    if (localPhotoItemArray.runningImports() > 0) {
        ui_.taskProgressor->show();
        ui_.taskProgressor->setRange(0, 0);
        showStatus(tr("Importing\u2026 %1 items").arg(localPhotoItemArray.size()));
    }
}

QList<int> AppDelegate::selectedRows() const {
    QList<int> rows;
    if (!ui_.dragtableView->selectionModel())
        return rows;
    for (const QModelIndex &index : ui_.dragtableView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void AppDelegate::importPaths(const QStringList &paths) {
    if (paths.isEmpty() || askAboutUnsavedEdits() == UnsavedAnswer::Cancel)
        return;
    localPhotoItemArray.setBlocalMode(true);
    localPhotoItemArray.startImport(paths);
    mediaListChanged();
}

void AppDelegate::tableViewDidClickTableColumn(int column) {
    if (column < 0 || column >= 7)
        return;
    sortFlags[column] = !sortFlags[column];
    const QList<IKImageItemPtr> order = MediaSort::sorted(
        localPhotoItemArray.items(), MediaSort::Column(column), sortFlags[column]);
    // The list itself is reordered, so that row i and list item i stay the same item.
    localPhotoItemArray.clear();
    for (const IKImageItemPtr &item : order)
        localPhotoItemArray.append(item);
    localPhotoItemArray.scheduleRefresh();
    mediaController->syncNow();
    ui_.mediaHeader->setHighlightedSection(column);
    // Texts sort ascending on a cleared flag; size, length and date on a set one.
    const bool numeric = column == 1 || column == 2 || column == 6;
    ui_.mediaHeader->setSortArrow(numeric ? sortFlags[column] : !sortFlags[column]);
    ui_.dragtableView->clearSelection();
    if (!order.isEmpty())
        ui_.dragtableView->selectRow(0);
}

void AppDelegate::tableViewSelectionDidChange() {
    if (restoringSelection_)
        return;
    const QList<int> rows = selectedRows();
    if (rows != mediaPane_.shownRows() && paneHasEdits()) {
        // Leaving the edited row: Cancel goes back to it with its edits.
        if (askAboutUnsavedEdits() == UnsavedAnswer::Cancel) {
            restoringSelection_ = true;
            ui_.dragtableView->clearSelection();
            for (int row : mediaPane_.shownRows())
                ui_.dragtableView->selectionModel()->select(mediaController->index(row, 0),
                                                            QItemSelectionModel::Select |
                                                                QItemSelectionModel::Rows);
            restoringSelection_ = false;
            return;
        }
    }
    updateSelectionActions();
    if (rows.isEmpty() || rows.first() >= localPhotoItemArray.size()) {
        showEmptyPane();
        rememberShownPane();
        return;
    }
    const IKImageItemPtr item = localPhotoItemArray.at(rows.first());
    const QString extension = QFileInfo(item->filePath()).suffix();
    mediaPane_.setShownItem(item);
    if (GetAudioType(extension) >= 0) {
        ShowAudioViewWithItem(*item);
        mediaPane_.showSelectionState(rows, false);
    } else if (GetViedoType(extension) >= 0) {
        ShowVideoViewWithItem(*item);
        mediaPane_.showSelectionState(rows, true);
    }
    rememberShownPane();
}

void AppDelegate::RemoveMediaFileAction() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    localPhotoItemArray.removeRows(QList<qsizetype>(rows.cbegin(), rows.cend()));
    localPhotoItemArray.scheduleRefresh();
    if (mediaController)
        mediaController->syncNow();
    mediaListChanged();
    // The row that took the first removed one's place is selected, so Delete can go on.
    const int next = std::min<int>(rows.first(), int(localPhotoItemArray.size()) - 1);
    ui_.dragtableView->clearSelection();
    if (next >= 0)
        ui_.dragtableView->selectRow(next);
    else
        showEmptyPane();
}

void AppDelegate::showEmptyPane() {
    mediaPane_.showEmpty();
    updateSelectionActions();
}

void AppDelegate::updateSelectionActions() {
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
            action->setEnabled(any && hasCommand(action->objectName()));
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
