// The animated GIF writer: the image generator's pictures, one a second, through palettegen (the
// first pass keeps only a colour histogram) and then paletteuse into the gif encoder and muxer.
// Neither pass holds more than a picture or two, whatever the video's length.
#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/ModuleFunctions.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>

#include <cstring>

namespace media::ffmpeg {
namespace {

// Each picture is shown for one second: timestamps in hundredths of a second, the GIF's unit.
constexpr AVRational kGifTimeBase{1, 100};
// At this time base a picture's index times 100 is its timestamp, so picture 3 starts at tick 300,
// three seconds in.
constexpr int64_t kFrameTicks = 100;

// The picture's pixels as a frame the filters take (RGB32 is QImage's byte order).
Frame frameOf(const QImage &image, QSize size, int64_t pts) {
    // The filter graph and the encoder are set up for one fixed size, so a picture of another size
    // is stretched to it, without regard to its proportions.
    const QImage source = image.size() == size
                              ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Frame frame = makeFrame();
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = size.width();
    frame->height = size.height();
    // Format and dimensions have to be set first, because the buffer is allocated from them. A
    // failed allocation gives the caller a null frame to test for.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const QImage rgb = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    // The two row lengths are passed separately because either side may pad its rows; only the
    // width * 4 bytes of real pixels are copied from each.
    av_image_copy_plane(frame->data[0], frame->linesize[0], rgb.constBits(),
                        int(rgb.bytesPerLine()), size.width() * 4, size.height());
    frame->pts = pts;
    frame->sample_aspect_ratio = AVRational{1, 1};
    return frame;
}

// Describes to a buffer source exactly what frameOf produces: RGB32, hundredths of a second,
// square pixels. The two must change together. A 320 by 240 picture gives
// "video_size=320x240:pix_fmt=" and so on.
QString bufferArguments(QSize size) {
    return QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
        .arg(size.width())
        .arg(size.height())
        .arg(QLatin1String(av_get_pix_fmt_name(AV_PIX_FMT_RGB32)));
}

// The graph owns the filter created here, so the returned pointer is valid only while the graph
// lives. Null means failure, with the reason in `error`; callers test it before adding the next
// filter.
AVFilterContext *addFilter(AVFilterGraph *graph, const char *filter, const char *name,
                           const QString &arguments, QString *error) {
    AVFilterContext *context = nullptr;
    const int code = avfilter_graph_create_filter(
        &context, avfilter_get_by_name(filter), name,
        arguments.isEmpty() ? nullptr : arguments.toUtf8().constData(), nullptr, graph);
    if (code < 0) {
        *error =
            failure(QStringLiteral("cannot set up the %1 filter").arg(QLatin1String(filter)), code);
        return nullptr;
    }
    return context;
}

// The first pass: every picture into palettegen; its one output frame is the palette.
Frame makePalette(const ImageGenerator &generator, QSize *size, int *frames, GifOutcome &outcome,
                  const std::function<void(double)> &progress) {
    // The graph is filled in the opened callback below, since the picture size is known only once
    // the video is open. source and sink are borrowed from it.
    FilterGraph graph(avfilter_graph_alloc());
    AVFilterContext *source = nullptr, *sink = nullptr;
    Frame palette;
    // The callback set below refers to locals of this function, so it goes on a copy and the
    // caller's generator keeps none of it.
    ImageGenerator pass = generator;
    double duration = 0;
    // generateImages calls this once, before the first picture; returning false ends the pass
    // there with no picture handed over.
    pass.setOpened([&](const VideoPictureFacts &facts) {
        duration = facts.duration;
        *size = facts.displayedSize;
        if (size->isEmpty()) {
            outcome.error = QStringLiteral("the video has no picture size");
            return false;
        }
        source = addFilter(graph.get(), "buffer", "in", bufferArguments(*size), &outcome.error);
        // A failure anywhere in the chain leaves sink null with addFilter's message already
        // stored. The general message below is therefore for links or a configuration that failed.
        AVFilterContext *generate =
            source ? addFilter(graph.get(), "palettegen", "palette", {}, &outcome.error) : nullptr;
        sink = generate ? addFilter(graph.get(), "buffersink", "out", {}, &outcome.error) : nullptr;
        if (!sink || avfilter_link(source, 0, generate, 0) < 0 ||
            avfilter_link(generate, 0, sink, 0) < 0 ||
            avfilter_graph_config(graph.get(), nullptr) < 0) {
            if (outcome.error.isEmpty())
                outcome.error = QStringLiteral("cannot set up the palette filters");
            return false;
        }
        return true;
    });
    const ImageGenerationOutcome generated =
        generateImages(pass, 1.0, [&](const QImage &image, int index, double seconds) {
            // The source takes over the frame's buffer when it is added, so what this handle frees
            // afterwards is just the emptied frame.
            Frame frame = frameOf(image, *size, index * kFrameTicks);
            // Pushed through at once: nothing pulls at the sink until the end, and a frame left
            // queued in the source would hold every picture of the video in memory.
            if (!frame ||
                av_buffersrc_add_frame_flags(source, frame.get(), AV_BUFFERSRC_FLAG_PUSH) < 0) {
                outcome.error = QStringLiteral("cannot gather the picture's colours");
                return false;
            }
            *frames = index + 1;
            // The first pass fills the first half of the progress: 30 seconds into a 60 second
            // video reports 0.25.
            if (progress && duration > 0)
                progress(0.5 * std::min(1.0, seconds / duration));
            return true;
        });
    // A callback that stopped the pass has already stored a more exact error, which is kept;
    // otherwise the generator's own error is passed on.
    if (!generated.ok) {
        outcome.cancelled = generated.cancelled;
        if (outcome.error.isEmpty())
            outcome.error = generated.error;
        return nullptr;
    }
    palette = makeFrame();
    // The null frame marks the end of the input. palettegen gives out its palette only then, so
    // this has to come before the sink is read.
    if (av_buffersrc_add_frame(source, nullptr) < 0 ||
        av_buffersink_get_frame(sink, palette.get()) < 0) {
        outcome.error = QStringLiteral("cannot make the GIF's palette");
        return nullptr;
    }
    return palette;
}

// The file being written: the gif encoder and muxer, looping forever.
class GifFile {
public:
    // The order matters: the encoder is opened first because the stream's parameters are copied
    // from it, and the stream and file must exist before the header is written. After a false
    // return the handles free whatever was set up.
    bool open(const QString &path, QSize size, QString *error) {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
        encoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!encoder_) {
            *error = QStringLiteral("no GIF encoder");
            return false;
        }
        encoder_->width = size.width();
        encoder_->height = size.height();
        // Palette indexes with a colour table, the form in which paletteuse delivers its pictures.
        encoder_->pix_fmt = AV_PIX_FMT_PAL8;
        encoder_->time_base = kGifTimeBase;
        encoder_->sample_aspect_ratio = AVRational{1, 1};
        if (const int code = avcodec_open2(encoder_.get(), codec, nullptr); code < 0) {
            *error = failure(QStringLiteral("cannot start the GIF encoder"), code);
            return false;
        }
        AVFormatContext *raw = nullptr;
        const QByteArray name = QFile::encodeName(path);
        if (avformat_alloc_output_context2(&raw, nullptr, "gif", name.constData()) < 0 || !raw) {
            *error = QStringLiteral("no GIF muxer");
            return false;
        }
        // Owned from here on, so the early returns below free the context and close the file if it
        // was opened.
        output_.reset(raw);
        AVStream *stream = avformat_new_stream(output_.get(), nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder_.get()) < 0) {
            *error = QStringLiteral("cannot add the GIF's picture stream");
            return false;
        }
        // This is a request that the muxer may change while writing the header, which is why
        // encode rescales each packet's times.
        stream->time_base = kGifTimeBase;
        if (const int code = avio_open(&output_->pb, name.constData(), AVIO_FLAG_WRITE); code < 0) {
            *error = failure(QStringLiteral("cannot open %1").arg(path), code);
            return false;
        }
        // loop 0: the NETSCAPE2.0 block that repeats forever; the last picture shown one second
        // like the others.
        Dictionary options;
        options.set("loop", "0");
        options.set("final_delay", "100");
        if (const int code = avformat_write_header(output_.get(), options.address()); code < 0) {
            *error = failure(QStringLiteral("cannot write the GIF header"), code);
            return false;
        }
        // From here on a trailer may be written; finish refuses to write one without a header.
        headerWritten_ = true;
        return true;
    }

    // Encodes a paletted frame, or drains the encoder with null.
    bool encode(const AVFrame *frame, QString *error) {
        // One frame may yield no packet or several, so the loop takes packets until the encoder
        // wants more input (EAGAIN) or is fully drained (EOF). Both count as success. After the
        // null frame no further picture can be sent.
        if (const int code = avcodec_send_frame(encoder_.get(), frame); code < 0) {
            *error = failure(QStringLiteral("cannot encode a GIF picture"), code);
            return false;
        }
        for (;;) {
            const int code = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return true;
            if (code < 0) {
                *error = failure(QStringLiteral("cannot encode a GIF picture"), code);
                return false;
            }
            packet_->stream_index = 0;
            av_packet_rescale_ts(packet_.get(), encoder_->time_base,
                                 output_->streams[0]->time_base);
            if (const int written = av_write_frame(output_.get(), packet_.get()); written < 0) {
                *error = failure(QStringLiteral("cannot write the GIF"), written);
                return false;
            }
            // av_write_frame leaves the packet with its caller, so its data is released here
            // before packet_ is used again.
            av_packet_unref(packet_.get());
        }
    }

    // The trailer goes out through the open file, so it comes before the close. The close is
    // checked too, since buffered bytes may reach the disk only then. It also clears pb, so the
    // deleter of output_ does not close the file twice.
    bool finish(QString *error) {
        if (!headerWritten_)
            return false;
        if (const int code = av_write_trailer(output_.get()); code < 0) {
            *error = failure(QStringLiteral("cannot finish the GIF"), code);
            return false;
        }
        if (const int code = avio_closep(&output_->pb); code < 0) {
            *error = failure(QStringLiteral("cannot finish the GIF"), code);
            return false;
        }
        return true;
    }

private:
    CodecContext encoder_;
    OutputContext output_;
    Packet packet_ = makePacket();
    bool headerWritten_ = false;
};

} // namespace

// Decodes the video twice, since the palette needs the colours of all pictures before the first
// can be mapped. The passes must agree on picture size and count, and outcome.ok is set only once
// both match and the file is closed.
GifOutcome writeAnimatedGif(const GifJob &job) {
    quietLibraryLog();
    GifOutcome outcome;
    ImageGenerator generator(job.sourcePath);
    // Set before makePalette copies the generator, so that both passes can be cancelled.
    generator.setCancelFlag(job.cancelled);
    QSize size;
    int frames = 0;
    const Frame palette = makePalette(generator, &size, &frames, outcome, job.progress);
    if (!palette)
        return outcome;

    // The second pass: the pictures again, each mapped onto the palette and encoded.
    FilterGraph graph(avfilter_graph_alloc());
    AVFilterContext *source =
        addFilter(graph.get(), "buffer", "in", bufferArguments(size), &outcome.error);
    AVFilterContext *paletteSource =
        source ? addFilter(graph.get(), "buffer", "palette",
                           bufferArguments(QSize(palette->width, palette->height)), &outcome.error)
               : nullptr;
    AVFilterContext *use =
        paletteSource ? addFilter(graph.get(), "paletteuse", "use", {}, &outcome.error) : nullptr;
    AVFilterContext *sink =
        use ? addFilter(graph.get(), "buffersink", "out", {}, &outcome.error) : nullptr;
    // paletteuse takes the pictures on its input 0 and the palette on its input 1.
    if (!sink || avfilter_link(source, 0, use, 0) < 0 ||
        avfilter_link(paletteSource, 0, use, 1) < 0 || avfilter_link(use, 0, sink, 0) < 0 ||
        avfilter_graph_config(graph.get(), nullptr) < 0) {
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("cannot set up the palette filters");
        return outcome;
    }
    // The palette is stamped 0 to be there for the first picture. Ending its input at once tells
    // paletteuse that no other follows, and it keeps using this one.
    palette->pts = 0;
    if (av_buffersrc_add_frame(paletteSource, palette.get()) < 0 ||
        av_buffersrc_add_frame(paletteSource, nullptr) < 0) {
        outcome.error = QStringLiteral("cannot use the GIF's palette");
        return outcome;
    }

    // Opening creates or empties the output file, so it waits until the palette and the filters
    // are ready.
    GifFile file;
    if (!file.open(job.outputPath, size, &outcome.error))
        return outcome;
    Frame mapped = makeFrame();
    // Encodes whatever the graph has ready. EAGAIN (it needs another picture) and EOF (it is
    // finished) both return true; false means outcome.error is set.
    const auto drain = [&]() {
        for (;;) {
            const int code = av_buffersink_get_frame(sink, mapped.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return true;
            if (code < 0) {
                outcome.error =
                    failure(QStringLiteral("cannot map a picture onto the palette"), code);
                return false;
            }
            const bool encoded = file.encode(mapped.get(), &outcome.error);
            // Released before the result is looked at, so mapped is empty for the next round
            // either way.
            av_frame_unref(mapped.get());
            if (!encoded)
                return false;
            ++outcome.frames;
        }
    };
    double duration = 0;
    // The graph and encoder are fixed to the first pass's size, so a different size now ends the
    // pass before any picture.
    generator.setOpened([&](const VideoPictureFacts &facts) {
        duration = facts.duration;
        return facts.displayedSize == size;
    });
    const ImageGenerationOutcome generated =
        generateImages(generator, 1.0, [&](const QImage &image, int index, double seconds) {
            Frame frame = frameOf(image, size, index * kFrameTicks);
            // No push flag is needed here, unlike in the first pass: drain pulls at the sink right
            // after each picture.
            if (!frame || av_buffersrc_add_frame(source, frame.get()) < 0) {
                outcome.error = QStringLiteral("cannot map a picture onto the palette");
                return false;
            }
            // The second half of the progress: 30 seconds into a 60 second video reports 0.75.
            if (job.progress && duration > 0)
                job.progress(0.5 + 0.5 * std::min(1.0, seconds / duration));
            return drain();
        });
    if (!generated.ok) {
        outcome.cancelled = generated.cancelled;
        // The picture callback stores an error whenever it stops the pass, so a stop without one
        // comes from the size check above.
        if (outcome.error.isEmpty())
            outcome.error = generated.stopped
                                ? QStringLiteral("the video changed while it was read")
                                : generated.error;
        return outcome;
    }
    // The stages are flushed in the order of the data: the graph's remaining pictures, the
    // encoder's remaining packets, then the trailer.
    if (av_buffersrc_add_frame(source, nullptr) < 0 || !drain() ||
        !file.encode(nullptr, &outcome.error) || !file.finish(&outcome.error))
        return outcome;
    if (outcome.frames != frames) {
        outcome.error =
            QStringLiteral("the GIF has %1 pictures of %2").arg(outcome.frames).arg(frames);
        return outcome;
    }
    outcome.size = size;
    outcome.ok = true;
    // Sampled times lie below the duration, so the passes stay under 1.0 and it is reported only
    // on success.
    if (job.progress)
        job.progress(1.0);
    return outcome;
}

} // namespace media::ffmpeg
