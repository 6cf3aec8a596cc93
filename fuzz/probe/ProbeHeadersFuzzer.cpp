// The index probe's byte parsers on one input taken as the start of a file: the skip over its
// ID3v2 tags, then the MPEG audio and ADTS parsers on the bytes after them. The frame counter is
// fed the same bytes in pieces whose sizes the input's first byte chooses, and must count as it
// does when fed them whole.

#include "platform/ffmpeg/AudioFrameHeaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace media::ffmpeg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qint64 start = offsetAfterId3Tags(
        [&input](qint64 at) { return at < input.size() ? input.mid(at, 10) : QByteArray(); },
        input.size());
    if (start < 0 || start > input.size())
        std::abort();
    const QByteArray audio = input.mid(start);
    if (const auto header = firstMpegAudioHeader(audio)) {
        if (header->offset < 0 || header->offset + 4 > audio.size() || header->sampleRate <= 0)
            std::abort();
        (void)header->duration();
        bitRateVaries(audio, *header);
        MpegFrameCounter whole;
        whole.feed(audio.mid(header->offset));
        MpegFrameCounter pieces;
        const qsizetype step = 1 + (size ? data[0] % 64 : 0);
        for (qsizetype at = header->offset; at < audio.size() && !pieces.stopped(); at += step)
            pieces.feed(audio.mid(at, step));
        if (pieces.frames() != whole.frames())
            std::abort();
    }
    adtsFacts(audio, audio.size());
    return 0;
}
