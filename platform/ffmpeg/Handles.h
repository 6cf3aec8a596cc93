#pragma once

// Owning handles for the FFmpeg objects the transcoder uses, and the translation of FFmpeg's
// error codes into our error texts. Every handle is a std::unique_ptr with the library's own
// free function as its deleter, so that no code path pairs an alloc with a free by hand.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

#include <QString>

#include <memory>

namespace media::ffmpeg {

struct InputContextDeleter {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
// An output context also owns its file handle when one was opened.
struct OutputContextDeleter {
    void operator()(AVFormatContext *context) const {
        if (!context)
            return;
        if (context->oformat && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph *graph) const { avfilter_graph_free(&graph); }
};
struct FilterInOutDeleter {
    void operator()(AVFilterInOut *inOut) const { avfilter_inout_free(&inOut); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};

using InputContext = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using OutputContext = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using FilterGraph = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using FilterInOut = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;

// A dictionary filled by av_dict_set: the library frees and replaces the pointer as it goes, so
// it is held as a raw pointer inside a small owner that frees whatever is left at the end.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&dictionary_); }
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    void set(const char *key, const char *value) { av_dict_set(&dictionary_, key, value, 0); }
    AVDictionary **address() { return &dictionary_; }

private:
    AVDictionary *dictionary_ = nullptr;
};

// "Invalid data found when processing input" and the like, for an FFmpeg error code.
QString errorText(int code);
// `what` followed by FFmpeg's text for `code`: "cannot open the source (No such file ...)".
QString failure(const QString &what, int code);

// Keeps the libraries' own progress and statistics lines off standard error (our failures are
// reported through TranscodeOutcome); their errors still show. Safe to call from any thread.
void quietLibraryLog();

Frame makeFrame();
Packet makePacket();

} // namespace media::ffmpeg
