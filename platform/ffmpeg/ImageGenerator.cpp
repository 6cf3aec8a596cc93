// The image generator: one pass over a video's decoded frames, handing over the frame shown at
// each sampled time, turned as the video is shown.
#include "platform/ffmpeg/EditFilters.h"
#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/MediaFiles.h"
#include "platform/ffmpeg/ModuleFunctions.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace media::ffmpeg {
namespace {

struct ScalerDeleter {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

// The size a stored picture is shown at: non-square pixels widened or narrowed, then turned.
QSize displayedSize(int width, int height, AVRational aspect, Orientation orientation) {
    int shownWidth = width;
    if (aspect.num > 0 && aspect.den > 0 && av_cmp_q(aspect, AVRational{1, 1}) != 0)
        shownWidth = std::max(1, int(std::lround(width * av_q2d(aspect))));
    return orientation.turns % 2 ? QSize(height, shownWidth) : QSize(shownWidth, height);
}

// Turns decoded frames into pictures at the displayed size.
class PictureMaker {
public:
    PictureMaker(AVRational aspect, Orientation orientation)
        : aspect_(aspect), orientation_(orientation) {}

    QImage make(const AVFrame *frame) {
        const QSize shown = displayedSize(frame->width, frame->height, aspect_, Orientation{});
        scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                           AVPixelFormat(frame->format), shown.width(),
                                           shown.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr,
                                           nullptr, nullptr));
        if (!scaler_)
            return {};
        QImage image(shown, QImage::Format_RGB32);
        if (image.isNull())
            return {};
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        if (orientation_.mirrored)
            image = image.mirrored(true, false);
        if (orientation_.turns % 4)
            image = image.transformed(QTransform().rotate(90.0 * (orientation_.turns % 4)));
        return image;
    }

private:
    AVRational aspect_;
    Orientation orientation_;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler_;
};

// Frame times within this of a sampled time count as at it (timestamps in whole ticks against a
// time computed in floating point).
constexpr double kTimeTolerance = 1e-6;

} // namespace

ImageGenerationOutcome generateImages(const ImageGenerator &generator, double interval,
                                      const ImageGenerator::Picture &picture) {
    quietLibraryLog();
    ImageGenerationOutcome outcome;
    if (!(interval > 0)) {
        outcome.error = QStringLiteral("the interval between pictures must be above 0");
        return outcome;
    }
    const InputContext input = openInput(generator.path(), false, &outcome.error);
    if (!input)
        return outcome;
    const int index = firstVideoStream(input.get());
    if (index < 0) {
        outcome.error = QStringLiteral("%1 has no video track").arg(generator.path());
        return outcome;
    }
    AVStream *stream = input->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    CodecContext decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        outcome.error = QStringLiteral("no decoder for the video of %1").arg(generator.path());
        return outcome;
    }
    decoder->thread_count = 0; // as many as the decoder finds useful
    decoder->pkt_timebase = stream->time_base;
    if (const int code = avcodec_open2(decoder.get(), codec, nullptr); code < 0) {
        outcome.error =
            failure(QStringLiteral("cannot decode the video of %1").arg(generator.path()), code);
        return outcome;
    }

    const Orientation orientation = orientationOf(stream);
    const AVRational aspect = av_guess_sample_aspect_ratio(input.get(), stream, nullptr);
    const double duration = input->duration > 0    ? input->duration / double(AV_TIME_BASE)
                            : stream->duration > 0 ? stream->duration * av_q2d(stream->time_base)
                                                   : 0.0;
    outcome.facts.duration = duration;
    outcome.facts.displayedSize =
        displayedSize(stream->codecpar->width, stream->codecpar->height, aspect, orientation);
    if (!(duration > 0)) {
        outcome.error = QStringLiteral("%1 has no length").arg(generator.path());
        return outcome;
    }
    if (generator.opened() && !generator.opened()(outcome.facts)) {
        outcome.stopped = true;
        return outcome;
    }

    const int64_t start = startOffset(input.get(), stream->time_base);
    // Only the video stream is read; the others are not even demuxed into packets.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != index)
            input->streams[i]->discard = AVDISCARD_ALL;

    PictureMaker maker(aspect, orientation);
    Packet packet = makePacket();
    Frame frame = makeFrame();
    Frame held = makeFrame(); // the latest frame at or before the next sampled time
    bool holding = false;
    int next = 0; // the index k of the next sampled time k * interval
    bool stop = false;
    const auto sampled = [&](int k) { return k * interval; };
    // Hands over the held frame for every sampled time before `until` (seconds).
    const auto handOver = [&](double until) {
        while (!stop && holding && sampled(next) < duration &&
               sampled(next) + kTimeTolerance < until) {
            const QImage image = maker.make(held.get());
            if (image.isNull()) {
                outcome.error =
                    QStringLiteral("cannot convert a picture of %1").arg(generator.path());
                stop = true;
                return;
            }
            ++outcome.pictures;
            if (!picture(image, next, sampled(next))) {
                outcome.stopped = true;
                stop = true;
                return;
            }
            ++next;
        }
    };
    const auto receive = [&]() {
        while (!stop && avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            const double seconds =
                pts == AV_NOPTS_VALUE ? 0.0 : (pts - start) * av_q2d(stream->time_base);
            // The held frame is shown until this one: every sampled time before it gets it. The
            // first frame also stands for the times before it.
            if (!holding) {
                av_frame_move_ref(held.get(), frame.get());
                holding = true;
                handOver(seconds);
                continue;
            }
            handOver(seconds);
            av_frame_unref(held.get());
            av_frame_move_ref(held.get(), frame.get());
        }
    };

    bool ended = false;
    while (!stop && !ended && sampled(next) < duration) {
        if (generator.cancelFlag() && generator.cancelFlag()->load()) {
            outcome.cancelled = true;
            outcome.error = QStringLiteral("cancelled");
            return outcome;
        }
        const int status = av_read_frame(input.get(), packet.get());
        if (status == AVERROR(EAGAIN))
            continue;
        if (status < 0) {
            avcodec_send_packet(decoder.get(), nullptr); // drain the decoder's delayed frames
            ended = true;
        } else {
            if (packet->stream_index == index)
                avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
        receive();
    }
    // The last frame is shown to the end.
    if (!stop)
        handOver(duration);
    if (!outcome.error.isEmpty())
        return outcome;
    if (outcome.pictures == 0 && !outcome.stopped) {
        outcome.error = QStringLiteral("no picture could be decoded from %1").arg(generator.path());
        return outcome;
    }
    outcome.ok = !outcome.stopped;
    return outcome;
}

} // namespace media::ffmpeg
