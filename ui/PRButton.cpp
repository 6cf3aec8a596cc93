/*
 * Paints a picture with an optional title and turns pointer and key input into notifications
 * carrying the button as sender. The picture is looked up by name on each size query and each
 * paint, so only the name is kept as state. Pointer enter and leave set a hover flag that painting
 * reads for the highlight and caption colour. Presses by mouse or key both go through one virtual
 * method for the notification name, which the subclass overrides. When the button acts alone,
 * nothing is posted and the base class handles its input.
 */
#include "ui/PRButton.h"

#include "platform/NotificationCenter.h"
#include "ui/Pictures.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Used by both sizeHint and paintEvent, so the room asked for matches the room left for the
// caption.
constexpr int kCaptionGap = 4;
}

PRButton::PRButton(QWidget *parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PRButton::setImageNamed(const QString &name) {
    imageName_ = name;
    updateGeometry();
    update();
}

void PRButton::setCaptionBelow(bool below) {
    captionBelow_ = below;
    updateGeometry();
    update();
}

QString PRButton::pressNotification() const {
    return QStringLiteral("MybuttonMouseDown");
}

// A 32x32 picture with a 50-pixel caption in a 16-pixel-high font gives 58x52: 50 + 8 wide, 32 + 4
// + 16 high. A title drawn over a picture adds nothing to the size.
QSize PRButton::sizeHint() const {
    const QPixmap picture = Pictures::named(imageName_);
    QSize size = picture.isNull() ? QSize(24, 24) : picture.deviceIndependentSize().toSize();
    if (captionBelow_ && !text().isEmpty()) {
        const QFontMetrics metrics(font());
        size.setWidth(qMax(size.width(), metrics.horizontalAdvance(text()) + 8));
        size.setHeight(size.height() + kCaptionGap + metrics.height());
    } else if (picture.isNull() && !text().isEmpty()) {
        size = QSize(QFontMetrics(font()).horizontalAdvance(text()) + 24, 28);
    }
    return size;
}

void PRButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.38);

    const QPixmap picture = Pictures::named(imageName_);
    const QFontMetrics metrics(font());
    QRect pictureRect = rect();
    if (captionBelow_ && !text().isEmpty())
        pictureRect.setHeight(height() - kCaptionGap - metrics.height());
    if (!picture.isNull()) {
        QSize size = picture.deviceIndependentSize().toSize();
        // Without a caption below, the picture is stretched to fill the button, ignoring its
        // proportions. With one it is only ever shrunk, in proportion: 60x40 in a 30x30 area
        // becomes 30x20, then sits 5 pixels down.
        if (size.width() > pictureRect.width() || size.height() > pictureRect.height() ||
            !captionBelow_)
            size.scale(pictureRect.size(),
                       captionBelow_ ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
        const QRect target(pictureRect.x() + (pictureRect.width() - size.width()) / 2,
                           pictureRect.y() + (pictureRect.height() - size.height()) / 2,
                           size.width(), size.height());
        painter.drawPixmap(target, picture);
        if (hovered_ && isEnabled()) {
            // A faint lift under the pointer; the picture itself stays what the controller set.
            QPainterPath shape;
            shape.addRoundedRect(QRectF(target).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter.fillPath(shape, QColor(255, 255, 255, 18));
        }
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        // Keyboard focus: the accent ring around the picture.
        painter.setPen(QPen(QColor(0x5a, 0xa0, 0xff), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(pictureRect).adjusted(1, 1, -1, -1), 9, 9);
    }
    if (text().isEmpty())
        return;
    // A disabled caption stays readable (4.5:1 on the dark bars): only the picture fades.
    painter.setOpacity(1.0);
    const QColor disabledText(0x8a, 0x8f, 0x99);
    painter.setPen(isEnabled() ? QColor(0xe4, 0xe6, 0xeb) : disabledText);
    if (captionBelow_) {
        QRect caption(0, height() - metrics.height(), width(), metrics.height());
        // Replaces the pen set above, as only a caption below brightens on hover.
        painter.setPen(!isEnabled() ? disabledText
                       : hovered_   ? QColor(Qt::white)
                                    : QColor(0xb8, 0xbb, 0xc2));
        // A caption wider than a narrowed button is set a size smaller rather than cut.
        QFont captionFont = font();
        // Goes down in half points until the text fits or the size is 7 or less, so very long text
        // can still overflow. A font sized in pixels reports -1 points and is left alone.
        while (QFontMetrics(captionFont).horizontalAdvance(text()) > width() &&
               captionFont.pointSizeF() > 7)
            captionFont.setPointSizeF(captionFont.pointSizeF() - 0.5);
        painter.setFont(captionFont);
        painter.drawText(caption, Qt::AlignCenter, text());
    } else {
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

void PRButton::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
    if (!actsAlone_)
        NotificationCenter::defaultCenter().post(QStringLiteral("PRbuttonMouseEntered"), this);
}

void PRButton::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
    if (!actsAlone_)
        NotificationCenter::defaultCenter().post(QStringLiteral("PRbuttonMouseExited"), this);
}

void PRButton::mousePressEvent(QMouseEvent *event) {
    if (actsAlone_)
        return QAbstractButton::mousePressEvent(event);
    // The press is the whole of the button's work: the controller's handler runs inside it,
    // menus included, before the event returns.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // The base class never sees this press, so the mouse does not make it emit clicked.
    event->accept();
    NotificationCenter::defaultCenter().post(pressNotification(), this);
}

void PRButton::mouseReleaseEvent(QMouseEvent *event) {
    if (actsAlone_)
        return QAbstractButton::mouseReleaseEvent(event);
    // Swallowed, since the base class was not told of the press.
    event->accept();
}

void PRButton::keyPressEvent(QKeyEvent *event) {
    if (!actsAlone_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        event->accept();
        NotificationCenter::defaultCenter().post(pressNotification(), this);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

PRClosedButton::PRClosedButton(QWidget *parent) : PRButton(parent) {}

// Changing the name here covers mouse and keyboard presses alike; hover notifications stay those
// of the base button.
QString PRClosedButton::pressNotification() const {
    return QStringLiteral("MyClosebuttonMouseDown");
}
