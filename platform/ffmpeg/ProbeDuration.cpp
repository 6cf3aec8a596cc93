#include "platform/ffmpeg/ProbeDuration.h"

#include "platform/ffmpeg/Handles.h"

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media::ffmpeg {
namespace {

// The probe's budget is kept in the context's user field as the offset past which reading
// stops; 0 is none.
constexpr qint64 kFirstPacketsBudget = 4 << 20;

int stopPastBudget(void *opaque) {
    const auto *context = static_cast<const AVFormatContext *>(opaque);
    const auto budget = reinterpret_cast<std::intptr_t>(context->opaque);
    return budget > 0 && context->pb && avio_tell(context->pb) > qint64(budget);
}

// Raw streams that state neither a length nor a rate (ADTS AAC, AC-3): the first packets, as the
// demuxer's parser splits them (nothing is decoded), give the bytes per second, and the rest of
// the file is taken to run at that rate.
double durationFromFirstPackets(AVFormatContext *context, qint64 fileSize) {
    if (context->nb_streams != 1)
        return 0;
    const AVStream *stream = context->streams[0];
    const qint64 start = context->pb ? avio_tell(context->pb) : 0;
    Packet packet = makePacket();
    if (!packet)
        return 0;
    qint64 bytes = 0;
    qint64 ticks = 0;
    context->opaque = reinterpret_cast<void *>(std::intptr_t(start + kFirstPacketsBudget));
    for (int i = 0; i < 64 && av_read_frame(context, packet.get()) >= 0; ++i) {
        if (packet->duration > 0) {
            bytes += packet->size;
            ticks += packet->duration;
        }
        av_packet_unref(packet.get());
    }
    context->opaque = nullptr;
    const double seconds = static_cast<double>(ticks) * av_q2d(stream->time_base);
    if (bytes <= 0 || seconds <= 0 || fileSize <= start)
        return 0;
    return static_cast<double>(fileSize - start) * seconds / static_cast<double>(bytes);
}

} // namespace

int openProbeInput(AVFormatContext **context, const char *name) {
    AVFormatContext *fresh = avformat_alloc_context();
    if (!fresh)
        return AVERROR(ENOMEM);
    fresh->interrupt_callback.callback = stopPastBudget;
    fresh->interrupt_callback.opaque = fresh;
    *context = fresh;
    return avformat_open_input(context, name, nullptr, nullptr); // frees it on failure
}

bool isAttachedPicture(const AVStream *stream) {
    return stream->disposition & AV_DISPOSITION_ATTACHED_PIC;
}

namespace {

// True when the container's stated length cannot be: MPEG audio (MP3, MP2) whose frame count
// header claims more frames than its bytes can hold (no frame is shorter than 24 bytes, none
// holds more than 1152 samples, none plays at less than 8 kHz). Its streams' lengths come from
// the same header.
bool lengthContradictsSize(const AVFormatContext *context, qint64 fileSize) {
    const AVStream *sound = nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (isAttachedPicture(stream))
            continue;
        if (sound || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            return false;
        sound = stream;
    }
    if (!sound)
        return false;
    const AVCodecID codec = sound->codecpar->codec_id;
    if (codec != AV_CODEC_ID_MP3 && codec != AV_CODEC_ID_MP2 && codec != AV_CODEC_ID_MP1)
        return false;
    const double most = double(fileSize) / 24 * 1152 / 8000 + 1;
    const double stated = context->duration != AV_NOPTS_VALUE && context->duration > 0
                              ? double(context->duration) / AV_TIME_BASE
                              : 0;
    const double streamStated = sound->duration != AV_NOPTS_VALUE && sound->duration > 0
                                    ? double(sound->duration) * av_q2d(sound->time_base)
                                    : 0;
    return stated > most || streamStated > most;
}

} // namespace

double probedDuration(AVFormatContext *context, qint64 fileSize, qint64 fallbackBitRate) {
    const bool stated = !lengthContradictsSize(context, fileSize);
    if (stated && context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return static_cast<double>(context->duration) / AV_TIME_BASE;
    double longest = 0;
    qint64 bitRate = context->bit_rate > 0 ? context->bit_rate : fallbackBitRate;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (isAttachedPicture(stream))
            continue;
        if (stated && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest =
                qMax(longest, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
        if (bitRate <= 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            bitRate = stream->codecpar->bit_rate;
    }
    if (longest > 0)
        return longest;
    // Constant bit rate streams without a frame count (MP3 without a Xing header, ADTS AAC): the
    // bytes after the headers at the nominal rate.
    const qint64 payload = fileSize - qMax<qint64>(0, context->pb ? avio_tell(context->pb) : 0);
    if (bitRate > 0 && payload > 0)
        return static_cast<double>(payload) * 8 / static_cast<double>(bitRate);
    return durationFromFirstPackets(context, fileSize);
}

} // namespace media::ffmpeg
