/*
 * Joins clips by moving their compressed packets into one output, in two passes. The first pass
 * opens each clip, reads its settings and length, and gives up with no outcome as soon as one
 * cannot be copied or differs from the first. The second reopens the clips in order, builds the
 * output streams from the first one, and shifts the timestamps of each clip so that it follows the
 * one before. The running start time and the last decoding time per stream carry over from clip to
 * clip.
 */
#include "platform/ffmpeg/MergeCopy.h"

#include "platform/ffmpeg/EditFilters.h"
#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/JobSupport.h"
#include "platform/ffmpeg/MediaFiles.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <vector>

namespace media::ffmpeg {

namespace {

// The bytes are copied, so they outlive the input, which readClip closes on return.
QByteArray extradataOf(const AVCodecParameters *parameters) {
    return parameters->extradata_size > 0
               ? QByteArray(reinterpret_cast<const char *>(parameters->extradata),
                            parameters->extradata_size)
               : QByteArray();
}

// What two clips must share for their packets to go into one track.
struct CopySettings {
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int pixelFormat = -1;
    AVRational aspect{0, 1};
    AVRational frameRate{0, 1};
    Orientation orientation;
    // The output track has one configuration, taken from the first clip. Packets made with other
    // parameter sets would be decoded with the wrong ones, so these bytes must match exactly.
    QByteArray videoConfig;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    int sampleFormat = -1;
    QByteArray audioConfig;

    bool operator==(const CopySettings &o) const {
        // Ratios are compared by value, so 60/2 equals 30/1, while 30/1 and 30000/1001 differ and
        // rule out the copy. An unknown aspect of 0/1 does not equal 1/1 either.
        return videoCodec == o.videoCodec && width == o.width && height == o.height &&
               pixelFormat == o.pixelFormat && av_cmp_q(aspect, o.aspect) == 0 &&
               av_cmp_q(frameRate, o.frameRate) == 0 && orientation == o.orientation &&
               videoConfig == o.videoConfig && audioCodec == o.audioCodec &&
               sampleRate == o.sampleRate && channels == o.channels &&
               sampleFormat == o.sampleFormat && audioConfig == o.audioConfig;
    }
};

struct Clip {
    QString path;
    // Using the longer stream keeps picture and sound together: with 5.00 s of video and 5.02 s of
    // audio the next clip starts both at 5.02 s.
    double duration = 0; // of the longer stream
    CopySettings settings;
};

// The clip's settings; none when it has not exactly one picture and one sound stream to copy.
std::optional<Clip> readClip(const QString &path) {
    // The text is dropped, since a clip that cannot be read here only rules out copying.
    QString error;
    InputContext input = openInput(path, false, &error);
    if (!input)
        return std::nullopt;
    int videos = 0;
    int audios = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++videos;
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++audios;
    }
    // Exactly one of each also guarantees that the two lookups below find a stream and never
    // return -1. Other kinds of streams do not prevent the copy; their packets are skipped later.
    if (videos != 1 || audios != 1)
        return std::nullopt;
    const AVStream *video = input->streams[firstVideoStream(input.get())];
    const AVStream *audio = input->streams[firstAudioStream(input.get())];
    Clip clip;
    clip.path = path;
    for (const AVStream *stream : {video, audio})
        if (stream->duration > 0)
            clip.duration =
                std::max(clip.duration, double(stream->duration) * av_q2d(stream->time_base));
    if (clip.duration <= 0 && input->duration > 0)
        clip.duration = double(input->duration) / AV_TIME_BASE;
    // Without a length there is no telling where the next clip would start.
    if (clip.duration <= 0)
        return std::nullopt;
    CopySettings &s = clip.settings;
    const AVCodecParameters *v = video->codecpar;
    s.videoCodec = v->codec_id;
    s.width = v->width;
    s.height = v->height;
    s.pixelFormat = v->format;
    s.aspect = v->sample_aspect_ratio;
    s.frameRate = av_guess_frame_rate(input.get(), const_cast<AVStream *>(video), nullptr);
    s.orientation = orientationOf(video);
    s.videoConfig = extradataOf(v);
    const AVCodecParameters *a = audio->codecpar;
    s.audioCodec = a->codec_id;
    s.sampleRate = a->sample_rate;
    s.channels = a->ch_layout.nb_channels;
    s.sampleFormat = a->format;
    s.audioConfig = extradataOf(a);
    return clip;
}

} // namespace

std::optional<TranscodeOutcome> mergeByCopy(const TranscodeJob &job) {
    // The caller must have set job.edit.
    const VideoEdit &edit = *job.edit;
    if (edit.segments.size() < 2 || edit.video == StreamAction::Drop ||
        edit.audio == StreamAction::Drop)
        return std::nullopt;
    std::vector<Clip> clips;
    for (const QString &path : edit.segments) {
        if (isCancelled(job))
            return cancelledOutcome();
        std::optional<Clip> clip = readClip(path);
        // Comparing with the first clip is enough to make all of them equal to each other. The
        // check ends before the output is created, so a mismatch in the last clip has cost no
        // writing.
        if (!clip || (!clips.empty() && !(clip->settings == clips.front().settings)))
            return std::nullopt;
        clips.push_back(*clip);
    }

    QString error;
    std::unique_ptr<OutputFile> output = OutputFile::create(job, &error);
    if (!output)
        return failed(error);
    // Only 1 means the container is known to take the codec; 0 and negative answers count as no.
    // Returning here destroys the output and removes its file before the caller encodes.
    for (const AVCodecID codec :
         {clips.front().settings.videoCodec, clips.front().settings.audioCodec})
        if (avformat_query_codec(output->format(), codec, FF_COMPLIANCE_NORMAL) != 1)
            return std::nullopt;

    AVStream *outVideo = nullptr;
    AVStream *outAudio = nullptr;
    double start = 0;
    int64_t lastDts[2] = {AV_NOPTS_VALUE, AV_NOPTS_VALUE}; // per output stream, its time base
    Packet packet = makePacket();
    for (size_t i = 0; i < clips.size(); ++i) {
        const Clip &clip = clips[i];
        const auto named = [&clip](const QString &problem) {
            return failed(QStringLiteral("cannot merge %1: %2").arg(clip.path, problem));
        };
        InputContext input = openInput(clip.path, false, &error);
        if (!input)
            return named(error);
        // Looked up for each clip because the stream order may differ between files, while the
        // output keeps video at 0 and audio at 1.
        const int sourceIndex[2] = {firstVideoStream(input.get()), firstAudioStream(input.get())};
        if (i == 0) {
            AVStream **made[2] = {&outVideo, &outAudio};
            for (int k = 0; k < 2; ++k) {
                const AVStream *source = input->streams[sourceIndex[k]];
                AVStream *copy = avformat_new_stream(output->context(), nullptr);
                if (!copy)
                    return failed(QStringLiteral("out of memory"));
                const int code = avcodec_parameters_copy(copy->codecpar, source->codecpar);
                if (code < 0)
                    return failed(
                        failure(QStringLiteral("cannot copy the stream parameters"), code));
                // The source's tag may belong to another kind of container; 0 lets the muxer
                // choose. HEVC gets hvc1 because some players refuse the MP4 muxer's default,
                // hev1.
                copy->codecpar->codec_tag = 0;
                if (source->codecpar->codec_id == AV_CODEC_ID_HEVC)
                    copy->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
                copy->time_base = source->time_base;
                copy->avg_frame_rate = source->avg_frame_rate;
                copy->r_frame_rate = source->r_frame_rate;
                // The display matrix goes across: every clip has the same orientation.
                copyStreamProperties(source, copy, true);
                *made[k] = copy;
            }
            output->copyMetadata(input.get());
            if (!output->writeHeader(job.optimizeForNetworkUse, &error))
                return failed(error);
        }
        AVStream *const outputs[2] = {outVideo, outAudio};
        // Each stream of the clip starts where the clip before ended (its first timestamp at
        // `start`), or just after that stream's last packet when a reordering delay would put it
        // before.
        int64_t shift[2];
        bool first[2] = {true, true};
        for (int k = 0; k < 2; ++k) {
            const AVRational base = input->streams[sourceIndex[k]]->time_base;
            // With start at 5.02 s and a base of 1/90000 the clip belongs at 451800. If its own
            // timestamps begin at 126000, the shift is 325800 and its first packet lands on
            // 451800.
            shift[k] = av_rescale_q(std::llround(start * AV_TIME_BASE), AV_TIME_BASE_Q, base) -
                       startOffset(input.get(), base);
        }
        for (;;) {
            if (isCancelled(job))
                return cancelledOutcome();
            const int code = av_read_frame(input.get(), packet.get());
            if (code == AVERROR_EOF)
                break;
            if (code < 0)
                return named(failure(QStringLiteral("cannot read it"), code));
            const int k = packet->stream_index == sourceIndex[0]   ? 0
                          : packet->stream_index == sourceIndex[1] ? 1
                                                                   : -1;
            // A packet without either timestamp cannot be placed on the new timeline.
            if (k < 0 || (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE)) {
                av_packet_unref(packet.get());
                continue;
            }
            const AVRational base = input->streams[sourceIndex[k]]->time_base;
            const int64_t decodeTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            // Only the first packet of a stream in each clip is tested, and the correction goes
            // into the shift, so the whole stream moves and its spacing stays intact. Rounding up
            // matters when the source's ticks are coarser: one tick of 1/90000 is 0.28 ticks of
            // 1/25600, which would round to 0 and leave the packet on the last time.
            if (first[k] && lastDts[k] != AV_NOPTS_VALUE) {
                const int64_t at = av_rescale_q(decodeTime + shift[k], base, outputs[k]->time_base);
                if (at <= lastDts[k])
                    shift[k] += av_rescale_q_rnd(lastDts[k] + 1 - at, outputs[k]->time_base, base,
                                                 AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
            }
            first[k] = false;
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += shift[k];
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts += shift[k];
            packet->stream_index = outputs[k]->index;
            // Read before the write, because av_interleaved_write_frame takes over the packet's
            // contents and leaves it blank.
            const int64_t written = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (!output->write(packet.get(), base, &error))
                return named(error);
            // The larger value is kept because a presentation time may stand in for a missing
            // decoding time, and those can go backwards.
            lastDts[k] = std::max(lastDts[k] == AV_NOPTS_VALUE ? INT64_MIN : lastDts[k],
                                  av_rescale_q(written, base, outputs[k]->time_base));
            av_packet_unref(packet.get());
        }
        start += clip.duration;
        // Progress moves in whole clips: four clips report 0.25, 0.5, 0.75 and 1, the last one
        // before the file is finished.
        if (job.progress)
            job.progress(double(i + 1) / double(clips.size()));
    }
    if (!output->finish(&error))
        return failed(error);
    TranscodeOutcome outcome{true, false, {}, {}};
    outcome.note = QStringLiteral("streams copied, not re-encoded");
    return outcome;
}

} // namespace media::ffmpeg
