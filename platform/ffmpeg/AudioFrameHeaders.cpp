/*
 * Works out rates, frame lengths and durations from the headers of MPEG audio and ADTS AAC,
 * without decoding any sound. One decoder of four-byte MPEG headers, parseHeader, serves the
 * search for the first frame, the bit rate comparison and the running frame counter; each reaches
 * the next header by adding the current frame's length. The header that the search returns is what
 * the bit rate comparison and the check of the frame count take. MpegFrameCounter alone keeps
 * state between calls.
 */
#include "platform/ffmpeg/AudioFrameHeaders.h"

#include <QtEndian>

// MPEG audio frame headers: ISO/IEC 11172-3 2.4.1.3 and 13818-3 2.4.2.3; the Xing/Info header
// (LAME's "Mp3 info tag" documentation) sits after the side information of the first frame, the
// VBRI header (Fraunhofer) 32 bytes after the frame header. ADTS: ISO/IEC 13818-7 6.2.
namespace media::ffmpeg {
namespace {

// Kilobits per second by [MPEG-1 or the later versions][layer I, II, III][four-bit index from the
// header]. Index 0 means free format and leaves the bit rate at 0; parseHeader refuses index 15
// before the lookup.
constexpr int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

struct Parsed {
    MpegAudioHeader header;
    int version = 0;   // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer = 0;     // 3: layer I, 2: II, 1: III
    qint64 length = 0; // of the frame in bytes; 0 for free format
};

// A match needs eleven set sync bits and no reserved value in the other fields. FF FB 90 00 gives
// version 3 and layer bits 1 (MPEG-1 layer III), index 9 for 128 kbit/s, and 44100 Hz, so the
// length is 144 * 128000 / 44100 = 417 bytes, or 418 with the padding bit.
std::optional<Parsed> parseHeader(const QByteArray &bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size())
        return std::nullopt;
    const auto b = [&bytes, at](int k) { return static_cast<quint8>(bytes[at + k]); };
    if (b(0) != 0xff || (b(1) & 0xe0) != 0xe0)
        return std::nullopt;
    Parsed p;
    p.version = (b(1) >> 3) & 3;
    p.layer = (b(1) >> 1) & 3;
    const int bitRateIndex = b(2) >> 4;
    const int rateIndex = (b(2) >> 2) & 3;
    if (p.version == 1 || p.layer == 0 || bitRateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const int divisor = p.version == 3 ? 1 : (p.version == 2 ? 2 : 4);
    const bool mpeg1 = p.version == 3;
    MpegAudioHeader &h = p.header;
    h.offset = at;
    h.layer = 4 - p.layer;
    h.sampleRate = kSampleRates[rateIndex] / divisor;
    h.channels = (b(3) >> 6) == 3 ? 1 : 2;
    h.bitRate = static_cast<qint64>(kBitRates[mpeg1 ? 0 : 1][3 - p.layer][bitRateIndex]) * 1000;
    h.samplesPerFrame = p.layer == 3 ? 384 : (p.layer == 1 && !mpeg1 ? 576 : 1152);
    const int padding = (b(2) >> 1) & 1;
    if (h.bitRate > 0) {
        p.length = p.layer == 3 ? (12 * h.bitRate / h.sampleRate + padding) * 4
                                : h.samplesPerFrame / 8 * h.bitRate / h.sampleRate + padding;
    }
    return p;
}

// The frame and byte counts of a Xing/Info or VBRI header in the frame that `p` starts.
void readFrameCounts(const QByteArray &bytes, const Parsed &p, MpegAudioHeader &header) {
    const qsizetype at = p.header.offset;
    if (p.layer == 1) {
        // Side information: 32 or 17 bytes (MPEG-1 stereo or mono), 17 or 9 (MPEG-2 and 2.5).
        const bool mono = p.header.channels == 1;
        const int side = p.version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        const qsizetype xing = at + 4 + side;
        if (xing + 12 <= bytes.size()) {
            const QByteArray id = bytes.mid(xing, 4);
            if (id == "Xing" || id == "Info") {
                header.constantBitRateTag = id == "Info";
                const quint32 flags = qFromBigEndian<quint32>(bytes.constData() + xing + 4);
                // The fields follow each other without gaps: the byte count sits at offset 12
                // after a frame count, else at 8. It needs its own bounds check, as xing + 12
                // covers one field only.
                qsizetype field = xing + 8;
                if (flags & 1) {
                    header.frameCount = qFromBigEndian<quint32>(bytes.constData() + field);
                    field += 4;
                }
                if ((flags & 2) && field + 4 <= bytes.size())
                    header.byteCount = qFromBigEndian<quint32>(bytes.constData() + field);
                return;
            }
        }
    }
    const qsizetype vbri = at + 4 + 32;
    if (vbri + 18 <= bytes.size() && bytes.mid(vbri, 4) == "VBRI") {
        header.byteCount = qFromBigEndian<quint32>(bytes.constData() + vbri + 10);
        header.frameCount = qFromBigEndian<quint32>(bytes.constData() + vbri + 14);
    }
}

} // namespace

qint64 id3TagSize(const QByteArray &header) {
    if (header.size() < 10 || !header.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (static_cast<quint8>(header[i]) & 0x80)
            return 0; // sizes are synchsafe
        // Each byte holds seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, and the tag takes 267
        // bytes with its header.
        size = (size << 7) | static_cast<quint8>(header[i]);
    }
    return 10 + size + ((static_cast<quint8>(header[5]) & 0x10) ? 10 : 0);
}

std::optional<MpegAudioHeader> firstMpegAudioHeader(const QByteArray &bytes) {
    for (qsizetype i = 0; i + 4 <= bytes.size(); ++i) {
        const std::optional<Parsed> p = parseHeader(bytes, i);
        if (!p)
            continue;
        // A sync pattern inside other data is no frame: the next header must follow where this
        // frame ends, when the bytes reach that far.
        if (p->length > 0 && i + p->length + 4 <= bytes.size() &&
            !parseHeader(bytes, i + p->length))
            continue;
        MpegAudioHeader header = p->header;
        readFrameCounts(bytes, *p, header);
        return header;
    }
    return std::nullopt;
}

// Looks at 64 frames at most. `header` must come from the same bytes, as its offset is the
// starting point. Running out of bytes or meeting a free format frame counts as no change.
bool bitRateVaries(const QByteArray &bytes, const MpegAudioHeader &header) {
    qsizetype at = header.offset;
    for (int i = 0; i < 64; ++i) {
        const std::optional<Parsed> p = parseHeader(bytes, at);
        if (!p || p->length <= 0)
            return false;
        if (p->header.bitRate != header.bitRate)
            return true;
        at += p->length;
    }
    return false;
}

// A piece may end anywhere: skip_ remembers how much of a frame is still to pass, and carry_ holds
// up to three bytes of a cut header. With a 417-byte frame and pieces of 200 bytes, skip_ falls to
// 217, then to 17, and the next header is read 17 bytes into the third piece.
void MpegFrameCounter::feed(const QByteArray &bytes) {
    if (stopped_)
        return;
    QByteArray data = carry_ + bytes;
    carry_.clear();
    qsizetype at = 0;
    while (!stopped_) {
        if (skip_ > 0) {
            const qint64 step = qMin<qint64>(skip_, data.size() - at);
            skip_ -= step;
            at += step;
            if (skip_ > 0)
                return;
        }
        if (data.size() - at < 4) {
            carry_ = data.mid(at);
            return;
        }
        const std::optional<Parsed> p = parseHeader(data, at);
        if (!p || p->length <= 4) {
            stopped_ = true;
            return;
        }
        ++frames_;
        seconds_ += static_cast<double>(p->header.samplesPerFrame) / p->header.sampleRate;
        skip_ = p->length;
    }
}

std::optional<AdtsFacts> adtsFacts(const QByteArray &bytes, qint64 audioSize) {
    static constexpr int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                       22050, 16000, 12000, 11025, 8000,  7350};
    AdtsFacts facts;
    qsizetype pos = 0;
    qint64 frames = 0;
    while (pos + 7 <= bytes.size() && frames < 1024) {
        const auto b = [&bytes, pos](int k) { return static_cast<quint8>(bytes[pos + k]); };
        // The mask leaves out the MPEG version and the checksum bit but demands that both layer
        // bits be 0, which sets ADTS apart from MPEG audio headers.
        if (b(0) != 0xff || (b(1) & 0xf6) != 0xf0)
            break;
        const int rateIndex = (b(2) >> 2) & 0x0f;
        const int length = ((b(3) & 0x03) << 11) | (b(4) << 3) | (b(5) >> 5);
        if (rateIndex >= 13 || length < 7)
            break;
        facts.sampleRate = kRates[rateIndex];
        facts.channels = ((b(2) & 0x01) << 2) | (b(3) >> 6);
        frames += (b(6) & 0x03) + 1; // raw data blocks of 1024 samples each
        pos += length;
    }
    if (frames == 0 || facts.sampleRate == 0 || pos <= 0)
        return std::nullopt;
    const double seconds = static_cast<double>(frames) * 1024 / facts.sampleRate;
    // 48 blocks at 48000 Hz last 1.024 s; if they took 16384 bytes, that is 16000 bytes per
    // second, and an audioSize of 1600000 gives 100 s.
    facts.duration = static_cast<double>(audioSize) * seconds / static_cast<double>(pos);
    return facts;
}

// A header without a count passes, a count of 0 does not. 2400 bytes allow at most 100 frames.
bool frameCountFits(const MpegAudioHeader &header, qint64 audioBytes) {
    constexpr qint64 kShortestFrame = 24;
    return !header.frameCount ||
           (*header.frameCount > 0 && *header.frameCount <= audioBytes / kShortestFrame);
}

} // namespace media::ffmpeg
