/*
 * Builds the main window and stores its widgets in MainWindowUi for the rest of the program to
 * use. buildMainWindow applies the style sheet, sizes the window, then adds the title bar, the
 * tool bar, a stack with the media and photo pages, and the status bar. The order matters: the
 * tool bar exists before the pages, and the photo page's tools are moved into it once that page is
 * built. ui owns the window and Qt's parent links own what lies inside it, so the other pointers
 * in ui are valid only while the window lives.
 */
#include "app/MainWindowBuilder.h"

#include <algorithm>

#include "app/MainWindowUi.h"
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
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

// The outlet string becomes the object name, by which style sheets and findChild can reach the
// button. A null picture leaves the button without an image, and the title serves as both caption
// and tool tip, so a button with an empty title needs its tip set afterwards.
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

QWidget *toolSeparator(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedSize(1, 40);
    line->setStyleSheet(QStringLiteral("background: #2c2e34;"));
    return line;
}

// Places the three window buttons, the menu bar and the title straight on the header view, by
// coordinates and not by a layout.
void buildTitleBar(MainWindowUi &ui) {
    PRCustomeWindow &window = *ui.mainWindow;
    ui.closedButton = new PRClosedButton(window.headerView());
    ui.closedButton->setObjectName(QStringLiteral("closedButton"));
    ui.minButton = makePictureButton(window.headerView(), "minButton", nullptr, QString());
    ui.maxButton = makePictureButton(window.headerView(), "maxButton", nullptr, QString());
    // Left edges fall at 10, 31 and 52, each button being 14 wide with a gap of 7. The last one
    // ends at 66, clear of the menu bar at 80; a further button would need the menu bar moved.
    int x = 10;
    // The cast gives the list a single element type; without it the mix of PRClosedButton and
    // PRButton pointers would not compile.
    for (PRButton *button :
         {static_cast<PRButton *>(ui.closedButton), ui.minButton, ui.maxButton}) {
        button->setFixedSize(14, 14);
        button->move(x, 6);
        button->setCursor(Qt::ArrowCursor);
        x += 21;
    }
    ui.closedButton->setToolTip(tr("Close"));
    ui.minButton->setToolTip(tr("Minimize"));
    ui.maxButton->setToolTip(tr("Zoom"));
    // The two lights without a notification of their own act by themselves.
    ui.minButton->setActsAlone(true);
    ui.maxButton->setActsAlone(true);
    QObject::connect(ui.minButton, &QAbstractButton::clicked, &window, &QWidget::showMinimized);
    QObject::connect(ui.maxButton, &QAbstractButton::clicked, &window, [&window] {
        window.isMaximized() ? window.showNormal() : window.showMaximized();
    });

    ui.mainMenuBar = new QMenuBar(window.headerView());
    // Keeps the menus inside this header on desktops that would otherwise move them to a global
    // menu bar.
    ui.mainMenuBar->setNativeMenuBar(false);
    ui.mainMenuBar->move(80, 0);
    ui.mainMenuBar->setFixedHeight(PRCustomeWindow::kHeaderHeight);

    ui.windowTitlelab = new QLabel(QStringLiteral("ClipHarbor"), window.headerView());
    ui.windowTitlelab->setObjectName(QStringLiteral("windowTitlelab"));
    ui.windowTitlelab->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the label to the header beneath it, so the title text does not
    // block them.
    ui.windowTitlelab->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Returns the bar whose layout buildMainWindow later extends. Its items are the mode buttons at 0,
// a spacing at 1, the video tools at 2 and a stretch at 3; the photo tools are inserted by that
// index, so an item added before the stretch means changing the index there too.
QWidget *buildToolbar(MainWindowUi &ui, QWidget *parent) {
    auto *bar = new PWindowView(parent);
    bar->setFixedHeight(74);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 6);
    row->setSpacing(6);

    // Which half of the program shows: the media list or the photo browser.
    ui.mediaModeBtn = new QPushButton(tr("Media"), bar);
    ui.photoModeBtn = new QPushButton(tr("Photos"), bar);
    ui.mediaModeBtn->setObjectName(QStringLiteral("segment"));
    ui.photoModeBtn->setObjectName(QStringLiteral("segment"));
    ui.mediaModeBtn->setProperty("class", QStringLiteral("left"));
    ui.mediaModeBtn->setStyleSheet(
        QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;"));
    ui.photoModeBtn->setStyleSheet(QStringLiteral(
        "border-top-right-radius: 6px; border-bottom-right-radius: 6px; margin-left: -1px;"));
    // A button group is exclusive by default, so checking one mode unchecks the other, and
    // clicking the checked one leaves it checked.
    auto *modes = new QButtonGroup(bar);
    for (QPushButton *b : {ui.mediaModeBtn, ui.photoModeBtn}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        modes->addButton(b);
    }
    // Emits no clicked signal, so the page-switching handlers do not run for it. It agrees with
    // the stack, which starts on the first page added, the media page.
    ui.mediaModeBtn->setChecked(true);
    auto *modeBox = new QHBoxLayout;
    modeBox->setSpacing(0);
    modeBox->addWidget(ui.mediaModeBtn);
    modeBox->addWidget(ui.photoModeBtn);
    row->addLayout(modeBox);
    row->addSpacing(18);
    // The video tools and the media list's commands; the photo page has its own bar.
    ui.videoToolGroup = new QWidget(bar);
    auto *toolRow = new QHBoxLayout(ui.videoToolGroup);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(6);
    row->addWidget(ui.videoToolGroup, 1);
    row->addStretch(0);
    toolRow->addWidget(toolSeparator(bar));
    toolRow->addSpacing(12);

    // Each row pairs a pointer to a member of MainWindowUi with the button to build, so the loop
    // can store the new button through ui.*tool.outlet. The titles stay untranslated in the table
    // and go through tr() as each button is made.
    struct Tool {
        PRButton *MainWindowUi::*outlet;
        const char *name;
        const char *picture;
        const char *title;
    };
    const Tool tools[] = {
        {&MainWindowUi::videoRenameBtn, "videoRenameBtn", "renamebtn.png", "Rename"},
        {&MainWindowUi::videoCompressBtn, "videoCompressBtn", "compressbtn.png", "Compress"},
        {&MainWindowUi::videoConvertBtn, "videoConvertBtn", "convertbtn.png", "Convert"},
        {&MainWindowUi::videoWaterMarkBtn, "videoWaterMarkBtn", "watermarkbtn.png", "Watermark"},
        {&MainWindowUi::videoExtractBtn, "videoExtractBtn", "extractbtn.png", "Extract"},
        {&MainWindowUi::videoEditBtn, "videoEditBtn", "editbtn.png", "Edit"},
    };
    for (const Tool &tool : tools) {
        PRButton *button = makePictureButton(bar, tool.name, tool.picture, tr(tool.title), true);
        // Full width where there is room; narrower on small screens (the caption shrinks).
        button->setMinimumSize(60, 60);
        button->setMaximumSize(74, 60);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        ui.*tool.outlet = button;
        toolRow->addWidget(button);
    }
    // Takes the spare width, so the video tools stay at the left and the command buttons sit at
    // the right.
    toolRow->addStretch(1);

    struct Action {
        PRButton *MainWindowUi::*outlet;
        const char *name;
        const char *picture;
        const char *title;
    };
    const Action actions[] = {
        {&MainWindowUi::importandExportBtn, "importandExportBtn", "extractmetanom.png",
         "Import & Export"},
        {&MainWindowUi::extractMetaBtn, "extractMetaBtn", "extractmetanom.png", "Metadata Tools"},
        {&MainWindowUi::convertAndCompressBtn, "convertAndCompressBtn", "extractmetanom.png",
         "Dates & Copy"},
    };
    for (const Action &action : actions) {
        PRButton *button = makePictureButton(bar, action.name, action.picture, tr(action.title));
        button->setFixedHeight(30);
        // The caption's width plus 22 for the space around it: a caption 90 wide gives a minimum
        // of 112, so the layout does not squeeze the button below its text.
        button->setMinimumWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) +
                                22);
        button->setMaximumWidth(138);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        ui.*action.outlet = button;
        toolRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    return bar;
}

QWidget *buildStatusBar(MainWindowUi &ui, QWidget *parent) {
    auto *bar = backgroundView(parent, "devicebottomWindowImageView");
    ui.devicebottomWindowImageView = bar;
    bar->setFixedHeight(28);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 2, 0);
    row->setSpacing(10);
    ui.statuslab = new QLabel(bar);
    ui.statuslab->setObjectName(QStringLiteral("statuslab"));
    // Lets the user select a status message and copy it.
    ui.statuslab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the text all spare width and keeps the progress bars and the Stop button
    // at the right.
    row->addWidget(ui.statuslab, 1);
    // Adds a bar to the row as it is called, so the order of the three calls below is the order on
    // screen.
    auto progress = [&](const char *outlet, int width, bool busy) {
        auto *bar2 = new QProgressBar(bar);
        bar2->setObjectName(QString::fromLatin1(outlet));
        bar2->setFixedWidth(width);
        bar2->setTextVisible(false);
        // A range of 0 to 0 makes Qt draw a moving busy indicator instead of a percentage; setting
        // a real range turns it into a normal bar.
        if (busy)
            bar2->setRange(0, 0);
        row->addWidget(bar2);
        return bar2;
    };
    ui.taskProgressor = progress("taskProgressor", 140, false);
    ui.camerataskProgressor = progress("camerataskProgressor", 60, true);
    ui.applyVideoProcesser = progress("applyVideoProcesser", 60, true);
    ui.stopBatchButton = new QPushButton(tr("Stop"), bar);
    ui.stopBatchButton->setObjectName(QStringLiteral("stopBatchButton"));
    ui.stopBatchButton->setToolTip(tr("Stop the running batch (Esc): the file under way "
                                      "is abandoned, the rest are not started"));
    // Qt runs a button's shortcut only while the button is visible and enabled, so Esc does
    // nothing here until a batch both shows and enables it. A later setText would replace Esc with
    // the mnemonic of the new caption, so the shortcut has to be set again after one.
    ui.stopBatchButton->setShortcut(QKeySequence(Qt::Key_Escape));
    ui.stopBatchButton->setFixedHeight(22);
    ui.stopBatchButton->setEnabled(false);
    ui.stopBatchButton->hide();
    row->addWidget(ui.stopBatchButton);
    auto *grip = new QSizeGrip(bar);
    row->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    return bar;
}

} // namespace

// Gives the first position and size for the usable area of a screen: three quarters of it, but at
// least 1240 x 780, then cut to the room inside the frame. On 1920 x 1080 that is 1440 x 810 at
// (240, 155). On 1366 x 768 the height of 780 is cut to 728, giving 1240 x 728 at (63, 40).
QRect firstWindowGeometry(const QRect &available) {
    // Room left for the window manager's frame and title bar, which the geometry excludes.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 40;
    // The floor at 0 keeps a tiny or empty area from producing a negative size.
    const int roomWidth = std::max(available.width() - kFrameWidth, 0);
    const int roomHeight = std::max(available.height() - kFrameHeight, 0);
    int width = std::max(1240, available.width() * 3 / 4);
    int height = std::max(780, available.height() * 3 / 4);
    // The 940 and 500 here repeat the window's minimum size and should change with it. Both bounds
    // give way to the room: an area 800 wide yields 784, and the window's own minimum then
    // decides.
    width = std::max(std::min(width, roomWidth), std::min(940, roomWidth));
    height = std::max(std::min(height, roomHeight), std::min(500, roomHeight));
    const int left = available.x() + (available.width() - width) / 2;
    // Starts below the space kept for the title bar and centres in what remains. Adding the area's
    // own x and y keeps the result right on a screen that does not begin at 0, 0.
    const int top = available.y() + kFrameHeight + (roomHeight - height) / 2;
    return QRect(left, top, width, height);
}

// Fills ui and keeps a reference to it in the mode handlers, so ui must stay at the same address
// for as long as the window lives.
void buildMainWindow(MainWindowUi &ui) {
    Pictures::initResources();
    // Set on the application before any window is made. If the resource cannot be opened, the
    // program carries on in Qt's default look without a message.
    QFile style(QStringLiteral(":/style/clipharbor.qss"));
    if (style.open(QIODevice::ReadOnly) && qApp)
        qApp->setStyleSheet(QString::fromUtf8(style.readAll()));

    ui.mainWindow = std::make_unique<PRCustomeWindow>();
    PRCustomeWindow &window = *ui.mainWindow;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.setWindowTitle(QStringLiteral("ClipHarbor"));
    window.setWindowIcon(Pictures::named(QStringLiteral("clipharbor.png")));
    // Fits a 1366 x 768 screen, and a 1920 x 1080 screen at scale 2 (960 x 540 points) with room
    // for the desktop's panels.
    window.setMinimumSize(940, 500);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(firstWindowGeometry(screen->availableGeometry()));
    else
        window.resize(1240, 780);
    buildTitleBar(ui);

    QWidget *content = window.contentView();
    content->setObjectName(QStringLiteral("contentView"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *toolbar = buildToolbar(ui, content);
    column->addWidget(toolbar);

    ui.modeStack = new QStackedWidget(content);
    auto *mediaPage = backgroundView(ui.modeStack, "mediaGroudImageview");
    ui.mediaGroudImageview = mediaPage;
    buildMediaPage(ui, mediaPage);
    auto *photoPage = backgroundView(ui.modeStack, "deviceWindowImageView");
    ui.deviceWindowImageView = photoPage;
    buildPhotoPage(ui, photoPage);
    // The order of these two calls sets the page numbers the mode buttons use: 0 for media, 1 for
    // photos.
    ui.modeStack->addWidget(mediaPage);
    ui.modeStack->addWidget(photoPage);
    // One tool bar for both pages: the photo tools take the video tools' place.
    static_cast<QHBoxLayout *>(toolbar->layout())->insertWidget(3, ui.photoToolGroup, 1);
    column->addWidget(ui.modeStack, 1);
    column->addWidget(buildStatusBar(ui, content));

    // One tool group is hidden before the other is shown, so the row never has to fit both at
    // once.
    QObject::connect(ui.mediaModeBtn, &QPushButton::clicked, ui.modeStack, [&ui] {
        ui.modeStack->setCurrentIndex(0);
        ui.photoToolGroup->hide();
        ui.videoToolGroup->show();
    });
    QObject::connect(ui.photoModeBtn, &QPushButton::clicked, ui.modeStack, [&ui] {
        ui.modeStack->setCurrentIndex(1);
        ui.videoToolGroup->hide();
        ui.photoToolGroup->show();
    });

    // Room for "ClipHarbor — edited".
    ui.windowTitlelab->setFixedSize(220, PRCustomeWindow::kHeaderHeight);
    window.setCentredTitleView(ui.windowTitlelab);
}
