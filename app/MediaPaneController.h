#pragma once

#include "core/IKImageItem.h"
#include "metadata/panes/PaneEditState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class BatchStatus;
class MediaList;
class QAudioOutput;
class QLineEdit;
class QMediaPlayer;
class QVideoWidget;
struct CommandOutcome;
struct MainWindowUi;
namespace service {
class MediaService;
}
namespace writers {
class WriteReport;
}

// The media page's detail pane: the video and audio panes' fields bound to their edit state
// (the remembered values and change flags), the player and the map preview of the item shown,
// and the bookkeeping of unsaved edits (what the pane showed when it was filled, the "edited"
// mark, several selected files shown at once, where the last save of the shown file went).
class MediaPaneController : public QObject {
    Q_OBJECT
public:
    MediaPaneController(const MainWindowUi &ui, MediaList &list, QObject *parent = nullptr);
    ~MediaPaneController() override;

    panes::PaneEditState &editState() { return editState_; }
    const panes::PaneEditState &editState() const { return editState_; }
    // The item the pane shows, if any.
    const IKImageItemPtr &shownItem() const { return shownItem_; }
    void setShownItem(IKImageItemPtr item) { shownItem_ = std::move(item); }
    // The player of the item shown, if any.
    QMediaPlayer *player() const { return player_; }

    // Binds the panes' fields: typing begins an edit (the group's flag), keeps the edit
    // state's text, marks the window as edited and moves the map with the position fields.
    void bindFields();
    // The video pane's map takes a click as the position typed into the pane.
    void bindMap();
    // Tab leaves the table for the pane's fields in their order, then Remove and Save.
    void setUpKeyboardOrder();

    // Fills the video or audio pane from the item and gives it a player (when `makePlayer`).
    void showVideoItem(const IKImageItem &item, bool makePlayer);
    void showAudioItem(const IKImageItem &item, bool makePlayer);
    // The pane forgets the item it showed (fields, artwork, map, player), then steps aside.
    void showEmpty();
    // The edit-begin rule of the panes' fields: records the group's flag; always allows.
    bool beginEditing(QLineEdit *control);
    void showMapPreview(double latitude, double longitude);
    // Pauses and detaches the player (before the window's widgets go).
    void detachPlayer();

    // What the pane shows now is what it holds unedited (for the given selected rows).
    void rememberShown(const QList<int> &rows);
    // Undoes (or redoes) the typing in the focused pane field, else in the field typed into
    // last; the edit state follows. False when there is no such field.
    bool undoTyping(bool redo);
    // Whether the pane holds edits not saved yet.
    bool hasEdits() const;
    // The rows the pane was last filled for.
    const QList<int> &shownRows() const { return shownRows_; }
    // The shown files moved to other rows (the list was sorted): the edits stay theirs.
    void setShownRows(const QList<int> &rows) { shownRows_ = rows; }
    void refreshEditedMark();
    // Several selected files of the pane's kind: the fields where they differ show "multiple
    // values" and are written into none of them unless the user types a value.
    void showSelectionState(const QList<int> &rows, bool video);
    // The copy a save made of the shown file, under the pane's buttons.
    void showWhereSaved(const CommandOutcome &outcome);
    const QString &lastSavedCopy() const { return lastSavedCopy_; }
    // Shows the copy the last save made again when the pane shows its source (a save that
    // wrote in place ends before the pane is filled again).
    void showSavedLabel();
    // Saves the pane's edits into the given rows' files through `service`; `status` follows
    // the copies into `storage`. With `wait`, returns once every copy's line is in (a stuck
    // export gives up after two minutes). The report, or null when no file routed.
    std::shared_ptr<writers::WriteReport> saveEdits(const service::MediaService &service,
                                                    BatchStatus *status, const QString &storage,
                                                    const QList<int> &rows, bool wait);

private:
    QStringList shownOutlets() const;
    void showFields(bool video);
    void attachPlayer(const IKImageItem &item, bool video, bool makePlayer);

    const MainWindowUi &ui_;
    MediaList &list_;
    panes::PaneEditState editState_;
    IKImageItemPtr shownItem_;
    bool filling_ = false;
    QMediaPlayer *player_ = nullptr;
    QAudioOutput *audioOutput_ = nullptr;
    QVideoWidget *videoWidget_ = nullptr;
    QHash<QString, QString> shownTexts_;
    qint64 shownArtworkKey_ = 0;
    QList<int> shownRows_;
    QString lastSavedCopy_;
    QString lastSavedSource_;
    QLineEdit *lastTyped_ = nullptr; // a field of the window's panes, which outlive this
};
