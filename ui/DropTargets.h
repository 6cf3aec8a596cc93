#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QUrl>

#include <functional>

// The drop targets of the window. Each keeps the URLs of its last drop (geturlArray) and a path
// property DragFilePath, and tells the controller about a drop by a notification with itself as
// object; the controller's handler does the work.

// The media table. While files are dragged over it a copy is offered when the first file passes
// its rule (a video by default; the main window's table takes audio, video and folders); on a
// drop it keeps the URLs and posts "NSDragOperationMediaNote". Rows dragged out of it carry
// their files as file URLs (text/uri-list, from the model), so other programs can take them.
class PRDragTableView : public QTableView {
    Q_OBJECT
public:
    explicit PRDragTableView(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return urls_; }
    QString DragFilePath;
    void setFirstFileRule(std::function<bool(const QString &)> rule) { rule_ = std::move(rule); }
    bool acceptsDrag(const QMimeData *data) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QUrl> urls_;
    std::function<bool(const QString &)> rule_;
};

// The photo browser of local pictures: copy offered when the first file is a picture or a
// video; a drop keeps the URLs and posts "NSDragOperationImageNote".
class NSDragImageBrowserView : public QListView {
    Q_OBJECT
public:
    explicit NSDragImageBrowserView(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return urls_; }
    QString DragFilePath;
    // Shown while the browser holds no photo.
    void setPlaceholderText(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QUrl> urls_;
    QString placeholder_;
};

// A picture view that previews a dragged picture file at once but takes no drop.
class PRDragImageView : public QLabel {
    Q_OBJECT
public:
    explicit PRDragImageView(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return urls_; }
    QString DragFilePath;
    const QString &shownPicturePath() const { return shownPath_; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QUrl> urls_;
    QString shownPath_;
};

// The artwork view of the detail panes: shows the record's artwork or the placeholder
// "artworkimage"; a dropped picture file becomes its picture and it posts
// "NSDragOperationImageViewNote", so that the picture becomes the selected records' artwork.
class PRArtworkImageView : public QLabel {
    Q_OBJECT
public:
    explicit PRArtworkImageView(QWidget *parent = nullptr);

    void showPlaceholder();
    void showPicture(const QImage &picture);
    bool showsPlaceholder() const { return placeholder_; }
    const QImage &picture() const { return picture_; }
    const QList<QUrl> &geturlArray() const { return urls_; }
    QString DragFilePath;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    QList<QUrl> urls_;
    QImage picture_;
    bool placeholder_ = true;
};

// A button that takes a picture dropped on it: a dragged picture file shows at once; PNG or TIFF
// picture data dropped on it becomes its image.
class PRDragButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PRDragButton(QWidget *parent = nullptr);

    const QList<QUrl> &geturlArray() const { return urls_; }
    QString DragFilePath;
    const QImage &image() const { return image_; }
    void setImage(const QImage &image);
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QUrl> urls_;
    QImage image_;
};
