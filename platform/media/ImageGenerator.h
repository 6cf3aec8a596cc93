#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

// Pictures out of a video: the still frames the GIF and frame-extraction jobs are made of, and
// the animated GIF itself. Both run in the FFmpeg module (platform/ffmpeg), loaded on first use.
namespace media {

// What the generator found when it opened the video.
struct VideoPictureFacts {
    double duration = 0; // seconds
    QSize displayedSize; // as the video is shown: turned by its display matrix, square pixels
};

struct ImageGenerationOutcome {
    bool ok = false;
    bool cancelled = false;
    bool stopped = false; // a callback asked to stop
    QString error;
    VideoPictureFacts facts;
    int pictures = 0; // handed to the picture callback
};

// Takes pictures from one video at evenly spaced times. The video is decoded once, in order;
// for each time t = k * interval (k = 0, 1, 2 ...; computed as a product, never by adding the
// interval up) while t < the duration, the frame shown at t is handed over, turned and mirrored
// as the display matrix says, at the displayed size. A video without pictures or with no
// duration fails.
class ImageGenerator {
public:
    // Called once the video is open, before any picture; false stops before decoding.
    using Opened = std::function<bool(const VideoPictureFacts &facts)>;
    // Gets the picture for time `seconds` (the k-th, from 0); false stops.
    using Picture = std::function<bool(const QImage &picture, int index, double seconds)>;

    explicit ImageGenerator(QString path) : path_(std::move(path)) {}

    void setOpened(Opened opened) { opened_ = std::move(opened); }
    void setCancelFlag(const std::atomic<bool> *cancelled) { cancelled_ = cancelled; }
    // Blocking.
    ImageGenerationOutcome generate(double interval, const Picture &picture) const;

    const QString &path() const { return path_; }
    const Opened &opened() const { return opened_; }
    const std::atomic<bool> *cancelFlag() const { return cancelled_; }

private:
    QString path_;
    Opened opened_;
    const std::atomic<bool> *cancelled_ = nullptr;
};

// An animated GIF of a video: one picture per second (t = 0, 1, ... while t < the duration),
// each shown for one second, looping forever, at the displayed size. Written in two passes (a
// palette from every picture, then the pictures mapped onto it), so memory does not grow with
// the video's length.
struct GifJob {
    QString sourcePath;
    QString outputPath;                   // the temporary file to write (never the final name)
    std::function<void(double)> progress; // 0 to 1, may be empty
    const std::atomic<bool> *cancelled = nullptr;
};

struct GifOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
    int frames = 0;
    QSize size;
};

GifOutcome writeAnimatedGif(const GifJob &job);

} // namespace media
