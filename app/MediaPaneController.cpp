// The media page's detail pane: fields bound to their edit state, the player and the map, and
// the bookkeeping of unsaved edits.
#include "app/MediaPaneController.h"

#include "app/BatchStatus.h"
#include "app/MainWindowUi.h"
#include "core/MediaKinds.h"
#include "core/MetadataField.h"
#include "library/MediaList.h"
#include "metadata/Containers.h"
#include "metadata/ItemEdit.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/WriteReport.h"
#include "platform/Localization.h"
#include "service/MediaService.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PlayerBar.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;

const char *const kVideoFields[] = {
    "mediaTitle",       "mediaAlumArtis", "mediaArtist",      "mediaMake",
    "mediaModel",       "mediaProducer",  "mediaCreatedDate", "mediaShootDate",
    "mediaReleaseYear", "mediaCopyright", "mediakeywords",    "mediaSoftware",
    "mediaGenre",       "mediaLatitude",  "mediaLongtitude",  "mediaAatitude",
};
const char *const kAudioFields[] = {
    "titlelab",         "subtitlelab",     "abulmlab",       "artistlab",     "ablumAristlab",
    "trackNumberField", "discNumberField", "genrelab",       "copyrightlab",  "releaseYearlab",
    "commentslab",      "composerlab",     "createdDatelab", "recordDatelab", "publishlab",
    "bandlab",          "lyricslab",
};

bool isVideoItem(const IKImageItem &item) {
    const QString extension = QFileInfo(item.filePath()).suffix();
    return MediaKinds::audioExtensionIndex(extension) < 0 &&
           MediaKinds::videoExtensionIndex(extension) >= 0;
}

// "~/Videos/com.Larkspan.clipharbor/clip.mp4": the home folder shortened.
QString shortPath(const QString &path) {
    const QString home = QDir::homePath();
    QString shown = QDir::toNativeSeparators(path);
    if (!home.isEmpty() && path.startsWith(home + u'/'))
        shown = QStringLiteral("~") + QDir::toNativeSeparators(path.mid(home.size()));
    return shown;
}

} // namespace

MediaPaneController::MediaPaneController(const MainWindowUi &ui, MediaList &list, QObject *parent)
    : QObject(parent), ui_(ui), list_(list) {}

MediaPaneController::~MediaPaneController() = default;

void MediaPaneController::bindFields() {
    // The panes' fields: typing begins an edit (the group's flag) and keeps the edit state's text.
    for (auto it = ui_.fieldOutlets.cbegin(); it != ui_.fieldOutlets.cend(); ++it) {
        QLineEdit *field = it.value();
        const QString outlet = it.key();
        connect(field, &QLineEdit::textEdited, this, [this, field, outlet](const QString &text) {
            if (filling_)
                return;
            beginEditing(field);
            lastTyped_ = field;
            if (QString *kept = editState_.fieldText(outlet))
                *kept = text;
            refreshEditedMark();
            if (panes::PaneEditState::groupOfControl(outlet) == panes::EditGroup::Gps)
                showMapPreview(
                    ui_.fieldOutlets.value(QStringLiteral("mediaLatitude"))->text().toDouble(),
                    ui_.fieldOutlets.value(QStringLiteral("mediaLongtitude"))->text().toDouble());
        });
    }
}

void MediaPaneController::bindMap() {
    // A click on the video pane's map (or a drag of its pin) types the position into the pane:
    // the edit the Save button writes.
    ui_.mediaMapView->setPicksPositions(true);
    connect(ui_.mediaMapView, &MapView::positionPicked, this, [this](double lat, double lon) {
        const auto put = [this](const char *outlet, double value) {
            const QString name = QString::fromLatin1(outlet);
            const QString text = QString::number(value, 'f', 6);
            if (QLineEdit *field = ui_.fieldOutlets.value(name))
                field->setText(text);
            if (QString *kept = editState_.fieldText(name))
                *kept = text;
        };
        put("mediaLatitude", lat);
        put("mediaLongtitude", lon);
        beginEditing(ui_.fieldOutlets.value(QStringLiteral("mediaLatitude")));
        editState_.currentCoords = QPointF(lat, lon);
        refreshEditedMark();
    });
}

bool MediaPaneController::undoTyping(bool redo) {
    QLineEdit *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!field || ui_.fieldOutlets.value(field->objectName()) != field)
        field = lastTyped_;
    if (!field || !field->isVisible() ||
        (redo ? !field->isRedoAvailable() : !field->isUndoAvailable()))
        return false;
    // A field's history starts where the pane filled it: an undo never goes past what the file
    // holds.
    redo ? field->redo() : field->undo();
    const QString outlet = field->objectName();
    beginEditing(field);
    if (QString *kept = editState_.fieldText(outlet))
        *kept = field->text();
    refreshEditedMark();
    return true;
}

void MediaPaneController::setUpKeyboardOrder() {
    // Tab leaves the table (which moves by row with the arrow keys) for the pane's fields in
    // their order, then Remove and Save.
    ui_.dragtableView->setTabKeyNavigation(false);
    ui_.dragtableView->setAccessibleName(tr("Media files"));
    QWidget *previous = ui_.dragtableView;
    const auto chain = [&previous](QWidget *next) {
        if (!next)
            return;
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const char *outlet : kVideoFields)
        chain(ui_.fieldOutlets.value(QString::fromLatin1(outlet)));
    for (const char *outlet : kAudioFields)
        chain(ui_.fieldOutlets.value(QString::fromLatin1(outlet)));
    chain(ui_.removeMetadataBtn);
    chain(ui_.SaveMediaChangesBtn);
}

void MediaPaneController::showFields(bool video) {
    filling_ = true;
    const auto fill = [this](const char *const *first, const char *const *last) {
        for (auto it = first; it != last; ++it) {
            const QString outlet = QString::fromLatin1(*it);
            if (QLineEdit *field = ui_.fieldOutlets.value(outlet))
                if (const QString *text = editState_.fieldText(outlet))
                    field->setText(*text);
        }
    };
    if (video)
        fill(std::begin(kVideoFields), std::end(kVideoFields));
    else
        fill(std::begin(kAudioFields), std::end(kAudioFields));
    const QMap<QString, QString> &labels =
        video ? editState_.video.labels : editState_.audio.labels;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        if (QLabel *label = ui_.labelOutlets.value(it.key()))
            label->setText(it.value());
    PRArtworkImageView *artwork = video ? ui_.mediaImageView : ui_.audioArtImageView;
    const bool placeholder =
        video ? editState_.video.showsPlaceholderArtwork : editState_.audio.showsPlaceholderArtwork;
    if (placeholder)
        artwork->showPlaceholder();
    else
        artwork->showPicture(video ? editState_.video.artwork : editState_.audio.artwork);
    filling_ = false;
}

void MediaPaneController::showVideoItem(const IKImageItem &item, bool makePlayer) {
    editState_.showVideoItem(item);
    showFields(true);
    ui_.mediaEmptyView->hide();
    ui_.paneActionsView->show();
    ui_.audioContentView->hide();
    ui_.videoContentView->show();
    attachPlayer(item, true, makePlayer);
    if (editState_.video.mapShown) {
        ui_.mediaMapView->show();
        showMapPreview(editState_.currentCoords.x(), editState_.currentCoords.y());
    } else {
        // A video without a position shows the world, to click where it was filmed.
        ui_.mediaMapView->show();
        ui_.mediaMapView->showWorld();
    }
}

void MediaPaneController::showAudioItem(const IKImageItem &item, bool makePlayer) {
    editState_.showAudioItem(item);
    showFields(false);
    ui_.mediaEmptyView->hide();
    ui_.paneActionsView->show();
    ui_.videoContentView->hide();
    ui_.audioContentView->show();
    attachPlayer(item, false, makePlayer);
}

bool MediaPaneController::beginEditing(QLineEdit *control) {
    return editState_.beginEditing(control ? control->objectName() : QString());
}

void MediaPaneController::showMapPreview(double latitude, double longitude) {
    editState_.currentCoords = QPointF(latitude, longitude);
    ui_.mediaMapView->show();
    ui_.mediaMapView->setRegion(latitude, longitude, kLatitudeSpan, kLongitudeSpan, true);
    ui_.mediaMapView->setZoomEnabled(true);
    ui_.mediaMapView->removeAllPins();
    ui_.mediaMapView->addPin(latitude, longitude);
}

void MediaPaneController::attachPlayer(const IKImageItem &item, bool video, bool makePlayer) {
    QMediaPlayer *previous = player_;
    if (previous) {
        // The player of the item shown before is paused and detached.
        previous->pause();
        previous->setVideoOutput(nullptr);
        previous->deleteLater();
        player_ = nullptr;
    }
    ui_.videoPlayerBar->setPlayer(nullptr);
    ui_.audioPlayerBar->setPlayer(nullptr);
    if (!item.readError().isEmpty()) {
        // A file that cannot be read cannot be played either: say so rather than show a player
        // stuck at 0:00.
        (video ? ui_.videoPlayerBar : ui_.audioPlayerBar)->showUnplayable(item.readError());
        return;
    }
    if (item.filePath().isEmpty() || !makePlayer)
        return;
    player_ = new QMediaPlayer(this);
    if (!audioOutput_)
        audioOutput_ = new QAudioOutput(this);
    player_->setAudioOutput(audioOutput_);
    if (video) {
        if (!videoWidget_) {
            videoWidget_ = new QVideoWidget(ui_.theplayerView);
            auto *layout = new QVBoxLayout(ui_.theplayerView);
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
            for (const IKImageItemPtr &listed : list_.items()) {
                if (listed->filePath() != path || !listed->fileduratStr().isEmpty())
                    continue;
                listed->setFileduration(seconds);
                listed->setFileduratStr(MediaKinds::formatDuration(seconds));
                const QString label =
                    video ? QStringLiteral("mediaDurationlab") : QStringLiteral("audioDurationlab");
                if (QLabel *shownLabel = ui_.labelOutlets.value(label))
                    shownLabel->setText(tr("Duration: %1").arg(MediaKinds::clockDuration(seconds)));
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
    (video ? ui_.videoPlayerBar : ui_.audioPlayerBar)->setPlayer(player_);
}

QStringList MediaPaneController::shownOutlets() const {
    QStringList outlets;
    QWidget *pane = ui_.videoContentView && ui_.videoContentView->isVisibleTo(ui_.mainWindow.get())
                        ? ui_.videoContentView
                        : ui_.audioContentView;
    for (auto it = ui_.fieldOutlets.cbegin(); it != ui_.fieldOutlets.cend(); ++it)
        if (pane && pane->isAncestorOf(it.value()))
            outlets << it.key();
    return outlets;
}

void MediaPaneController::rememberShown(const QList<int> &rows) {
    shownTexts_.clear();
    for (const QString &outlet : shownOutlets())
        shownTexts_.insert(outlet, ui_.fieldOutlets.value(outlet)->text());
    shownArtworkKey_ = editState_.video.artwork.cacheKey() ^ editState_.audio.artwork.cacheKey();
    shownRows_ = rows;
    refreshEditedMark();
}

bool MediaPaneController::hasEdits() const {
    if (!shownItem_)
        return false;
    for (auto it = shownTexts_.cbegin(); it != shownTexts_.cend(); ++it)
        if (QLineEdit *field = ui_.fieldOutlets.value(it.key());
            field && field->text() != it.value())
            return true;
    return (editState_.video.artwork.cacheKey() ^ editState_.audio.artwork.cacheKey()) !=
           shownArtworkKey_;
}

void MediaPaneController::refreshEditedMark() {
    const bool edited = hasEdits();
    const QString title = edited ? tr("ClipHarbor \u2014 edited") : QStringLiteral("ClipHarbor");
    if (ui_.mainWindow)
        ui_.mainWindow->setWindowTitle(title);
    if (ui_.windowTitlelab)
        ui_.windowTitlelab->setText(title);
    if (ui_.SaveMediaChangesBtn)
        // A dot on the button: there is something to save.
        ui_.SaveMediaChangesBtn->setText(edited ? tr("\u25cf Save Changes") : tr("Save Changes"));
}

void MediaPaneController::showSelectionState(const QList<int> &rows, bool video) {
    // Every selected file is compared, whatever its kind: a field shows "multiple values" where
    // the files that hold it differ (and is then written into none of them unless the user types
    // a value), and names the files whose container cannot hold it, which a save passes over.
    QList<IKImageItemPtr> selected;
    for (int row : rows)
        if (row >= 0 && row < list_.size() && list_.at(row))
            selected << list_.at(row);
    const QStringList outlets = shownOutlets();
    filling_ = true;
    for (const QString &outlet : outlets) {
        QLineEdit *field = ui_.fieldOutlets.value(outlet);
        field->setPlaceholderText(QString());
        field->setToolTip(QString());
        field->setProperty("notHeld", false);
    }
    if (selected.size() > 1) {
        panes::PaneEditState other;
        for (const QString &outlet : outlets) {
            const metadata::FieldFacts *facts = metadata::fieldOfOutlet(outlet);
            QSet<QString> values;
            // Files that cannot hold the field, counted by their kind ("MP4").
            QMap<QString, int> notHeld;
            for (const IKImageItemPtr &item : selected) {
                const containers::ContainerRow *row = containers::forItem(*item);
                if (facts && row && !metadata::identifierIn(facts->field, row->form)) {
                    ++notHeld[QFileInfo(item->filePath()).suffix().toUpper()];
                    continue;
                }
                if (facts) {
                    values.insert(metadata::ownText(*item, facts->field));
                } else {
                    // A field outside the field table (the created date) as the pane shows it.
                    video ? other.showVideoItem(*item) : other.showAudioItem(*item);
                    if (const QString *text = other.fieldText(outlet))
                        values.insert(*text);
                }
            }
            QLineEdit *field = ui_.fieldOutlets.value(outlet);
            QStringList notes;
            if (values.size() > 1) {
                editState_.forgetField(outlet);
                field->setText(QString());
                notes << tr("multiple values");
            } else if (values.isEmpty() && !notHeld.isEmpty()) {
                // None of the selected files holds the field: what the shown one showed is
                // nothing a save could write either.
                editState_.forgetField(outlet);
                field->setText(QString());
            }
            if (!notHeld.isEmpty()) {
                QStringList kinds;
                for (auto it = notHeld.cbegin(); it != notHeld.cend(); ++it)
                    kinds << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
                notes << tr("not held by %1").arg(kinds.join(QStringLiteral(", ")));
                field->setProperty("notHeld", true);
                field->setToolTip(tr("Saved into the selected files that hold it; not held by %1")
                                      .arg(kinds.join(QStringLiteral(", "))));
            }
            field->setPlaceholderText(notes.join(QStringLiteral("; ")));
            field->style()->unpolish(field);
            field->style()->polish(field);
        }
    }
    filling_ = false;
    if (ui_.selectionNote) {
        ui_.selectionNote->setVisible(rows.size() > 1);
        ui_.selectionNote->setText(
            tr("%1 files selected \u2014 fields you change are saved into all").arg(rows.size()));
    }
    if (ui_.savedToLabel)
        ui_.savedToLabel->hide();
}

void MediaPaneController::showWhereSaved(const CommandOutcome &outcome) {
    if (!ui_.savedToLabel || !shownItem_)
        return;
    const qsizetype at = outcome.outputSources.indexOf(shownItem_->filePath());
    if (at < 0 || at >= outcome.outputs.size())
        return;
    lastSavedCopy_ = outcome.outputs.at(at);
    lastSavedSource_ = shownItem_->filePath();
    showSavedLabel();
}

void MediaPaneController::showSavedLabel() {
    if (!ui_.savedToLabel || !shownItem_ || lastSavedSource_ != shownItem_->filePath())
        return;
    ui_.savedToLabel->setText(
        QStringLiteral("<a href=\"reveal\" style=\"color:#5aa0ff\">%1</a>")
            .arg(tr("Saved to %1").arg(shortPath(lastSavedCopy_)).toHtmlEscaped()));
    ui_.savedToLabel->setToolTip(
        tr("The source is unchanged; the edited copy is %1. Click to show it.")
            .arg(QDir::toNativeSeparators(lastSavedCopy_)));
    ui_.savedToLabel->show();
}

void MediaPaneController::showEmpty() {
    showVideoItem(IKImageItem(), false);
    ui_.videoContentView->hide();
    ui_.audioContentView->hide();
    ui_.paneActionsView->hide();
    ui_.mediaEmptyView->show();
    shownItem_.reset();
}

void MediaPaneController::detachPlayer() {
    // The player outlives the window's widgets: its view goes first.
    if (player_)
        player_->setVideoOutput(nullptr);
}

std::shared_ptr<writers::WriteReport>
MediaPaneController::saveEdits(const service::MediaService &service, BatchStatus *status,
                               const QString &storage, const QList<int> &rows, bool wait) {
    // The edited pane's changes go to every selected file, of either kind, each in its own
    // container's form.
    const IKImageItem *shown = shownItem_.get();
    const metadata::MetadataEdit edit = shown && isVideoItem(*shown)
                                            ? panes::videoPaneEdit(editState_, shown)
                                            : panes::audioPaneEdit(editState_, shown);
    if (edit.isEmpty()) {
        // Nothing typed, dropped or dated: a copy would only repeat the file under a new name.
        status->showText(tr("Nothing to save: no field was changed"));
        return nullptr;
    }
    const service::WriteRun written = service.saveEdits(list_.items(), rows, edit);
    const int routed = written.routed;
    if (routed == 0)
        return nullptr;
    status->followReport(written.report, routed, CommandOutcome::Kind::Save, storage);
    if (wait) {
        // Before the pane or the program goes away: the exports of videos end on their own
        // threads; wait for their lines (a stuck export gives up after two minutes).
        QDeadlineTimer deadline(120000);
        while (written.report->lines().size() < routed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return written.report;
}
