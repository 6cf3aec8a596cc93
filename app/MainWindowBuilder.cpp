/*
 * Builds the main window from top to bottom: the application style sheet, the window, its header
 * with three small buttons and a menu bar, the toolbar, a stack of two pages and the status bar.
 * Each helper takes the delegate, creates widgets under a Qt parent and stores the pointers in the
 * delegate, which is the only state the helpers share. buildMainWindow runs them in order and
 * connects the mode buttons last, because those handlers need the stack and the tool group to
 * exist. The page contents come from buildMediaPage and buildPhotoPage.
 */
#include "app/MainWindowBuilder.h"

#include "app/AppDelegate.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"
#include "ui/Pictures.h"
#include "ui/WindowViews.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

// The title serves as both caption and tooltip, so an empty one leaves both blank and the caller
// sets its own tooltip afterwards, as buildTitleBar does. A null picture skips setImageNamed
// altogether.
PRButton *makePictureButton(QWidget *parent, const char *outlet, const char *picture,
                            const QString &title, bool captionBelow) {
    auto *button = new PRButton(parent);
    button->setObjectName(QString::fromLatin1(outlet));
    if (picture)
        button->setImageNamed(QString::fromLatin1(picture));
    button->setText(title);
    button->setCaptionBelow(captionBelow);
    button->setToolTip(title);
    return button;
}

namespace {

// A background picture view holding a layout: the picture scales to the view on both axes.
PRImageView *backgroundView(QWidget *parent, const char *outlet) {
    auto *view = new PRImageView(parent);
    view->setObjectName(QString::fromLatin1(outlet));
    return view;
}

// The fixed size keeps the layout from stretching the line; its colour comes only from the style
// sheet set here.
QWidget *toolSeparator(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedSize(1, 40);
    line->setStyleSheet(QStringLiteral("background: #2c2e34;"));
    return line;
}

// The header's controls are placed by hand, not by a layout, so their positions depend on one
// another. The close button gets no click connection here, unlike the other two.
void buildTitleBar(AppDelegate &d) {
    PRCustomeWindow &window = *d.mainWindow;
    d.closedButton = new PRClosedButton(window.headerView());
    d.closedButton->setObjectName(QStringLiteral("closedButton"));
    d.minButton = makePictureButton(window.headerView(), "minButton", nullptr, QString());
    d.maxButton = makePictureButton(window.headerView(), "maxButton", nullptr, QString());
    int x = 10;
    // Steps of 21 put the 14-pixel buttons at x = 10, 31 and 52. The last one ends at 66, which
    // leaves 14 pixels before the menu bar at 80; a fourth button or a wider step would run under
    // the menus. The cast gives the three list elements one type, which the braced list requires.
    for (PRButton *button : {static_cast<PRButton *>(d.closedButton), d.minButton, d.maxButton}) {
        button->setFixedSize(14, 14);
        button->move(x, 6);
        button->setCursor(Qt::ArrowCursor);
        x += 21;
    }
    d.closedButton->setToolTip(tr("Close"));
    d.minButton->setToolTip(tr("Minimize"));
    d.maxButton->setToolTip(tr("Zoom"));
    // The two lights without a notification of their own act by themselves.
    d.minButton->setActsAlone(true);
    d.maxButton->setActsAlone(true);
    QObject::connect(d.minButton, &QAbstractButton::clicked, &window, &QWidget::showMinimized);
    // The state is read at each click, so the button still toggles correctly after the window was
    // maximized by other means.
    QObject::connect(d.maxButton, &QAbstractButton::clicked, &window, [&window] {
        window.isMaximized() ? window.showNormal() : window.showMaximized();
    });

    d.mainMenuBar = new QMenuBar(window.headerView());
    // Keeps the menus inside the window's own header, even on desktops that offer a global menu
    // bar.
    d.mainMenuBar->setNativeMenuBar(false);
    d.mainMenuBar->move(80, 0);
    d.mainMenuBar->setFixedHeight(PRCustomeWindow::kHeaderHeight);

    d.windowTitlelab = new QLabel(QStringLiteral("ClipHarbor"), window.headerView());
    d.windowTitlelab->setObjectName(QStringLiteral("windowTitlelab"));
    d.windowTitlelab->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the title to the header beneath it. The label gets its size and
    // its centring at the end of buildMainWindow.
    d.windowTitlelab->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Creates the mode switch on the left and, in one hideable group, the video tools and the wider
// text buttons. The mode buttons are only created here; buildMainWindow connects them once the
// page stack exists.
QWidget *buildToolbar(AppDelegate &d, QWidget *parent) {
    auto *bar = new PWindowView(parent);
    bar->setFixedHeight(74);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 6);
    row->setSpacing(6);

    // Which half of the program shows: the media list or the photo browser.
    d.mediaModeBtn = new QPushButton(tr("Media"), bar);
    d.photoModeBtn = new QPushButton(tr("Photos"), bar);
    d.mediaModeBtn->setObjectName(QStringLiteral("segment"));
    d.photoModeBtn->setObjectName(QStringLiteral("segment"));
    d.mediaModeBtn->setProperty("class", QStringLiteral("left"));
    // Only the outer corners are rounded. With the zero spacing of modeBox and the overlap of one
    // pixel, the two buttons look like a single divided control.
    d.mediaModeBtn->setStyleSheet(
        QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;"));
    d.photoModeBtn->setStyleSheet(QStringLiteral(
        "border-top-right-radius: 6px; border-bottom-right-radius: 6px; margin-left: -1px;"));
    // A button group is exclusive by default: checking one mode unchecks the other, and a click on
    // the checked one cannot leave both off.
    auto *modes = new QButtonGroup(bar);
    for (QPushButton *b : {d.mediaModeBtn, d.photoModeBtn}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        modes->addButton(b);
    }
    // Matches the page stack, whose first page is current at the start. setChecked does not emit
    // clicked, so no handler runs here.
    d.mediaModeBtn->setChecked(true);
    auto *modeBox = new QHBoxLayout;
    modeBox->setSpacing(0);
    modeBox->addWidget(d.mediaModeBtn);
    modeBox->addWidget(d.photoModeBtn);
    row->addLayout(modeBox);
    row->addSpacing(18);
    // The video tools and the media list's commands; the photo page has its own bar.
    d.videoToolGroup = new QWidget(bar);
    auto *toolRow = new QHBoxLayout(d.videoToolGroup);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(6);
    row->addWidget(d.videoToolGroup, 1);
    // Takes no room while the tool group, with its stretch of 1, is visible. Once the group is
    // hidden, this spacer absorbs the free width and the mode buttons stay at the left.
    row->addStretch(0);
    // Created with the bar as parent, but adding it to toolRow moves it under videoToolGroup. The
    // same holds for the buttons below, and it is why hiding the group hides them all.
    toolRow->addWidget(toolSeparator(bar));
    toolRow->addSpacing(12);

    // A pointer to member names the outlet each row fills, so a new tool needs one row here and
    // one member in AppDelegate.
    struct Tool {
        PRButton *AppDelegate::*outlet;
        const char *name;
        const char *picture;
        const char *title;
    };
    const Tool tools[] = {
        {&AppDelegate::videoRenameBtn, "videoRenameBtn", "renamebtn.png", "Rename"},
        {&AppDelegate::videoCompressBtn, "videoCompressBtn", "compressbtn.png", "Compress"},
        {&AppDelegate::videoConvertBtn, "videoConvertBtn", "convertbtn.png", "Convert"},
        {&AppDelegate::videoWaterMarkBtn, "videoWaterMarkBtn", "watermarkbtn.png", "Watermark"},
        {&AppDelegate::videoExtractBtn, "videoExtractBtn", "extractbtn.png", "Extract"},
        {&AppDelegate::videoEditBtn, "videoEditBtn", "editbtn.png", "Edit"},
    };
    for (const Tool &tool : tools) {
        PRButton *button = makePictureButton(bar, tool.name, tool.picture, tr(tool.title), true);
        // Full width where there is room; narrower on small screens (the caption shrinks).
        button->setMinimumSize(60, 60);
        button->setMaximumSize(74, 60);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        d.*tool.outlet = button;
        toolRow->addWidget(button);
    }
    // Keeps the picture tools to the left and pushes the text buttons to the right edge.
    toolRow->addStretch(1);

    struct Action {
        PRButton *AppDelegate::*outlet;
        const char *name;
        const char *picture;
        const char *title;
    };
    const Action actions[] = {
        {&AppDelegate::importandExportBtn, "importandExportBtn", "extractmetanom.png",
         "Import & Export"},
        {&AppDelegate::extractMetaBtn, "extractMetaBtn", "extractmetanom.png", "Metadata Tools"},
        {&AppDelegate::convertAndCompressBtn, "convertAndCompressBtn", "extractmetanom.png",
         "Dates & Copy"},
    };
    for (const Action &action : actions) {
        PRButton *button = makePictureButton(bar, action.name, action.picture, tr(action.title));
        button->setFixedHeight(30);
        // The width follows the translated caption: text 90 pixels wide gives a minimum of 112,
        // and the button may grow to 138.
        button->setMinimumWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) +
                                22);
        button->setMaximumWidth(138);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        d.*action.outlet = button;
        toolRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    return bar;
}

// The label has the only stretch, so it takes whatever width the bars, the stop button and the
// grip leave over.
QWidget *buildStatusBar(AppDelegate &d, QWidget *parent) {
    auto *bar = backgroundView(parent, "devicebottomWindowImageView");
    d.devicebottomWindowImageView = bar;
    bar->setFixedHeight(28);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 2, 0);
    row->setSpacing(10);
    d.statuslab = new QLabel(bar);
    d.statuslab->setObjectName(QStringLiteral("statuslab"));
    d.statuslab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(d.statuslab, 1);
    auto progress = [&](const char *outlet, int width, bool busy) {
        auto *bar2 = new QProgressBar(bar);
        bar2->setObjectName(QString::fromLatin1(outlet));
        bar2->setFixedWidth(width);
        bar2->setTextVisible(false);
        // A range of 0 to 0 makes Qt draw a moving busy indicator instead of a share done. Without
        // it the bar keeps the default range of 0 to 100.
        if (busy)
            bar2->setRange(0, 0);
        row->addWidget(bar2);
        return bar2;
    };
    d.taskProgressor = progress("taskProgressor", 140, false);
    d.camerataskProgressor = progress("camerataskProgressor", 60, true);
    d.applyVideoProcesser = progress("applyVideoProcesser", 60, true);
    d.stopBatchButton = new QPushButton(tr("Stop"), bar);
    d.stopBatchButton->setObjectName(QStringLiteral("stopBatchButton"));
    d.stopBatchButton->setToolTip(tr("Stop the running batch (Esc): the file under way "
                                     "is abandoned, the rest are not started"));
    // Qt does not fire the shortcut of a hidden or disabled button, so Escape does nothing here
    // until the button is shown and enabled. A later setText would replace this shortcut, so it
    // must be set again after a change of caption.
    d.stopBatchButton->setShortcut(QKeySequence(Qt::Key_Escape));
    d.stopBatchButton->setFixedHeight(22);
    d.stopBatchButton->setEnabled(false);
    d.stopBatchButton->hide();
    QObject::connect(d.stopBatchButton, &QPushButton::clicked, &d,
                     [&d] { d.stopRunningBatches(); });
    row->addWidget(d.stopBatchButton);
    auto *grip = new QSizeGrip(bar);
    row->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    return bar;
}

} // namespace

void buildMainWindow(AppDelegate &d) {
    // Comes before the style sheet is opened from its resource path and before the first picture
    // is asked for.
    Pictures::initResources();
    QFile style(QStringLiteral(":/style/clipharbor.qss"));
    if (style.open(QIODevice::ReadOnly) && qApp)
        qApp->setStyleSheet(QString::fromUtf8(style.readAll()));

    // The delegate owns the window, and the window's widget tree owns the controls, so they are
    // deleted along with it.
    d.mainWindow = std::make_unique<PRCustomeWindow>();
    PRCustomeWindow &window = *d.mainWindow;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.setWindowTitle(QStringLiteral("ClipHarbor"));
    window.setWindowIcon(Pictures::named(QStringLiteral("clipharbor.png")));
    window.resize(1240, 780);
    // Fits a 1366 x 768 screen, and a 1920 x 1080 screen at scale 2 (960 x 540 points) with room
    // for the desktop's panels.
    window.setMinimumSize(940, 500);
    buildTitleBar(d);

    QWidget *content = window.contentView();
    content->setObjectName(QStringLiteral("contentView"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar(d, content));

    d.modeStack = new QStackedWidget(content);
    auto *mediaPage = backgroundView(d.modeStack, "mediaGroudImageview");
    d.mediaGroudImageview = mediaPage;
    buildMediaPage(d, mediaPage);
    auto *photoPage = backgroundView(d.modeStack, "deviceWindowImageView");
    d.deviceWindowImageView = photoPage;
    buildPhotoPage(d, photoPage);
    // The order fixes the indexes used by the handlers below: 0 is the media page, 1 the photo
    // page.
    d.modeStack->addWidget(mediaPage);
    d.modeStack->addWidget(photoPage);
    // The toolbar (74) and the status bar (28) have fixed heights, so the stack gets the content
    // height less 102 pixels.
    column->addWidget(d.modeStack, 1);
    column->addWidget(buildStatusBar(d, content));

    // Connected to clicked, not toggled: checking a mode button from code changes neither the page
    // nor the tool group.
    QObject::connect(d.mediaModeBtn, &QPushButton::clicked, d.modeStack, [&d] {
        d.modeStack->setCurrentIndex(0);
        d.videoToolGroup->show();
    });
    QObject::connect(d.photoModeBtn, &QPushButton::clicked, d.modeStack, [&d] {
        d.modeStack->setCurrentIndex(1);
        d.videoToolGroup->hide();
    });

    // Room for "ClipHarbor — edited".
    d.windowTitlelab->setFixedSize(220, PRCustomeWindow::kHeaderHeight);
    window.setCentredTitleView(d.windowTitlelab);
    // The window asks the delegate through this handler and gets its answer back. The delegate is
    // held by reference and must outlive the window.
    window.setCloseHandler([&d] { return d.windowShouldClose(); });
}
