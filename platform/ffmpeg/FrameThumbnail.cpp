// One decoded frame of a video as a small picture, for the media table's Name column.
#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/ModuleFunctions.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QTransform>

#include <cmath>
#include <memory>

namespace media::ffmpeg {
namespace {

struct ScalerDeleter {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

// The quarter turns a display matrix asks for (0, 90, 180, 270, clockwise as shown).
int displayRotation(const AVStream *stream) {
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return 0;
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t *>(data));
    if (std::isnan(angle))
        return 0;
    // av_display_rotation_get gives the counter-clockwise angle.
    const int turns = int(std::lround(-angle / 90.0)) % 4;
    return ((turns + 4) % 4) * 90;
}

} // namespace

QImage frameThumbnail(const QString &path, int maxSide) {
    quietLibraryLog();
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    const InputContext input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return {};
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return {};
    AVStream *stream = input->streams[index];
    // A cover picture stored as a video stream is a fine thumbnail as it is.
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return {};
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    // A frame a little into the clip says more than a black first frame.
    if (input->duration > 4 * AV_TIME_BASE && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
        av_seek_frame(input.get(), -1, input->duration / 10, AVSEEK_FLAG_BACKWARD);

    Packet packet = makePacket();
    Frame frame = makeFrame();
    bool decoded = false;
    // Bounded: a stream that never yields a picture gives up after a few hundred packets.
    for (int read = 0; read < 600 && !decoded; ++read) {
        const int status = av_read_frame(input.get(), packet.get());
        if (status < 0) {
            avcodec_send_packet(decoder.get(), nullptr); // drain
        } else if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        } else {
            avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
        decoded = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
        if (status < 0)
            break;
    }
    if (!decoded || frame->width <= 0 || frame->height <= 0)
        return {};

    QSize size(frame->width, frame->height);
    if (stream->sample_aspect_ratio.num > 0 && stream->sample_aspect_ratio.den > 0)
        size.setWidth(int(size.width() * av_q2d(stream->sample_aspect_ratio)));
    size.scale(QSize(maxSide, maxSide), Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));
    const std::unique_ptr<SwsContext, ScalerDeleter> scaler(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(),
                       size.height(), AV_PIX_FMT_RGB32, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(size, QImage::Format_RGB32);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    if (const int rotation = displayRotation(stream))
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace media::ffmpeg
