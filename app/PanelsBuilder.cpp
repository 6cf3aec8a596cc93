// The panels of the main window: preferences, about, and the panels whose commands fill them
// (rename, date change, watermarks, XMP import).
#include "app/AppDelegate.h"
#include "app/FileDialogs.h"
#include "app/MainWindowBuilder.h"
#include "app/WatermarkDialogs.h"
#include "platform/Localization.h"
#include "platform/Version.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"
#include "ui/WindowViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The dialog has two owners, the returned pointer and its Qt parent. The pointer has to be
// released before the owner is destroyed; otherwise Qt deletes the dialog first and the pointer
// deletes it again.
std::unique_ptr<QDialog> makePanel(QWidget *owner, const QString &title) {
    auto panel = std::make_unique<QDialog>(owner, Qt::Dialog);
    panel->setWindowTitle(title);
    return panel;
}

// Every caption gets the same object name, so a lookup by that name cannot tell one from another.
QLabel *caption(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("prefCaption"));
    return label;
}

// Lays the window out as a grid of caption, value and control, and keeps in d the widgets that
// other code fills or reads. Those pointers are valid only as long as preferenceWindow lives,
// because it owns the widgets. No values are loaded here: the path and font labels and both combo
// boxes start empty.
void buildPreferences(AppDelegate &d) {
    d.preferenceWindow = makePanel(d.mainWindow.get(), tr("Preferences"));
    QDialog &window = *d.preferenceWindow;
    window.setObjectName(QStringLiteral("preferenceWindow"));
    window.setMinimumWidth(560);
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(24, 22, 24, 18);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);

    grid->addWidget(caption(&window, tr("Storage location:")), 0, 0, Qt::AlignRight);
    d.storePathlab = new QLabel(&window);
    d.storePathlab->setObjectName(QStringLiteral("prefValue"));
    d.storePathlab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d.storePathlab->setMinimumWidth(300);
    grid->addWidget(d.storePathlab, 0, 1);
    auto *change = new QPushButton(tr("Change\u2026"), &window);
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
    // button instead of OK. The font and colour buttons are set the same way.
    change->setAutoDefault(false);
    grid->addWidget(change, 0, 2);
    auto *explain = new QLabel(tr("Every produced file is written to this folder."), &window);
    explain->setObjectName(QStringLiteral("hintText"));
    grid->addWidget(explain, 1, 1, 1, 2);

    grid->addWidget(caption(&window, tr("Watermark font:")), 2, 0, Qt::AlignRight);
    d.showFontlab = new QLabel(&window);
    d.showFontlab->setObjectName(QStringLiteral("prefValue"));
    grid->addWidget(d.showFontlab, 2, 1);
    d.colorwell = new QPushButton(&window);
    d.colorwell->setObjectName(QStringLiteral("colorwell"));
    d.colorwell->setFixedSize(44, 26);
    d.colorwell->setToolTip(tr("Text colour"));
    d.colorwell->setAutoDefault(false);
    auto *fontRow = new QHBoxLayout;
    auto *chooseFont = new QPushButton(tr("Font\u2026"), &window);
    chooseFont->setAutoDefault(false);
    fontRow->addWidget(chooseFont);
    fontRow->addWidget(d.colorwell);
    grid->addLayout(fontRow, 2, 2, Qt::AlignLeft);
    // Passing d as the context ends the connection when d is destroyed, so the captured reference
    // is not used after that. The other connections in this window do the same.
    QObject::connect(chooseFont, &QPushButton::clicked, &d, [&d] { d.ShowFontPanelAction(); });
    // The hook is looked up at the click, so it may be installed or replaced after the window is
    // built. Its answer is passed on as it is; the default hook gives an invalid QColor when the
    // user cancels.
    QObject::connect(d.colorwell, &QPushButton::clicked, &d, [&d] {
        d.changeColor(d.hooks.chooseColor(d.preferenceWindow.get(), d.currentFontColor));
    });

    grid->addWidget(caption(&window, tr("Date stamp position:")), 3, 0, Qt::AlignRight);
    d.postionBtn = new QComboBox(&window);
    d.postionBtn->setObjectName(QStringLiteral("postionBtn"));
    grid->addWidget(d.postionBtn, 3, 1, Qt::AlignLeft);
    grid->addWidget(caption(&window, tr("Date stamp format:")), 4, 0, Qt::AlignRight);
    d.dateFormatBtn = new QComboBox(&window);
    d.dateFormatBtn->setObjectName(QStringLiteral("dateFormatBtn"));
    grid->addWidget(d.dateFormatBtn, 4, 1, Qt::AlignLeft);
    // Off: a result whose name is taken gets a free name ("clip 2.mp4"), so that an earlier
    // result is never destroyed.
    d.replaceEarlierResultsBtn = new QCheckBox(tr("Replace earlier results"), &window);
    d.replaceEarlierResultsBtn->setObjectName(QStringLiteral("replaceEarlierResultsBtn"));
    d.replaceEarlierResultsBtn->setToolTip(
        tr("When a result of the same name is already in the storage location, replace it "
           "instead of writing the new one under a free name such as \u201cclip 2.mp4\u201d"));
    grid->addWidget(d.replaceEarlierResultsBtn, 5, 1, Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), &window);
    auto *ok = new QPushButton(tr("OK"), &window);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    // Row 6 holds no widget; its minimum height sets the buttons off from the settings above.
    grid->setRowMinimumHeight(6, 8);
    grid->addLayout(buttons, 7, 0, 1, 3);

    QObject::connect(change, &QPushButton::clicked, &d, [&d] { d.ChangeStoreLocation(); });
    // OK runs ResetPreferenceSetting, whatever its name suggests. The buttons are not connected to
    // accept or reject here, so closing the window is up to the two handlers.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.ResetPreferenceSetting(); });
    // The button calls the handler while the window is still visible. Escape or the window frame
    // reaches it through rejected, after the dialog has been hidden, so the handler has to work in
    // both states.
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.CancelPreferenceSetting(); });
    // Closing the window by its frame is a Cancel; the window is hidden, never destroyed.
    QObject::connect(&window, &QDialog::rejected, &d, [&d] { d.CancelPreferenceSetting(); });
}

// The contents do not change after building, so only the window itself is kept in d; the labels
// belong to it and go with it.
void buildAbout(AppDelegate &d) {
    d.aboutWindow = makePanel(d.mainWindow.get(), tr("About ClipHarbor"));
    QDialog &window = *d.aboutWindow;
    window.setObjectName(QStringLiteral("aboutWindow"));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(36, 28, 36, 24);
    auto *icon = new QLabel(&window);
    icon->setPixmap(Pictures::named(QStringLiteral("clipharbor.png"))
                        .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("ClipHarbor"), &window);
    name->setObjectName(QStringLiteral("hintTitle"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto *version =
        new QLabel(tr("Version %1").arg(QString::fromLatin1(clipharbor::kVersion)), &window);
    version->setObjectName(QStringLiteral("hintText"));
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);
    auto *credit =
        new QLabel(tr("Metadata editing and batch tools for videos, audio files and photos.\n"
                      "Map outlines: Natural Earth (public domain)."),
                   &window);
    credit->setObjectName(QStringLiteral("hintText"));
    credit->setAlignment(Qt::AlignCenter);
    column->addSpacing(8);
    column->addWidget(credit);
}

// Builds the date window, the watermark dialogs and the XMP sheet, and leaves their controls in d.
// The date and XMP controls get no click handlers here.
void buildToolPanels(AppDelegate &d) {
    d.dateChangeWindow = makePanel(d.mainWindow.get(), tr("Change Dates"));
    auto *dates = new QHBoxLayout(d.dateChangeWindow.get());
    // Radio buttons with the same parent exclude each other in Qt, so these two need no button
    // group. Giving one another parent would end that.
    d.AddTimeBtn = new QRadioButton(d.dateChangeWindow.get());
    d.RemoveTimeBtn = new QRadioButton(d.dateChangeWindow.get());
    d.AddDateUnitBtn = new QComboBox(d.dateChangeWindow.get());
    dates->addWidget(d.AddTimeBtn);
    dates->addWidget(d.RemoveTimeBtn);
    dates->addWidget(d.AddDateUnitBtn);
    d.dateCustomView = new QWidget(d.dateChangeWindow.get());
    d.dateChoosePhotoBtn = new QPushButton(tr("Choose Photo\u2026"));
    d.dateImageview = new QLabel;
    dates->addWidget(d.dateCustomView);

    buildWatermarkDialogs(d);

    // A plain QWidget with the dialog flag, not a QDialog: it has no accept or reject, and Escape
    // does not close it by itself. The main window owns it as its Qt parent.
    auto *xmp = new QWidget(d.mainWindow.get(), Qt::Dialog);
    xmp->setObjectName(QStringLiteral("writeXmpWindow"));
    xmp->setWindowTitle(tr("Import XMP Sidecars"));
    // A sheet: it keeps the main window until it is ended.
    xmp->setWindowModality(Qt::WindowModal);
    d.writeXmpWindow = xmp;
    xmp->setAttribute(Qt::WA_StyledBackground);
    xmp->setMinimumWidth(520);
    // The rules find their widgets by object name, so they must match the names set in this
    // function letter for letter, including the small l in writeXmplocation.
    xmp->setStyleSheet(QStringLiteral("#writeXmpWindow { background: black; }"
                                      "#writeXmpWindow QLabel { color: white; }"
                                      "#writeXmpHeading { font-weight: bold; }"
                                      "#writeXmplocation { color: #b8b8b8; }"));
    // The content over the sheet's background picture, both filling the sheet.
    auto *xmpStack = new QGridLayout(xmp);
    xmpStack->setContentsMargins(0, 0, 0, 0);
    d.writeXmpImgView = new PRImageView(xmp);
    auto *xmpContent = new QWidget(xmp);
    // Picture and content share one grid cell and therefore overlap at the same size. The raise
    // below keeps the content on top, whichever of the two was created first.
    xmpStack->addWidget(d.writeXmpImgView, 0, 0);
    xmpStack->addWidget(xmpContent, 0, 0);
    xmpContent->raise();
    auto *xmpColumn = new QVBoxLayout(xmpContent);
    xmpColumn->setContentsMargins(22, 18, 22, 16);
    xmpColumn->setSpacing(10);
    // The parent given here is temporary: adding the label to the column's layout moves it under
    // xmpContent, and so above the picture. The same happens to the other labels, the bar and the
    // buttons.
    auto *xmpHeading = new QLabel(tr("Import XMP sidecars into videos"), xmp);
    xmpHeading->setObjectName(QStringLiteral("writeXmpHeading"));
    xmpColumn->addWidget(xmpHeading);
    auto *xmpText = new QLabel(
        tr("Writes the title, date, position, description and keywords of XMP sidecars into "
           "the videos of the same name beside them (clip.xmp into clip.mov or clip.mp4). The "
           "videos stay as they are: the updated copies go into the storage location, in "
           "folders named like the sidecars' folders."),
        xmp);
    xmpText->setWordWrap(true);
    d.writeXmpLocationLabel = new QLabel(xmp);
    d.writeXmpLocationLabel->setObjectName(QStringLiteral("writeXmplocation"));
    // Shown character for character, so brackets or ampersands in a path are not taken for markup.
    d.writeXmpLocationLabel->setTextFormat(Qt::PlainText);
    d.writeXmpLocationLabel->setWordWrap(true);
    xmpColumn->addWidget(xmpText);
    xmpColumn->addWidget(d.writeXmpLocationLabel);
    auto *xmpRow = new QHBoxLayout;
    xmpColumn->addLayout(xmpRow);
    d.writeXmpProcesser = new QProgressBar(xmp);
    d.writeXmpBtn = makePictureButton(xmp, "writeXmpBtn", "savechangenom.png", tr("Write XMP"));
    d.CancelXmpBtn = makePictureButton(xmp, "CancelXmpBtn", "quickactnom.png", tr("Cancel"));
    // The stretch gives the bar the spare width, while the buttons keep theirs at the right.
    xmpRow->addWidget(d.writeXmpProcesser, 1);
    xmpRow->addWidget(d.CancelXmpBtn);
    xmpRow->addWidget(d.writeXmpBtn);
}

} // namespace

// The main window must exist before this is called, because the panels take it as their parent.
void buildPanels(AppDelegate &d) {
    buildPreferences(d);
    buildAbout(d);
    buildRenameWindow(d);
    buildToolPanels(d);
}

// Fills d.hooks with the real dialogs, so that commands reach the user through replaceable
// functions. Apart from quit, these hooks block until the user has answered and return the answer
// directly. Those that capture d by reference read its members when they run, not when they are
// installed, so a later change of the storage location is seen.
void installDefaultHooks(AppDelegate &d) {
    d.hooks.runAlert = [&d](const QString &message, const QString &defaultButton,
                            const QString &alternateButton, const QString &informative) {
        QMessageBox box(d.mainWindow.get());
        box.setIconPixmap(Pictures::named(QStringLiteral("clipharbor.png"))
                              .scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        box.setText(message);
        box.setInformativeText(informative);
        QPushButton *primary = box.addButton(defaultButton, QMessageBox::AcceptRole);
        if (!alternateButton.isEmpty())
            box.addButton(alternateButton, QMessageBox::RejectRole);
        box.setDefaultButton(primary);
        box.exec();
        // True only for the first button. With an alternate button, Escape counts as that one and
        // gives false. With an empty alternate text the box has a single button, Escape counts as
        // pressing it, and the answer is true.
        return box.clickedButton() == primary;
    };
    d.hooks.chooseFolder = [&d](QWidget *parent) {
        return FileDialogs::chooseStorageFolder(parent, d.storagelocation);
    };
    // The position is in screen coordinates. The call returns when the menu closes, and the chosen
    // action has then sent its own triggered signal.
    d.hooks.popMenu = [](QMenu *menu, const QPoint &at) { menu->exec(at); };
    d.hooks.askToSaveChanges = [&d](const QString &fileName) {
        QMessageBox box(d.mainWindow.get());
        box.setIcon(QMessageBox::Question);
        box.setText(tr("Save changes to %1?").arg(fileName));
        box.setInformativeText(
            tr("The edited fields are written into copies in the storage location."));
        QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
        QPushButton *discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        if (box.clickedButton() == save)
            return AppDelegate::UnsavedAnswer::Save;
        if (box.clickedButton() == discard)
            return AppDelegate::UnsavedAnswer::Discard;
        // Escape and closing the box count as the Cancel button, the only one with the reject
        // role. Whatever is neither Save nor Discard ends here, so edits are not dropped by
        // accident.
        return AppDelegate::UnsavedAnswer::Cancel;
    };
    // Only asks the application to end: the call returns, and the caller's remaining code still
    // runs.
    d.hooks.quit = [] { QApplication::quit(); };
    d.hooks.chooseFont = [](QWidget *parent, const QFont &initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, parent, tr("Fonts"));
        // On a cancel getFont returns the initial font, which looks the same as choosing it again.
        // The flag tells the two apart, and a cancel becomes an empty optional.
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    d.hooks.chooseColor = [](QWidget *parent, const QColor &initial) {
        // There is no flag for a cancel here; it shows as an invalid colour, which a caller can
        // test with isValid.
        return QColorDialog::getColor(initial, parent, tr("Colors"));
    };
    d.hooks.choosePicture = [](QWidget *parent) {
        // A cancel gives an empty string. No name filter is set, so the user can pick a file of
        // any type, and the path alone does not show that it is a readable picture.
        return QFileDialog::getOpenFileName(parent,
                                            tr("Please select an image to as a video watermark."));
    };
    d.hooks.chooseImportFolder = [&d](QWidget *parent) {
        return FileDialogs::chooseImportFolder(parent, d.defaults());
    };
    d.hooks.choosePaths = [&d](QWidget *parent) {
        return FileDialogs::chooseMediaPaths(parent, d.defaults());
    };
}
