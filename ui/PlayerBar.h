#pragma once

#include <QPointer>
#include <QWidget>

class QMediaPlayer;
class QSlider;
class QLabel;
class QToolButton;

// The transport under a detail pane's player: play/pause, a position slider and the time.
class PlayerBar : public QWidget {
    Q_OBJECT
public:
    explicit PlayerBar(QWidget *parent = nullptr);
    // Follows `player` from now on; null shows the bar disabled.
    void setPlayer(QMediaPlayer *player);
    // Says the file cannot be played (the player reported an error, or the file was found
    // unreadable when it was listed) and turns the controls off until the next player.
    void showUnplayable(const QString &reason = {});
    bool showsUnplayable() const { return unplayable_; }
    QString timeText() const;

private:
    void refresh();

    QPointer<QMediaPlayer> player_;
    QToolButton *play_ = nullptr;
    QSlider *position_ = nullptr;
    QLabel *time_ = nullptr;
    QList<QMetaObject::Connection> connections_;
    bool unplayable_ = false;
};
