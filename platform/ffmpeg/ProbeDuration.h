#pragma once

#include <QtGlobal>

struct AVFormatContext;
struct AVStream;

namespace media::ffmpeg {

// avformat_open_input for the probes, with a read budget the probe can set on the context: a
// read past it stops (the packet read fails), so that a probe of a damaged or sparse file (a
// parser that gathers tens of megabytes of zeros into one packet) takes no more memory than
// the bytes it means to look at. Opened without a budget.
int openProbeInput(AVFormatContext **context, const char *name);

// A cover picture attached to the file as a video stream of one frame.
bool isAttachedPicture(const AVStream *stream);

// The length in seconds of a probed file, found without decoding: the container's duration, else
// the longest stream, else the bytes after the headers at the constant bit rate (the container's,
// an audio stream's, or `fallbackBitRate`), else the rate of the first packets (ADTS AAC, AC-3).
// 0 when nothing tells.
double probedDuration(AVFormatContext *context, qint64 fileSize, qint64 fallbackBitRate = 0);

} // namespace media::ffmpeg
