// The video edits (media::VideoEdit) on the FFmpeg libraries: per stream encode, copy or drop;
// the pictures turned upright, recoloured, overlaid or retimed and the sound retimed by filters
// built from the edit's numbers; and the merging of several clips through one encoder.
#include "platform/ffmpeg/ModuleFunctions.h"

#include "platform/ffmpeg/EditFilters.h"
#include "platform/ffmpeg/JobSupport.h"
#include "platform/ffmpeg/MediaFiles.h"
#include "platform/ffmpeg/MergeCopy.h"
#include "platform/ffmpeg/PresetTable.h"
#include "platform/ffmpeg/StreamTranscoder.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <cmath>
#include <vector>

namespace media::ffmpeg {

namespace {

const char *mediaKind(AVMediaType type) {
    const char *text = av_get_media_type_string(type);
    return text ? text : "data";
}

// A stream that goes across packet for packet.
struct CopiedStream {
    int sourceIndex = -1;
    int outputIndex = -1;
};

// Adds the copy of stream `index`; false with `error` set when its codec cannot go into the
// container (a picture or sound that would silently vanish is a failure).
bool addCopy(const AVFormatContext *input, int index, OutputFile &output,
             std::vector<CopiedStream> &copies, QString *error) {
    const AVStream *source = input->streams[index];
    const AVCodecParameters *parameters = source->codecpar;
    // avformat_query_codec can also answer with a negative code when the muxer cannot tell; only a
    // plain 1 counts as a fit, here and in fitsContainer.
    const bool fits =
        parameters->codec_id != AV_CODEC_ID_NONE &&
        avformat_query_codec(output.format(), parameters->codec_id, FF_COMPLIANCE_NORMAL) == 1;
    if (!fits) {
        *error = QStringLiteral("the %1 stream (%2) cannot go into %3 without re-encoding")
                     .arg(QLatin1String(mediaKind(parameters->codec_type)),
                          QLatin1String(avcodec_get_name(parameters->codec_id)),
                          QLatin1String(output.format()->name));
        return false;
    }
    AVStream *copy = avformat_new_stream(output.context(), nullptr);
    if (!copy) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    const int code = avcodec_parameters_copy(copy->codecpar, parameters);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot copy the stream parameters"), code);
        return false;
    }
    // The source container's tag may mean nothing in this one, so 0 leaves the choice to the
    // muxer. HEVC is the exception: outside Matroska it is tagged hvc1, which some players insist
    // on, where the MP4 muxer would pick hev1 by itself.
    copy->codecpar->codec_tag = 0;
    if (parameters->codec_id == AV_CODEC_ID_HEVC && strcmp(output.format()->name, "matroska") != 0)
        copy->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    // A wish only: the muxer may settle on another time base when the header is written, which is
    // why packets are later handed over together with the source's time base.
    copy->time_base = source->time_base;
    copy->avg_frame_rate = source->avg_frame_rate;
    copy->r_frame_rate = source->r_frame_rate;
    copyStreamProperties(source, copy, true);
    copies.push_back({index, copy->index});
    return true;
}

// The same test as in addCopy but without an error, so that captions can be left out where a
// picture or sound would fail the edit.
bool fitsContainer(const AVFormatContext *input, int index, const OutputFile &output) {
    const AVCodecID codec = input->streams[index]->codecpar->codec_id;
    return codec != AV_CODEC_ID_NONE &&
           avformat_query_codec(output.format(), codec, FF_COMPLIANCE_NORMAL) == 1;
}

// Checks the request, opens the source, sets up an output stream for each kept track, writes the
// header and then passes the packets through one loop, each to its transcoder or its copy. After
// the loop the transcoders are drained and the output is finished, in that order.
TranscodeOutcome editOneFile(const TranscodeJob &job) {
    const VideoEdit &edit = *job.edit;
    if (edit.changesPictures() && edit.video != StreamAction::Encode)
        return failed(QStringLiteral("the picture edits need the video re-encoded"));
    if (edit.speed != 1.0 && edit.audio == StreamAction::Copy)
        return failed(QStringLiteral("a speed change needs the sound re-encoded"));
    // Written as a negated range so that a NaN speed, for which both comparisons are false, is
    // refused too. The limits, 1/16 and 16, are themselves allowed.
    if (!(edit.speed >= 0.0625 && edit.speed <= 16))
        return failed(QStringLiteral("the speed %1 is out of range").arg(edit.speed));
    const EncodingPreset *preset = encodingPreset(job.preset);
    // The preset matters only where picture or sound is encoded; an edit made of copies and drops
    // runs with any preset name.
    const bool encodes = edit.video == StreamAction::Encode || edit.audio == StreamAction::Encode;
    if (encodes && (!preset || !preset->video))
        return failed(QStringLiteral("%1 is not a video re-encoding preset").arg(job.preset));

    QString error;
    // Copied packets need presentation times (AVI and raw streams may carry decoding times only).
    const bool copiesPackets = edit.video == StreamAction::Copy ||
                               edit.audio == StreamAction::Copy ||
                               edit.subtitles == StreamAction::Copy;
    InputContext input = openInput(job.sourcePath, copiesPackets, &error);
    if (!input)
        return failed(error);
    const int videoIndex = firstVideoStream(input.get());
    const int audioIndex = firstAudioStream(input.get());
    if (edit.video != StreamAction::Drop && videoIndex < 0)
        return failed(QStringLiteral("%1 has no video track").arg(job.sourcePath));
    if (edit.video == StreamAction::Drop && (edit.audio == StreamAction::Drop || audioIndex < 0))
        return failed(QStringLiteral("%1 would have no track left").arg(job.sourcePath));

    // Reached only when the checks above have passed, so an edit they refuse never gets as far as
    // creating an output. It is declared before the transcoders, which are given a reference to
    // it, and so is destroyed after them.
    std::unique_ptr<OutputFile> output = OutputFile::create(job, &error);
    if (!output)
        return failed(error);
    output->copyMetadata(input.get());

    EncodeSlot slot(job);
    std::vector<std::unique_ptr<StreamTranscoder>> transcoders;
    std::vector<CopiedStream> copies;
    const auto encodeStream = [&](int index, const QString &filters, AVRational frameRate) {
        StreamTranscoder::Settings settings;
        settings.preset = preset;
        // The copy path subtracts the same offset from its packets, so encoded and copied tracks
        // of one file stay in step.
        settings.startOffset = startOffset(input.get(), input->streams[index]->time_base);
        settings.decoderThreads = slot.decoderThreads();
        settings.editFilters = filters;
        settings.frameRate = frameRate;
        // Pictures that the filters turn upright must not carry the matrix as well, or a player
        // would turn them a second time.
        settings.keepDisplayMatrix = !edit.bakeOrientation;
        // The setting is a pointer into job.edit, so the job has to outlive the transcoder.
        if (input->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && edit.overlay)
            settings.overlay = &*edit.overlay;
        auto stream = StreamTranscoder::create(input.get(), index, *output, settings, &error);
        if (!stream)
            return false;
        transcoders.push_back(std::move(stream));
        return true;
    };

    // The output's streams in the source's order of kinds: picture, sound, captions.
    if (edit.video == StreamAction::Encode) {
        const AVStream *stream = input->streams[videoIndex];
        const AVRational sourceRate =
            av_guess_frame_rate(input.get(), const_cast<AVStream *>(stream), nullptr);
        const PictureEdit picture{edit.bakeOrientation ? orientationOf(stream) : Orientation{},
                                  edit.bakeOrientation ? edit.quarterTurns : 0, edit.colorMatrix,
                                  edit.speed, sourceRate};
        if (!encodeStream(videoIndex, pictureFilters(picture), outputFrameRate(picture)))
            return failed(error);
    } else if (edit.video == StreamAction::Copy &&
               !addCopy(input.get(), videoIndex, *output, copies, &error)) {
        return failed(QStringLiteral("%1: %2").arg(job.sourcePath, error));
    }
    if (audioIndex >= 0 && edit.audio == StreamAction::Encode) {
        // Every sound track is kept (a second language, a commentary), each re-encoded.
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                !encodeStream(int(i), soundFilters(edit.speed), {0, 0}))
                return failed(error);
    } else if (audioIndex >= 0 && edit.audio == StreamAction::Copy) {
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                !addCopy(input.get(), int(i), *output, copies, &error))
                return failed(QStringLiteral("%1: %2").arg(job.sourcePath, error));
    }
    if (edit.subtitles != StreamAction::Drop) {
        // Captions the container cannot hold (SubRip in an MPEG-4 file) stay out, as in a
        // stream copy; they are no picture or sound.
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE &&
                fitsContainer(input.get(), int(i), *output) &&
                !addCopy(input.get(), int(i), *output, copies, &error))
                return failed(error);
    }
    // The muxer works from the streams it has when the header is written, so the encoded and the
    // copied streams all have to be added above this call.
    if (!output->writeHeader(job.optimizeForNetworkUse, &error))
        return failed(error);

    ProgressMeter progress(job, input.get());
    Packet packet = makePacket();
    // Packets of tracks that no transcoder or copy claims are read and thrown away. Cancelling
    // takes effect between two packets.
    for (;;) {
        if (isCancelled(job))
            return cancelledOutcome();
        const int code = av_read_frame(input.get(), packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return failed(failure(QStringLiteral("cannot read %1").arg(job.sourcePath), code));
        const int index = packet->stream_index;
        const AVStream *source = input->streams[index];
        bool ok = true;
        for (const auto &stream : transcoders)
            if (stream->sourceIndex() == index) {
                progress.packetRead(packet.get(), source);
                ok = stream->send(packet.get(), &error);
            }
        for (const CopiedStream &copy : copies) {
            if (copy.sourceIndex != index || (packet->pts == AV_NOPTS_VALUE &&
                                              packet->dts == AV_NOPTS_VALUE && packet->size == 0))
                continue;
            progress.packetRead(packet.get(), source);
            // The shift comes before the speed, since times must be divided counting from the
            // output's zero. With an offset of 90000, pts 135000 becomes 45000 and, at speed 2,
            // then 22500; dividing first would give 67500 - 90000 = -22500.
            const int64_t shift = startOffset(input.get(), source->time_base);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts -= shift;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts -= shift;
            // Copied captions follow a speed change: shown at their new times, for their new
            // lengths.
            if (edit.speed != 1.0) {
                // AV_NOPTS_VALUE is a marker, not a time, and has to pass undivided to stay
                // recognisable.
                const auto retimed = [&edit](int64_t t) {
                    return t == AV_NOPTS_VALUE ? t : int64_t(std::llround(double(t) / edit.speed));
                };
                packet->pts = retimed(packet->pts);
                packet->dts = retimed(packet->dts);
                packet->duration = retimed(packet->duration);
            }
            packet->stream_index = copy.outputIndex;
            ok = output->write(packet.get(), source->time_base, &error);
        }
        // Done before `ok` is tested, so that both outcomes release the data; the next
        // av_read_frame fills the same packet without freeing what it held.
        av_packet_unref(packet.get());
        if (!ok)
            return failed(error);
    }
    // A null packet marks the end of the input: frames that a decoder or encoder still holds back
    // come out now, which has to happen before the output is finished.
    for (const auto &stream : transcoders)
        if (!stream->send(nullptr, &error))
            return failed(error);
    if (!output->finish(&error))
        return failed(error);
    progress.finished();
    return {true, false, {}, {}};
}

// What merging needs to know of a clip before any is decoded.
struct ClipFacts {
    QString path;
    double duration = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0; // displayed, upright, square pixels
    int height = 0;
    AVRational frameRate{0, 0};
    int sampleRate = 0;
    int channels = 0;
};

bool readClipFacts(const QString &path, ClipFacts *facts, QString *error) {
    InputContext input = openInput(path, false, error);
    if (!input)
        return false;
    facts->path = path;
    const int video = firstVideoStream(input.get());
    const int audio = firstAudioStream(input.get());
    facts->hasVideo = video >= 0;
    facts->hasAudio = audio >= 0;
    // The longest of container, picture and sound wins, so that the clip's stretch of the timeline
    // covers both tracks. An unknown duration is negative and fails the test for > 0. A container
    // of 10 s with 10.02 s of sound gives 10.02.
    double longest = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
    for (const int index : {video, audio}) {
        if (index < 0)
            continue;
        const AVStream *stream = input->streams[index];
        if (stream->duration > 0)
            longest = std::max(longest, stream->duration * av_q2d(stream->time_base));
    }
    facts->duration = longest;
    if (video >= 0) {
        AVStream *stream = input->streams[video];
        const AVCodecParameters *parameters = stream->codecpar;
        const AVRational aspect = parameters->sample_aspect_ratio.num > 0
                                      ? parameters->sample_aspect_ratio
                                      : AVRational{1, 1};
        // The aspect belongs to the stored width, so it is applied before the sides are swapped:
        // 1440 x 1080 at 4:3 is shown as 1920 x 1080, and as 1080 x 1920 after a quarter turn.
        const int displayedWidth = int(std::lround(parameters->width * av_q2d(aspect)));
        const Orientation orientation = orientationOf(stream);
        const bool sideways = orientation.turns % 2 == 1;
        facts->width = sideways ? parameters->height : displayedWidth;
        facts->height = sideways ? displayedWidth : parameters->height;
        facts->frameRate = av_guess_frame_rate(input.get(), stream, nullptr);
        if (facts->width <= 0 || facts->height <= 0) {
            *error = QStringLiteral("%1 has no picture size").arg(path);
            return false;
        }
    }
    if (audio >= 0) {
        facts->sampleRate = input->streams[audio]->codecpar->sample_rate;
        facts->channels = input->streams[audio]->codecpar->ch_layout.nb_channels;
    }
    if (facts->duration <= 0) {
        *error = QStringLiteral("%1 has no length").arg(path);
        return false;
    }
    return true;
}

// Cuts off the fraction and then the lowest bit: 1081 gives 1080, and 1 gives the floor of 2.
// Pictures whose chroma is halved in both directions need even sides.
int evenDown(double value) {
    return std::max(2, int(value) & ~1);
}

// Goes over the clips twice: once for their facts, which settle a common target and bring out an
// unusable clip before anything is encoded, then once more to feed them in order, as segments, to
// at most one video and one audio transcoder.
TranscodeOutcome mergeFiles(const TranscodeJob &job) {
    const VideoEdit &edit = *job.edit;
    const EncodingPreset *preset = encodingPreset(job.preset);
    if (!preset || !preset->video)
        return failed(QStringLiteral("%1 is not a video re-encoding preset").arg(job.preset));
    if (job.outputPath.isEmpty())
        return failed(QStringLiteral("no output path"));

    // The clips' facts first, each file opened and closed again in turn.
    std::vector<ClipFacts> clips;
    QString error;
    for (const QString &path : edit.segments) {
        if (isCancelled(job))
            return cancelledOutcome();
        ClipFacts facts;
        if (!readClipFacts(path, &facts, &error))
            return failed(QStringLiteral("cannot merge %1: %2").arg(path, error));
        clips.push_back(facts);
    }
    // Picture and sound each take their target from the first clip that has one, which need not be
    // the same clip.
    const auto firstVideo =
        std::find_if(clips.begin(), clips.end(), [](const ClipFacts &c) { return c.hasVideo; });
    const auto firstAudio =
        std::find_if(clips.begin(), clips.end(), [](const ClipFacts &c) { return c.hasAudio; });
    const bool withVideo = firstVideo != clips.end() && edit.video != StreamAction::Drop;
    const bool withAudio = firstAudio != clips.end() && edit.audio != StreamAction::Drop;
    if (!withVideo && !withAudio)
        return failed(QStringLiteral("the clips have no picture or sound to merge"));
    // firstVideo is read only under withVideo, which rules out end(). A first picture of 1281 x
    // 721 gives a target of 1280 x 720; 30 pictures per second stand in for an unknown rate.
    const MergeTarget target =
        withVideo
            ? MergeTarget{evenDown(firstVideo->width), evenDown(firstVideo->height),
                          firstVideo->frameRate.num > 0 ? firstVideo->frameRate : AVRational{30, 1},
                          0, 0}
            : MergeTarget{};
    MergeTarget sound = target;
    if (withAudio) {
        sound.sampleRate = mergeSampleRate(firstAudio->sampleRate);
        // Six channels under a preset limit of 2 become 2, and a count of 0 becomes 1. std::clamp
        // needs the preset's limit to be at least 1.
        sound.channels = std::clamp(firstAudio->channels, 1, preset->maxAudioChannels);
    }

    std::unique_ptr<OutputFile> output = OutputFile::create(job, &error);
    if (!output)
        return failed(error);
    EncodeSlot slot(job);
    StreamTranscoder::Settings settings;
    settings.preset = preset;
    settings.decoderThreads = slot.decoderThreads();
    settings.keepDisplayMatrix = false;
    settings.frameRate = target.frameRate;
    std::unique_ptr<StreamTranscoder> video =
        withVideo ? StreamTranscoder::createContinuous(AVMEDIA_TYPE_VIDEO, *output, settings)
                  : nullptr;
    std::unique_ptr<StreamTranscoder> audio =
        withAudio ? StreamTranscoder::createContinuous(AVMEDIA_TYPE_AUDIO, *output, settings)
                  : nullptr;
    if ((withVideo && !video) || (withAudio && !audio))
        return failed(QStringLiteral("out of memory"));

    double start = 0;
    Packet packet = makePacket();
    for (size_t i = 0; i < clips.size(); ++i) {
        const ClipFacts &clip = clips[i];
        const double end = start + clip.duration;
        // `input` lives for this round only while the transcoders outlast it, so both segments
        // have to end before the round does.
        InputContext input = openInput(clip.path, false, &error);
        if (!input)
            return failed(QStringLiteral("cannot merge %1: %2").arg(clip.path, error));
        const int videoIndex = firstVideoStream(input.get());
        const int audioIndex = firstAudioStream(input.get());
        const auto named = [&clip](const QString &problem) {
            return failed(QStringLiteral("cannot merge %1: %2").arg(clip.path, problem));
        };
        if (video) {
            // A clip without this track passes a null input, and black pictures of the clip's
            // length keep the timeline filled; the sound below does the same with silence.
            const bool own = videoIndex >= 0;
            const QString chain =
                own ? mergePictureFilters(orientationOf(input->streams[videoIndex]), clip.width,
                                          clip.height, target)
                    : blackPicture(target, clip.duration);
            if (!video->beginSegment(own ? input.get() : nullptr, videoIndex, chain, start, end,
                                     &error))
                return named(error);
        }
        if (audio) {
            // Rounds the two ends, not the length, so that the error does not add up over the
            // clips. At 44100 Hz, two clips of 1.00001 s (44100.441 samples each) get 44100 and
            // 44101 samples, 88201 together, where rounding each length would give 88200.
            const int64_t samples =
                std::llround(end * sound.sampleRate) - std::llround(start * sound.sampleRate);
            const bool own = audioIndex >= 0;
            const QString chain = own ? mergeSoundFilters(sound, samples) : silence(sound, samples);
            if (!audio->beginSegment(own ? input.get() : nullptr, audioIndex, chain, start, end,
                                     &error))
                return named(error);
        }
        // Happens once, with the first clip's metadata for the whole output. The metadata is set
        // first because the muxer writes it from the header on; the header itself comes after both
        // first segments have begun and before a packet is sent.
        if (i == 0) {
            output->copyMetadata(input.get());
            if (!output->writeHeader(job.optimizeForNetworkUse, &error))
                return failed(error);
        }
        for (;;) {
            if (isCancelled(job))
                return cancelledOutcome();
            const int code = av_read_frame(input.get(), packet.get());
            if (code == AVERROR_EOF)
                break;
            if (code < 0)
                return named(failure(QStringLiteral("cannot read it"), code));
            bool ok = true;
            // Just the two chosen tracks of a clip are merged; packets of its other tracks,
            // captions included, fall through to the unref.
            if (video && videoIndex >= 0 && packet->stream_index == videoIndex)
                ok = video->send(packet.get(), &error);
            else if (audio && audioIndex >= 0 && packet->stream_index == audioIndex)
                ok = audio->send(packet.get(), &error);
            av_packet_unref(packet.get());
            if (!ok)
                return named(error);
        }
        if ((video && !video->endSegment(&error)) || (audio && !audio->endSegment(&error)))
            return named(error);
        start = end;
        // Progress moves clip by clip: with four clips it reports 0.25, 0.5, 0.75 and 1, the last
        // of them before the streams are finished.
        if (job.progress)
            job.progress(double(i + 1) / double(clips.size()));
    }
    if ((video && !video->finishStream(&error)) || (audio && !audio->finishStream(&error)))
        return failed(error);
    if (!output->finish(&error))
        return failed(error);
    return {true, false, {}, {}};
}

} // namespace

// Chooses among three ways: an empty segment list edits the one source file; otherwise the clips
// are joined by copying packets or, failing that, by encoding. `job.edit` must be set, as it is
// read for each of them.
TranscodeOutcome editFile(const TranscodeJob &job) {
    quietLibraryLog();
    if (isCancelled(job))
        return cancelledOutcome();
    if (job.edit->segments.isEmpty()) {
        if (const QString problem = checkPaths(job); !problem.isEmpty())
            return failed(problem);
        return editOneFile(job);
    }
    for (const QString &segment : job.edit->segments) {
        // The copied job carries the clip as its source and keeps the rest, so checkPaths judges
        // each clip against the same output. The clips are all checked before the merge starts.
        TranscodeJob check = job;
        check.sourcePath = segment;
        if (const QString problem = checkPaths(check); !problem.isEmpty())
            return failed(QStringLiteral("cannot merge %1: %2").arg(segment, problem));
    }
    // Clips of the same codec settings are joined packet for packet; the others are encoded.
    if (std::optional<TranscodeOutcome> copied = mergeByCopy(job))
        return *copied;
    // Reached only when mergeByCopy gave no outcome; one that it did give, a failure included, is
    // final and is not tried again by encoding.
    return mergeFiles(job);
}

} // namespace media::ffmpeg
