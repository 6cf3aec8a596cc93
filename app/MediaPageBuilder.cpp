// The media half of the main window: the media table with its drop hint, and the detail pane
// container on the right.
#include "app/MainWindowBuilder.h"
#include "app/MainWindowUi.h"
#include "app/MediaColumns.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/PSHeadTableCell.h"
#include "ui/Pictures.h"
#include "ui/WindowViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    // The spare height is split 3 to 4 between this stretch and the last one, which puts the hint
    // a little above the middle: of 70 spare pixels, about 30 go above and 40 below.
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
    // The fixed width gives the wrapped text a definite line length, so it doesn't spread over a
    // wide table. The layout then centres the label as a block.
    text->setFixedWidth(460);
    text->setMinimumHeight(40);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(4);
    return hint;
}

// These views lie over the table, so they have to let the mouse through. One that took clicks
// would make the rows under it unreachable.
QWidget *plainView(QWidget *parent, const char *outlet) {
    auto *view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(outlet));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

} // namespace

// Puts a splitter into the page, with the search field and table on the left and the detail
// container on the right, and stores the controls in ui. The page must not have a layout yet,
// since a widget accepts only one. buildDetailPanes fills the right side.
void buildMediaPage(MainWindowUi &ui, QWidget *page) {
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setHandleWidth(1);
    // Neither side can be dragged down to nothing, so the detail pane keeps its minimum width.
    splitter->setChildrenCollapsible(false);
    row->addWidget(splitter);

    // The table and, over it, the hint layer.
    auto *tableArea = new QWidget(splitter);
    tableArea->setObjectName(QStringLiteral("mediaPage"));
    auto *tableColumn = new QVBoxLayout(tableArea);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 6, 8, 6);
    ui.mediaSearchField = new QLineEdit(tableArea);
    ui.mediaSearchField->setObjectName(QStringLiteral("mediaSearchField"));
    ui.mediaSearchField->setPlaceholderText(
        tr("Search names, titles, artists, albums and places (Lisbon, Portugal …)"));
    ui.mediaSearchField->setClearButtonEnabled(true);
    searchRow->addWidget(ui.mediaSearchField);
    tableColumn->addLayout(searchRow);
    auto *tableLayers = new QWidget(tableArea);
    tableColumn->addWidget(tableLayers, 1);
    auto *stack = new QStackedLayout(tableLayers);
    // StackAll keeps both layers visible at once. The default mode would hide the table whenever
    // the hint is the current widget.
    stack->setStackingMode(QStackedLayout::StackAll);
    ui.dragtableView = new PRDragTableView(tableLayers);
    ui.dragtableView->setObjectName(QStringLiteral("dragtableView"));
    ui.mediaHeader = new PSHeadTableCell(ui.dragtableView);
    ui.dragtableView->setHorizontalHeader(ui.mediaHeader);
    ui.dragtableView->verticalHeader()->hide();
    // The hidden vertical header still sets the row height, here 26 pixels.
    ui.dragtableView->verticalHeader()->setDefaultSectionSize(26);
    ui.dragtableView->setShowGrid(false);
    ui.dragtableView->setAlternatingRowColors(true);
    ui.dragtableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.dragtableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui.dragtableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The table takes ownership of the scroll bars set here and deletes the ones they replace.
    ui.dragtableView->setVerticalScrollBar(new QMScroller(Qt::Vertical, ui.dragtableView));
    ui.dragtableView->setHorizontalScrollBar(new QMScroller(Qt::Horizontal, ui.dragtableView));
    ui.dragtableView->setIconSize(QSize(16, 16));
    ui.dragtableView->setWordWrap(false);
    // Until the media list is bound, an empty model with the seven columns.
    auto *empty = new QStandardItemModel(0, int(mediaColumns().size()), ui.dragtableView);
    // Each section keeps its column identifier under Qt::UserRole, the role by which
    // mediaColumnIdentifiers() finds the columns. The count follows mediaColumns(), so optional
    // columns get a section too.
    for (int i = 0; i < int(mediaColumns().size()); ++i)
        empty->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(mediaColumns()[i].identifier),
                             Qt::UserRole);
    // setModel doesn't take ownership. This model is freed through its parent, the table, even
    // after another model has replaced it.
    ui.dragtableView->setModel(empty);

    ui.leftContentView = plainView(tableLayers, "leftContentView");
    auto *layers = new QStackedLayout(ui.leftContentView);
    layers->setStackingMode(QStackedLayout::StackAll);
    ui.leftTipView = buildDropHint(ui.leftContentView);
    ui.leftphotoScrView = plainView(ui.leftContentView, "leftphotoScrView");
    ui.leftTipCameraImageView = plainView(ui.leftContentView, "leftTipCameraImageView");
    layers->addWidget(ui.leftphotoScrView);
    layers->addWidget(ui.leftTipCameraImageView);
    layers->addWidget(ui.leftTipView);
    stack->addWidget(ui.dragtableView);
    stack->addWidget(ui.leftContentView);
    // In StackAll mode the current widget is raised to the top. The table was added first and
    // would otherwise stay current, covering the hint.
    stack->setCurrentWidget(ui.leftContentView);
    splitter->addWidget(tableArea);

    ui.mediaContentView = new QWidget(splitter);
    ui.mediaContentView->setObjectName(QStringLiteral("detailPane"));
    ui.mediaContentView->setMinimumWidth(340);
    ui.mediaContentView->setMaximumWidth(520);
    buildDetailPanes(ui, ui.mediaContentView);
    splitter->addWidget(ui.mediaContentView);
    // Extra width goes to the table alone: if the splitter grows by 200 pixels, the pane keeps its
    // width and the table gains all 200.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The two widths add up to 1240, the designed window width, and 370 lies within the pane's
    // limits of 340 and 520.
    splitter->setSizes({870, 370});
}
