/*
 * Ties a play button, a slider and a time label to a media player that the bar does not own. User
 * input goes straight to the player, and the player's signals lead back to refresh, which reads
 * the state afresh and updates the controls. An error takes the other path, through
 * showUnplayable, after which refresh does nothing until setPlayer is called again.
 */
#include "ui/PlayerBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

namespace {

// Whole seconds, rounded down, with an hours part only from 3600 s: 65000 ms gives "1:05" and
// 3725000 ms gives "1:02:05".
QString clock(qint64 ms) {
    const qint64 s = ms / 1000;
    return s >= 3600 ? QStringLiteral("%1:%2:%3")
                           .arg(s / 3600)
                           .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Shows what a click will do: two pause bars while playing, otherwise a play triangle.
QIcon glyph(bool playing) {
    QPixmap pixmap(32, 32);
    // At ratio 2 the 32-pixel pixmap is drawn in coordinates from 0 to 16, matching the button's
    // 16-point icon size.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe4, 0xe6, 0xeb));
    if (playing) {
        p.drawRoundedRect(QRectF(4, 3, 3, 10), 1, 1);
        p.drawRoundedRect(QRectF(9, 3, 3, 10), 1, 1);
    } else {
        const QPointF triangle[] = {{5, 3}, {13, 8}, {5, 13}};
        p.drawPolygon(triangle, 3);
    }
    return QIcon(pixmap);
}

} // namespace

PlayerBar::PlayerBar(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(8);
    play_ = new QToolButton(this);
    play_->setIcon(glyph(false));
    play_->setIconSize(QSize(16, 16));
    play_->setAutoRaise(true);
    play_->setCursor(Qt::PointingHandCursor);
    play_->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 12px; background: #2a2c32; padding: 4px; }"
        "QToolButton:hover { background: #3d8bfd; }"));
    position_ = new QSlider(Qt::Horizontal, this);
    position_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: #34363d; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #3d8bfd; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 12px; margin: -4px 0; border-radius: 6px; background: "
        "#e4e6eb; }"));
    time_ = new QLabel(QStringLiteral("0:00 / 0:00"), this);
    time_->setStyleSheet(QStringLiteral("color: #9da1aa; font-size: 9pt;"));
    row->addWidget(play_);
    row->addWidget(position_, 1);
    row->addWidget(time_);
    // Connected once for the bar's lifetime; player_ is read at click time, so a change of player
    // needs no reconnection here.
    connect(play_, &QToolButton::clicked, this, [this] {
        if (!player_)
            return;
        player_->playbackState() == QMediaPlayer::PlayingState ? player_->pause() : player_->play();
    });
    // sliderMoved comes only from the user's dragging, not from setValue, so the updates in
    // refresh do not turn into seeks.
    connect(position_, &QSlider::sliderMoved, this, [this](int value) {
        if (player_)
            player_->setPosition(value);
    });
    setPlayer(nullptr);
}

void PlayerBar::setPlayer(QMediaPlayer *player) {
    // The previous player may still be alive and emitting; without this its signals would go on
    // driving the bar.
    for (const auto &c : connections_)
        disconnect(c);
    connections_.clear();
    player_ = player;
    // Must be cleared before the refresh at the end, which would otherwise return early and leave
    // the old message showing.
    unplayable_ = false;
    setToolTip(QString());
    setEnabled(player != nullptr);
    if (player) {
        connections_ << connect(player, &QMediaPlayer::errorOccurred, this,
                                [this](QMediaPlayer::Error, const QString &text) {
                                    showUnplayable(text);
                                })
                     << connect(player, &QMediaPlayer::mediaStatusChanged, this,
                                [this](QMediaPlayer::MediaStatus status) {
                                    if (status == QMediaPlayer::InvalidMedia)
                                        showUnplayable();
                                })
                     << connect(player, &QMediaPlayer::positionChanged, this, &PlayerBar::refresh)
                     << connect(player, &QMediaPlayer::durationChanged, this, &PlayerBar::refresh)
                     << connect(player, &QMediaPlayer::playbackStateChanged, this,
                                &PlayerBar::refresh);
    }
    refresh();
}

// The flag is what keeps the message in place: later position or state signals still reach
// refresh, which then leaves the label alone.
void PlayerBar::showUnplayable(const QString &reason) {
    unplayable_ = true;
    setEnabled(false);
    time_->setText(tr("This file cannot be played"));
    setToolTip(reason);
}

QString PlayerBar::timeText() const {
    return time_->text();
}

void PlayerBar::refresh() {
    if (unplayable_)
        return;
    // player_ is a QPointer, so it turns null when the player is destroyed, and the bar then reads
    // 0:00 / 0:00.
    const qint64 duration = player_ ? player_->duration() : 0;
    const qint64 position = player_ ? player_->position() : 0;
    // The range goes first because setValue clamps to the current range.
    position_->setRange(0, int(duration));
    // While the user holds the handle, playback must not pull it away.
    if (!position_->isSliderDown())
        position_->setValue(int(position));
    time_->setText(QStringLiteral("%1 / %2").arg(clock(position), clock(duration)));
    play_->setIcon(glyph(player_ && player_->playbackState() == QMediaPlayer::PlayingState));
}
