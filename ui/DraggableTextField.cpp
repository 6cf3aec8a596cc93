#include "ui/DraggableTextField.h"

#include <QMouseEvent>

DraggableTextField::DraggableTextField(QWidget *parent) : QLineEdit(parent) {}

void DraggableTextField::mousePressEvent(QMouseEvent *event) {
    lastPosition_ = event->scenePosition().toPoint();
    event->accept();
}

void DraggableTextField::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Window coordinates: they do not move with the field itself.
    const QPoint now = event->scenePosition().toPoint();
    move(pos() + (now - lastPosition_));
    lastPosition_ = now;
    event->accept();
}
