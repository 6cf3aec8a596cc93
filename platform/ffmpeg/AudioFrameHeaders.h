#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The byte parsers of the index probe, on bytes read from the file's start: the skip over an
// ID3v2 tag at the front, the first MPEG audio frame header with its Xing, Info or VBRI frame
// count, and the facts of ADTS AAC headers. They use no FFmpeg, so that they are fuzzed alone
// (fuzz/probe).
namespace media::ffmpeg {

// Where the audio starts: after the ID3v2 tags at the front of `head` (10-byte header, synchsafe
// size, a 10-byte footer when its flag is set; stacked tags one after the other), else 0. Needs
// only the headers: `readAt(offset)` gives the 10 bytes at an offset.
template <typename ReadAt> qint64 offsetAfterId3Tags(ReadAt readAt, qint64 fileSize);
// The size of the ID3v2 tag that `header` (10 bytes) starts, header and footer included; 0 when
// it starts none.
qint64 id3TagSize(const QByteArray &header);

struct MpegAudioHeader {
    qint64 offset = 0; // of the frame within the bytes given
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0; // of this frame, bits per second
    int samplesPerFrame = 0;
    int layer = 0; // 1, 2 or 3
    // The frame count of a Xing, Info or VBRI header in this frame, and the duration it gives.
    std::optional<qint64> frameCount;
    // The byte count of that header (the audio's size as the encoder wrote it), and whether the
    // header is an Info one (LAME's name for the header of a constant bit rate file).
    std::optional<qint64> byteCount;
    bool constantBitRateTag = false;
    double duration() const {
        return frameCount && sampleRate > 0
                   ? static_cast<double>(*frameCount) * samplesPerFrame / sampleRate
                   : 0;
    }
};

// Whether the header's frame count fits the `audioBytes` after its tags: no MPEG audio frame is
// shorter than 24 bytes (MPEG-2 layer III at 8 kbit/s and 24 kHz), so a count that needs more
// bytes than the file has is damage, not a fact (a VBRI count of four billion in a 58-byte file).
bool frameCountFits(const MpegAudioHeader &header, qint64 audioBytes);

// The first MPEG audio frame header in `bytes` (ISO/IEC 11172-3, 13818-3) that the next frame
// header confirms, where the bytes hold the next one.
std::optional<MpegAudioHeader> firstMpegAudioHeader(const QByteArray &bytes);

// Whether the frames in `bytes` from `header` on change their bit rate (a variable bit rate file).
bool bitRateVaries(const QByteArray &bytes, const MpegAudioHeader &header);

// Counts the MPEG audio frames of a stream fed in pieces, from a frame header on: each frame's
// header gives its length and the next header follows it. Stops at the first bytes that are no
// frame header (tags at the end, damage).
class MpegFrameCounter {
public:
    void feed(const QByteArray &bytes);
    bool stopped() const { return stopped_; }
    double seconds() const { return seconds_; }
    qint64 frames() const { return frames_; }

private:
    QByteArray carry_;
    qint64 skip_ = 0; // bytes of the current frame still to come
    qint64 frames_ = 0;
    double seconds_ = 0;
    bool stopped_ = false;
};

// ADTS AAC (ISO/IEC 13818-7, 6.2): the first frames of `bytes` give the rate, the channels and
// the bytes per second; the `audioSize` bytes of audio are taken to run at that rate.
struct AdtsFacts {
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
};
std::optional<AdtsFacts> adtsFacts(const QByteArray &bytes, qint64 audioSize);

template <typename ReadAt> qint64 offsetAfterId3Tags(ReadAt readAt, qint64 fileSize) {
    qint64 offset = 0;
    for (int i = 0; i < 8; ++i) {
        const qint64 size = id3TagSize(readAt(offset));
        if (size == 0 || size > fileSize - offset)
            break;
        offset += size;
    }
    return offset;
}

} // namespace media::ffmpeg
