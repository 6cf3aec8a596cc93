// The text and image watermark dialogs: their fields, the font button, the colour well, the
// picture path and the opacity sliders, built into the window's outlets.
#include "app/WatermarkDialogs.h"

#include "app/MainWindowBuilder.h"
#include "app/MainWindowUi.h"
#include "platform/Localization.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/WindowViews.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// Light text on the dialogs' dark background, the fields dark as the rest of the window.
constexpr const char *kDialogStyle =
    "QLabel { color: white; }"
    "QLineEdit { background: #1e1f22; color: white; border: 1px solid #5a5d63; padding: 2px;"
    " selection-background-color: #2a62c9; }"
    "QLineEdit:focus { border-color: #2a62c9; }"
    "QPushButton#watermarkButton { background: #3a3a3a; color: white; border: 1px solid #777;"
    " border-radius: 4px; padding: 4px 14px; }"
    "QPushButton#watermarkButton:default { background: #2a62c9; }"
    "QSlider::groove:horizontal { height: 4px; background: #666; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: #2a62c9; border-radius: 2px; }"
    "QSlider::handle:horizontal { background: white; width: 14px; margin: -5px 0;"
    " border-radius: 7px; }";

// Right-aligned, so that each caption ends next to the field it belongs to.
QLabel *fieldCaption(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *numberField(QWidget *parent, const char *name, int value) {
    auto *field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(QLatin1String(name));
    // Negative numbers can be typed. While typing, the validator also lets unfinished input such
    // as an empty field or a lone "-" stand, so whoever reads the field has to cope with text that
    // is not a number. The field is the validator's parent and deletes it.
    field->setValidator(new QIntValidator(-1000000, 1000000, field));
    field->setMaximumWidth(90);
    return field;
}

QSlider *opacitySlider(QWidget *parent, const char *name) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    // The value is a percentage, used as it stands for both the read-out and the opacity setting.
    // It starts fully opaque.
    slider->setRange(0, 100);
    slider->setValue(100);
    return slider;
}

QPushButton *dialogButton(QWidget *parent, const QString &title, const char *name) {
    auto *button = new QPushButton(title, parent);
    // All these buttons share one object name because the rules in kDialogStyle select by it. The
    // name that tells them apart is kept as the accessible name, so a search by object name cannot
    // single one out.
    button->setObjectName(QStringLiteral("watermarkButton"));
    button->setAccessibleName(QLatin1String(name));
    // In a QDialog, push buttons are auto-default unless told otherwise, and the focused one would
    // take over the Enter key. With this off, Enter stays with the button that is made the
    // default.
    button->setAutoDefault(false);
    return button;
}

// The dialog's content over its background picture, both filling the window.
QWidget *dialogContent(QWidget &window, PRImageView *background) {
    auto *stack = new QGridLayout(&window);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(&window);
    // Set on the content widget and not on the dialog, so the rules reach the fields and buttons
    // but not the background picture.
    content->setStyleSheet(QLatin1String(kDialogStyle));
    // Both widgets go into the same grid cell, which makes them overlap and grow together. The
    // raise() below then puts the content on top; without it the order would depend on which was
    // created first.
    stack->addWidget(background, 0, 0);
    stack->addWidget(content, 0, 0);
    content->raise();
    return content;
}

// Two number fields on one row, each after its caption, both starting at 100.
std::pair<QLineEdit *, QLineEdit *> addNumberRow(QGridLayout *grid, QWidget *parent, int row,
                                                 const QString &firstCaption, const char *firstName,
                                                 const QString &secondCaption,
                                                 const char *secondName) {
    // Fills columns 0 to 3 as caption, field, caption, field. The rows of both dialogs are laid
    // out on these four columns.
    grid->addWidget(fieldCaption(parent, firstCaption), row, 0);
    QLineEdit *first = numberField(parent, firstName, 100);
    grid->addWidget(first, row, 1);
    grid->addWidget(fieldCaption(parent, secondCaption), row, 2);
    QLineEdit *second = numberField(parent, secondName, 100);
    grid->addWidget(second, row, 3);
    return {first, second};
}

// The object names of the rows both dialogs end with: their outlets and actions.
struct PlacementNames {
    // The first four become object names. The last two go to dialogButton(), which sets them as
    // accessible names.
    const char *x;
    const char *y;
    const char *slider;
    const char *percent;
    const char *cancel;
    const char *add;
};

// The widgets made by addPlacementRows(), for the caller to copy into the window's outlets. These
// are plain pointers: the parent widget owns what they point to.
struct PlacementRows {
    QLineEdit *x;
    QLineEdit *y;
    QSlider *slider;
    QLabel *percent;
    QPushButton *cancel;
    QPushButton *add;
};

// The rows both dialogs end with: the position, the opacity with its percentage, and Cancel
// and Add (the default button).
PlacementRows addPlacementRows(QGridLayout *grid, QWidget *parent, const PlacementNames &names) {
    // The members have no starting values; each of the six is set below before the struct is
    // returned.
    PlacementRows rows;
    // The row numbers 4, 5 and 6 are fixed here, so a dialog must keep its own rows within 0 to 3.
    // A row added above means moving these.
    std::tie(rows.x, rows.y) =
        addNumberRow(grid, parent, 4, tr("X from left:"), names.x, tr("Y from bottom:"), names.y);
    // The mark's lower-left corner, in pixels of the video, counted from its lower-left corner.
    rows.x->setToolTip(tr("Pixels from the video's left edge to the mark's left edge"));
    // Y counts upwards, against Qt's own downward axis. In a video 1080 pixels high, a Y of 100
    // puts the mark's bottom edge 980 pixels below the top.
    rows.y->setToolTip(tr("Pixels from the video's bottom edge to the mark's bottom edge"));

    grid->addWidget(fieldCaption(parent, tr("Opacity:")), 5, 0);
    rows.slider = opacitySlider(parent, names.slider);
    // The slider spans columns 1 and 2, which leaves column 3 for the percentage.
    grid->addWidget(rows.slider, 5, 1, 1, 2);
    // Has to agree with the starting value in opacitySlider(), as nothing here links the label to
    // the slider.
    rows.percent = new QLabel(QStringLiteral("100%"), parent);
    rows.percent->setObjectName(QLatin1String(names.percent));
    grid->addWidget(rows.percent, 5, 3);

    auto *buttons = new QHBoxLayout;
    // The stretch comes first and takes up the spare width, which pushes both buttons to the
    // right.
    buttons->addStretch(1);
    rows.cancel = dialogButton(parent, tr("Cancel"), names.cancel);
    rows.add = dialogButton(parent, tr("Add"), names.add);
    rows.add->setDefault(true);
    buttons->addWidget(rows.cancel);
    buttons->addWidget(rows.add);
    grid->addLayout(buttons, 6, 0, 1, 4);
    return rows;
}

} // namespace

// Replaces the well's whole style sheet, so a style added elsewhere would be lost at the next
// colour change. colour.name() has the form #rrggbb, so white gives #ffffff and transparency is
// not shown.
void showColour(QPushButton *well, const QColor &colour) {
    well->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #aaa; }")
                            .arg(colour.name()));
}

// Builds both dialogs hidden and fills their outlets in `ui`. The main window must exist already,
// as it becomes their parent, and WatermarkController::bind() must come later, since it connects
// the widgets made here. Each dialog has a Qt parent as well as a smart pointer owner, so the
// pointers in `ui` must let go of the dialogs before the main window is destroyed, or they would
// be deleted twice.
void buildWatermarkDialogs(MainWindowUi &ui) {
    // Text watermark.
    auto text = std::make_unique<QDialog>(ui.mainWindow.get(), Qt::Dialog);
    text->setWindowTitle(tr("Text Watermark"));
    text->setObjectName(QStringLiteral("addWaterMarkWindow"));
    // Blocks input to the main window while the dialog is open, without holding up the code that
    // shows it.
    text->setWindowModality(Qt::WindowModal);
    // The background needs the dialog as its parent: dialogContent() raises the content above it,
    // and stacking order only applies between siblings.
    ui.addWaterMarkImgView = new PRImageView(text.get());
    QWidget *textContent = dialogContent(*text, ui.addWaterMarkImgView);
    auto *grid = new QGridLayout(textContent);
    grid->setContentsMargins(22, 20, 22, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto *heading = new QLabel(tr("Add a text watermark to the selected videos"), textContent);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(heading, 0, 0, 1, 4);

    grid->addWidget(fieldCaption(textContent, tr("Text:")), 1, 0);
    ui.addWaterTextFiedllab = new QLineEdit(QStringLiteral("WaterMark"), textContent);
    ui.addWaterTextFiedllab->setObjectName(QStringLiteral("addWaterTextFiedllab"));
    ui.addWaterTextFiedllab->setMinimumWidth(260);
    grid->addWidget(ui.addWaterTextFiedllab, 1, 1, 1, 3);

    grid->addWidget(fieldCaption(textContent, tr("Font:")), 2, 0);
    // Left empty here; showTextDialog() writes the font's name and size into it.
    ui.addWaterMarkFontlab = new QLabel(textContent);
    ui.addWaterMarkFontlab->setObjectName(QStringLiteral("addWaterMarkFontlab"));
    grid->addWidget(ui.addWaterMarkFontlab, 2, 1, 1, 2);
    ui.watermarkFontButton = dialogButton(textContent, tr("Font\u2026"), "ShowFontPanelAction");
    grid->addWidget(ui.watermarkFontButton, 2, 3);

    grid->addWidget(fieldCaption(textContent, tr("Colour:")), 3, 0);
    ui.addWaterMarkColorwell = new QPushButton(textContent);
    ui.addWaterMarkColorwell->setObjectName(QStringLiteral("addWaterMarkColorwell"));
    ui.addWaterMarkColorwell->setFixedSize(44, 22);
    // Keeps Enter with the Add button, as dialogButton() does for the others. The well is not made
    // there because it needs its own object name and look.
    ui.addWaterMarkColorwell->setAutoDefault(false);
    // Must match the colour WatermarkController starts with, also white, because bind() does not
    // paint the well. Otherwise the well would show one colour and the mark be drawn in another.
    showColour(ui.addWaterMarkColorwell, Qt::white);
    grid->addWidget(ui.addWaterMarkColorwell, 3, 1, Qt::AlignLeft);

    // Designated initialisers have to follow the order in which PlacementNames declares its
    // members.
    const PlacementRows textRows =
        addPlacementRows(grid, textContent,
                         {.x = "addWaterMarkPositionXlab",
                          .y = "addWaterMarkPositionYlab",
                          .slider = "addWaterMarkSlider",
                          .percent = "addWaterMarkSliderlab",
                          .cancel = "CancelAddTextWaterMarktoVideoFileAction",
                          .add = "AddTextWaterMarktoVideoFileAction"});
    ui.addWaterMarkPositionXlab = textRows.x;
    ui.addWaterMarkPositionYlab = textRows.y;
    ui.addWaterMarkSlider = textRows.slider;
    ui.addWaterMarkSliderlab = textRows.percent;

    ui.addWaterMarkPreview = new QLabel(textContent);
    ui.addWaterMarkPreview->setObjectName(QStringLiteral("addWaterMarkPreview"));
    // A fixed size keeps the dialog from changing its layout as the label switches between
    // messages and pictures of different shapes.
    ui.addWaterMarkPreview->setFixedSize(kWatermarkPreviewSize);
    ui.addWaterMarkPreview->setAlignment(Qt::AlignCenter);
    // The rule selects by the object name set above, so the two have to be changed together.
    ui.addWaterMarkPreview->setStyleSheet(
        QStringLiteral("QLabel#addWaterMarkPreview { background: #111214; color: #8a8d93;"
                       " border: 1px solid #3a3c41; }"));
    // Stands in column 4, to the right of the form, and spans its seven rows, 0 to 6. A further
    // row in the form needs a larger span.
    grid->addWidget(ui.addWaterMarkPreview, 0, 4, 7, 1, Qt::AlignTop);
    ui.textWatermarkCancelButton = textRows.cancel;
    ui.textWatermarkAddButton = textRows.add;
    // Ownership passes to `ui` only now, and `text` is empty afterwards. The outlets stay valid,
    // since the dialog itself does not move in memory.
    ui.addWaterMarkWindow = std::move(text);

    // Image watermark.
    auto image = std::make_unique<QDialog>(ui.mainWindow.get(), Qt::Dialog);
    image->setWindowTitle(tr("Image Watermark"));
    image->setObjectName(QStringLiteral("addImgWaterMarkWindow"));
    image->setWindowModality(Qt::WindowModal);
    ui.addImgWaterMarkImgView = new PRImageView(image.get());
    QWidget *imageContent = dialogContent(*image, ui.addImgWaterMarkImgView);
    // The same four-column grid as in the text dialog, which addNumberRow() and addPlacementRows()
    // rely on.
    auto *rows = new QGridLayout(imageContent);
    rows->setContentsMargins(22, 20, 22, 16);
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(10);
    auto *imageHeading =
        new QLabel(tr("Add a picture watermark to the selected videos"), imageContent);
    imageHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    rows->addWidget(imageHeading, 0, 0, 1, 4);

    rows->addWidget(fieldCaption(imageContent, tr("Picture:")), 1, 0);
    // The field can be edited, and addImageWatermark() reads its text. A path typed here leaves
    // width and height alone; only the chooser's result fills those in.
    ui.addImgWaterMarkPathlab = new QLineEdit(imageContent);
    ui.addImgWaterMarkPathlab->setObjectName(QStringLiteral("addImgWaterMarkPathlab"));
    ui.addImgWaterMarkPathlab->setMinimumWidth(260);
    rows->addWidget(ui.addImgWaterMarkPathlab, 1, 1, 1, 3);
    ui.addImgWaterMarkBtn = makePictureButton(imageContent, "addImgWaterMarkBtn",
                                              "extractmetanom.png", tr("Choose Picture\u2026"));
    rows->addWidget(ui.addImgWaterMarkBtn, 2, 1, 1, 3, Qt::AlignLeft);

    // addNumberRow() returns the fields in the order of their captions, so width comes first. Both
    // start at 100 until a chosen picture puts in its own size.
    std::tie(ui.addImgWaterMarkWidthlab, ui.addImgWaterMarkLongthlab) =
        addNumberRow(rows, imageContent, 3, tr("Width:"), "addImgWaterMarkWidthlab", tr("Height:"),
                     "addImgWaterMarkLongthlab");

    // Rows 0 to 3 are taken by the heading, the path, the chooser button and the size, so the
    // shared rows follow on directly from row 4.
    const PlacementRows imageRows =
        addPlacementRows(rows, imageContent,
                         {.x = "addImgWaterMarkPositionXlab",
                          .y = "addImgWaterMarkPositionYlab",
                          .slider = "addImgWaterMarkSlider",
                          .percent = "addImgWaterMarkSliderlab",
                          .cancel = "CancelImgWaterMarktoVideoFileAction",
                          .add = "AddImageWaterMarktoVideoFileAction"});
    ui.addImgWaterMarkPositionXlab = imageRows.x;
    ui.addImgWaterMarkPositionYlab = imageRows.y;
    ui.addImgWaterMarkSlider = imageRows.slider;
    ui.addImgWaterMarkSliderlab = imageRows.percent;

    ui.imageWatermarkCancelButton = imageRows.cancel;
    ui.imageWatermarkAddButton = imageRows.add;
    ui.addImgWaterMarkWindow = std::move(image);
}
