// Re-encoding and stream copy on the FFmpeg libraries. The quality presets and the M4A preset
// are in PresetTable.cpp; the per-stream decode, filter and encode chain in
// StreamTranscoder.cpp; opening and writing the files in MediaFiles.cpp.
#include "platform/ffmpeg/ModuleFunctions.h"

#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/JobSupport.h"
#include "platform/ffmpeg/MediaFiles.h"
#include "platform/ffmpeg/PresetTable.h"
#include "platform/ffmpeg/StreamTranscoder.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <QFileInfo>

#include <algorithm>
#include <thread>
#include <vector>

namespace media::ffmpeg {

namespace {

// The match is on the muxer's exact short name, so related muxers with other names, such as
// "matroska" or "3gp", give false. remuxFile uses the answer to choose the tag of HEVC streams.
bool isQuickTimeFamily(const AVOutputFormat *format) {
    for (const char *name : {"mp4", "mov", "ipod"})
        if (!qstrcmp(format->name, name))
            return true;
    return false;
}

// av_get_media_type_string returns null for a type it does not know; the fallback keeps a null
// pointer out of the error message built in remuxFile.
const char *mediaKind(AVMediaType type) {
    const char *text = av_get_media_type_string(type);
    return text ? text : "data";
}

// The sound of the M4A preset needs no encode when it is AAC or ALAC already: the M4A container
// holds either as it is, and a re-encode would lose a generation of quality at many times the
// time of a copy.
bool soundGoesAcrossAsItIs(const AVStream *audio) {
    const AVCodecID codec = audio->codecpar->codec_id;
    return codec == AV_CODEC_ID_AAC || codec == AV_CODEC_ID_ALAC;
}

// Copies the packets of the audio stream `audioIndex` into `output` (its only stream), the first
// at time zero.
TranscodeOutcome copySound(const TranscodeJob &job, AVFormatContext *input, int audioIndex,
                           OutputFile &output) {
    QString error;
    const AVStream *source = input->streams[audioIndex];
    AVStream *copy = avformat_new_stream(output.context(), nullptr);
    if (!copy)
        return failed(QStringLiteral("out of memory"));
    const int code = avcodec_parameters_copy(copy->codecpar, source->codecpar);
    if (code < 0)
        return failed(failure(QStringLiteral("cannot copy the stream parameters"), code));
    copy->codecpar->codec_tag = 0;
    // The muxer may replace this time base when the header is written, which is why output.write
    // is handed the source's time base with each packet instead of relying on the two being equal.
    copy->time_base = source->time_base;
    copyStreamProperties(source, copy, true);
    if (!output.writeHeader(job.optimizeForNetworkUse, &error))
        return failed(error);
    // The source's start time in ticks of this stream. With a time base of 1/44100 and a start of
    // 1105 ticks, a packet stamped 1105 goes out at 0.
    const int64_t shift = startOffset(input, source->time_base);
    ProgressMeter progress(job, input);
    Packet packet = makePacket();
    for (;;) {
        if (isCancelled(job))
            return cancelledOutcome();
        const int read = av_read_frame(input, packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            return failed(failure(QStringLiteral("cannot read %1").arg(job.sourcePath), read));
        // The demuxer hands over the packets of every stream, for instance a cover picture. Each
        // packet holds a reference to its data, so it is released before the next read overwrites
        // the struct.
        if (packet->stream_index != audioIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        progress.packetRead(packet.get(), source);
        // AV_NOPTS_VALUE is a sentinel, the smallest 64-bit integer. Subtracting from it would
        // overflow or yield a number that looks like a real time, so an unset timestamp stays
        // unset.
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= shift;
        // The index still names the source stream up to here; the muxer looks the packet up by its
        // output index, so this has to come before the write.
        packet->stream_index = copy->index;
        if (!output.write(packet.get(), source->time_base, &error))
            return failed(error);
        av_packet_unref(packet.get());
    }
    if (!output.finish(&error))
        return failed(error);
    progress.finished();
    TranscodeOutcome outcome{true, false, {}, {}};
    // The note lets the caller tell this result from an encode, since the job asked for a
    // re-encoding preset and got the source's own sound.
    outcome.note = QStringLiteral("sound copied, not re-encoded");
    return outcome;
}

} // namespace

// Re-encodes by pushing each packet through the StreamTranscoder of its stream, with two ways out
// before that: edit jobs go to editFile, and a sound export that needs no encode goes to
// copySound. Streams are set up first, then the header, the packets, the flush and the finish, in
// that order.
TranscodeOutcome transcodeFile(const TranscodeJob &job) {
    if (job.edit)
        return editFile(job);
    quietLibraryLog();
    const EncodingPreset *preset = encodingPreset(job.preset);
    if (!preset)
        return failed(QStringLiteral("%1 is not a re-encoding preset").arg(job.preset));
    if (const QString problem = checkPaths(job); !problem.isEmpty())
        return failed(problem);
    if (isCancelled(job))
        return cancelledOutcome();

    QString error;
    InputContext input = openInput(job.sourcePath, false, &error);
    if (!input)
        return failed(error);
    // A sound preset sets -1 even when the source has pictures, so the checks and the stream list
    // below treat the video as absent.
    const int videoIndex = preset->video ? firstVideoStream(input.get()) : -1;
    const int audioIndex = firstAudioStream(input.get());
    // Past this check and the next, a sound preset has a valid audioIndex, which the copy test
    // below uses as an array index, and a video preset has at least one stream to encode.
    if (!preset->video && audioIndex < 0)
        return failed(QStringLiteral("%1 has no audio track to export").arg(job.sourcePath));
    if (videoIndex < 0 && audioIndex < 0)
        return failed(QStringLiteral("%1 has no video or audio track").arg(job.sourcePath));

    // Created after the source has been opened and its tracks checked, so an unusable source fails
    // before there is any output to deal with.
    std::unique_ptr<OutputFile> output = OutputFile::create(job, &error);
    if (!output)
        return failed(error);
    output->copyMetadata(input.get());
    // A time range rules the copy out because copySound does no trimming; the filters of the
    // encoding path do that. The copy also returns before an EncodeSlot is taken.
    if (!preset->video && !job.timeRange && soundGoesAcrossAsItIs(input->streams[audioIndex]))
        return copySound(job, input.get(), audioIndex, *output);

    // A video keeps every sound track (a second language, a commentary), each re-encoded; the
    // sound export takes the first.
    std::vector<int> encoded{videoIndex};
    // With video in stream 0 and sound in 1 and 2, a video preset gives {0, 1, 2} and a sound
    // preset gives {-1, 1}. The -1 is skipped when the transcoders are made.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            (preset->video || int(i) == audioIndex))
            encoded.push_back(int(i));
    // Lives until the function returns, so it spans the setup, the packet loop and the flush. It
    // also supplies the thread count given to each decoder.
    EncodeSlot slot(job);
    std::vector<std::unique_ptr<StreamTranscoder>> streams;
    for (const int index : encoded) {
        if (index < 0)
            continue;
        StreamTranscoder::Settings settings;
        settings.preset = preset;
        settings.timeRange = job.timeRange;
        // Worked out per stream because the time bases differ: a start of 0.5 s is 45000 ticks at
        // 1/90000 but 24000 at 1/48000.
        settings.startOffset = startOffset(input.get(), input->streams[index]->time_base);
        settings.decoderThreads = slot.decoderThreads();
        // Creating a transcoder adds its output stream, so the output order follows the list:
        // video first, then the sound tracks, then any captions added below.
        auto stream = StreamTranscoder::create(input.get(), index, *output, settings, &error);
        if (!stream)
            return failed(error);
        streams.push_back(std::move(stream));
    }
    // Captions go across as they are where the container holds them (timed text in an MPEG-4
    // file); a whole video only, since a cut range would need them cut too.
    std::vector<int> captionOutput(input->nb_streams, -1);
    if (preset->video && !job.timeRange) {
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream *source = input->streams[i];
            const AVCodecID codec = source->codecpar->codec_id;
            // avformat_query_codec returns 1 for a codec the container takes, 0 for one it refuses
            // and a negative value when it cannot tell. Comparing with 1 leaves captions out in
            // the uncertain case too, where a failed header would cost the whole export.
            if (source->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE ||
                codec == AV_CODEC_ID_NONE ||
                avformat_query_codec(output->format(), codec, FF_COMPLIANCE_NORMAL) != 1)
                continue;
            AVStream *copy = avformat_new_stream(output->context(), nullptr);
            if (!copy || avcodec_parameters_copy(copy->codecpar, source->codecpar) < 0)
                return failed(QStringLiteral("cannot copy the captions of %1").arg(job.sourcePath));
            copy->codecpar->codec_tag = 0;
            copy->time_base = source->time_base;
            copyStreamProperties(source, copy, true);
            // Maps the source index to the output index. Entries left at -1 mark streams whose
            // packets the loop drops.
            captionOutput[i] = copy->index;
        }
    }
    // The muxer needs its full set of streams when the header is written, so this follows both the
    // transcoders and the captions.
    if (!output->writeHeader(job.optimizeForNetworkUse, &error))
        return failed(error);

    // This just moves the point where reading begins. The exact cut is made by the trim filters of
    // each StreamTranscoder, which received the same time range.
    seekToRange(input.get(), job.timeRange);
    ProgressMeter progress(job, input.get());
    Packet packet = makePacket();
    // At least one stream is in the list by now; over an empty list all_of would be true and the
    // loop would end after its first packet.
    const auto allDone = [&] {
        return std::all_of(streams.begin(), streams.end(), [](const auto &s) { return s->done(); });
    };
    for (;;) {
        if (isCancelled(job))
            return cancelledOutcome();
        const int code = av_read_frame(input.get(), packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return failed(failure(QStringLiteral("cannot read %1").arg(job.sourcePath), code));
        const auto stream = std::find_if(streams.begin(), streams.end(), [&](const auto &s) {
            return s->sourceIndex() == packet->stream_index;
        });
        if (stream != streams.end()) {
            progress.packetRead(packet.get(), input->streams[packet->stream_index]);
            if (!(*stream)->send(packet.get(), &error))
                return failed(error);
        } else if (const int index = packet->stream_index;
                   index >= 0 && index < int(captionOutput.size()) && captionOutput[index] >= 0) {
            const AVStream *source = input->streams[index];
            // The transcoders were given the same start offset, so subtracting it here keeps the
            // captions in step with the re-encoded pictures and sound.
            const int64_t shift = startOffset(input.get(), source->time_base);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts -= shift;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts -= shift;
            packet->stream_index = captionOutput[index];
            if (!output->write(packet.get(), source->time_base, &error))
                return failed(error);
        }
        av_packet_unref(packet.get());
        // With a time range this stops the reading once every stream has passed its end, instead
        // of going through the rest of a long source. One stream still short of the end keeps the
        // loop running.
        if (allDone())
            break;
    }
    // Decoders, filters and encoders hold frames back, so the last ones come out on this null
    // packet. It has to happen before finish, or the end of the output would be missing.
    for (const auto &stream : streams)
        if (!stream->send(nullptr, &error))
            return failed(error);
    if (!output->finish(&error))
        return failed(error);
    progress.finished();
    return {true, false, {}, {}};
}

// Copies packets without decoding. The streams are chosen and checked before the header is
// written, then each packet is shifted, renumbered and written; cuts therefore fall on packets,
// not on exact frames or samples.
TranscodeOutcome remuxFile(const TranscodeJob &job) {
    if (job.edit)
        return editFile(job);
    quietLibraryLog();
    if (const QString problem = checkPaths(job); !problem.isEmpty())
        return failed(problem);
    if (isCancelled(job))
        return cancelledOutcome();

    QString error;
    InputContext input = openInput(job.sourcePath, true, &error);
    if (!input)
        return failed(error);
    std::unique_ptr<OutputFile> output = OutputFile::create(job, &error);
    if (!output)
        return failed(error);
    output->copyMetadata(input.get());

    // Every video and audio stream goes across or the job fails: a copy that silently lost the
    // sound would look like success. Subtitle, data and attachment streams the container cannot
    // hold (SubRip text, fonts, timecode data) are left out.
    std::vector<int> outputIndex(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *source = input->streams[i];
        const AVCodecParameters *parameters = source->codecpar;
        // A cover picture is a video stream to FFmpeg, marked by its disposition. It does not
        // count as essential, so a container that cannot hold it does not fail the job.
        const bool essential = (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
                                !(source->disposition & AV_DISPOSITION_ATTACHED_PIC)) ||
                               parameters->codec_type == AVMEDIA_TYPE_AUDIO;
        const bool fits =
            parameters->codec_id != AV_CODEC_ID_NONE &&
            avformat_query_codec(output->format(), parameters->codec_id, FF_COMPLIANCE_NORMAL) == 1;
        if (!fits) {
            if (essential)
                return failed(
                    QStringLiteral("the %1 stream of %2 (%3) cannot go into %4 without "
                                   "re-encoding")
                        .arg(QLatin1String(mediaKind(parameters->codec_type)), job.sourcePath,
                             QLatin1String(avcodec_get_name(parameters->codec_id)),
                             QLatin1String(output->format()->long_name ? output->format()->long_name
                                                                       : output->format()->name)));
            continue;
        }
        // Cover pictures, data and attachments stop here even when the container could hold them;
        // subtitles that fit go on.
        if (!essential && parameters->codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        AVStream *copy = avformat_new_stream(output->context(), nullptr);
        if (!copy)
            return failed(QStringLiteral("out of memory"));
        const int code = avcodec_parameters_copy(copy->codecpar, parameters);
        if (code < 0)
            return failed(failure(QStringLiteral("cannot copy the stream parameters"), code));
        // The source container's tag may mean nothing in ours; the muxer picks its own, except
        // that HEVC gets "hvc1" (parameter sets in the sample description), the only form Apple's
        // players accept, where the muxer would write "hev1".
        copy->codecpar->codec_tag = 0;
        if (parameters->codec_id == AV_CODEC_ID_HEVC && isQuickTimeFamily(output->format()))
            copy->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        copy->time_base = source->time_base;
        // The frame rates belong to the stream, not to its codec parameters, so the parameter copy
        // above does not bring them along.
        copy->avg_frame_rate = source->avg_frame_rate;
        copy->r_frame_rate = source->r_frame_rate;
        copyStreamProperties(source, copy, true);
        outputIndex[i] = copy->index;
    }
    // Reached when the source holds nothing but streams passed over above, for example attachments
    // alone.
    if (output->context()->nb_streams == 0)
        return failed(QStringLiteral("%1 has no stream to copy").arg(job.sourcePath));
    if (!output->writeHeader(job.optimizeForNetworkUse, &error))
        return failed(error);

    seekToRange(input.get(), job.timeRange);
    // A negative start counts as zero and does not shorten the range: start -2 with duration 5
    // gives 0 to 5. A rangeEnd of -1 means no end limit, either without a range or with a negative
    // duration.
    const double rangeStart = job.timeRange ? std::max(0.0, job.timeRange->start) : 0;
    const double rangeEnd =
        job.timeRange && job.timeRange->duration >= 0 ? rangeStart + job.timeRange->duration : -1;
    ProgressMeter progress(job, input.get());
    Packet packet = makePacket();
    for (;;) {
        if (isCancelled(job))
            return cancelledOutcome();
        int code = av_read_frame(input.get(), packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return failed(failure(QStringLiteral("cannot read %1").arg(job.sourcePath), code));
        const int index = packet->stream_index;
        // The upper bound matters because some demuxers add streams while reading, after
        // outputIndex was sized. Such late streams are dropped like the ones left out on purpose.
        if (index < 0 || index >= int(outputIndex.size()) || outputIndex[index] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream *source = input->streams[index];
        progress.packetRead(packet.get(), source);
        // The output starts where the exported range starts.
        const int64_t shift =
            startOffset(input.get(), source->time_base) +
            av_rescale_q(int64_t(rangeStart * AV_TIME_BASE), AV_TIME_BASE_Q, source->time_base);
        // Decode times rise steadily within a stream, while presentation times jump back and forth
        // around B-frames, so the decode time gives a clean cut. A packet with neither time passes
        // the end test.
        const int64_t decodeTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        // The shift already contains the range start, so the comparison is with the length. For
        // 12.5 s to 17.5 s at 1/90000 with no start offset, the shift is 1125000; a packet at
        // 1575000 lies at 5.0 s and is dropped, one at 1574000 is kept.
        if (rangeEnd >= 0 && decodeTime != AV_NOPTS_VALUE &&
            (decodeTime - shift) * av_q2d(source->time_base) >= rangeEnd - rangeStart) {
            // Skips the packet rather than ending the loop, since streams are interleaved and
            // another one may still have packets inside the range.
            av_packet_unref(packet.get());
            continue;
        }
        // AVI keeps empty "dropped frame" packets without any time; they carry no picture.
        if (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE && packet->size == 0) {
            av_packet_unref(packet.get());
            continue;
        }
        // Packets the seek delivers from before the range start are kept and get negative times:
        // with a shift of 1125000, a packet at 1035000 becomes -90000, one second early. Video
        // needs them when the start lies between key frames.
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= shift;
        packet->stream_index = outputIndex[index];
        if (!output->write(packet.get(), source->time_base, &error))
            return failed(error);
        av_packet_unref(packet.get());
    }
    if (!output->finish(&error))
        return failed(error);
    progress.finished();
    return {true, false, {}, {}};
}

} // namespace media::ffmpeg
