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
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;

const char *const kVideoFields[] = {
    "mediaTitle",    "mediaAlumArtis",   "mediaArtist",    "mediaMake",        "mediaModel",
    "mediaProducer", "mediaCreatedDate", "mediaShootDate", "mediaReleaseYear", "mediaCopyright",
    "mediakeywords", "mediaSoftware",    "mediaLatitude",  "mediaLongtitude",  "mediaAatitude",
};
const char *const kAudioFields[] = {
    "titlelab",         "subtitlelab",   "abulmlab",       "artistlab",   "ablumAristlab",
    "trackNumberField", "copyrightlab",  "releaseYearlab", "commentslab", "composerlab",
    "createdDatelab",   "recordDatelab", "publishlab",     "bandlab",     "lyricslab",
};
} // namespace

void AppDelegate::bindMediaTable() {
    mediaController = new MediaTableModel(localPhotoItemArray, dragtableView);
    if (hooks.videoThumbnails)
        mediaController->setVideoThumbnails(new VideoThumbnails(mediaController));
    dragtableView->setModel(mediaController);
    QHeaderView *header = dragtableView->horizontalHeader();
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
        dragtableView->setColumnWidth(i, widths[i]);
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
    connect(dragtableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    setUpKeyboardOrder();
    connect(&localPhotoItemArray, &MediaList::refreshed, this, &AppDelegate::mediaListChanged);
    connect(&localPhotoItemArray, &MediaList::rowsAppended, this, &AppDelegate::mediaListChanged);
    connect(&localPhotoItemArray, &MediaList::importsFinished, this, [this] {
        taskProgressor->hide();
        showStatus(importSummary(localPhotoItemArray.importCounts(), localPhotoItemArray.size()));
    });

    // The panes' fields: typing begins an edit (the group's flag) and keeps the edit state's text.
    for (auto it = fieldOutlets.cbegin(); it != fieldOutlets.cend(); ++it) {
        QLineEdit *field = it.value();
        const QString outlet = it.key();
        connect(field, &QLineEdit::textEdited, this, [this, field, outlet](const QString &text) {
            if (fillingPane_)
                return;
            textShouldBeginEditing(field);
            if (QString *kept = editState.fieldText(outlet))
                *kept = text;
            refreshEditedMark();
            if (panes::PaneEditState::groupOfControl(outlet) == panes::EditGroup::Gps)
                showMapPreview(
                    fieldOutlets.value(QStringLiteral("mediaLatitude"))->text().toDouble(),
                    fieldOutlets.value(QStringLiteral("mediaLongtitude"))->text().toDouble());
        });
    }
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
    leftTipView->setVisible(empty);
    if (localPhotoItemArray.runningImports() > 0) {
        taskProgressor->show();
        taskProgressor->setRange(0, 0);
        showStatus(tr("Importing\u2026 %1 items").arg(localPhotoItemArray.size()));
    }
}

QList<int> AppDelegate::selectedRows() const {
    QList<int> rows;
    if (!dragtableView->selectionModel())
        return rows;
    for (const QModelIndex &index : dragtableView->selectionModel()->selectedRows())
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
        localPhotoItemArray.localPhotoItemArray(), MediaSort::Column(column), sortFlags[column]);
    // The list itself is reordered, so that row i and list item i stay the same item.
    localPhotoItemArray.clear();
    for (const IKImageItemPtr &item : order)
        localPhotoItemArray.append(item);
    localPhotoItemArray.scheduleRefresh();
    mediaController->syncNow();
    mediaHeader->setHighlightedSection(column);
    // Texts sort ascending on a cleared flag; size, length and date on a set one.
    const bool numeric = column == 1 || column == 2 || column == 6;
    mediaHeader->setSortArrow(numeric ? sortFlags[column] : !sortFlags[column]);
    dragtableView->clearSelection();
    if (!order.isEmpty())
        dragtableView->selectRow(0);
}

void AppDelegate::tableViewSelectionDidChange() {
    if (restoringSelection_)
        return;
    const QList<int> rows = selectedRows();
    if (rows != shownRows_ && paneHasEdits()) {
        // Leaving the edited row: Cancel goes back to it with its edits.
        if (askAboutUnsavedEdits() == UnsavedAnswer::Cancel) {
            restoringSelection_ = true;
            dragtableView->clearSelection();
            for (int row : shownRows_)
                dragtableView->selectionModel()->select(mediaController->index(row, 0),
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
    shownItem_ = item;
    if (GetAudioType(extension) >= 0) {
        ShowAudioViewWithItem(*item);
        showSelectionState(rows, false);
    } else if (GetViedoType(extension) >= 0) {
        ShowVideoViewWithItem(*item);
        showSelectionState(rows, true);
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
    dragtableView->clearSelection();
    if (next >= 0)
        dragtableView->selectRow(next);
    else
        showEmptyPane();
}

void AppDelegate::showEmptyPane() {
    // The pane forgets the item it showed (fields, artwork, map, player), then steps aside.
    ShowVideoViewWithItem(IKImageItem());
    videoContentView->hide();
    audioContentView->hide();
    paneActionsView->hide();
    mediaEmptyView->show();
    shownItem_.reset();
    updateSelectionActions();
}

void AppDelegate::updateSelectionActions() {
    const bool any = !selectedRows().isEmpty();
    if (SaveMediaChangesBtn)
        SaveMediaChangesBtn->setEnabled(any);
    if (removeMetadataBtn)
        removeMetadataBtn->setEnabled(any);
    if (!mainWindow)
        return;
    for (const char *name :
         {"SaveMeidaFileChangesAction", "RemoveSelectedMediaFileAction", "RemoveMediaFileAction"})
        for (QAction *action : mainWindow->findChildren<QAction *>(QString::fromLatin1(name)))
            action->setEnabled(any && hasCommand(action->objectName()));
}

void AppDelegate::setUpKeyboardOrder() {
    // Tab leaves the table (which moves by row with the arrow keys) for the pane's fields in
    // their order, then Remove and Save.
    dragtableView->setTabKeyNavigation(false);
    dragtableView->setAccessibleName(tr("Media files"));
    QWidget *previous = dragtableView;
    const auto chain = [&previous](QWidget *next) {
        if (!next)
            return;
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const char *outlet : kVideoFields)
        chain(fieldOutlets.value(QString::fromLatin1(outlet)));
    for (const char *outlet : kAudioFields)
        chain(fieldOutlets.value(QString::fromLatin1(outlet)));
    chain(removeMetadataBtn);
    chain(SaveMediaChangesBtn);
}

void AppDelegate::showPaneFields(bool video) {
    fillingPane_ = true;
    const auto fill = [this](const char *const *first, const char *const *last) {
        for (auto it = first; it != last; ++it) {
            const QString outlet = QString::fromLatin1(*it);
            if (QLineEdit *field = fieldOutlets.value(outlet))
                if (const QString *text = editState.fieldText(outlet))
                    field->setText(*text);
        }
    };
    if (video)
        fill(std::begin(kVideoFields), std::end(kVideoFields));
    else
        fill(std::begin(kAudioFields), std::end(kAudioFields));
    const QMap<QString, QString> &labels = video ? editState.video.labels : editState.audio.labels;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        if (QLabel *label = labelOutlets.value(it.key()))
            label->setText(it.value());
    PRArtworkImageView *artwork = video ? mediaImageView : audioArtImageView;
    const bool placeholder =
        video ? editState.video.showsPlaceholderArtwork : editState.audio.showsPlaceholderArtwork;
    if (placeholder)
        artwork->showPlaceholder();
    else
        artwork->showPicture(video ? editState.video.artwork : editState.audio.artwork);
    fillingPane_ = false;
}

void AppDelegate::ShowVideoViewWithItem(const IKImageItem &item) {
    editState.showVideoItem(item);
    showPaneFields(true);
    mediaEmptyView->hide();
    paneActionsView->show();
    audioContentView->hide();
    videoContentView->show();
    attachPlayer(item, true);
    if (editState.video.mapShown) {
        mediaMapView->show();
        showMapPreview(currentCoords.x(), currentCoords.y());
    } else {
        mediaMapView->hide();
    }
}

void AppDelegate::ShowAudioViewWithItem(const IKImageItem &item) {
    editState.showAudioItem(item);
    showPaneFields(false);
    mediaEmptyView->hide();
    paneActionsView->show();
    videoContentView->hide();
    audioContentView->show();
    attachPlayer(item, false);
}

bool AppDelegate::textShouldBeginEditing(QLineEdit *control) {
    return editState.beginEditing(control ? control->objectName() : QString());
}

void AppDelegate::showMapPreview(double latitude, double longitude) {
    currentCoords = QPointF(latitude, longitude);
    mediaMapView->show();
    mediaMapView->setRegion(latitude, longitude, kLatitudeSpan, kLongitudeSpan, true);
    mediaMapView->setZoomEnabled(true);
    mediaMapView->removeAllPins();
    mediaMapView->addPin(latitude, longitude);
}

void AppDelegate::attachPlayer(const IKImageItem &item, bool video) {
    QMediaPlayer *previous = player_;
    if (previous) {
        // The player of the item shown before is paused and detached.
        previous->pause();
        previous->setVideoOutput(nullptr);
        previous->deleteLater();
        player_ = nullptr;
    }
    videoPlayerBar->setPlayer(nullptr);
    audioPlayerBar->setPlayer(nullptr);
    if (!item.readError().isEmpty()) {
        // A file that cannot be read cannot be played either: say so rather than show a player
        // stuck at 0:00.
        (video ? videoPlayerBar : audioPlayerBar)->showUnplayable(item.readError());
        return;
    }
    if (item.filePath().isEmpty() || !hooks.makePlayers)
        return;
    player_ = new QMediaPlayer(this);
    if (!audioOutput_)
        audioOutput_ = new QAudioOutput(this);
    player_->setAudioOutput(audioOutput_);
    if (video) {
        if (!videoWidget_) {
            videoWidget_ = new QVideoWidget(theplayerView);
            auto *layout = new QVBoxLayout(theplayerView);
            layout->setContentsMargins(1, 1, 1, 1);
            layout->addWidget(videoWidget_);
        }
        player_->setVideoOutput(videoWidget_);
    }
    // An item listed without a duration takes the one the player finds.
    if (previous && item.fileduratStr().isEmpty()) {
        const QString path = item.filePath();
        connect(player_, &QMediaPlayer::durationChanged, this, [this, path, video](qint64 ms) {
            const int seconds = int(float(ms) / 1000.0f);
            for (const IKImageItemPtr &listed : localPhotoItemArray.localPhotoItemArray()) {
                if (listed->filePath() != path || !listed->fileduratStr().isEmpty())
                    continue;
                listed->setFileduration(seconds);
                listed->setFileduratStr(getMediaDuration(seconds));
                const QString label =
                    video ? QStringLiteral("mediaDurationlab") : QStringLiteral("audioDurationlab");
                if (QLabel *shownLabel = labelOutlets.value(label))
                    shownLabel->setText(tr("Duration: %1").arg(listed->fileduratStr()));
            }
        });
    }
    if (video) {
        // A paused video shows its first frame instead of a black view.
        connect(player_, &QMediaPlayer::mediaStatusChanged, player_,
                [player = player_](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::LoadedMedia &&
                        player->playbackState() == QMediaPlayer::StoppedState)
                        player->pause();
                });
    }
    player_->setSource(QUrl::fromLocalFile(item.filePath()));
    (video ? videoPlayerBar : audioPlayerBar)->setPlayer(player_);
}
