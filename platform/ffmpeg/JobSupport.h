#pragma once

// What the transcoding jobs share: their outcomes, the path check, the progress meter and the
// encoder thread share.
#include "platform/ffmpeg/Handles.h"
#include "platform/media/Transcoder.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <optional>

namespace media::ffmpeg {

inline TranscodeOutcome failed(const QString &error) {
    return {false, false, error, {}};
}
inline TranscodeOutcome cancelledOutcome() {
    return {false, true, QStringLiteral("the export was cancelled"), {}};
}

inline bool isCancelled(const TranscodeJob &job) {
    return job.cancelled && job.cancelled->load();
}

// Refuses jobs that would write over their own source or write nowhere.
inline QString checkPaths(const TranscodeJob &job) {
    if (job.outputPath.isEmpty())
        return QStringLiteral("no output path");
    const QFileInfo source(job.sourcePath);
    if (!source.isFile())
        return QStringLiteral("the source %1 is not a file").arg(job.sourcePath);
    const QFileInfo output(job.outputPath);
    if (output.absoluteFilePath() == source.absoluteFilePath() ||
        (output.exists() && output.canonicalFilePath() == source.canonicalFilePath()))
        return QStringLiteral("the output %1 would replace its source").arg(job.outputPath);
    return {};
}

// Progress by the position of the packets read, over the part of the source being exported.
class ProgressMeter {
public:
    ProgressMeter(const TranscodeJob &job, const AVFormatContext *input) : report_(job.progress) {
        const double sourceDuration =
            input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
        start_ = job.timeRange ? std::max(0.0, job.timeRange->start) : 0;
        length_ = job.timeRange && job.timeRange->duration >= 0 ? job.timeRange->duration
                                                                : sourceDuration - start_;
        sourceStart_ =
            input->start_time == AV_NOPTS_VALUE ? 0 : double(input->start_time) / AV_TIME_BASE;
        if (report_)
            report_(0);
    }

    void packetRead(const AVPacket *packet, const AVStream *stream) {
        const int64_t timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (!report_ || length_ <= 0 || timestamp == AV_NOPTS_VALUE)
            return;
        const double seconds = timestamp * av_q2d(stream->time_base) - sourceStart_;
        const double fraction = std::clamp((seconds - start_) / length_, 0.0, 1.0);
        // Whole percents are enough for a progress bar and keep the callbacks few.
        if (fraction >= last_ + 0.01) {
            last_ = fraction;
            report_(fraction);
        }
    }

    void finished() {
        if (report_)
            report_(1.0);
    }

private:
    std::function<void(double)> report_;
    double start_ = 0;
    double length_ = 0;
    double sourceStart_ = 0;
    double last_ = 0;
};

// Moves the reading position to the start of the time range (to the key frame before it; the
// filters or the cut below drop what comes before the range).
inline void seekToRange(AVFormatContext *input, const std::optional<TimeRange> &range) {
    if (!range || range->start <= 0)
        return;
    int64_t target = int64_t(range->start * AV_TIME_BASE);
    if (input->start_time != AV_NOPTS_VALUE)
        target += input->start_time;
    avformat_seek_file(input, -1, INT64_MIN, target, target, 0);
}

// Several exports may encode at once (the export queue is as wide as the machine's cores). Every
// encoder gets libx264's own thread count, as the ffmpeg tool gives each of its encoders: a
// running libx264 cannot change its count, so an encoder sized to a share of the cores would
// leave cores idle once the others of its batch have ended; with the full count the encodes
// still running take the whole machine to the end of the batch. The decoders are what changes
// with the batch: one alone decodes on as many frame threads as the machine has (16 here), but
// when several encodes run, the encoders keep every core busy and a decoder needs four (each
// further frame thread costs time and a picture's memory: decoding a 720p clip takes a fifth
// more processor time on 16 threads than on four; four still decode a 1080p source faster than
// the low preset's encoder takes it, should that encode be the last of its batch). The count is
// taken from the encodes queued or running when the export starts, so the first of a batch
// already decodes on four.
inline std::atomic<int> runningEncodes{0};

class EncodeSlot {
public:
    explicit EncodeSlot(const TranscodeJob &job) : running_(++runningEncodes) {
        if (job.encodesOutstanding)
            sharing_ = std::max(running_, job.encodesOutstanding->load());
        else
            sharing_ = running_;
    }
    ~EncodeSlot() { --runningEncodes; }
    EncodeSlot(const EncodeSlot &) = delete;
    EncodeSlot &operator=(const EncodeSlot &) = delete;

    // The decoder threads for this export; 0 is FFmpeg's own choice.
    int decoderThreads() const { return decoderThreadsFor(sharing_); }

    // The decoder threads of one of `sharing` encodes running at once.
    static int decoderThreadsFor(int sharing) { return sharing <= 1 ? 0 : 4; }

private:
    int running_;
    int sharing_;
};

} // namespace media::ffmpeg
