// Feeds one input to the ID3v2 tag parser and to the AIFF and CAF chunk readers. The input is
// taken as is and, for the tag parser, also behind an ID3v2.3 and an ID3v2.4 header, so that the
// fuzzer reaches the frames without having to find a valid header first.

#include "platform/id3/Id3Tag.h"
#include "platform/media/AudioChunkReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray behindHeader(const QByteArray &frames, char version) {
    QByteArray tag("ID3", 3);
    tag.append(version).append('\0').append('\0');
    const auto size = static_cast<quint32>(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(static_cast<char>((size >> shift) & 0x7f));
    return tag + frames;
}

void readChunks(const QByteArray &bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    media::readAiffChunkItems(buffer);
    media::readCafChunkItems(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    id3::parseTag(input);
    id3::parseTag(behindHeader(input, 3));
    id3::parseTag(behindHeader(input, 4));
    readChunks(input);
    readChunks(QByteArray("FORM\x7f\xff\xff\xff"
                          "AIFF",
                          12) +
               input);
    readChunks(QByteArray("caff\x00\x01\x00\x00", 8) + input);
    return 0;
}
