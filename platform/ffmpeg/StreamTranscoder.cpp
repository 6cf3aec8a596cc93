/*
 * Turns one stream of an input into an H.264 or AAC stream of the output, with libavcodec and
 * libavfilter doing the work. A packet goes through the decoder, a filter graph and the encoder,
 * and the finished packets go to the output file; each stage is emptied before the next item is
 * fed in. The setup runs in the same direction, because the filters are described by the decoder's
 * format and the encoder takes its format from the end of the graph. A stream can serve one
 * source, or be continuous: then segments follow one another, each with a fresh graph and, if it
 * has an input, a fresh decoder, while encoder and output stream stay. A continuous stream is
 * driven by beginSegment, send and endSegment for every segment, and by finishStream once at the
 * end.
 */
#include "platform/ffmpeg/StreamTranscoder.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media::ffmpeg {

namespace {

// The picture size for a preset: fitted into the preset's box in either orientation (a portrait
// phone video fits 720 x 1280 at the medium level), aspect ratio kept, never enlarged, and even
// in both directions as 4:2:0 chroma needs.
struct PictureSize {
    int width;
    int height;
};

// The long side is compared with longSide and the short side with shortSide, and the tighter of
// the two limits wins. With a 1280 x 720 box, 1920 x 800 gets the scale 0.667 and becomes 1280 x
// 534: the height 533.3 is halved to 266.7, rounded to 267 and doubled.
PictureSize fittedSize(int width, int height, const EncodingPreset &preset) {
    double scale = 1.0;
    if (preset.longSide > 0 && preset.shortSide > 0) {
        const int longer = std::max(width, height);
        const int shorter = std::min(width, height);
        scale =
            std::min({1.0, double(preset.longSide) / longer, double(preset.shortSide) / shorter});
    }
    const auto even = [](double value) { return std::max(2, int(std::lround(value / 2.0)) * 2); };
    // A picture that already fits just loses an odd last column or row (641 x 361 gives 640 x
    // 360); rounding down keeps it from growing. The floor of 2 covers sides of a single pixel,
    // which would otherwise become 0.
    if (scale >= 1.0)
        return {std::max(2, width & ~1), std::max(2, height & ~1)};
    return {even(width * scale), even(height * scale)};
}

// "trim=start=1.5:duration=2,setpts=PTS-STARTPTS," (or the audio forms) for a time range.
QString trimFilters(const std::optional<TimeRange> &range, bool audio) {
    if (!range)
        return {};
    // Fixed notation with six decimals keeps exponents out of the filter text. The start counts on
    // the shifted timeline that decodeAvailable makes, not on the file's raw timestamps.
    QString trim =
        QStringLiteral("%1trim=start=%2").arg(audio ? "a" : "").arg(range->start, 0, 'f', 6);
    // A negative duration means that the range has no end, so the trim runs to the end of the
    // source.
    if (range->duration >= 0)
        trim += QStringLiteral(":duration=%1").arg(range->duration, 0, 'f', 6);
    // Resetting the timestamps makes the kept range begin at 0 in the output. The comma at the end
    // lets the caller append the next filter directly, and an absent range adds nothing at all.
    return trim + QStringLiteral(",%1setpts=PTS-STARTPTS,").arg(audio ? "a" : "");
}

// Some sources state a channel count but no speaker order; they get the default layout for that
// count, and at least one channel. The result may own memory, so the caller has to release it with
// av_channel_layout_uninit.
AVChannelLayout layoutOf(const AVCodecContext *decoder) {
    AVChannelLayout layout{};
    if (decoder->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&layout, &decoder->ch_layout);
    else
        av_channel_layout_default(&layout, std::max(1, decoder->ch_layout.nb_channels));
    return layout;
}

QString describe(const AVChannelLayout &layout) {
    char text[128] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    return QString::fromLatin1(text);
}

// The AAC encoder's rate closest to the source's; the source's own when the encoder has it.
int aacSampleRate(const AVCodec *encoder, int sourceRate) {
    int best = 48000;
    // An encoder without a table of rates takes the source's rate as it is; 48000 stands in when
    // the source states none.
    if (!encoder->supported_samplerates)
        return sourceRate > 0 ? sourceRate : best;
    // The table ends with a 0. The search starts from 48000 and moves only to a strictly closer
    // rate, so a tie keeps the earlier choice. If 96000 is the highest rate in the table, a source
    // at 192000 gets 96000.
    for (const int *rate = encoder->supported_samplerates; *rate; ++rate) {
        if (*rate == sourceRate)
            return sourceRate;
        if (std::abs(*rate - sourceRate) < std::abs(best - sourceRate))
            best = *rate;
    }
    return best;
}

} // namespace

// Returns a stream that is ready for send, or null with the reason in error; a half-built stream
// is released on the way out. Only the address of the output is kept, so the output has to outlive
// the stream.
std::unique_ptr<StreamTranscoder> StreamTranscoder::create(AVFormatContext *input, int streamIndex,
                                                           OutputFile &output,
                                                           const Settings &settings,
                                                           QString *error) {
    std::unique_ptr<StreamTranscoder> stream(new StreamTranscoder);
    stream->output_ = &output;
    stream->settings_ = settings;
    stream->decoded_ = makeFrame();
    stream->filtered_ = makeFrame();
    stream->encoded_ = makePacket();
    if (!stream->decoded_ || !stream->filtered_ || !stream->encoded_) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    if (!stream->openDecoder(input, streamIndex, settings, error))
        return nullptr;
    stream->type_ = stream->decoder_->codec_type;
    const bool video = stream->type_ == AVMEDIA_TYPE_VIDEO;
    // The order is fixed: the filters need the opened decoder, the encoder reads its format from
    // the configured sink, and the output stream copies the parameters of the opened encoder.
    const bool ok = video ? stream->buildVideoFilters(settings, error) &&
                                stream->openVideoEncoder(settings, error)
                          : stream->buildAudioFilters(settings, error) &&
                                stream->openAudioEncoder(settings, error);
    if (!ok || !stream->addOutputStream(error))
        return nullptr;
    return stream;
}

StreamTranscoder::~StreamTranscoder() = default;

// Also called by beginSegment for every segment with an input, so it replaces the source, the
// start offset and the decoder of the segment before. The source stream belongs to the input
// context, which must stay open while the decoder is in use.
bool StreamTranscoder::openDecoder(AVFormatContext *input, int streamIndex,
                                   const Settings &settings, QString *error) {
    source_ = input->streams[streamIndex];
    sourceIndex_ = streamIndex;
    startOffset_ = settings.startOffset;
    const AVCodec *codec = avcodec_find_decoder(source_->codecpar->codec_id);
    if (!codec) {
        *error = QStringLiteral("no decoder for the %1 stream (%2)")
                     .arg(av_get_media_type_string(source_->codecpar->codec_type),
                          avcodec_get_name(source_->codecpar->codec_id));
        return false;
    }
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    int code = avcodec_parameters_to_context(decoder_.get(), source_->codecpar);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the %1 decoder").arg(codec->name), code);
        return false;
    }
    // Packets arrive with timestamps in the stream's time base; the decoder has to know it to
    // interpret them. This and the thread count are set before avcodec_open2, which fixes the
    // decoder's setup.
    decoder_->pkt_timebase = source_->time_base;
    decoder_->thread_count = settings.decoderThreads;
    if (decoder_->codec_type == AVMEDIA_TYPE_VIDEO)
        decoder_->framerate = av_guess_frame_rate(input, source_, nullptr);
    code = avcodec_open2(decoder_.get(), codec, nullptr);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot open the %1 decoder").arg(codec->name), code);
        return false;
    }
    return true;
}

bool StreamTranscoder::buildVideoFilters(const Settings &settings, QString *error) {
    if (decoder_->width <= 0 || decoder_->height <= 0 || decoder_->pix_fmt == AV_PIX_FMT_NONE) {
        *error = QStringLiteral("the video stream has no picture size");
        return false;
    }
    // A numerator of 0 means that the pixel aspect is unknown; such pixels are taken as square.
    const AVRational aspect =
        decoder_->sample_aspect_ratio.num > 0 ? decoder_->sample_aspect_ratio : AVRational{1, 1};
    QString arguments =
        QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
            .arg(decoder_->width)
            .arg(decoder_->height)
            .arg(int(decoder_->pix_fmt))
            .arg(source_->time_base.num)
            .arg(source_->time_base.den)
            .arg(aspect.num)
            .arg(aspect.den);
    // The rate is left out of the arguments when it is unknown.
    if (decoder_->framerate.num > 0 && decoder_->framerate.den > 0)
        arguments += QStringLiteral(":frame_rate=%1/%2")
                         .arg(decoder_->framerate.num)
                         .arg(decoder_->framerate.den);

    // The trim comes first, so pictures outside the range are not scaled or edited. The edit
    // filters run after the scaling and therefore work in the coordinates of the output picture,
    // not of the source.
    QString chain = trimFilters(settings.timeRange, false);
    const PictureSize size = fittedSize(decoder_->width, decoder_->height, *settings.preset);
    if (size.width != decoder_->width || size.height != decoder_->height)
        chain += QStringLiteral("scale=%1:%2:flags=bicubic,").arg(size.width).arg(size.height);
    if (!settings.editFilters.isEmpty())
        chain += settings.editFilters + u',';
    // This has to stay the last step and hold no comma: buildFilters cuts the chain at its last
    // comma to put the overlay before the pixel format.
    chain += QStringLiteral("format=yuv420p");
    return buildFilters("buffer", arguments, "buffersink", chain, error, settings.overlay);
}

bool StreamTranscoder::buildAudioFilters(const Settings &settings, QString *error) {
    const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) {
        *error = QStringLiteral("no AAC encoder");
        return false;
    }
    AVChannelLayout sourceLayout = layoutOf(decoder_.get());
    const QString arguments =
        QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
            .arg(source_->time_base.num)
            .arg(source_->time_base.den)
            .arg(decoder_->sample_rate)
            .arg(QLatin1String(av_get_sample_fmt_name(decoder_->sample_fmt)))
            .arg(describe(sourceLayout));
    // Mixing down goes to the default layout of the smaller count: a source of six channels with a
    // maximum of two becomes stereo, while a mono source stays mono.
    AVChannelLayout target{};
    av_channel_layout_default(
        &target, std::min(sourceLayout.nb_channels, settings.preset->maxAudioChannels));
    av_channel_layout_uninit(&sourceLayout);
    targetSampleRate_ = aacSampleRate(aac, decoder_->sample_rate);
    const QString edits = settings.editFilters.isEmpty() ? QString() : settings.editFilters + u',';
    // The rate stands twice in the text as %1, and one arg call fills both places. The edits are
    // joined outside that call, so a percent sign in them is left alone. The edits run at the
    // source's own rate and layout, before the resampling.
    const QString chain =
        trimFilters(settings.timeRange, true) + edits +
        QStringLiteral("aresample=%1,aformat=sample_fmts=fltp:sample_rates=%1:channel_layouts=%2")
            .arg(targetSampleRate_)
            .arg(describe(target));
    av_channel_layout_uninit(&target);
    return buildFilters("abuffer", arguments, "abuffersink", chain, error);
}

// Builds and configures a graph that is fed with frames from outside. The old graph is freed
// first, and with it the filters that bufferSource_ and bufferSink_ pointed to: both are owned by
// the graph, not by this class. The chain has to leave its first input and last output unlabelled,
// or call them "in" and "out".
bool StreamTranscoder::buildFilters(const char *sourceFilter, const QString &sourceArguments,
                                    const char *sinkFilter, const QString &chain, QString *error,
                                    const OverlayImage *overlay) {
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    const QByteArray arguments = sourceArguments.toLatin1();
    int code = avfilter_graph_create_filter(&bufferSource_, avfilter_get_by_name(sourceFilter),
                                            "in", arguments.constData(), nullptr, graph_.get());
    if (code >= 0)
        code = avfilter_graph_create_filter(&bufferSink_, avfilter_get_by_name(sinkFilter), "out",
                                            nullptr, nullptr, graph_.get());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the filters"), code);
        return false;
    }
    // The two lists are named from the outside: outputs holds the open ends that feed the
    // description (the buffer source), inputs the open ends that it feeds (the sink). The names
    // are made with av_strdup because the lists free them with FFmpeg's own allocator.
    FilterInOut outputs(avfilter_inout_alloc());
    FilterInOut inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = bufferSource_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = bufferSink_;
    // The overlay picture enters through a second source, "mark", fed one frame below: the
    // picture's path never goes into the filter description.
    QString description = chain;
    QImage mark;
    AVFilterContext *markSource = nullptr;
    if (overlay) {
        // A file that cannot be read gives a null image, which stays null through the conversion,
        // so one check below covers both. This format has the same byte order as AV_PIX_FMT_RGBA,
        // which lets feedOverlay copy the rows unchanged.
        mark = QImage(overlay->path).convertToFormat(QImage::Format_RGBA8888);
        if (mark.isNull()) {
            *error = QStringLiteral("cannot read the overlay picture %1").arg(overlay->path);
            return false;
        }
        const QByteArray markArguments =
            QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/25:pixel_aspect=1/1")
                .arg(mark.width())
                .arg(mark.height())
                .arg(int(AV_PIX_FMT_RGBA))
                .toLatin1();
        code = avfilter_graph_create_filter(&markSource, avfilter_get_by_name("buffer"), "mark",
                                            markArguments.constData(), nullptr, graph_.get());
        if (code < 0) {
            *error = failure(QStringLiteral("cannot set up the overlay"), code);
            return false;
        }
        AVFilterInOut *second = avfilter_inout_alloc();
        if (!second) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        second->name = av_strdup("mark");
        second->filter_ctx = markSource;
        // From here the second entry belongs to the outputs list and is released with it.
        outputs->next = second;
        // The chain's last step (the pixel format) comes after the overlay.
        const qsizetype lastStep = chain.lastIndexOf(u',');
        // For example, "scale=1280:720:flags=bicubic,format=yuv420p" with an overlay at 10, 20
        // becomes
        // "[in]scale=1280:720:flags=bicubic[base];[base][mark]overlay=x=10:y=20,format=yuv420p[out]".
        // A chain of one step has nothing before the overlay; the "null" filter then passes the
        // picture through, since a link needs a filter between its labels.
        const QString before = lastStep < 0 ? QString() : chain.left(lastStep);
        const QString last = lastStep < 0 ? chain : chain.mid(lastStep + 1);
        description = QStringLiteral("[in]%1[base];[base][mark]overlay=x=%2:y=%3,%4[out]")
                          .arg(before.isEmpty() ? QStringLiteral("null") : before)
                          .arg(overlay->x)
                          .arg(overlay->y)
                          .arg(last);
    }
    // The parser takes over both lists, frees the entries it has linked and hands back the rest
    // through the pointers. The handles therefore give up ownership before the call and take back
    // what is left after it, also on failure.
    AVFilterInOut *rawInputs = inputs.release();
    AVFilterInOut *rawOutputs = outputs.release();
    const QByteArray descriptionText = description.toLatin1();
    code = avfilter_graph_parse_ptr(graph_.get(), descriptionText.constData(), &rawInputs,
                                    &rawOutputs, nullptr);
    inputs.reset(rawInputs);
    outputs.reset(rawOutputs);
    if (code >= 0)
        code = avfilter_graph_config(graph_.get(), nullptr);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the filters %1").arg(description), code);
        return false;
    }
    // The picture goes in only after the graph is configured, when its links are ready to take
    // frames.
    return !markSource || feedOverlay(mark, markSource, error);
}

bool StreamTranscoder::feedOverlay(const QImage &mark, AVFilterContext *source, QString *error) {
    Frame frame = makeFrame();
    if (!frame) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = mark.width();
    frame->height = mark.height();
    frame->pts = 0;
    int code = av_frame_get_buffer(frame.get(), 0);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the overlay"), code);
        return false;
    }
    // Copied row by row because the frame may pad its lines: a picture 30 pixels wide has 120
    // bytes of pixels in a row, but linesize can be larger. The offset is widened before the
    // multiplication so that it is not computed in int.
    for (int y = 0; y < mark.height(); ++y)
        std::memcpy(frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], mark.constScanLine(y),
                    size_t(mark.width()) * 4);
    // One picture, then the end: the overlay repeats its last picture over the whole video.
    code = av_buffersrc_add_frame(source, frame.get());
    if (code >= 0)
        code = av_buffersrc_add_frame(source, nullptr);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the overlay"), code);
        return false;
    }
    return true;
}

// Builds a graph whose chain makes its own pictures or sound, so there is nothing to feed. Just
// the sink is connected from outside, and bufferSource_ is cleared because the filter it pointed
// to went with the old graph.
bool StreamTranscoder::buildGenerated(const char *sinkFilter, const QString &chain,
                                      QString *error) {
    graph_.reset(avfilter_graph_alloc());
    bufferSource_ = nullptr;
    if (!graph_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    int code = avfilter_graph_create_filter(&bufferSink_, avfilter_get_by_name(sinkFilter), "out",
                                            nullptr, nullptr, graph_.get());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the filters"), code);
        return false;
    }
    FilterInOut inputs(avfilter_inout_alloc());
    if (!inputs) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    inputs->name = av_strdup("out");
    inputs->filter_ctx = bufferSink_;
    AVFilterInOut *rawInputs = inputs.release();
    AVFilterInOut *rawOutputs = nullptr;
    const QByteArray description = chain.toLatin1();
    code = avfilter_graph_parse_ptr(graph_.get(), description.constData(), &rawInputs, &rawOutputs,
                                    nullptr);
    inputs.reset(rawInputs);
    // Takes any open end that the parser reports so that it is freed; a null list is fine.
    FilterInOut outputs(rawOutputs);
    if (code >= 0)
        code = avfilter_graph_config(graph_.get(), nullptr);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the filters %1").arg(chain), code);
        return false;
    }
    return true;
}

// Needs a configured graph: the size, pixel format and time base are those that leave the filters,
// not those of the source. In a continuous stream this runs for the first segment alone, so later
// chains have to deliver the same kind of picture.
bool StreamTranscoder::openVideoEncoder(const Settings &settings, QString *error) {
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        *error = QStringLiteral("no H.264 encoder (libx264)");
        return false;
    }
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!encoder_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    AVCodecContext *encoder = encoder_.get();
    encoder->width = av_buffersink_get_w(bufferSink_);
    encoder->height = av_buffersink_get_h(bufferSink_);
    encoder->pix_fmt = AVPixelFormat(av_buffersink_get_format(bufferSink_));
    encoder->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(bufferSink_);
    // With the sink's own time base, the filtered timestamps of a single source go to the encoder
    // without conversion.
    encoder->time_base = av_buffersink_get_time_base(bufferSink_);
    const AVRational filtered = av_buffersink_get_frame_rate(bufferSink_);
    // The rate asked for in the settings wins. Without it a decoded source keeps the decoder's
    // rate, and a generated one takes the graph's rate, or 25 when the graph states none.
    encoder->framerate = settings.frameRate.num > 0      ? settings.frameRate
                         : !decoder_ && filtered.num > 0 ? filtered
                         : decoder_                      ? decoder_->framerate
                                                         : AVRational{25, 1};
    // The colour description travels beside the pixels, so it is copied for players to show the
    // same colours. A generated picture has no decoder to copy from.
    if (decoder_) {
        encoder->color_primaries = decoder_->color_primaries;
        encoder->color_trc = decoder_->color_trc;
        encoder->colorspace = decoder_->colorspace;
        encoder->color_range = decoder_->color_range;
        encoder->chroma_sample_location = decoder_->chroma_sample_location;
    }
    encoder->thread_count = 0; // libx264's own count, as the ffmpeg tool gives it
    // Some containers keep the codec's headers once in the file header instead of in the stream.
    // The flag has to be set before the encoder is opened, as that is when the headers are made.
    if (output_->needsGlobalHeaders())
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Dictionary options;
    options.set("preset", settings.preset->x264Preset);
    options.set("profile", settings.preset->x264Profile);
    options.set("crf", QByteArray::number(settings.preset->crf).constData());
    const int code = avcodec_open2(encoder, codec, options.address());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot open the H.264 encoder"), code);
        return false;
    }
    return true;
}

bool StreamTranscoder::openAudioEncoder(const Settings &settings, QString *error) {
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!encoder_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    AVCodecContext *encoder = encoder_.get();
    encoder->sample_fmt = AVSampleFormat(av_buffersink_get_format(bufferSink_));
    encoder->sample_rate = av_buffersink_get_sample_rate(bufferSink_);
    int code = av_buffersink_get_ch_layout(bufferSink_, &encoder->ch_layout);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the AAC encoder"), code);
        return false;
    }
    // One tick is one sample, which is why encodeQueued can use a plain sample count as the
    // timestamp.
    encoder->time_base = {1, encoder->sample_rate};
    encoder->bit_rate = settings.preset->audioBitRate;
    if (output_->needsGlobalHeaders())
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    code = avcodec_open2(encoder, codec, nullptr);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot open the AAC encoder"), code);
        return false;
    }
    // The encoder takes whole frames of frame_size samples; the sink cuts them (a continuous
    // stream cuts them itself, across its segments).
    if (encoder->frame_size > 0 && !settings.continuous)
        av_buffersink_set_frame_size(bufferSink_, unsigned(encoder->frame_size));
    if (settings.continuous) {
        // Room for four encoder frames to begin with, 4096 samples at a frame size of 1024; the
        // queue grows by itself when a write needs more.
        fifo_.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels,
                                        std::max(1, encoder->frame_size) * 4));
        if (!fifo_) {
            *error = QStringLiteral("out of memory");
            return false;
        }
    }
    return true;
}

// Must follow the opening of the encoder, since the parameters copied here include the headers it
// made.
bool StreamTranscoder::addOutputStream(QString *error) {
    outputStream_ = avformat_new_stream(output_->context(), nullptr);
    if (!outputStream_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    const int code = avcodec_parameters_from_context(outputStream_->codecpar, encoder_.get());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot set up the output stream"), code);
        return false;
    }
    outputStream_->time_base = encoder_->time_base;
    if (encoder_->codec_type == AVMEDIA_TYPE_VIDEO)
        outputStream_->avg_frame_rate = encoder_->framerate;
    // A generated source has no stream to copy from. In a continuous stream the properties are
    // those of the first segment's source, as this runs once.
    if (source_)
        copyStreamProperties(source_, outputStream_, false, settings_.keepDisplayMatrix);
    return true;
}

// Takes one packet of the source stream, or null to drain the decoder at the end. Once done_ is
// set, further packets are accepted and ignored, so the caller may go on reading past the end of
// the range. The decoder is emptied after each packet, so it has room for the next.
bool StreamTranscoder::send(const AVPacket *packet, QString *error) {
    if (done_)
        return true;
    const int code = avcodec_send_packet(decoder_.get(), packet);
    // A damaged packet costs its own frames only, as players treat it.
    if (code < 0 && code != AVERROR_INVALIDDATA && code != AVERROR_EOF) {
        *error = failure(QStringLiteral("cannot decode the source"), code);
        return false;
    }
    return decodeAvailable(error);
}

// Moves every frame the decoder has ready through the filters and the encoder. It stops when the
// decoder wants another packet, at the end of the source, or when filterAvailable finds the range
// complete and sets done_.
bool StreamTranscoder::decodeAvailable(QString *error) {
    while (!done_) {
        int code = avcodec_receive_frame(decoder_.get(), decoded_.get());
        if (code == AVERROR(EAGAIN))
            return true;
        if (code == AVERROR_EOF) {
            // A null frame tells the graph that the source has ended, so filters that hold frames
            // back let them go. AVERROR_EOF here and below means that the graph has already closed
            // its input, as a trim does past its end; that is no failure.
            code = av_buffersrc_add_frame(bufferSource_, nullptr);
            if (code < 0 && code != AVERROR_EOF) {
                *error = failure(QStringLiteral("cannot filter the source"), code);
                return false;
            }
            return filterAvailable(true, error);
        }
        if (code == AVERROR_INVALIDDATA)
            continue;
        if (code < 0) {
            *error = failure(QStringLiteral("cannot decode the source"), code);
            return false;
        }
        const int64_t timestamp = decoded_->best_effort_timestamp;
        // Moves the timeline so that the start offset becomes 0: with an offset of 1000 ticks, a
        // frame at 1500 goes in at 500. An unknown timestamp stays unknown instead of being
        // shifted into a false one.
        decoded_->pts = timestamp == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : timestamp - startOffset_;
        code = av_buffersrc_add_frame(bufferSource_, decoded_.get());
        // The graph takes over the frame's data when it accepts it; this clears the frame in the
        // case where it did not.
        av_frame_unref(decoded_.get());
        if (code < 0 && code != AVERROR_EOF) {
            *error = failure(QStringLiteral("cannot filter the source"), code);
            return false;
        }
        if (!filterAvailable(false, error))
            return false;
    }
    return true;
}

// Pulls every frame the graph can give and encodes it. Without flushing, an empty sink means that
// more input is needed; AVERROR_EOF means the end in either case, for instance when a trim of two
// seconds is complete long before the file is.
bool StreamTranscoder::filterAvailable(bool flushing, QString *error) {
    for (;;) {
        const int code = av_buffersink_get_frame(bufferSink_, filtered_.get());
        if (code == AVERROR(EAGAIN)) {
            if (flushing) // the graph has nothing more for a finished source
                break;
            return true;
        }
        if (code == AVERROR_EOF)
            break;
        if (code < 0) {
            *error = failure(QStringLiteral("cannot filter the source"), code);
            return false;
        }
        // The frame still carries the picture type it had in the source, which libx264 would take
        // as a request. Clearing it leaves the choice of key frames to the encoder.
        filtered_->pict_type = AV_PICTURE_TYPE_NONE;
        const bool ok = encode(filtered_.get(), error);
        av_frame_unref(filtered_.get());
        if (!ok)
            return false;
    }
    // The end of the range or of the source: drain the encoder (a continuous stream's next
    // segment follows instead).
    done_ = true;
    if (settings_.continuous)
        return true;
    return encode(nullptr, error);
}

bool StreamTranscoder::encode(AVFrame *frame, QString *error) {
    if (settings_.continuous && frame)
        return encodeContinuous(frame, error);
    return writeEncoded(frame, error);
}

// Sends one frame, or null to flush, and writes every packet that comes out. After the flush the
// encoder takes no more frames, so flushed_ turns later calls into successes that do nothing.
// Taking all packets each time keeps the encoder ready for the next frame.
bool StreamTranscoder::writeEncoded(AVFrame *frame, QString *error) {
    if (flushed_)
        return true;
    flushed_ = frame == nullptr;
    int code = avcodec_send_frame(encoder_.get(), frame);
    if (code < 0 && code != AVERROR_EOF) {
        *error = failure(QStringLiteral("cannot encode"), code);
        return false;
    }
    for (;;) {
        code = avcodec_receive_packet(encoder_.get(), encoded_.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0) {
            *error = failure(QStringLiteral("cannot encode"), code);
            return false;
        }
        encoded_->stream_index = outputStream_->index;
        // The packet's times are in the encoder's time base, which is passed along because the
        // muxer may choose another one for the stream.
        const bool ok = output_->write(encoded_.get(), encoder_->time_base, error);
        av_packet_unref(encoded_.get());
        if (!ok)
            return false;
    }
}

void StreamTranscoder::FifoDeleter::operator()(AVAudioFifo *fifo) const {
    av_audio_fifo_free(fifo);
}

// Prepares the frames and the packet and nothing else: decoder, filters and encoder wait for the
// first beginSegment, which knows the input. Null means out of memory. The time range and edit
// filters in the settings have no effect here, since each segment brings its own complete chain.
std::unique_ptr<StreamTranscoder>
StreamTranscoder::createContinuous(AVMediaType type, OutputFile &output, const Settings &settings) {
    std::unique_ptr<StreamTranscoder> stream(new StreamTranscoder);
    stream->type_ = type;
    stream->output_ = &output;
    stream->settings_ = settings;
    stream->settings_.continuous = true;
    stream->decoded_ = makeFrame();
    stream->filtered_ = makeFrame();
    stream->encoded_ = makePacket();
    if (!stream->decoded_ || !stream->filtered_ || !stream->encoded_)
        return nullptr;
    return stream;
}

// Starts the next segment, from a stream of the input or, when input is null, from a chain that
// generates its content. The decoder and the graph are replaced; the encoder, the sound queue and
// the counters go on, so every chain has to deliver the format of the first. The segment before
// must have been ended, or the frames it still holds are lost.
bool StreamTranscoder::beginSegment(AVFormatContext *input, int streamIndex, const QString &chain,
                                    double startSeconds, double endSeconds, QString *error) {
    const bool video = type_ == AVMEDIA_TYPE_VIDEO;
    done_ = false;
    // Cleared even when the segment has no input: a missing decoder is how endSegment and
    // openVideoEncoder recognise generated content.
    decoder_.reset();
    source_ = nullptr;
    sourceIndex_ = -1;
    if (input) {
        Settings settings = settings_;
        // The offset is worked out anew for each input, in the time base of the stream being read,
        // as decodeAvailable subtracts it from raw timestamps.
        settings.startOffset = startOffset(input, input->streams[streamIndex]->time_base);
        if (!openDecoder(input, streamIndex, settings, error))
            return false;
        if (video) {
            const AVRational aspect = decoder_->sample_aspect_ratio.num > 0
                                          ? decoder_->sample_aspect_ratio
                                          : AVRational{1, 1};
            const QString arguments =
                QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                    .arg(decoder_->width)
                    .arg(decoder_->height)
                    .arg(int(decoder_->pix_fmt))
                    .arg(source_->time_base.num)
                    .arg(source_->time_base.den)
                    .arg(aspect.num)
                    .arg(aspect.den);
            if (!buildFilters("buffer", arguments, "buffersink", chain, error))
                return false;
        } else {
            AVChannelLayout layout = layoutOf(decoder_.get());
            const QString arguments =
                QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                    .arg(source_->time_base.num)
                    .arg(source_->time_base.den)
                    .arg(decoder_->sample_rate)
                    .arg(QLatin1String(av_get_sample_fmt_name(decoder_->sample_fmt)))
                    .arg(describe(layout));
            av_channel_layout_uninit(&layout);
            if (!buildFilters("abuffer", arguments, "abuffersink", chain, error))
                return false;
        }
    } else if (!buildGenerated(video ? "buffersink" : "abuffersink", chain, error)) {
        return false;
    }
    if (!encoder_) {
        if (!(video ? openVideoEncoder(settings_, error) : openAudioEncoder(settings_, error)) ||
            !addOutputStream(error))
            return false;
    }
    // Comes after the encoder is open, as its time base is needed. With a time base of 1/15360, a
    // start of 2.5 s is 2500000 microseconds and becomes 38400. One segment's end and the next
    // one's start, given as the same second, round to the same tick, so pictures neither overlap
    // nor leave a gap there. Sound does not use these limits.
    segmentStart_ =
        av_rescale_q(std::llround(startSeconds * 1000000), {1, 1000000}, encoder_->time_base);
    segmentEnd_ =
        av_rescale_q(std::llround(endSeconds * 1000000), {1, 1000000}, encoder_->time_base);
    return true;
}

// Drains the segment but not the encoder. For generated content all the work happens here, as
// nothing is sent; its chain has to end by itself, because the loop in filterAvailable runs until
// the graph is finished.
bool StreamTranscoder::endSegment(QString *error) {
    if (done_)
        return true;
    if (decoder_)
        return send(nullptr, error);
    return filterAvailable(true, error);
}

bool StreamTranscoder::encodeContinuous(AVFrame *frame, QString *error) {
    if (type_ == AVMEDIA_TYPE_VIDEO) {
        if (frame->pts == AV_NOPTS_VALUE)
            return true;
        // Each segment's pictures count from 0 and are moved to its place in the output: with a
        // start of 38400, a picture at 512 in the same time base goes to 38912. The end is
        // exclusive, so a picture exactly on it is left to the next segment. A picture without a
        // timestamp cannot be placed and was dropped above.
        const int64_t pts =
            segmentStart_ +
            av_rescale_q(frame->pts, av_buffersink_get_time_base(bufferSink_), encoder_->time_base);
        // A clip's last pictures past its length, or pictures a rounding put on an earlier
        // picture's time, are left out.
        if (pts >= segmentEnd_ || pts <= lastPts_)
            return true;
        lastPts_ = pts;
        frame->pts = pts;
        return writeEncoded(frame, error);
    }
    // Sound: the segments are cut to their exact number of samples by their filters; the queue
    // turns them into the encoder's whole frames across the segment boundaries.
    int code = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void **>(frame->extended_data),
                                   frame->nb_samples);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot queue the sound"), code);
        return false;
    }
    const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
    // What does not fill a frame waits for the next segment. After 48000 samples at a frame size
    // of 1024, 46 frames are encoded and 896 samples stay in the queue.
    while (av_audio_fifo_size(fifo_.get()) >= frameSize)
        if (!encodeQueued(frameSize, error))
            return false;
    return true;
}

// Encodes that many samples from the front of the queue; the callers make sure that it holds them.
bool StreamTranscoder::encodeQueued(int samples, QString *error) {
    Frame frame = makeFrame();
    if (!frame) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    frame->nb_samples = samples;
    frame->format = encoder_->sample_fmt;
    frame->sample_rate = encoder_->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout);
    int code = av_frame_get_buffer(frame.get(), 0);
    if (code >= 0)
        code = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void **>(frame->data), samples);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot queue the sound"), code);
        return false;
    }
    // The time comes from the number of samples encoded so far (0, 1024, 2048 and so on), not from
    // the segments' timestamps, so the sound runs on without gaps across the boundaries.
    frame->pts = samplesQueued_;
    samplesQueued_ += samples;
    return writeEncoded(frame.get(), error);
}

// Call once after the last endSegment. Without an encoder no segment was set up, and there is
// nothing to finish.
bool StreamTranscoder::finishStream(QString *error) {
    if (!encoder_)
        return true;
    // The rest, shorter than a whole frame, has to go in before the flush, since writeEncoded
    // ignores whatever comes after it.
    if (fifo_ && av_audio_fifo_size(fifo_.get()) > 0 &&
        !encodeQueued(av_audio_fifo_size(fifo_.get()), error))
        return false;
    return writeEncoded(nullptr, error);
}

} // namespace media::ffmpeg
