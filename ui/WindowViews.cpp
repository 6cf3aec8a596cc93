/*
 * Small widgets that paint themselves over their whole bounds, or over the exposed part in one
 * case. Setters store the picture or its name and schedule a repaint. Views that draw by name ask
 * Pictures on each paint, which is cheap because loaded pixmaps are cached there.
 */
#include "ui/WindowViews.h"

#include "ui/Pictures.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

QMHeaderView::QMHeaderView(QWidget *parent) : QWidget(parent) {}

void QMHeaderView::UpdateWindowImage(const QPixmap &picture) {
    picture_ = picture;
    update();
}

void QMHeaderView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The picture is stretched to the strip without keeping its proportions; black shows through
    // where it is transparent.
    if (!picture_.isNull())
        painter.drawPixmap(rect(), picture_);
}

PWindowView::PWindowView(QWidget *parent) : QWidget(parent) {}

void PWindowView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(rect(), Pictures::named(QStringLiteral("windowtopbanner.png")));
}

PROpaueView::PROpaueView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PROpaueView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // Clear mode zeroes the pixels. Under the default mode, filling with a transparent colour
    // would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(event->rect(), Qt::transparent);
}

QMScroller::QMScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {
    if (orientation == Qt::Vertical)
        setFixedWidth(10);
    else
        setFixedHeight(10);
}

void QMScroller::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(76, 76, 76));
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The style works out the knob from the range, page step and value held in the option.
    const QRect knob =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // With nothing to scroll, only the track is shown.
    if (!knob.isValid() || maximum() == minimum())
        return;
    QPainterPath path;
    // A knob spanning the full 10 is inset to 6, so a radius of 3 rounds its ends completely.
    path.addRoundedRect(QRectF(knob).adjusted(2, 2, -2, -2), 3, 3);
    painter.fillPath(path, isSliderDown() ? QColor(0xc8, 0xcb, 0xd2) : QColor(0x9a, 0x9d, 0xa5));
}

PRImageView::PRImageView(QWidget *parent) : QWidget(parent) {}

void PRImageView::setImageNamed(const QString &name) {
    imageName_ = name;
    update();
}

void PRImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), Pictures::named(imageName_));
}
