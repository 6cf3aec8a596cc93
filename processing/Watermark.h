#pragma once

#include "processing/BatchJobFrame.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// Text and image watermarks: a mark drawn once per video into a transparent picture and laid
// over every frame by the media engine's overlay, for the whole length of the video, the sound
// copied. The window's dialogs and the command line take a snapshot of their values into one of
// the two settings below before the batch starts; the worker never reads a widget.
namespace processing {

// Where the mark goes: its bottom-left corner at (x, y) pixels from the frame's bottom-left
// corner, y upwards. Unless both are above 0 the mark goes to (100, 100).
struct MarkPosition {
    int x = 100;
    int y = 100;
};
MarkPosition markPosition(int x, int y);

struct TextWatermarkSettings {
    QString text = QStringLiteral("WaterMark");
    QString fontFamily = QStringLiteral("Lucida Grande");
    int fontSize = 14; // pixels: the font's pixel size
    QColor color = Qt::white;
    int x = 0, y = 0;         // as typed; see markPosition
    int opacityPercent = 100; // 0 to 100
};

struct ImageWatermarkSettings {
    QString picturePath;
    int width = 100, height = 100; // the mark's size in pixels; the picture is scaled to it
    int x = 0, y = 0;
    int opacityPercent = 100;
};

// The largest sizes taken: a text of 10000 pixels, a picture of 100000 pixels a side (clipped
// to the frame before any pixel is made).
inline constexpr int kMaxTextSize = 10000;
inline constexpr int kMaxMarkSide = 100000;
// Source pictures are read under this allocation limit (megabytes).
inline constexpr int kPictureAllocationLimitMb = 256;

// Why the settings cannot be used ("the size must be between 1 and 10000"), or empty. The
// picture check opens the file and reads its header: an unreadable or non-image file is refused.
QString checkTextWatermark(const TextWatermarkSettings &settings);
QString checkImageWatermark(const ImageWatermarkSettings &settings);

// The size of the picture at `path` as its reader reports it (turned by its orientation tag);
// invalid when the file is not a picture it can read.
QSize pictureSize(const QString &path);

// The text's box: as wide and as high as the text measured in the font at its pixel size.
QSize textMarkSize(const TextWatermarkSettings &settings);

// A drawn mark: the part of the mark that falls inside the frame, in straight-alpha RGBA with
// the opacity applied, and where its top-left corner goes in the frame (y downwards). A mark
// wholly outside the frame gives a single transparent pixel.
struct DrawnMark {
    QImage image;
    QPoint topLeft;
    QString error; // set when the picture could not be read
};

// The part of a mark of `markSize` at `position` that lies inside a frame of `frameSize`, in the
// frame's coordinates with y downwards (empty when none does).
QRect visibleMarkRect(QSize markSize, MarkPosition position, QSize frameSize);

DrawnMark drawTextMark(const TextWatermarkSettings &settings, QSize frameSize);
DrawnMark drawImageMark(const ImageWatermarkSettings &settings, QSize frameSize);

// The jobs for the batch worker: each item's displayed frame size is read, the mark drawn for
// it and handed to the engine's overlay with the orientation baked. The text mark keeps the
// output type of the file-type rule; the image mark writes a QuickTime movie.
BatchJob textWatermarkJob(const TextWatermarkSettings &settings);
BatchJob imageWatermarkJob(const ImageWatermarkSettings &settings);

// The batch actions. Null when no row is selected (the no-selection alert was shown) or the
// settings were refused: then `refusal` (when given) says why and no batch starts.
std::shared_ptr<BatchRun>
startTextWatermarkBatch(const BatchInput &input, const TextWatermarkSettings &settings,
                        const WindowHooks &hooks, std::shared_ptr<media::Exporter> exporter,
                        WorkerMode mode = WorkerMode::Thread, QString *refusal = nullptr);
std::shared_ptr<BatchRun>
startImageWatermarkBatch(const BatchInput &input, const ImageWatermarkSettings &settings,
                         const WindowHooks &hooks, std::shared_ptr<media::Exporter> exporter,
                         WorkerMode mode = WorkerMode::Thread, QString *refusal = nullptr);

} // namespace processing
