#pragma once

#include "platform/media/ExportTypes.h"
#include "platform/ffmpeg/Handles.h"
#include "platform/ffmpeg/MediaFiles.h"
#include "platform/ffmpeg/PresetTable.h"

#include <QString>

#include <memory>
#include <optional>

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
        int encoderThreads = 0;  // 0: as many as libx264 finds useful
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

private:
    StreamTranscoder() = default;
    bool openDecoder(AVFormatContext *input, int streamIndex, const Settings &settings, QString *error);
    bool buildVideoFilters(const Settings &settings, QString *error);
    bool buildAudioFilters(const Settings &settings, QString *error);
    bool buildFilters(const char *sourceFilter, const QString &sourceArguments,
                      const char *sinkFilter, const QString &chain, QString *error);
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
};

} // namespace media::ffmpeg
