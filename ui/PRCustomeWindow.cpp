/*
 * A frameless top-level window that does the work of a system title bar itself: moving, maximising
 * by double click, and asking before it closes. A header strip sits above a content widget, and
 * layoutHeader() places both along with the views put in the header. It runs after each change of
 * size or window state, so positions set elsewhere last only until then.
 */
#include "ui/PRCustomeWindow.h"

#include "ui/WindowViews.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

PRCustomeWindow::PRCustomeWindow(QWidget *parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMouseTracking(false);
    header_ = new QMHeaderView(this);
    content_ = new QWidget(this);
    layoutHeader();
}

void PRCustomeWindow::UpdateWindowImage(const QPixmap &picture) {
    header_->UpdateWindowImage(picture);
}

void PRCustomeWindow::addViewToTitleBar(QWidget *view, int x) {
    view->setParent(header_);
    // The place is remembered as a distance from the right edge: in a window 1000 wide, a view 40
    // wide at x 900 gets a margin of 60 and moves to 1100 when the window grows to 1200. The view
    // therefore needs its final width, and the window the width x was meant for, before this call.
    const int right = width() - x - view->width();
    titleBarViews_.push_back({view, right});
    view->move(x, (kHeaderHeight - view->height()) / 2);
    view->show();
}

void PRCustomeWindow::setCentredTitleView(QWidget *view) {
    view->setParent(header_);
    centredTitle_ = view;
    layoutHeader();
    view->show();
}

void PRCustomeWindow::setBackgroundColor(const QColor &colour) {
    background_ = colour;
    update();
}

// A hairline frame keeps the window's edge visible on a dark desktop; it goes when maximised.
int PRCustomeWindow::frameWidth() const {
    return isMaximized() || isFullScreen() ? 0 : 1;
}

void PRCustomeWindow::layoutHeader() {
    const int f = frameWidth();
    header_->setGeometry(f, f, width() - 2 * f, kHeaderHeight);
    content_->setGeometry(f, f + kHeaderHeight, width() - 2 * f,
                          qMax(0, height() - kHeaderHeight - 2 * f));
    for (const TitleBarView &entry : titleBarViews_)
        entry.view->move(width() - entry.rightMargin - entry.view->width(), entry.view->y());
    if (!centredTitle_)
        return;
    // Centred, but clear of what sits at the header's left (the lights and the menu bar); in a
    // window too narrow for both the title steps aside.
    int taken = 0;
    // The views above are moved first, so they are judged at their new places. If the last child
    // on the left gives 312, a title 200 wide sits at 312 in a window of 800, and in one of 500 it
    // is hidden, since 512 exceeds 492.
    for (QWidget *child : header_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != centredTitle_ && child->isVisibleTo(header_) && child->x() < width() / 2)
            taken = qMax(taken, child->geometry().right() + 12);
    const int x = qMax((width() - centredTitle_->width()) / 2, taken);
    centredTitle_->setVisible(x + centredTitle_->width() <= width() - 8);
    centredTitle_->move(x, (kHeaderHeight - centredTitle_->height()) / 2);
}

void PRCustomeWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutHeader();
}

void PRCustomeWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (frameWidth() > 0) {
        painter.setPen(QColor(0x3a, 0x3d, 0x44));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PRCustomeWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Maximising or restoring changes frameWidth(), which shifts the header and content by a pixel
    // on each side.
    if (event->type() == QEvent::WindowStateChange)
        layoutHeader();
}

// The background moves the window: through the window manager where it offers that (it then
// also snaps and tiles), else by hand.
void PRCustomeWindow::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // False means the platform cannot take over the move; there is also no handle until the native
    // window exists.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    dragging_ = true;
    // The pointer's distance from the window's corner stays constant in the drag: grabbed at 500
    // with the window at 400, a pointer at 520 puts the window at 420.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void PRCustomeWindow::mouseMoveEvent(QMouseEvent *event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PRCustomeWindow::mouseReleaseEvent(QMouseEvent *event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void PRCustomeWindow::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->position().y() < kHeaderHeight) {
        isMaximized() ? showNormal() : showMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PRCustomeWindow::closeEvent(QCloseEvent *event) {
    // The handler can refuse by returning false; with none set the window closes.
    if (closeHandler_ && !closeHandler_()) {
        event->ignore();
        return;
    }
    event->accept();
}
