// The text and image watermark dialogs: their fields, the font and colour choosers, the picture
// chooser, and the two batches. Every value the batch needs is read here, on the main thread,
// into the job's settings when Add is clicked; the worker never touches a widget.
#include "app/AppDelegate.h"
#include "app/MainWindowBuilder.h"
#include "app/WatermarkDialogs.h"
#include "platform/Localization.h"
#include "processing/BatchJobFrame.h"
#include "processing/BatchRun.h"
#include "processing/Watermark.h"
#include "service/MediaService.h"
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

// Light text on the dialogs' dark background; the fields stay dark on white.
constexpr const char *kDialogStyle =
    "QLabel { color: white; }"
    "QLineEdit { background: white; color: black; border: 1px solid #888; padding: 2px; }"
    "QPushButton#watermarkButton { background: #3a3a3a; color: white; border: 1px solid #777;"
    " border-radius: 4px; padding: 4px 14px; }"
    "QPushButton#watermarkButton:default { background: #2a62c9; }"
    "QSlider::groove:horizontal { height: 4px; background: #666; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: #2a62c9; border-radius: 2px; }"
    "QSlider::handle:horizontal { background: white; width: 14px; margin: -5px 0;"
    " border-radius: 7px; }";

QLabel *fieldCaption(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *numberField(QWidget *parent, const char *name, int value) {
    auto *field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(QLatin1String(name));
    field->setValidator(new QIntValidator(-1000000, 1000000, field));
    field->setMaximumWidth(90);
    return field;
}

QSlider *opacitySlider(QWidget *parent, const char *name) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(0, 100);
    slider->setValue(100);
    return slider;
}

QPushButton *dialogButton(QWidget *parent, const QString &title, const char *name) {
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QStringLiteral("watermarkButton"));
    button->setAccessibleName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The dialog's content over its background picture, both filling the window.
QWidget *dialogContent(QWidget &window, PRImageView *background) {
    auto *stack = new QGridLayout(&window);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(&window);
    content->setStyleSheet(QLatin1String(kDialogStyle));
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
    const char *x;
    const char *y;
    const char *slider;
    const char *percent;
    const char *cancel;
    const char *add;
};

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
    PlacementRows rows;
    std::tie(rows.x, rows.y) =
        addNumberRow(grid, parent, 4, tr("Position X:"), names.x, tr("Y:"), names.y);

    grid->addWidget(fieldCaption(parent, tr("Opacity:")), 5, 0);
    rows.slider = opacitySlider(parent, names.slider);
    grid->addWidget(rows.slider, 5, 1, 1, 2);
    rows.percent = new QLabel(QStringLiteral("100%"), parent);
    rows.percent->setObjectName(QLatin1String(names.percent));
    grid->addWidget(rows.percent, 5, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    rows.cancel = dialogButton(parent, tr("Cancel"), names.cancel);
    rows.add = dialogButton(parent, tr("Add"), names.add);
    rows.add->setDefault(true);
    buttons->addWidget(rows.cancel);
    buttons->addWidget(rows.add);
    grid->addLayout(buttons, 6, 0, 1, 4);
    return rows;
}

int numberIn(const QLineEdit *field) {
    return field->text().trimmed().toInt();
}

void showColour(QPushButton *well, const QColor &colour) {
    well->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #aaa; }")
                            .arg(colour.name()));
}

} // namespace

void buildWatermarkDialogs(AppDelegate &d) {
    // Text watermark.
    auto text = std::make_unique<QDialog>(d.mainWindow.get(), Qt::Dialog);
    text->setWindowTitle(tr("Text Watermark"));
    text->setObjectName(QStringLiteral("addWaterMarkWindow"));
    text->setWindowModality(Qt::WindowModal);
    d.addWaterMarkImgView = new PRImageView(text.get());
    QWidget *textContent = dialogContent(*text, d.addWaterMarkImgView);
    auto *grid = new QGridLayout(textContent);
    grid->setContentsMargins(22, 20, 22, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto *heading = new QLabel(tr("Add a text watermark to the selected videos"), textContent);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(heading, 0, 0, 1, 4);

    grid->addWidget(fieldCaption(textContent, tr("Text:")), 1, 0);
    d.addWaterTextFiedllab = new QLineEdit(QStringLiteral("WaterMark"), textContent);
    d.addWaterTextFiedllab->setObjectName(QStringLiteral("addWaterTextFiedllab"));
    d.addWaterTextFiedllab->setMinimumWidth(260);
    grid->addWidget(d.addWaterTextFiedllab, 1, 1, 1, 3);

    grid->addWidget(fieldCaption(textContent, tr("Font:")), 2, 0);
    d.addWaterMarkFontlab = new QLabel(textContent);
    d.addWaterMarkFontlab->setObjectName(QStringLiteral("addWaterMarkFontlab"));
    grid->addWidget(d.addWaterMarkFontlab, 2, 1, 1, 2);
    QPushButton *fontButton = dialogButton(textContent, tr("Font\u2026"), "ShowFontPanelAction");
    grid->addWidget(fontButton, 2, 3);

    grid->addWidget(fieldCaption(textContent, tr("Colour:")), 3, 0);
    d.addWaterMarkColorwell = new QPushButton(textContent);
    d.addWaterMarkColorwell->setObjectName(QStringLiteral("addWaterMarkColorwell"));
    d.addWaterMarkColorwell->setFixedSize(44, 22);
    d.addWaterMarkColorwell->setAutoDefault(false);
    showColour(d.addWaterMarkColorwell, d.addWaterMarkColor);
    grid->addWidget(d.addWaterMarkColorwell, 3, 1, Qt::AlignLeft);

    const PlacementRows textRows =
        addPlacementRows(grid, textContent,
                         {.x = "addWaterMarkPositionXlab",
                          .y = "addWaterMarkPositionYlab",
                          .slider = "addWaterMarkSlider",
                          .percent = "addWaterMarkSliderlab",
                          .cancel = "CancelAddTextWaterMarktoVideoFileAction",
                          .add = "AddTextWaterMarktoVideoFileAction"});
    d.addWaterMarkPositionXlab = textRows.x;
    d.addWaterMarkPositionYlab = textRows.y;
    d.addWaterMarkSlider = textRows.slider;
    d.addWaterMarkSliderlab = textRows.percent;

    QObject::connect(fontButton, &QPushButton::clicked, &d, [&d] { d.ShowFontPanelAction(); });
    QObject::connect(d.addWaterMarkColorwell, &QPushButton::clicked, &d, [&d] {
        const QColor chosen = d.hooks.chooseColor(d.addWaterMarkWindow.get(), d.addWaterMarkColor);
        if (!chosen.isValid())
            return;
        d.addWaterMarkColor = chosen;
        showColour(d.addWaterMarkColorwell, chosen);
    });
    QObject::connect(d.addWaterMarkSlider, &QSlider::valueChanged, &d,
                     [&d] { d.moveSliderOpacityFileAction(); });
    QObject::connect(textRows.cancel, &QPushButton::clicked, &d,
                     [&d] { d.CancelAddTextWaterMarktoVideoFileAction(); });
    QObject::connect(textRows.add, &QPushButton::clicked, &d,
                     [&d] { d.AddTextWaterMarktoVideoFileAction(); });
    d.addWaterMarkWindow = std::move(text);

    // Image watermark.
    auto image = std::make_unique<QDialog>(d.mainWindow.get(), Qt::Dialog);
    image->setWindowTitle(tr("Image Watermark"));
    image->setObjectName(QStringLiteral("addImgWaterMarkWindow"));
    image->setWindowModality(Qt::WindowModal);
    d.addImgWaterMarkImgView = new PRImageView(image.get());
    QWidget *imageContent = dialogContent(*image, d.addImgWaterMarkImgView);
    auto *rows = new QGridLayout(imageContent);
    rows->setContentsMargins(22, 20, 22, 16);
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(10);
    auto *imageHeading =
        new QLabel(tr("Add a picture watermark to the selected videos"), imageContent);
    imageHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    rows->addWidget(imageHeading, 0, 0, 1, 4);

    rows->addWidget(fieldCaption(imageContent, tr("Picture:")), 1, 0);
    d.addImgWaterMarkPathlab = new QLineEdit(imageContent);
    d.addImgWaterMarkPathlab->setObjectName(QStringLiteral("addImgWaterMarkPathlab"));
    d.addImgWaterMarkPathlab->setMinimumWidth(260);
    rows->addWidget(d.addImgWaterMarkPathlab, 1, 1, 1, 3);
    d.addImgWaterMarkBtn = makePictureButton(imageContent, "addImgWaterMarkBtn",
                                             "extractmetanom.png", tr("Choose Picture\u2026"));
    rows->addWidget(d.addImgWaterMarkBtn, 2, 1, 1, 3, Qt::AlignLeft);

    std::tie(d.addImgWaterMarkWidthlab, d.addImgWaterMarkLongthlab) =
        addNumberRow(rows, imageContent, 3, tr("Width:"), "addImgWaterMarkWidthlab", tr("Height:"),
                     "addImgWaterMarkLongthlab");

    const PlacementRows imageRows =
        addPlacementRows(rows, imageContent,
                         {.x = "addImgWaterMarkPositionXlab",
                          .y = "addImgWaterMarkPositionYlab",
                          .slider = "addImgWaterMarkSlider",
                          .percent = "addImgWaterMarkSliderlab",
                          .cancel = "CancelImgWaterMarktoVideoFileAction",
                          .add = "AddImageWaterMarktoVideoFileAction"});
    d.addImgWaterMarkPositionXlab = imageRows.x;
    d.addImgWaterMarkPositionYlab = imageRows.y;
    d.addImgWaterMarkSlider = imageRows.slider;
    d.addImgWaterMarkSliderlab = imageRows.percent;

    QObject::connect(d.addImgWaterMarkSlider, &QSlider::valueChanged, &d,
                     [&d] { d.moveImageSliderOpacityFileAction(); });
    QObject::connect(imageRows.cancel, &QPushButton::clicked, &d,
                     [&d] { d.CancelImgWaterMarktoVideoFileAction(); });
    QObject::connect(imageRows.add, &QPushButton::clicked, &d,
                     [&d] { d.AddImageWaterMarktoVideoFileAction(); });
    d.addImgWaterMarkWindow = std::move(image);
}

void AppDelegate::registerWatermarkCommands() {
    registerCommand(QStringLiteral("ClickShowAddWaterMarktoVideoFileAction"),
                    [this](QAction *) { ClickShowAddWaterMarktoVideoFileAction(); });
    registerCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"),
                    [this](QAction *) { ClickShowImageWaterMarktoVideoFileAction(); });
    registerCommand(QStringLiteral("OpenPhototoAddWaterMarkAction"),
                    [this](QAction *) { OpenPhototoAddWaterMarkAction(); });
}

namespace {

void showNoSelectionAlert(AppDelegate &d) {
    const processing::NoSelectionAlert alert = processing::noSelectionAlert();
    d.hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
}

void showRefusal(AppDelegate &d, const QString &reason) {
    d.hooks.runAlert(tr("The watermark cannot be added"), tr(" Ok "), QString(), reason);
}

} // namespace

void AppDelegate::ClickShowAddWaterMarktoVideoFileAction() {
    if (selectedRows().isEmpty())
        return showNoSelectionAlert(*this);
    addWaterMarkFontlab->setText(QStringLiteral("%1 %2").arg(currentFontname).arg(currentFontSize));
    addWaterMarkWindow->show();
    addWaterMarkWindow->raise();
}

void AppDelegate::CancelAddTextWaterMarktoVideoFileAction() {
    addWaterMarkWindow->hide();
}

void AppDelegate::moveSliderOpacityFileAction() {
    addWaterMarkSliderlab->setText(QStringLiteral("%1%").arg(addWaterMarkSlider->value()));
}

void AppDelegate::AddTextWaterMarktoVideoFileAction() {
    if (selectedRows().isEmpty())
        return showNoSelectionAlert(*this);
    // The snapshot the whole batch runs on.
    processing::TextWatermarkSettings settings;
    settings.text = addWaterTextFiedllab->text();
    settings.fontFamily = currentFontname;
    settings.fontSize = currentFontSize;
    settings.color = addWaterMarkColor;
    settings.x = numberIn(addWaterMarkPositionXlab);
    settings.y = numberIn(addWaterMarkPositionYlab);
    settings.opacityPercent = addWaterMarkSlider->value();
    if (const QString problem = processing::checkTextWatermark(settings); !problem.isEmpty())
        return showRefusal(*this, problem);
    addWaterMarkWindow->hide();
    currentFontColor = addWaterMarkColor;
    startBatch([&settings](const service::MediaService &service, const QList<IKImageItemPtr> &items,
                           const QList<int> &rows, const processing::WindowHooks &windowHooks) {
        return service.addTextWatermark(settings, items, rows, windowHooks);
    });
}

void AppDelegate::ClickShowImageWaterMarktoVideoFileAction() {
    if (selectedRows().isEmpty())
        return showNoSelectionAlert(*this);
    addImgWaterMarkWindow->show();
    addImgWaterMarkWindow->raise();
}

void AppDelegate::OpenPhototoAddWaterMarkAction() {
    addImgWaterMarkWindow->hide();
    const QString chosen = hooks.choosePicture(mainWindow.get());
    openPanelDidEndwateMark(chosen.isEmpty() ? 0 : 1,
                            chosen.isEmpty() ? QStringList() : QStringList{chosen});
}

void AppDelegate::openPanelDidEndwateMark(int returnCode, const QStringList &paths) {
    if (returnCode == 1 && !paths.isEmpty()) {
        addImgWaterMarkPathlab->setText(paths.first());
        const QSize size = processing::pictureSize(paths.first());
        if (size.isValid()) {
            addImgWaterMarkWidthlab->setText(QString::number(size.width()));
            addImgWaterMarkLongthlab->setText(QString::number(size.height()));
        }
    }
    addImgWaterMarkWindow->show();
    addImgWaterMarkWindow->raise();
}

void AppDelegate::moveImageSliderOpacityFileAction() {
    addImgWaterMarkSliderlab->setText(QStringLiteral("%1%").arg(addImgWaterMarkSlider->value()));
}

void AppDelegate::CancelImgWaterMarktoVideoFileAction() {
    addImgWaterMarkPathlab->setText(QString());
    addImgWaterMarkWindow->hide();
}

void AppDelegate::AddImageWaterMarktoVideoFileAction() {
    processing::ImageWatermarkSettings settings;
    settings.picturePath = addImgWaterMarkPathlab->text().trimmed();
    settings.width = numberIn(addImgWaterMarkWidthlab);
    settings.height = numberIn(addImgWaterMarkLongthlab);
    settings.x = numberIn(addImgWaterMarkPositionXlab);
    settings.y = numberIn(addImgWaterMarkPositionYlab);
    settings.opacityPercent = addImgWaterMarkSlider->value();
    // A picture that cannot be read is refused here, before any video is written; the dialog
    // stays open with its values.
    if (const QString problem = processing::checkImageWatermark(settings); !problem.isEmpty())
        return showRefusal(*this, problem);
    addImgWaterMarkWindow->hide();
    startBatch([&settings](const service::MediaService &service, const QList<IKImageItemPtr> &items,
                           const QList<int> &rows, const processing::WindowHooks &windowHooks) {
        return service.addImageWatermark(settings, items, rows, windowHooks);
    });
}
