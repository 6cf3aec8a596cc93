/*
 * Takes dragged and dropped files for the window's tables, browsers, picture views and buttons. A
 * drag is judged by its first local file through DropRules, again on each move where a class
 * handles moves. The table, the photo browser and the artwork view then keep the dropped URLs and
 * post a notification with themselves as object. The URLs must be stored before the post, because
 * whoever receives it reads them back from the widget. PRDragImageView and PRDragButton post
 * nothing: they show a picture while it is still being dragged.
 */
#include "ui/DropTargets.h"

#include "platform/NotificationCenter.h"
#include "ui/DropRules.h"
#include "ui/Pictures.h"

#include <QDragEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

PRDragTableView::PRDragTableView(QWidget *parent)
    : QTableView(parent), rule_(&DropRules::isVideoFile) {
    setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

// The order of the tests matters: calling an empty rule_ would throw, so it is checked before the
// call. Web links ahead of the first local file are skipped. With no local file at all the rule
// gets an empty path, which the default rule refuses.
bool PRDragTableView::acceptsDrag(const QMimeData *data) const {
    return data && data->hasUrls() && rule_ && rule_(DropRules::firstFile(data));
}

void PRDragTableView::dragEnterEvent(QDragEnterEvent *event) {
    // Our own rows dragged inside the table are not a drop of new files.
    if (event->source() == this || !acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Repeats the test of the enter event, because the base class would otherwise answer each move by
// asking the model whether it can take the data.
void PRDragTableView::dragMoveEvent(QDragMoveEvent *event) {
    if (event->source() == this || !acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The base class is not called, so the model inserts no rows itself. The rule is not asked again
// here: a drag it refuses has already been ignored on enter and move.
void PRDragTableView::dropEvent(QDropEvent *event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // The whole list is kept, links that are not local files included; the rule looked at one file
    // only.
    urls_ = event->mimeData()->urls();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    NotificationCenter::defaultCenter().post(QStringLiteral("NSDragOperationMediaNote"), this);
}

NSDragImageBrowserView::NSDragImageBrowserView(QWidget *parent) : QListView(parent) {
    setAcceptDrops(true);
    setViewMode(QListView::IconMode);
    setIconSize(QSize(85, 85));
    // A cell leaves 20 pixels beside and 35 below an 85 pixel icon for spacing and the caption.
    setGridSize(QSize(105, 120));
    setResizeMode(QListView::Adjust);
    // Icon mode lets items be moved about by default; Static keeps the photos in the grid.
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void NSDragImageBrowserView::setPlaceholderText(const QString &text) {
    placeholder_ = text;
    // Items and placeholder are painted on the viewport, so that is the widget to refresh;
    // updating the view itself would not redraw them.
    viewport()->update();
}

void NSDragImageBrowserView::paintEvent(QPaintEvent *event) {
    QListView::paintEvent(event);
    // A view without a model counts as empty and shows the placeholder too.
    if (placeholder_.isEmpty() || (model() && model()->rowCount(rootIndex()) > 0))
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap picture = Pictures::named(QStringLiteral("dropmedia.png"));
    const QPoint centre = viewport()->rect().center();
    // The picture's middle lies 30 pixels above the centre and the text starts 30 below it, so a
    // picture up to 120 pixels high stays clear of the text.
    painter.drawPixmap(centre - QPoint(picture.width() / 2, picture.height() / 2 + 30), picture);
    painter.setPen(QColor(0xd0, 0xd3, 0xd9));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRect(0, centre.y() + 30, viewport()->width(), 30), Qt::AlignCenter,
                     placeholder_);
}

void NSDragImageBrowserView::dragEnterEvent(QDragEnterEvent *event) {
    // The browser's own photos dragged over it are no new files.
    if (event->source() == this ||
        !DropRules::isPictureOrVideo(DropRules::firstFile(event->mimeData()))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void NSDragImageBrowserView::dragMoveEvent(QDragMoveEvent *event) {
    if (event->source() == this ||
        !DropRules::isPictureOrVideo(DropRules::firstFile(event->mimeData()))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Keeps the full list without testing it again; the first file was judged on enter and move.
void NSDragImageBrowserView::dropEvent(QDropEvent *event) {
    urls_ = event->mimeData()->urls();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    NotificationCenter::defaultCenter().post(QStringLiteral("NSDragOperationImageNote"), this);
}

PRDragImageView::PRDragImageView(QWidget *parent) : QLabel(parent) {
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
}

void PRDragImageView::dragEnterEvent(QDragEnterEvent *event) {
    const QString first = DropRules::firstFile(event->mimeData());
    if (DropRules::isPictureFile(first)) {
        const QPixmap picture(first);
        // A file that has a picture's extension but cannot be decoded leaves the earlier preview
        // and its path in place.
        if (!picture.isNull()) {
            setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            shownPath_ = first;
        }
    }
    // The preview is all it does: no operation is offered, so nothing is dropped here.
    event->ignore();
}

void PRDragImageView::dropEvent(QDropEvent *event) {
    if (event->mimeData()->hasUrls())
        urls_ = event->mimeData()->urls();
    event->ignore();
}

PRArtworkImageView::PRArtworkImageView(QWidget *parent) : QLabel(parent) {
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    // An explicit minimum replaces the label's own, which follows its pixmap; without it a layout
    // could not make the view smaller than the picture it shows.
    setMinimumSize(96, 96);
    refresh();
}

void PRArtworkImageView::showPlaceholder() {
    picture_ = {};
    placeholder_ = true;
    refresh();
}

void PRArtworkImageView::showPicture(const QImage &picture) {
    // A null picture becomes the placeholder, so picture_ holds a real image whenever placeholder_
    // is false.
    if (picture.isNull())
        return showPlaceholder();
    picture_ = picture;
    placeholder_ = false;
    refresh();
}

// Scales from the full picture_ and not from the pixmap on show, so repeated resizing loses no
// detail. A 1600 by 900 picture in a 96 by 96 view becomes 96 by 54. The box is capped at 2000
// pixels a side to bound the pixmap's size.
void PRArtworkImageView::refresh() {
    const QSize box = size().boundedTo(QSize(2000, 2000));
    if (placeholder_) {
        setPixmap(Pictures::named(QStringLiteral("artworkimage"))
                      .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    setPixmap(
        QPixmap::fromImage(picture_).scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PRArtworkImageView::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    refresh();
}

void PRArtworkImageView::dragEnterEvent(QDragEnterEvent *event) {
    if (!DropRules::isPictureFile(DropRules::firstFile(event->mimeData())))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PRArtworkImageView::dragMoveEvent(QDragMoveEvent *event) {
    if (!DropRules::isPictureFile(DropRules::firstFile(event->mimeData())))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Decodes first and changes state afterwards: a file that fails leaves the picture, URLs and path
// as they were.
void PRArtworkImageView::dropEvent(QDropEvent *event) {
    const QString first = DropRules::firstFile(event->mimeData());
    QImageReader reader(first);
    // Applies the orientation stored in the file, which the reader does not do unless told; a
    // photo taken upright could otherwise lie on its side.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return event->ignore();
    urls_ = event->mimeData()->urls();
    DragFilePath = first;
    showPicture(picture);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    NotificationCenter::defaultCenter().post(QStringLiteral("NSDragOperationImageViewNote"), this);
}

PRDragButton::PRDragButton(QWidget *parent) : QAbstractButton(parent) {
    setAcceptDrops(true);
}

void PRDragButton::setImage(const QImage &image) {
    image_ = image;
    update();
}

void PRDragButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half pixel inset puts the one pixel outline on pixel centres, which keeps its straight
    // edges sharp under antialiasing.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(frame, QColor(0x26, 0x28, 0x2d));
    painter.setPen(QColor(0x34, 0x36, 0x3d));
    painter.drawPath(frame);
    if (!image_.isNull()) {
        const QImage scaled =
            image_.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                          scaled);
    } else if (!text().isEmpty()) {
        painter.setPen(QColor(0x9d, 0xa1, 0xaa));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
}

// These formats must match the list in dropEvent, or a drag would be accepted whose data the drop
// never tries.
static bool holdsPictureData(const QMimeData *data) {
    return data->hasFormat(QStringLiteral("image/png")) ||
           data->hasFormat(QStringLiteral("image/tiff"));
}

void PRDragButton::dragEnterEvent(QDragEnterEvent *event) {
    const QString first = DropRules::firstFile(event->mimeData());
    if (DropRules::isPictureFile(first)) {
        const QImage picture(first);
        if (!picture.isNull())
            setImage(picture);
    }
    // Picture data is taken on a drop; a dragged file only shows.
    if (holdsPictureData(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

// Tries PNG, then TIFF. A format the drag lacks yields empty data and so a null image, which moves
// on to the next. The URLs are kept even when no picture is decoded.
void PRDragButton::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    if (data->hasUrls())
        urls_ = data->urls();
    for (const char *format : {"image/png", "image/tiff"}) {
        const QImage picture = QImage::fromData(data->data(QString::fromLatin1(format)));
        if (!picture.isNull()) {
            setImage(picture);
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}
