#pragma once

#include <QAbstractButton>
#include <QString>

// A picture button of the main window. It runs no action of its own: the pointer entering or
// leaving it posts "PRbuttonMouseEntered" / "PRbuttonMouseExited", a press posts
// "MybuttonMouseDown", each with the button as object, and the application controller decides
// what happens. The picture is set by name so that handlers (and tests) can tell which one shows.
// A title, when set, is drawn over a wide picture or as a caption under a square one.
class PRButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PRButton(QWidget *parent = nullptr);

    void setImageNamed(const QString &name);
    const QString &imageName() const { return imageName_; }
    // Draws the title below the picture instead of over it.
    void setCaptionBelow(bool below);
    // A button that acts by itself like a plain button (clicked) and posts nothing: the
    // title bar's minimise and zoom lights.
    void setActsAlone(bool alone) { actsAlone_ = alone; }

    QSize sizeHint() const override;

protected:
    // The notification a press posts.
    virtual QString pressNotification() const;

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString imageName_;
    bool captionBelow_ = false;
    bool actsAlone_ = false;
    bool hovered_ = false;
};

// The close button of the title bar: a press posts "MyClosebuttonMouseDown".
class PRClosedButton : public PRButton {
    Q_OBJECT
public:
    explicit PRClosedButton(QWidget *parent = nullptr);

protected:
    QString pressNotification() const override;
};
