#pragma once

#include <QColor>
#include <QObject>

#include "processing/Watermark.h"
#include <QStringList>

class AppDelegate;
struct MainWindowUi;

// The text and image watermark dialogs' logic: the colour well's colour, the opacity read-outs,
// the picture chooser, and the two batches. Every value a batch needs is read here, on the main
// thread, into the job's settings when Add is clicked; the worker never touches a widget.
class WatermarkController : public QObject {
    Q_OBJECT
public:
    explicit WatermarkController(AppDelegate &window, QObject *parent = nullptr);

    // Connects the dialogs' buttons, colour well and sliders.
    void bind();

    // The text watermark dialog.
    void showTextDialog();
    void cancelTextDialog();
    void showTextOpacity();
    void addTextWatermark();
    // The image watermark dialog.
    void showImageDialog();
    void choosePicture();
    // The picture chooser's end: return code 1 with the chosen paths.
    void pictureChosen(int returnCode, const QStringList &paths);
    void showImageOpacity();
    void cancelImageDialog();
    // At the end of every video batch the image watermark's picture is cleared, so that the next
    // image watermark starts without one.
    void batchEnded();
    void addImageWatermark();

    // The colour well's colour.
    QColor textColour() const { return textColour_; }
    // Draws the text dialog's preview: the mark as the settings stand, by the batch's own
    // drawing, over a frame of the first selected video.
    void refreshTextPreview();

private:
    AppDelegate &window_;
    const MainWindowUi &ui_;
    QColor textColour_ = Qt::white;
    class VideoThumbnails *previewFrames_ = nullptr;
    // The text dialog's settings as they stand.
    processing::TextWatermarkSettings textSettings() const;
};
