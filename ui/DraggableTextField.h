#pragma once

#include <QLineEdit>
#include <QPoint>

// A text field the user moves by dragging it (the watermark text placed on a preview): a press
// remembers the pointer position in the window, each drag moves the field by the pointer's
// movement since then.
class DraggableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit DraggableTextField(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint lastPosition_;
};
