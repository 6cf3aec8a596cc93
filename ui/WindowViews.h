#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

// The black strip across the top of the main window; shows the picture it is given.
class QMHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit QMHeaderView(QWidget *parent = nullptr);
    void UpdateWindowImage(const QPixmap &picture);
    const QPixmap &windowImage() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
};

// A view that draws "windowtopbanner.png" over its whole bounds.
class PWindowView : public QWidget {
    Q_OBJECT
public:
    explicit PWindowView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A view that clears what lies under it to fully transparent before its children draw.
class PROpaueView : public QWidget {
    Q_OBJECT
public:
    explicit PROpaueView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A scroll bar on a grey (76/255) track with a rounded knob, for the dark views.
class QMScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit QMScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A picture view that scales its picture to the view on both axes ("mainwindow.png" and the
// other backgrounds).
class PRImageView : public QWidget {
    Q_OBJECT
public:
    explicit PRImageView(QWidget *parent = nullptr);
    void setImageNamed(const QString &name);
    const QString &imageName() const { return imageName_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString imageName_;
};
