// The text and image watermark dialogs' logic: the colour well, the opacity read-outs, the
// picture chooser, and the two batches. Every value the batch needs is read here, on the main
// thread, into the job's settings when Add is clicked; the worker never touches a widget.
#include "app/WatermarkController.h"

#include "app/AppDelegate.h"
#include "app/VideoThumbnails.h"
#include "app/WatermarkDialogs.h"
#include "core/MediaKinds.h"
#include "library/MediaList.h"
#include "platform/Localization.h"
#include "processing/BatchJobFrame.h"
#include "processing/BatchRun.h"
#include "processing/NoSelectionAlert.h"
#include "processing/Watermark.h"
#include "service/MediaService.h"
#include "ui/PRCustomeWindow.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

namespace {

void showNoSelectionAlert(AppDelegate &d) {
    const processing::NoSelectionAlert alert = processing::noSelectionAlert();
    d.hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
}

void showRefusal(AppDelegate &d, const QString &reason) {
    d.hooks.runAlert(tr("The watermark cannot be added"), tr(" Ok "), QString(), reason);
}

// Text that is not a whole number, such as an empty field or a lone "-", reads as 0, since toInt()
// gives 0 on failure. " 120 " reads as 120.
int numberIn(const QLineEdit *field) {
    return field->text().trimmed().toInt();
}

} // namespace

WatermarkController::WatermarkController(AppDelegate &window, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()) {}

// Call it once, after the dialogs are built: it uses their widgets directly, and a second call
// would connect every signal twice.
void WatermarkController::bind() {
    connect(ui_.addWaterMarkColorwell, &QPushButton::clicked, this, [this] {
        const QColor chosen = window_.hooks.chooseColor(ui_.addWaterMarkWindow.get(), textColour_);
        // An invalid colour means none was chosen; the well and textColour_ then stay as they
        // were.
        if (!chosen.isValid())
            return;
        textColour_ = chosen;
        showColour(ui_.addWaterMarkColorwell, chosen);
        refreshTextPreview();
    });
    // The preview follows every setting of the text dialog.
    previewFrames_ = new VideoThumbnails(this, {}, kWatermarkPreviewSize.width());
    // Whichever file became ready, the preview is worked out afresh. Its call to thumbnail() then
    // finds the stored frame, where the first call got a null image and started the decode.
    connect(previewFrames_, &VideoThumbnails::ready, this, [this] { refreshTextPreview(); });
    for (QLineEdit *field :
         {ui_.addWaterTextFiedllab, ui_.addWaterMarkPositionXlab, ui_.addWaterMarkPositionYlab})
        connect(field, &QLineEdit::textChanged, this, [this] { refreshTextPreview(); });
    connect(ui_.addWaterMarkSlider, &QSlider::valueChanged, this, [this] { refreshTextPreview(); });
}

// Used by both the preview and the batch, so both work from the same reading of the dialog. The
// font comes from the preferences and the colour from textColour_; the rest is read from the
// widgets.
processing::TextWatermarkSettings WatermarkController::textSettings() const {
    processing::TextWatermarkSettings settings;
    settings.text = ui_.addWaterTextFiedllab->text();
    settings.fontFamily = window_.preferences().fontName();
    settings.fontSize = window_.preferences().fontSize();
    settings.color = textColour_;
    settings.x = numberIn(ui_.addWaterMarkPositionXlab);
    settings.y = numberIn(ui_.addWaterMarkPositionYlab);
    settings.opacityPercent = ui_.addWaterMarkSlider->value();
    return settings;
}

void WatermarkController::refreshTextPreview() {
    QLabel *preview = ui_.addWaterMarkPreview;
    // Nothing is decoded or drawn while the dialog is hidden. That is why showTextDialog() shows
    // the window before it calls this.
    if (!preview || !ui_.addWaterMarkWindow || !ui_.addWaterMarkWindow->isVisible())
        return;
    IKImageItemPtr video;
    // Takes the first fitting row in the order selectedRows() gives. Rows past the end of the list
    // are skipped, and so is a path that counts as audio as well as video.
    for (int row : window_.selectedRows())
        if (row < window_.mediaList().size() &&
            MediaKinds::isVideoPath(window_.mediaList().at(row)->filePath()) &&
            !MediaKinds::isAudioPath(window_.mediaList().at(row)->filePath())) {
            video = window_.mediaList().at(row);
            break;
        }
    if (!video) {
        preview->setPixmap({});
        preview->setText(tr("No video selected"));
        return;
    }
    // A null frame starts a decode, if none is pending, and the ready signal brings control back
    // here.
    const QImage frame = previewFrames_->thumbnail(video->filePath());
    if (frame.isNull()) {
        preview->setPixmap({});
        preview->setText(tr("Reading a frame of %1\u2026").arg(video->fileName()));
        return;
    }
    const processing::TextWatermarkSettings settings = textSettings();
    // The same check as in addTextWatermark(), so a setting that Add would refuse shows its reason
    // here in place of the picture.
    if (const QString problem = processing::checkTextWatermark(settings); !problem.isEmpty()) {
        preview->setPixmap({});
        preview->setText(problem);
        return;
    }
    // The video's displayed size where the record knows it (either way round, as its frame
    // shows it), else the frame's: the mark is placed in the video's pixels.
    QSize videoSize = frame.size();
    const QSize stored(video->filePixWidth(), video->filepixHeigh());
    if (stored.width() > 0 && stored.height() > 0) {
        // Compares orientation only. A 180 x 320 frame with a stored size of 1920 x 1080 differs,
        // so the video counts as 1080 x 1920. A square counts as landscape on either side of the
        // comparison.
        const bool across =
            (frame.width() >= frame.height()) == (stored.width() >= stored.height());
        videoSize = across ? stored : stored.transposed();
    }
    const processing::DrawnMark mark = processing::drawTextMark(settings, videoSize);
    QImage canvas =
        frame.scaled(kWatermarkPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the canvas is turned into a pixmap.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // From here on the painter works in video pixels. For a video 1920 wide on a canvas 320
        // wide the factor is 1/6, so a mark at x = 600 lands at x = 100 and shrinks by the same
        // factor.
        painter.scale(qreal(canvas.width()) / videoSize.width(),
                      qreal(canvas.height()) / videoSize.height());
        painter.drawImage(mark.topLeft, mark.image);
    }
    // A QLabel holds either text or a pixmap, and setting one clears the other. The text must
    // therefore be emptied before the pixmap is set; the other way round the picture would be
    // lost.
    preview->setText(QString());
    preview->setPixmap(QPixmap::fromImage(canvas));
    // Both values go into one arg() call, so a "%2" typed in the watermark text is not taken for a
    // place marker.
    preview->setToolTip(tr("%1 over a frame of %2").arg(settings.text, video->fileName()));
}

void WatermarkController::showTextDialog() {
    if (window_.selectedRows().isEmpty())
        return showNoSelectionAlert(window_);
    // Filled at each opening, so the label shows the font the preferences hold at that moment.
    ui_.addWaterMarkFontlab->setText(QStringLiteral("%1 %2")
                                         .arg(window_.preferences().fontName())
                                         .arg(window_.preferences().fontSize()));
    ui_.addWaterMarkWindow->show();
    ui_.addWaterMarkWindow->raise();
    refreshTextPreview();
}

void WatermarkController::cancelTextDialog() {
    ui_.addWaterMarkWindow->hide();
}

void WatermarkController::showTextOpacity() {
    // Only %1 is replaced; the last percent sign has no digit after it and stays, so 75 reads
    // "75%".
    ui_.addWaterMarkSliderlab->setText(QStringLiteral("%1%").arg(ui_.addWaterMarkSlider->value()));
}

void WatermarkController::addTextWatermark() {
    if (window_.selectedRows().isEmpty())
        return showNoSelectionAlert(window_);
    // The snapshot the whole batch runs on.
    const processing::TextWatermarkSettings settings = textSettings();
    // The check comes before the dialog is hidden and the colour is stored, so a refusal leaves
    // the dialog open and the preferences unchanged.
    if (const QString problem = processing::checkTextWatermark(settings); !problem.isEmpty())
        return showRefusal(window_, problem);
    ui_.addWaterMarkWindow->hide();
    window_.preferences().setFontColour(textColour_);
    // The lambda holds `settings` by reference, so it is valid only until this method returns;
    // startBatch() has to call it before then.
    window_.startBatch(
        [&settings](const service::MediaService &service, const QList<IKImageItemPtr> &items,
                    const QList<int> &rows, const processing::WindowHooks &windowHooks) {
            return service.addTextWatermark(settings, items, rows, windowHooks);
        },
        tr("Watermarked"));
}

void WatermarkController::showImageDialog() {
    if (window_.selectedRows().isEmpty())
        return showNoSelectionAlert(window_);
    ui_.addImgWaterMarkWindow->show();
    ui_.addImgWaterMarkWindow->raise();
}

void WatermarkController::choosePicture() {
    // The dialog makes way for the chooser. pictureChosen() shows it again whether or not a
    // picture was picked, so the result must be passed on for a cancelled choice too, as code 0
    // with no paths.
    ui_.addImgWaterMarkWindow->hide();
    const QString chosen = window_.hooks.choosePicture(ui_.mainWindow.get());
    window_.openPanelDidEndwateMark(chosen.isEmpty() ? 0 : 1,
                                    chosen.isEmpty() ? QStringList() : QStringList{chosen});
}

void WatermarkController::pictureChosen(int returnCode, const QStringList &paths) {
    if (returnCode == 1 && !paths.isEmpty()) {
        ui_.addImgWaterMarkPathlab->setText(paths.first());
        // Width and height start at the picture's own size: a 200 x 80 picture puts 200 and 80 in
        // the fields. If the size cannot be read, the path is still shown and the old numbers
        // stay.
        const QSize size = processing::pictureSize(paths.first());
        if (size.isValid()) {
            ui_.addImgWaterMarkWidthlab->setText(QString::number(size.width()));
            ui_.addImgWaterMarkLongthlab->setText(QString::number(size.height()));
        }
    }
    ui_.addImgWaterMarkWindow->show();
    ui_.addImgWaterMarkWindow->raise();
}

void WatermarkController::showImageOpacity() {
    ui_.addImgWaterMarkSliderlab->setText(
        QStringLiteral("%1%").arg(ui_.addImgWaterMarkSlider->value()));
}

void WatermarkController::cancelImageDialog() {
    // Only the path is forgotten. Size, position and opacity keep their values for the next
    // opening.
    ui_.addImgWaterMarkPathlab->setText(QString());
    ui_.addImgWaterMarkWindow->hide();
}

void WatermarkController::batchEnded() {
    ui_.addImgWaterMarkPathlab->setText(QString());
}

void WatermarkController::addImageWatermark() {
    processing::ImageWatermarkSettings settings;
    // Read from the field and not remembered from the chooser, so a path typed by hand works too.
    settings.picturePath = ui_.addImgWaterMarkPathlab->text().trimmed();
    settings.width = numberIn(ui_.addImgWaterMarkWidthlab);
    settings.height = numberIn(ui_.addImgWaterMarkLongthlab);
    settings.x = numberIn(ui_.addImgWaterMarkPositionXlab);
    settings.y = numberIn(ui_.addImgWaterMarkPositionYlab);
    settings.opacityPercent = ui_.addImgWaterMarkSlider->value();
    // A picture that cannot be read is refused here, before any video is written; the dialog
    // stays open with its values.
    if (const QString problem = processing::checkImageWatermark(settings); !problem.isEmpty())
        return showRefusal(window_, problem);
    ui_.addImgWaterMarkWindow->hide();
    // As with the text batch, `settings` is held by reference and must be used before this method
    // returns.
    window_.startBatch(
        [&settings](const service::MediaService &service, const QList<IKImageItemPtr> &items,
                    const QList<int> &rows, const processing::WindowHooks &windowHooks) {
            return service.addImageWatermark(settings, items, rows, windowHooks);
        },
        tr("Watermarked"));
}
