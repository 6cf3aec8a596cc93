#pragma once

#include <cstdint>
#include <vector>

#include "platform/ffmpeg/Handles.h"
#include "platform/media/Transcoder.h"

#include <QString>

#include <memory>

namespace media::ffmpeg {

// A source opened for reading with its streams probed. Null and `error` set when the file is not
// a media file libavformat can read.
InputContext openInput(const QString &path, bool generateMissingTimestamps, QString *error);

// The source's first video stream that is not a cover picture, or -1.
int firstVideoStream(const AVFormatContext *input);
// The source's first audio stream, or -1.
int firstAudioStream(const AVFormatContext *input);

// Where the source's timestamps start (its start time), in `timeBase`: subtracted from every
// timestamp so that the output starts at 0 as the source's players show it.
int64_t startOffset(const AVFormatContext *input, AVRational timeBase);

// The file being written. The container comes from the job's file type (the muxer table of
// PresetTable.h); without a type, from the output path's extension, else MPEG-4 (or M4A for
// audio-only presets). Until finish() succeeds the file is partial, and destroying the object
// removes it, so a failed or cancelled job leaves nothing behind.
class OutputFile {
public:
    static std::unique_ptr<OutputFile> create(const TranscodeJob &job, QString *error);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    AVFormatContext *context() const { return context_.get(); }
    const AVOutputFormat *format() const { return context_->oformat; }
    bool needsGlobalHeaders() const { return context_->oformat->flags & AVFMT_GLOBALHEADER; }

    // The source's container metadata (title, artist, creation time ...) for the output; the
    // source's brand entries are left for the muxer to write its own.
    void copyMetadata(const AVFormatContext *input);

    // Writes the header: for the QuickTime family with `optimizeForNetworkUse` the muxer moves
    // the movie box in front of the media data when the file is finished (faststart).
    bool writeHeader(bool optimizeForNetworkUse, QString *error);
    // Writes one packet, already in the output stream's index; timestamps in `timeBase`. A
    // decoding time that does not move forward (a source whose sound has two packets at one
    // time) is moved just past the stream's last one, as the ffmpeg tool does, since the
    // MPEG-4 muxer refuses it.
    bool write(AVPacket *packet, AVRational timeBase, QString *error);
    bool finish(QString *error);

private:
    OutputFile(OutputContext context, QString path);
    OutputContext context_;
    QString path_;
    std::vector<int64_t> lastDecodeTime_; // per output stream, in its time base
    bool headerWritten_ = false;
    bool finished_ = false;
};

// The metadata and side data of a source stream that belong with it in any output: its
// language and handler name, its disposition, and the display matrix that makes a phone video
// play upright.
// `displayMatrix` false leaves the matrix out (the pictures were turned upright already).
void copyStreamProperties(const AVStream *source, AVStream *output, bool allSideData,
                          bool displayMatrix = true);

} // namespace media::ffmpeg
