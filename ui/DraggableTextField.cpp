#include "ui/DraggableTextField.h"

#include <QMouseEvent>

DraggableTextField::DraggableTextField(QWidget *parent) : QLineEdit(parent) {}

void DraggableTextField::mousePressEvent(QMouseEvent *event) {
    lastPosition_ = event->globalPosition().toPoint();
    event->accept();
}

void DraggableTextField::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Screen coordinates: unlike the field's own, they do not move with the field; within the
    // window they differ from window coordinates by a constant.
    const QPoint now = event->globalPosition().toPoint();
    move(pos() + (now - lastPosition_));
    lastPosition_ = now;
    event->accept();
}
