// The text and image watermark dialogs' actions by their names; the watermark controller holds
// the colour well's colour and gathers each batch's settings.
#include "app/AppDelegate.h"

#include <QAction>
#include <QPushButton>
#include <QSlider>

void AppDelegate::connectWatermarkDialogs() {
    connect(ui_.watermarkFontButton, &QPushButton::clicked, this,
            [this] { ShowFontPanelAction(); });
    watermarks_.bind();
    connect(ui_.addWaterMarkSlider, &QSlider::valueChanged, this,
            [this] { moveSliderOpacityFileAction(); });
    connect(ui_.textWatermarkCancelButton, &QPushButton::clicked, this,
            [this] { CancelAddTextWaterMarktoVideoFileAction(); });
    connect(ui_.textWatermarkAddButton, &QPushButton::clicked, this,
            [this] { AddTextWaterMarktoVideoFileAction(); });
    connect(ui_.addImgWaterMarkSlider, &QSlider::valueChanged, this,
            [this] { moveImageSliderOpacityFileAction(); });
    connect(ui_.imageWatermarkCancelButton, &QPushButton::clicked, this,
            [this] { CancelImgWaterMarktoVideoFileAction(); });
    connect(ui_.imageWatermarkAddButton, &QPushButton::clicked, this,
            [this] { AddImageWaterMarktoVideoFileAction(); });
}

// Only opening the dialogs and choosing the picture are commands; the sliders, Cancel and Add are
// connected directly in buildWatermarkDialogs.
void AppDelegate::registerWatermarkCommands() {
    registerCommand(QStringLiteral("ClickShowAddWaterMarktoVideoFileAction"),
                    [this](QAction *) { ClickShowAddWaterMarktoVideoFileAction(); });
    registerCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"),
                    [this](QAction *) { ClickShowImageWaterMarktoVideoFileAction(); });
    registerCommand(QStringLiteral("OpenPhototoAddWaterMarkAction"),
                    [this](QAction *) { OpenPhototoAddWaterMarkAction(); });
}

void AppDelegate::ClickShowAddWaterMarktoVideoFileAction() {
    watermarks_.showTextDialog();
}

void AppDelegate::CancelAddTextWaterMarktoVideoFileAction() {
    watermarks_.cancelTextDialog();
}

void AppDelegate::moveSliderOpacityFileAction() {
    watermarks_.showTextOpacity();
}

void AppDelegate::AddTextWaterMarktoVideoFileAction() {
    watermarks_.addTextWatermark();
}

void AppDelegate::ClickShowImageWaterMarktoVideoFileAction() {
    watermarks_.showImageDialog();
}

void AppDelegate::OpenPhototoAddWaterMarkAction() {
    watermarks_.choosePicture();
}

void AppDelegate::openPanelDidEndwateMark(int returnCode, const QStringList &paths) {
    watermarks_.pictureChosen(returnCode, paths);
}

void AppDelegate::moveImageSliderOpacityFileAction() {
    watermarks_.showImageOpacity();
}

void AppDelegate::CancelImgWaterMarktoVideoFileAction() {
    watermarks_.cancelImageDialog();
}

void AppDelegate::AddImageWaterMarktoVideoFileAction() {
    watermarks_.addImageWatermark();
}
