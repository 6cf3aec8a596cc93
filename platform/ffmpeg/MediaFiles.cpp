/*
 * Opens and probes media sources through libavformat, finds their picture and sound streams, and
 * holds an output file from creation to closing. An output has a fixed order of use: create, then
 * adding streams to its context, writeHeader, write for the packets, and finish. headerWritten_
 * lets finish write a trailer, and finished_ decides whether the destructor keeps the file or
 * deletes it.
 */
#include "platform/ffmpeg/MediaFiles.h"

#include <algorithm>

#include "platform/ffmpeg/PresetTable.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/FileTypes.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
}

#include <QFile>

namespace media::ffmpeg {

InputContext openInput(const QString &path, bool generateMissingTimestamps, QString *error) {
    AVFormatContext *raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int code = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    // On failure libavformat has freed the context itself, so nothing is owned until the
    // InputContext below takes it; from there an early return closes the source too.
    if (code < 0) {
        *error = failure(QStringLiteral("cannot open %1").arg(path), code);
        return nullptr;
    }
    InputContext input(raw);
    // AVI and raw streams may carry decoding times only; stream copy needs presentation times.
    if (generateMissingTimestamps)
        input->flags |= AVFMT_FLAG_GENPTS;
    // Some containers reveal sizes and rates only in their packets, so a few are read ahead here;
    // they are buffered and still come out of the first reads.
    code = avformat_find_stream_info(input.get(), nullptr);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot read the streams of %1").arg(path), code);
        return nullptr;
    }
    return input;
}

int firstVideoStream(const AVFormatContext *input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        // Cover art is stored as a video stream too, so the type alone would take a song's artwork
        // for its video.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

int firstAudioStream(const AVFormatContext *input) {
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    return -1;
}

int64_t startOffset(const AVFormatContext *input, AVRational timeBase) {
    if (input->start_time == AV_NOPTS_VALUE)
        return 0;
    // The container's start time counts in microseconds: 1400000 becomes 126000 in a time base of
    // 1/90000.
    return av_rescale_q(input->start_time, AV_TIME_BASE_Q, timeBase);
}

namespace {

const AVOutputFormat *chooseMuxer(const TranscodeJob &job, QString *error) {
    if (!job.fileType.isEmpty()) {
        const FileType *container = fileTypeWithId(job.fileType);
        if (!container) {
            *error = QStringLiteral("unsupported output file type %1").arg(job.fileType);
            return nullptr;
        }
        return av_guess_format(container->muxer, nullptr, nullptr);
    }
    const QByteArray name = QFile::encodeName(job.outputPath);
    if (const AVOutputFormat *guessed = av_guess_format(nullptr, name.constData(), nullptr))
        return guessed;
    const bool audioOnly = job.preset == QLatin1String(AVAssetExportPresetAppleM4A);
    return av_guess_format(audioOnly ? "ipod" : "mp4", nullptr, nullptr);
}

} // namespace

std::unique_ptr<OutputFile> OutputFile::create(const TranscodeJob &job, QString *error) {
    const AVOutputFormat *muxer = chooseMuxer(job, error);
    if (!muxer)
        return nullptr;
    AVFormatContext *raw = nullptr;
    const QByteArray name = QFile::encodeName(job.outputPath);
    int code = avformat_alloc_output_context2(&raw, muxer, nullptr, name.constData());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot create the %1 container").arg(muxer->name), code);
        return nullptr;
    }
    OutputContext context(raw);
    // Muxers with this flag do their own output and leave pb null. For the others the file is
    // created or emptied here; if that fails no OutputFile exists yet, so nothing at the path is
    // removed.
    if (!(muxer->flags & AVFMT_NOFILE)) {
        code = avio_open(&context->pb, name.constData(), AVIO_FLAG_WRITE);
        if (code < 0) {
            *error = failure(QStringLiteral("cannot write %1").arg(job.outputPath), code);
            return nullptr;
        }
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(context), job.outputPath));
}

OutputFile::OutputFile(OutputContext context, QString path)
    : context_(std::move(context)), path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (finished_)
        return;
    context_.reset(); // closes the file before it is removed
    QFile::remove(path_);
}

void OutputFile::copyMetadata(const AVFormatContext *input) {
    av_dict_copy(&context_->metadata, input->metadata, 0);
    // The source's brands describe the source's container, not ours.
    for (const char *key : {"major_brand", "minor_version", "compatible_brands", "encoder"})
        av_dict_set(&context_->metadata, key, nullptr, 0);
}

bool OutputFile::writeHeader(bool optimizeForNetworkUse, QString *error) {
    Dictionary options;
    const char *muxer = context_->oformat->name;
    const bool quickTimeFamily = !qstrcmp(muxer, "mp4") || !qstrcmp(muxer, "mov") ||
                                 !qstrcmp(muxer, "ipod") || !qstrcmp(muxer, "3gp");
    // The plus sign adds faststart to the muxer's default flags instead of replacing them.
    if (quickTimeFamily && optimizeForNetworkUse)
        options.set("movflags", "+faststart");
    // The muxer may settle on other stream time bases than the caller asked for, so write reads
    // the stream's time base for each packet rather than relying on an earlier value.
    const int code = avformat_write_header(context_.get(), options.address());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot write the %1 header").arg(muxer), code);
        return false;
    }
    headerWritten_ = true;
    return true;
}

bool OutputFile::write(AVPacket *packet, AVRational timeBase, QString *error) {
    AVStream *stream = context_->streams[packet->stream_index];
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    packet->pos = -1;
    if (!(context_->oformat->flags & AVFMT_NOTIMESTAMPS) && packet->dts != AV_NOPTS_VALUE) {
        // Sized on first use because streams are added after create; AV_NOPTS_VALUE marks a stream
        // that has had no decoding time yet.
        if (lastDecodeTime_.size() < context_->nb_streams)
            lastDecodeTime_.resize(context_->nb_streams, AV_NOPTS_VALUE);
        int64_t &last = lastDecodeTime_[size_t(packet->stream_index)];
        if (last != AV_NOPTS_VALUE) {
            // Strict muxers need a decoding time above the last one, the others accept an equal
            // one. With 1000 written last and a packet whose two times are both 1000, a strict
            // muxer gets 1001 for both. The presentation time is raised too so that it does not
            // fall behind the decoding time; one already ahead, say 3000, stays.
            const int64_t least = last + ((context_->oformat->flags & AVFMT_TS_NONSTRICT) ? 0 : 1);
            if (packet->dts < least) {
                if (packet->pts != AV_NOPTS_VALUE && packet->pts >= packet->dts)
                    packet->pts = std::max(packet->pts, least);
                packet->dts = least;
            }
        }
        last = packet->dts;
    }
    const int code = av_interleaved_write_frame(context_.get(), packet);
    if (code < 0) {
        *error = failure(QStringLiteral("cannot write to %1").arg(path_), code);
        return false;
    }
    return true;
}

bool OutputFile::finish(QString *error) {
    if (!headerWritten_) {
        *error = QStringLiteral("nothing was written");
        return false;
    }
    int code = av_write_trailer(context_.get());
    if (code < 0) {
        *error = failure(QStringLiteral("cannot finish %1").arg(path_), code);
        return false;
    }
    // Writes are buffered, so a full disk may show only at this flush. The error has to be read
    // before the context closes, and returning here leaves finished_ false, so the destructor
    // removes the file.
    if (context_->pb) {
        avio_flush(context_->pb);
        code = context_->pb->error;
        if (code < 0) {
            *error = failure(QStringLiteral("cannot finish %1").arg(path_), code);
            return false;
        }
    }
    context_.reset();
    finished_ = true;
    return true;
}

void copyStreamProperties(const AVStream *source, AVStream *output, bool allSideData,
                          bool displayMatrix) {
    av_dict_copy(&output->metadata, source->metadata, 0);
    av_dict_set(&output->metadata, "encoder", nullptr, 0);
    output->disposition = source->disposition;
    for (int i = 0; i < source->nb_side_data; ++i) {
        const AVPacketSideData &side = source->side_data[i];
        // The two flags filter separately: allSideData false keeps just the display matrix, and
        // displayMatrix false drops it in either case, so false for both copies no side data.
        if (!allSideData && side.type != AV_PKT_DATA_DISPLAYMATRIX)
            continue;
        if (!displayMatrix && side.type == AV_PKT_DATA_DISPLAYMATRIX)
            continue;
        // The muxer reads the display matrix from here and writes it into the track header.
        uint8_t *copy = av_stream_new_side_data(output, side.type, side.size);
        if (copy)
            memcpy(copy, side.data, side.size);
    }
}

} // namespace media::ffmpeg
