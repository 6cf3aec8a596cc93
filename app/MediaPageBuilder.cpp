// The media half of the main window: the media table with its drop hint, and the detail pane
// container on the right.
#include "app/AppDelegate.h"
#include "app/MainWindowBuilder.h"
#include "app/MediaColumns.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/PSHeadTableCell.h"
#include "ui/Pictures.h"
#include "ui/WindowViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The hint over the empty media table. It lets the pointer through, so a drop on it lands on
// the table underneath.
QWidget *buildDropHint(QWidget *parent) {
    auto *hint = new QWidget(parent);
    hint->setObjectName(QStringLiteral("leftTipView"));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(hint);
    // The free height is split 3 to 4 with the stretch at the bottom, which puts the hint a little
    // above the middle: of 210 spare pixels, 90 go above and 120 below.
    column->addStretch(3);
    auto *picture = new QLabel(hint);
    picture->setPixmap(Pictures::named(QStringLiteral("dropmedia.png")));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    column->addSpacing(14);
    auto *title = new QLabel(tr("Drop videos, audio files or folders here"), hint);
    title->setObjectName(QStringLiteral("hintTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = new QLabel(
        tr("or choose File \u203a Open\u2026 (Ctrl+O). Folders are scanned to any depth; "
           "every result is written as a new file to your storage location."),
        hint);
    text->setObjectName(QStringLiteral("hintText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The fixed width decides where the text wraps, whatever the width of the table, and the
    // minimum height keeps room for the wrapped lines.
    text->setFixedWidth(460);
    text->setMinimumHeight(40);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(4);
    return hint;
}

// Qt withholds mouse events from the children of such a view too, so whatever is placed inside it
// cannot be clicked.
QWidget *plainView(QWidget *parent, const char *outlet) {
    auto *view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(outlet));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

} // namespace

void buildMediaPage(AppDelegate &d, QWidget *page) {
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setHandleWidth(1);
    // Neither side can be dragged shut, so the table and the detail pane both keep their minimum
    // widths.
    splitter->setChildrenCollapsible(false);
    row->addWidget(splitter);

    // The table and, over it, the hint layer.
    auto *tableArea = new QWidget(splitter);
    tableArea->setObjectName(QStringLiteral("mediaPage"));
    auto *stack = new QStackedLayout(tableArea);
    // All layers stay visible on top of each other, and the current widget is the one raised to
    // the front.
    stack->setStackingMode(QStackedLayout::StackAll);
    d.dragtableView = new PRDragTableView(tableArea);
    d.dragtableView->setObjectName(QStringLiteral("dragtableView"));
    d.mediaHeader = new PSHeadTableCell(d.dragtableView);
    // Replaces the table's default header, so settings for the horizontal header have to be made
    // after this line or they are lost.
    d.dragtableView->setHorizontalHeader(d.mediaHeader);
    d.dragtableView->verticalHeader()->hide();
    d.dragtableView->verticalHeader()->setDefaultSectionSize(26);
    d.dragtableView->setShowGrid(false);
    d.dragtableView->setAlternatingRowColors(true);
    d.dragtableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    d.dragtableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d.dragtableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    d.dragtableView->setVerticalScrollBar(new QMScroller(Qt::Vertical, d.dragtableView));
    d.dragtableView->setHorizontalScrollBar(new QMScroller(Qt::Horizontal, d.dragtableView));
    d.dragtableView->setIconSize(QSize(16, 16));
    d.dragtableView->setWordWrap(false);
    // Until the media list is bound, an empty model with the seven columns.
    auto *empty = new QStandardItemModel(0, int(mediaColumns().size()), d.dragtableView);
    // mediaColumnIdentifiers reads the columns back from this role of the header, so a model bound
    // later should supply its identifiers there as well.
    for (int i = 0; i < int(mediaColumns().size()); ++i)
        empty->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(mediaColumns()[i].identifier),
                             Qt::UserRole);
    // The view does not take ownership of a model. This one has the table as its parent and is
    // deleted with it, even after another model has replaced it.
    d.dragtableView->setModel(empty);

    d.leftContentView = plainView(tableArea, "leftContentView");
    auto *layers = new QStackedLayout(d.leftContentView);
    // The three layers share one area and are shown or hidden one by one, not by switching pages.
    layers->setStackingMode(QStackedLayout::StackAll);
    d.leftTipView = buildDropHint(d.leftContentView);
    d.leftphotoScrView = plainView(d.leftContentView, "leftphotoScrView");
    d.leftTipCameraImageView = plainView(d.leftContentView, "leftTipCameraImageView");
    layers->addWidget(d.leftphotoScrView);
    layers->addWidget(d.leftTipCameraImageView);
    layers->addWidget(d.leftTipView);
    stack->addWidget(d.dragtableView);
    stack->addWidget(d.leftContentView);
    // Puts the hint layer in front of the table; since it lets the mouse through, the table still
    // reacts below it.
    stack->setCurrentWidget(d.leftContentView);
    splitter->addWidget(tableArea);

    d.mediaContentView = new QWidget(splitter);
    d.mediaContentView->setObjectName(QStringLiteral("detailPane"));
    // The pane can be dragged between 340 and 520 pixels wide, and the table gets the rest.
    d.mediaContentView->setMinimumWidth(340);
    d.mediaContentView->setMaximumWidth(520);
    buildDetailPanes(d, d.mediaContentView);
    splitter->addWidget(d.mediaContentView);
    // The indexes follow the order of the two addWidget calls. With factors 1 and 0, extra width
    // from enlarging the window goes to the table while the pane keeps its size.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The two add up to 1240, the starting width given to the window in buildMainWindow; the
    // splitter scales them when the real width differs.
    splitter->setSizes({870, 370});
}
