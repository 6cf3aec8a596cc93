/*
 * Lays a text or a picture over videos. A start function checks the settings and hands a job to
 * the batch frame; for each item the job reads the displayed frame size, draws the mark for it,
 * saves the mark as a temporary PNG and starts an export that overlays it. Text and pictures share
 * this path and bring their own painting function. Positions are measured from the bottom-left
 * corner and turned into top-down coordinates before drawing. The PNG has to outlive the job's
 * call, so the export's completion deletes it.
 */
#include "processing/Watermark.h"

#include "platform/Log.h"
#include "platform/Workspace.h"
#include "platform/media/Asset.h"
#include "platform/media/ExportTypes.h"
#include "processing/VideoJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <functional>

namespace processing {

namespace {

// The widening comes before the absolute value because that of the lowest int does not fit an int.
// The limit works out at 1000000 pixels in either direction.
QString checkPosition(int x, int y) {
    if (std::abs(qint64(x)) > kMaxMarkSide * 10LL || std::abs(qint64(y)) > kMaxMarkSide * 10LL)
        return QStringLiteral("the position must lie within %1 pixels").arg(kMaxMarkSide * 10);
    return {};
}

QString checkOpacity(int percent) {
    if (percent < 0 || percent > 100)
        return QStringLiteral("the opacity must be between 0 and 100");
    return {};
}

// textMarkSize measures with this font and drawTextMark paints with it, so the box fits the text.
// The clamp serves callers that skipped checkTextWatermark: a size of 0 becomes 1.
QFont markFont(const TextWatermarkSettings &settings) {
    QFont font(settings.fontFamily);
    font.setPixelSize(std::clamp(settings.fontSize, 1, kMaxTextSize));
    return font;
}

// An empty frame-sized rectangle test done in 64 bits: a mark far outside the frame or of a
// huge size cannot overflow.
QRect intersect(qint64 left, qint64 top, qint64 width, qint64 height, QSize frame) {
    // A mark 100 x 50 at left 1900, top 1000 in a 1920 x 1080 frame gives r 1920 and b 1050, so a
    // part of 20 x 50 remains.
    const qint64 l = std::max<qint64>(left, 0);
    const qint64 t = std::max<qint64>(top, 0);
    const qint64 r = std::min<qint64>(left + width, frame.width());
    const qint64 b = std::min<qint64>(top + height, frame.height());
    // A mark that only touches an edge counts as outside. Past this test the four values lie
    // within the frame, so narrowing them to int loses nothing.
    if (r <= l || b <= t)
        return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

// Straight-alpha RGBA with every alpha scaled by the opacity.
QImage withOpacity(const QImage &premultiplied, int opacityPercent) {
    QImage image = premultiplied.convertToFormat(QImage::Format_RGBA8888);
    if (opacityPercent >= 100)
        return image;
    const int factor = std::clamp(opacityPercent, 0, 100);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        // The fourth byte of an RGBA8888 pixel is its alpha. Adding 50 rounds to nearest: alpha
        // 255 at 50 percent gives (12750 + 50) / 100 = 128.
        for (int x = 0; x < image.width(); ++x)
            line[x * 4 + 3] = uchar((line[x * 4 + 3] * factor + 50) / 100);
    }
    return image;
}

// The error stays empty, so the job still exports the video instead of refusing the item.
DrawnMark transparentPixel() {
    DrawnMark mark;
    mark.image = QImage(1, 1, QImage::Format_RGBA8888);
    mark.image.fill(Qt::transparent);
    return mark;
}

// The frame as the viewer sees it: the stored picture size turned by the track's matrix.
QSize displayedFrameSize(const QString &path, QString *error) {
    const std::shared_ptr<const media::Asset> asset = media::Asset::open(path, error);
    if (!asset)
        return {};
    const QList<media::AssetTrack> video = asset->tracksWithMediaType(media::MediaType::Video);
    if (video.isEmpty() || video.first().naturalSize.isEmpty()) {
        *error = QStringLiteral("the file has no picture to mark");
        return {};
    }
    // mapRect gives the bounding box of the turned picture: a 1920 x 1080 track with a quarter
    // turn comes out as 1080 x 1920, whatever offset the matrix carries.
    const QRectF shown =
        video.first().preferredTransform.mapRect(QRectF(QPointF(0, 0), video.first().naturalSize));
    return QSize(int(std::lround(shown.width())), int(std::lround(shown.height())));
}

// Writes the mark where the engine can read it; the file lives until the export has ended.
QString saveMark(const QImage &mark, QString *error) {
    QTemporaryFile file(
        QDir(QDir::tempPath()).filePath(QStringLiteral("clipharbor-mark-XXXXXX.png")));
    // Without this the file would vanish with the local object on return. On success the caller
    // owns the file and must delete it.
    file.setAutoRemove(false);
    if (!file.open() || !mark.save(&file, "PNG")) {
        *error = QStringLiteral("cannot write the mark picture: %1").arg(file.errorString());
        file.remove();
        return {};
    }
    return file.fileName();
}

using DrawForFrame = std::function<DrawnMark(QSize frameSize)>;

// An unreadable frame size, a drawing error and a failed save all leave `markPath` empty and fall
// through to the shared refusal at the end, with the reason in `error`.
BatchJob watermarkJob(DrawForFrame draw, bool quickTimeOutput) {
    return [draw = std::move(draw), quickTimeOutput](const IKImageItem &item,
                                                     BatchContext &context) {
        const QString output = compressOutputPath(item, context.storageLocation(), FolderImport{});
        if (refuseOverSource(item, output, context))
            return false;
        QString error;
        const QSize frame = displayedFrameSize(item.filePath(), &error);
        QString markPath;
        if (frame.isValid()) {
            const DrawnMark mark = draw(frame);
            error = mark.error;
            if (error.isEmpty())
                markPath = saveMark(mark.image, &error);
            if (!markPath.isEmpty()) {
                media::VideoEdit edit;
                edit.bakeOrientation = true; // the mark sits where the viewer sees it
                edit.overlay = media::OverlayImage{markPath, mark.topLeft.x(), mark.topLeft.y()};
                // No completion exists yet to delete the PNG, so a refusal here has to do it.
                if (!prepareOutput(item, output, context)) {
                    QFile::remove(markPath);
                    return false;
                }
                // Read now and captured by value: the completion runs later, when the count may
                // have moved on, and it holds no reference to `context`.
                const bool first = context.processedCount() == 0;
                const QString storage = context.storageLocation();
                const std::shared_ptr<Workspace> workspace = context.input().workspace;
                media::ExportRequest request{
                    item.filePath(),
                    output,
                    QString::fromLatin1(media::AVAssetExportPresetHighestQuality),
                    quickTimeOutput ? QString::fromLatin1(media::AVFileTypeQuickTimeMovie)
                                    : outputFileTypeForPath(output),
                    true,
                    edit};
                context.startExport(request, [markPath, output, storage, first,
                                              workspace](const media::ExportResult &result) {
                    // Done before the status is looked at, so that failed and cancelled exports
                    // remove their mark picture too.
                    QFile::remove(markPath);
                    if (result.status == media::ExportStatus::Completed) {
                        Log::line(QStringLiteral("Exporting completed!"));
                        if (first && workspace)
                            workspace->selectFile(output, storage);
                    } else if (result.status != media::ExportStatus::Cancelled) {
                        Log::line(QStringLiteral("Exporting failed: %1").arg(result.error));
                    }
                });
                return true;
            }
        }
        Log::line(QStringLiteral("Exporting failed: %1").arg(error));
        context.refuse(item.filePath(), output, error);
        return false;
    };
}

} // namespace

MarkPosition markPosition(int x, int y) {
    // The pair is taken or dropped as a whole: (250, 0) gives (100, 100), not (250, 100). Negative
    // values that checkPosition lets through end up there as well.
    if (x > 0 && y > 0)
        return {x, y};
    return {};
}

QString checkTextWatermark(const TextWatermarkSettings &settings) {
    if (settings.fontSize <= 0 || settings.fontSize > kMaxTextSize)
        return QStringLiteral("the text size must be between 1 and %1").arg(kMaxTextSize);
    if (!settings.color.isValid())
        return QStringLiteral("the text colour is not a colour");
    if (QString position = checkPosition(settings.x, settings.y); !position.isEmpty())
        return position;
    return checkOpacity(settings.opacityPercent);
}

QSize pictureSize(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    QSize size = reader.size();
    // QImageReader reports the stored size even with the automatic transform on, so quarter turns
    // are applied by hand. The Rotate90 bit is also set in the 270 degree and mirrored
    // quarter-turn values; a 4000 x 3000 picture tagged so gives 3000 x 4000.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QString checkImageWatermark(const ImageWatermarkSettings &settings) {
    if (settings.picturePath.isEmpty())
        return QStringLiteral("no picture was chosen");
    if (!QFileInfo(settings.picturePath).isFile())
        return QStringLiteral("the picture %1 does not exist").arg(settings.picturePath);
    // Only the size is asked for, so a file with damaged pixel data can pass; drawImageMark
    // reports it when the job runs.
    if (!pictureSize(settings.picturePath).isValid())
        return QStringLiteral("%1 is not a picture this program can read")
            .arg(settings.picturePath);
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxMarkSide ||
        settings.height > kMaxMarkSide)
        return QStringLiteral("the mark's width and height must be between 1 and %1")
            .arg(kMaxMarkSide);
    if (QString position = checkPosition(settings.x, settings.y); !position.isEmpty())
        return position;
    return checkOpacity(settings.opacityPercent);
}

QSize textMarkSize(const TextWatermarkSettings &settings) {
    const QFontMetrics metrics(markFont(settings));
    return QSize(metrics.horizontalAdvance(settings.text), metrics.height());
}

QRect visibleMarkRect(QSize markSize, MarkPosition position, QSize frameSize) {
    // In a frame 1080 high, a mark 50 high at y 100 has its top at 1080 - 100 - 50 = 930. A mark
    // too tall for the room above y gets a negative top, which intersect cuts to 0.
    const qint64 top = qint64(frameSize.height()) - position.y - markSize.height();
    return intersect(position.x, top, markSize.width(), markSize.height(), frameSize);
}

namespace {

// A mark of `size` at the typed position (see markPosition). Only its visible part is
// allocated; `paint` draws the whole mark into `box`, shifted so that its visible part lands on
// the canvas. A mark wholly outside the frame is a transparent pixel.
DrawnMark drawMark(QSize size, int x, int y, int opacityPercent, QSize frameSize,
                   const std::function<void(QPainter &painter, const QRectF &box)> &paint) {
    const MarkPosition position = markPosition(x, y);
    const QRect visible = visibleMarkRect(size, position, frameSize);
    if (visible.isEmpty())
        return transparentPixel();
    QImage canvas(visible.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // `box` keeps the whole mark's size. A mark 300 x 1200 at (100, 100) in a frame 1080 high
        // has top -220 and a visible part 980 high, so the box starts at -220 and the canvas
        // receives the mark's lower 980 rows.
        const qint64 top = qint64(frameSize.height()) - position.y - size.height();
        paint(painter, QRectF(qreal(position.x - visible.left()), qreal(top - visible.top()),
                              size.width(), size.height()));
    }
    DrawnMark mark;
    // Applied to the finished mark, so the opacity multiplies with the alpha that the text colour
    // or the picture already has.
    mark.image = withOpacity(canvas, opacityPercent);
    mark.topLeft = visible.topLeft();
    return mark;
}

} // namespace

DrawnMark drawTextMark(const TextWatermarkSettings &settings, QSize frameSize) {
    return drawMark(textMarkSize(settings), settings.x, settings.y, settings.opacityPercent,
                    frameSize, [&settings](QPainter &painter, const QRectF &box) {
                        painter.setRenderHint(QPainter::TextAntialiasing);
                        painter.setRenderHint(QPainter::Antialiasing);
                        painter.setFont(markFont(settings));
                        painter.setPen(settings.color);
                        painter.drawText(box, Qt::AlignCenter, settings.text);
                    });
}

DrawnMark drawImageMark(const ImageWatermarkSettings &settings, QSize frameSize) {
    DrawnMark mark;
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxMarkSide ||
        settings.height > kMaxMarkSide) {
        mark.error = QStringLiteral("the mark's size %1 x %2 is out of range")
                         .arg(settings.width)
                         .arg(settings.height);
        return mark;
    }
    QImageReader reader(settings.picturePath);
    reader.setAutoTransform(true);
    // In Qt 6 this limit is static and holds for the whole process. A picture that needs more
    // reads as null: 10000 x 10000 at 4 bytes a pixel is about 381 MB, above the 256 allowed.
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        mark.error = QStringLiteral("cannot read the picture %1: %2")
                         .arg(settings.picturePath, reader.errorString());
        return mark;
    }
    return drawMark(QSize(settings.width, settings.height), settings.x, settings.y,
                    settings.opacityPercent, frameSize,
                    [&picture](QPainter &painter, const QRectF &box) {
                        // The picture is stretched to the mark's size (its aspect ratio not
                        // kept); the painter computes only the pixels inside the canvas.
                        painter.setRenderHint(QPainter::SmoothPixmapTransform);
                        painter.drawImage(box, picture);
                    });
}

// The job holds its own copy of the settings, because the batch runs it after this call has
// returned.
BatchJob textWatermarkJob(const TextWatermarkSettings &settings) {
    return watermarkJob([settings](QSize frame) { return drawTextMark(settings, frame); }, false);
}

BatchJob imageWatermarkJob(const ImageWatermarkSettings &settings) {
    return watermarkJob([settings](QSize frame) { return drawImageMark(settings, frame); }, true);
}

std::shared_ptr<BatchRun> startTextWatermarkBatch(const BatchInput &input,
                                                  const TextWatermarkSettings &settings,
                                                  const WindowHooks &hooks,
                                                  std::shared_ptr<media::Exporter> exporter,
                                                  WorkerMode mode, QString *refusal) {
    // `refusal` is written only when the settings fail, so a null result that leaves it unchanged
    // means that no row was selected.
    const QString problem = checkTextWatermark(settings);
    if (!problem.isEmpty()) {
        if (refusal)
            *refusal = problem;
        return nullptr;
    }
    return runProcessingAction(input, hooks, std::move(exporter), textWatermarkJob(settings), mode);
}

std::shared_ptr<BatchRun> startImageWatermarkBatch(const BatchInput &input,
                                                   const ImageWatermarkSettings &settings,
                                                   const WindowHooks &hooks,
                                                   std::shared_ptr<media::Exporter> exporter,
                                                   WorkerMode mode, QString *refusal) {
    // The result holds for this moment only: the job opens the picture again for each item, and a
    // file gone by then is refused there.
    const QString problem = checkImageWatermark(settings);
    if (!problem.isEmpty()) {
        if (refusal)
            *refusal = problem;
        return nullptr;
    }
    return runProcessingAction(input, hooks, std::move(exporter), imageWatermarkJob(settings),
                               mode);
}

} // namespace processing
