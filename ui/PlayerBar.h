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

private:
    void refresh();

    QPointer<QMediaPlayer> player_;
    QToolButton *play_ = nullptr;
    QSlider *position_ = nullptr;
    QLabel *time_ = nullptr;
    QList<QMetaObject::Connection> connections_;
};
