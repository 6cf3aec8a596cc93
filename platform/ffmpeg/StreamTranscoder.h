#pragma once

#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/MediaFiles.h"
#include "platform/ffmpeg/PresetTable.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/Transcoder.h"

#include <QString>

#include <memory>
#include <optional>

struct AVAudioFifo;
class QImage;

namespace media::ffmpeg {

// Re-encodes one source stream into one output stream: decoder, a filter graph that trims to the
// time range and brings the pictures or samples into the encoder's form (size, pixel format,
// sample rate, channels), and the encoder. Video goes to H.264 through libx264, audio to AAC.
class StreamTranscoder {
public:
    struct Settings {
        const EncodingPreset *preset = nullptr;
        std::optional<TimeRange> timeRange;
        int64_t startOffset = 0; // the source's start time, in the stream's time base
        int decoderThreads = 0;  // 0: as many frame threads as the machine has
        // Edit filters (built from numbers by the caller), after the preset's own fitting and
        // before the encoder's pixel or sample format.
        QString editFilters;
        // The frame rate the encoder is told of; {0, 0}: what the filters say.
        AVRational frameRate{0, 0};
        bool keepDisplayMatrix = true; // false when the filters turned the pictures upright
        // A picture laid over every frame by the "overlay" filter at (x, y).
        const OverlayImage *overlay = nullptr;
        // One encoder over several sources in turn (merging): see beginSegment.
        bool continuous = false;
    };

    // Sets up the three stages and adds the output stream; null with `error` set on failure.
    static std::unique_ptr<StreamTranscoder> create(AVFormatContext *input, int streamIndex,
                                                    OutputFile &output, const Settings &settings,
                                                    QString *error);
    ~StreamTranscoder();
    StreamTranscoder(const StreamTranscoder &) = delete;
    StreamTranscoder &operator=(const StreamTranscoder &) = delete;

    int sourceIndex() const { return sourceIndex_; }
    // True once the end of the time range has passed through the filters: later packets of
    // this stream are not needed.
    bool done() const { return done_; }

    // Feeds one source packet (null flushes at the end of the source).
    bool send(const AVPacket *packet, QString *error);

    // Merging. A continuous transcoder has one encoder and one output stream for the whole
    // output, fed by one source after another: each segment gets its own decoder and filters
    // (`chain` ends in the encoder's size, rate and format, the same for every segment), and its
    // timestamps are placed from `startSeconds` to `endSeconds` of the output. Without an input
    // the chain is a generated source (black picture, silence). The encoder opens with the first
    // segment.
    static std::unique_ptr<StreamTranscoder> createContinuous(AVMediaType type, OutputFile &output,
                                                              const Settings &settings);
    bool beginSegment(AVFormatContext *input, int streamIndex, const QString &chain,
                      double startSeconds, double endSeconds, QString *error);
    // Drains the segment's decoder and filters (for a generated segment: runs it).
    bool endSegment(QString *error);
    // Drains the encoder at the end of the output.
    bool finishStream(QString *error);

private:
    StreamTranscoder() = default;
    bool openDecoder(AVFormatContext *input, int streamIndex, const Settings &settings,
                     QString *error);
    bool buildVideoFilters(const Settings &settings, QString *error);
    bool buildAudioFilters(const Settings &settings, QString *error);
    bool buildFilters(const char *sourceFilter, const QString &sourceArguments,
                      const char *sinkFilter, const QString &chain, QString *error,
                      const OverlayImage *overlay = nullptr);
    bool buildGenerated(const char *sinkFilter, const QString &chain, QString *error);
    bool feedOverlay(const QImage &mark, AVFilterContext *source, QString *error);
    bool encodeQueued(int samples, QString *error);
    bool writeEncoded(AVFrame *frame, QString *error);
    bool encodeContinuous(AVFrame *frame, QString *error);
    bool openVideoEncoder(const Settings &settings, QString *error);
    bool openAudioEncoder(const Settings &settings, QString *error);
    bool addOutputStream(QString *error);

    bool decodeAvailable(QString *error);
    bool filterAvailable(bool flushing, QString *error);
    bool encode(AVFrame *frame, QString *error);

    AVStream *source_ = nullptr;
    int sourceIndex_ = -1;
    int64_t startOffset_ = 0;
    OutputFile *output_ = nullptr;
    AVStream *outputStream_ = nullptr;
    CodecContext decoder_;
    CodecContext encoder_;
    FilterGraph graph_;
    AVFilterContext *bufferSource_ = nullptr; // owned by graph_
    AVFilterContext *bufferSink_ = nullptr;   // owned by graph_
    Frame decoded_;
    Frame filtered_;
    Packet encoded_;
    int targetSampleRate_ = 0;
    bool done_ = false;
    bool flushed_ = false;
    Settings settings_;
    AVMediaType type_ = AVMEDIA_TYPE_UNKNOWN;
    // Merging: where the segment lies in the encoder's time base, the last timestamp given,
    // and the sound samples waiting for a whole encoder frame.
    int64_t segmentStart_ = 0;
    int64_t segmentEnd_ = 0;
    int64_t lastPts_ = INT64_MIN;
    int64_t samplesQueued_ = 0;
    struct FifoDeleter {
        void operator()(AVAudioFifo *fifo) const;
    };
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo_;
};

} // namespace media::ffmpeg
