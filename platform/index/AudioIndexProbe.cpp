#include "platform/index/AudioIndexProbe.h"

#include "platform/ffmpeg/AudioFrameHeaders.h"
#include "platform/id3/Id3Tag.h"
#include "platform/index/MetadataIndex.h"
#include "platform/media/ByteSource.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

// WAV: the RIFF and WAVE format chunks (Microsoft's Multimedia Programming Interface and Data
// Specifications 1.0, WAVEFORMATEXTENSIBLE); AIFF: Apple's Audio Interchange File Format 1.3 and
// AIFF-C; FLAC: the metadata blocks of the FLAC format (STREAMINFO, VORBIS_COMMENT); MP3: the first
// frame header with its Xing, Info or VBRI header (platform/ffmpeg/AudioFrameHeaders) and the
// album and date of the ID3v2 tag, else of the ID3v1 one. Where the headers leave a choice, the
// values are those libavformat's demuxers take.
namespace MetadataIndex {
namespace {

std::uint32_t le32(const char *p) {
    const auto *b = reinterpret_cast<const std::uint8_t *>(p);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}
std::uint16_t le16(const char *p) {
    const auto *b = reinterpret_cast<const std::uint8_t *>(p);
    return std::uint16_t(b[0] | (b[1] << 8));
}
std::uint32_t be32(const char *p) {
    const auto *b = reinterpret_cast<const std::uint8_t *>(p);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
           b[3];
}
std::uint16_t be16(const char *p) {
    const auto *b = reinterpret_cast<const std::uint8_t *>(p);
    return std::uint16_t((b[0] << 8) | b[1]);
}
std::uint32_t be24(const char *p) {
    const auto *b = reinterpret_cast<const std::uint8_t *>(p);
    return (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
}

// Up to `length` bytes at `offset` (fewer at the end of the source).
QByteArray readSome(const media::ByteSource &source, qint64 offset, qint64 length) {
    if (offset < 0 || std::uint64_t(offset) >= source.size() || length <= 0)
        return QByteArray();
    const std::uint64_t available =
        std::min<std::uint64_t>(std::uint64_t(length), source.size() - std::uint64_t(offset));
    bool ok = false;
    return source.read(std::uint64_t(offset), available, &ok);
}

// The container tags the index uses, as libavformat names them.
struct Tags {
    QString album, date, year;
};

void insertCommon(QVariantMap &found, const Tags &tags) {
    if (!tags.album.isEmpty())
        found.insert(QLatin1String(Album), tags.album);
    static const QRegularExpression leadingYear(QStringLiteral("^([0-9]{4})"));
    for (const QString &text : {tags.date, tags.year}) {
        const QRegularExpressionMatch m = leadingYear.match(text);
        if (m.hasMatch()) {
            found.insert(QLatin1String(RecordingYear), m.captured(1).toInt());
            break;
        }
    }
}

// Text up to its first NUL, without the surrounding blanks.
QString text(QByteArrayView bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.first(nul)).trimmed();
}

// PCM and IEEE float sample formats: WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT and
// WAVE_FORMAT_EXTENSIBLE with either subformat.
constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xfffe;
// The tail the subformat GUIDs share (KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT).
constexpr char kGuidTail[14] = {'\x00', '\x00', '\x00', '\x00', '\x10', '\x00', '\x80',
                                '\x00', '\x00', '\xaa', '\x00', '\x38', '\x9b', '\x71'};

// The bits a sample of the codec libavformat picks takes; 0 for a layout it does not take as
// plain PCM.
int pcmBits(std::uint16_t format, int bits) {
    if (format == kFloat)
        return bits == 32 || bits == 64 ? bits : 0;
    // Sizes between byte multiples are stored in the next whole byte.
    const int stored = (bits + 7) / 8 * 8;
    return stored == 8 || stored == 16 || stored == 24 || stored == 32 || stored == 64 ? stored : 0;
}

bool probeWav(const media::ByteSource &file, QVariantMap &found) {
    const qint64 fileSize = qint64(file.size());
    qint64 position = 12;
    std::optional<std::uint16_t> format;
    int channels = 0, bits = 0;
    std::uint32_t sampleRate = 0, byteRate = 0;
    std::optional<std::uint64_t> dataSize;
    qint64 dataEnd = 0;
    Tags tags;
    bool album = false, date = false;
    while (position + 8 <= fileSize) {
        const QByteArray header = readSome(file, position, 8);
        if (header.size() != 8)
            return false;
        const QByteArray id = header.first(4);
        const std::uint32_t size = le32(header.constData() + 4);
        const qint64 payload = position + 8;
        if (id == "fmt ") {
            if (size < 16 || size > 4096)
                return false;
            const QByteArray fmt = readSome(file, payload, size);
            if (fmt.size() != qsizetype(size))
                return false;
            std::uint16_t tag = le16(fmt.constData());
            channels = le16(fmt.constData() + 2);
            sampleRate = le32(fmt.constData() + 4);
            byteRate = le32(fmt.constData() + 8);
            bits = le16(fmt.constData() + 14);
            if (tag == kExtensible) {
                if (size < 40 || le16(fmt.constData() + 16) < 22 ||
                    QByteArrayView(fmt.constData() + 26, 14) != QByteArrayView(kGuidTail, 14))
                    return false;
                tag = le16(fmt.constData() + 24);
            }
            format = tag;
        } else if (id == "data") {
            // A length of 0 or all ones is a stream's unknown length.
            if (size == 0 || size == 0xffffffffu || dataSize)
                return false;
            dataSize = size;
            dataEnd = payload + qint64(size);
        } else if (id == "LIST") {
            if (size < 4 || size > (1u << 20))
                return false;
            const QByteArray list = readSome(file, payload, size);
            if (list.size() != qsizetype(size))
                return false;
            if (list.startsWith("INFO")) {
                for (qsizetype at = 4; at + 8 <= list.size();) {
                    const QByteArrayView key(list.constData() + at, 4);
                    const std::uint32_t length = le32(list.constData() + at + 4);
                    if (length > std::uint32_t(list.size() - at - 8))
                        break;
                    const QByteArrayView value(list.constData() + at + 8, length);
                    if (key == "IPRD") {
                        tags.album = text(value);
                        if (std::exchange(album, true))
                            return false;
                    } else if (key == "ICRD") {
                        tags.date = text(value);
                        if (std::exchange(date, true))
                            return false;
                    }
                    at += 8 + length + (length & 1);
                }
            }
        } else if (id == "bext" || id == "id3 " || id == "ID3 " || id == "SMV0" || id == "axml" ||
                   id == "iXML" || id == "cue " || id == "smpl") {
            // Chunks that give libavformat tags or a layout of its own.
            return false;
        }
        position = payload + qint64(size) + (size & 1);
    }
    if (!format || (*format != kPcm && *format != kFloat) || !dataSize || channels <= 0 ||
        sampleRate == 0 || byteRate == 0 || dataEnd > fileSize)
        return false;
    const int sampleBits = pcmBits(*format, bits);
    if (sampleBits == 0)
        return false;
    const std::uint64_t samples =
        (*dataSize * 8) / (std::uint64_t(channels) * std::uint64_t(sampleBits));
    if (samples == 0)
        return false;
    // libavformat drops a bit rate past the range of an int.
    if (qint64(byteRate) * 8 <= 0x7fffffff)
        found.insert(QLatin1String(AudioBitRate), qint64(byteRate) * 8);
    found.insert(QLatin1String(AudioSampleRate), qint64(sampleRate));
    found.insert(QLatin1String(AudioChannelCount), channels);
    // Samples times the time base, as libavformat computes the length.
    found.insert(QLatin1String(DurationSeconds), double(samples) * (1.0 / double(sampleRate)));
    insertCommon(found, tags);
    return true;
}

bool probeFlac(const media::ByteSource &file, QVariantMap &found) {
    const qint64 fileSize = qint64(file.size());
    qint64 position = 4;
    std::optional<QByteArray> info;
    Tags tags;
    bool album = false, date = false, year = false;
    for (bool last = false; !last;) {
        const QByteArray header = readSome(file, position, 4);
        if (header.size() != 4)
            return false;
        last = header[0] & 0x80;
        const int type = header[0] & 0x7f;
        const std::uint32_t length = be24(header.constData() + 1);
        if (position + 4 + qint64(length) > fileSize)
            return false;
        if (type == 0) {
            if (length != 34 || info)
                return false;
            info = readSome(file, position + 4, 34);
        } else if (type == 4) {
            const QByteArray block = readSome(file, position + 4, length);
            if (block.size() != qsizetype(length) || block.size() < 8)
                return false;
            qsizetype at = 0;
            const auto take32 = [&](std::uint32_t *value) {
                if (at + 4 > block.size())
                    return false;
                *value = le32(block.constData() + at);
                at += 4;
                return true;
            };
            std::uint32_t vendor = 0, count = 0;
            if (!take32(&vendor) || vendor > std::uint32_t(block.size() - at))
                return false;
            at += vendor;
            if (!take32(&count))
                return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t size = 0;
                if (!take32(&size) || size > std::uint32_t(block.size() - at))
                    return false;
                const QByteArrayView comment(block.constData() + at, size);
                at += size;
                const qsizetype equals = comment.indexOf('=');
                if (equals <= 0)
                    continue;
                const QByteArray key = comment.first(equals).toByteArray().toUpper();
                const QString value = QString::fromUtf8(comment.sliced(equals + 1)).trimmed();
                // libavformat joins repeated comments; those files go to it.
                if (key == "ALBUM") {
                    tags.album = value;
                    if (std::exchange(album, true))
                        return false;
                } else if (key == "DATE") {
                    tags.date = value;
                    if (std::exchange(date, true))
                        return false;
                } else if (key == "YEAR") {
                    tags.year = value;
                    if (std::exchange(year, true))
                        return false;
                }
            }
        }
        position += 4 + qint64(length);
    }
    if (!info || info->size() != 34)
        return false;
    const auto *b = reinterpret_cast<const std::uint8_t *>(info->constData());
    const qint64 rate = (qint64(b[10]) << 12) | (qint64(b[11]) << 4) | (b[12] >> 4);
    const int channels = ((b[12] >> 1) & 0x07) + 1;
    const std::uint64_t samples = (std::uint64_t(b[13] & 0x0f) << 32) |
                                  (std::uint64_t(b[14]) << 24) | (std::uint64_t(b[15]) << 16) |
                                  (std::uint64_t(b[16]) << 8) | b[17];
    // Without a sample count libavformat estimates the length from the frames.
    if (rate <= 0 || samples == 0)
        return false;
    found.insert(QLatin1String(AudioSampleRate), rate);
    found.insert(QLatin1String(AudioChannelCount), channels);
    // A frame holds at most 65,535 samples and takes at least 8 bytes (header, one constant
    // subframe, CRC): a sample count the audio bytes cannot hold is no length at all.
    const qint64 audioBytes = std::max<qint64>(0, fileSize - position);
    if (samples <= std::uint64_t(audioBytes / 8) * 65535u)
        found.insert(QLatin1String(DurationSeconds), double(samples) * (1.0 / double(rate)));
    insertCommon(found, tags);
    return true;
}

// AIFF and AIFF-C with uncompressed samples: the COMM chunk (channels, frames, bits, an 80-bit
// rate). Album and year would come from an ID3 chunk; files with one go to libavformat.
bool probeAiff(const media::ByteSource &file, bool compressedForm, QVariantMap &found) {
    const qint64 fileSize = qint64(file.size());
    qint64 position = 12;
    std::optional<QByteArray> comm;
    bool sound = false;
    while (position + 8 <= fileSize) {
        const QByteArray header = readSome(file, position, 8);
        if (header.size() != 8)
            return false;
        const QByteArray id = header.first(4);
        const std::uint32_t size = be32(header.constData() + 4);
        if (id == "COMM") {
            if (size < 18 || size > 1024 || comm)
                return false;
            comm = readSome(file, position + 8, size);
            if (comm->size() != qsizetype(size))
                return false;
        } else if (id == "SSND") {
            sound = true;
        } else if (id == "ID3 " || id == "id3 " || id == "wave" || id == "CHAN") {
            return false;
        }
        position += 8 + qint64(size) + (size & 1);
    }
    if (!comm || !sound)
        return false;
    const char *c = comm->constData();
    const int channels = be16(c);
    const std::uint32_t frames = be32(c + 2);
    const int bits = be16(c + 6);
    const int exponent = int(be16(c + 8)) - 16383 - 63;
    const std::uint64_t mantissa = (std::uint64_t(be32(c + 10)) << 32) | be32(c + 14);
    if (exponent < -63 || exponent > 63 || channels <= 0)
        return false;
    const std::uint64_t rate =
        exponent >= 0 ? mantissa << exponent : (mantissa + (1ull << (-exponent - 1))) >> -exponent;
    if (rate == 0 || rate > 0x7fffffff)
        return false;
    // The sample format: the bit depth for AIFF and AIFF-C's NONE and twos; 16-bit little-endian
    // for sowt; 32- and 64-bit floats for fl32 and fl64.
    int sampleBits = 0;
    const QByteArray compression =
        compressedForm && comm->size() >= 22 ? comm->sliced(18, 4) : QByteArray("NONE");
    if (compression == "NONE" || compression == "twos") {
        sampleBits = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : bits <= 32 ? 32 : 0;
    } else if (compression == "sowt") {
        sampleBits = 16;
    } else if (compression == "fl32" || compression == "FL32") {
        sampleBits = 32;
    } else if (compression == "fl64" || compression == "FL64") {
        sampleBits = 64;
    }
    if (sampleBits == 0 || bits <= 0)
        return false;
    const qint64 blockAlign = qint64(sampleBits) * channels / 8;
    found.insert(QLatin1String(AudioBitRate), qint64(rate) * blockAlign * 8);
    found.insert(QLatin1String(AudioSampleRate), qint64(rate));
    found.insert(QLatin1String(AudioChannelCount), channels);
    if (frames > 0)
        found.insert(QLatin1String(DurationSeconds), double(frames) * (1.0 / double(rate)));
    return true;
}

// MP3 (MPEG audio after optional ID3v2 tags), as libavformat's MP3 demuxer reads it without
// decoding: rate and channels from the first frame header; the length from the frame count of
// its Xing, Info or VBRI header, else from the frames counted when the bit rate varies, else
// from the bytes after the first frame at its bit rate; the bit rate from the Xing or VBRI byte
// count of a variable bit rate file, else from the first frame header.
bool probeMp3(const media::ByteSource &file, QVariantMap &found) {
    const qint64 fileSize = qint64(file.size());
    const qint64 start = media::ffmpeg::offsetAfterId3Tags(
        [&file](qint64 at) { return readSome(file, at, 10); }, fileSize);
    const QByteArray bytes = readSome(file, start, 64 * 1024);
    const auto header = media::ffmpeg::firstMpegAudioHeader(bytes);
    // Bytes between the tags and the first frame, or a frame without a bit rate (free format):
    // libavformat's resynchronisation decides those.
    if (!header || header->offset != 0 || header->bitRate <= 0 || header->sampleRate <= 0)
        return false;

    Tags tags;
    bool tagged = false; // the ID3v2 tag has a text frame, which libavformat's tags come from
    const bool id3v2 = start > 0;
    if (start > 0) {
        // One ID3v2.3 or 2.4 tag, read whole; stacked or older tags go to libavformat, and so
        // does a tag larger than the reader takes into memory (libavformat reads it frame by
        // frame).
        if (media::ffmpeg::id3TagSize(readSome(file, 0, 10)) != start || start > id3::kMaxTagBytes)
            return false;
        QString error;
        const auto tag = id3::parseTag(readSome(file, 0, start), &error);
        if (!tag || !tag->damage.isEmpty() || (tag->majorVersion != 3 && tag->majorVersion != 4))
            return false;
        int albums = 0, dates = 0;
        for (const id3::Frame &frame : tag->frames) {
            if (frame.stored.opaque)
                return false;
            const QByteArray &id = frame.id;
            if (id == "TALB") {
                tags.album = frame.text.trimmed();
                ++albums;
            } else if (id == (tag->majorVersion == 4 ? "TDRC" : "TYER")) {
                tags.date = frame.text.trimmed();
                ++dates;
            } else if (id == "TDRL" || id == "TDAT" || id == "TDRC" || id == "TYER" ||
                       id == "TORY" || id == "TDOR") {
                // Other date frames that libavformat maps or merges into its date.
                return false;
            } else if (id == "TXXX") {
                const QString key = frame.description.toLower();
                if (key == u"album" || key == u"date" || key == u"year")
                    return false;
            }
            tagged = tagged || (id.startsWith('T') && id != "TXXX");
        }
        // Several values in one frame (NUL-separated in ID3v2.4) or repeated frames are joined
        // by libavformat.
        if (albums > 1 || dates > 1 || tags.album.contains(QChar(0)) ||
            tags.date.contains(QChar(0)))
            return false;
    }
    const QByteArray last =
        fileSize - start >= 128 ? readSome(file, fileSize - 128, 128) : QByteArray();
    if (last.size() == 128 && last.startsWith("TAG")) {
        // An ID3v1 tag counts only in a file without an ID3v2 tag; with one that has text frames
        // libavformat keeps those, and with one that has none it is left to libavformat.
        if (id3v2 && !tagged)
            return false;
    }
    if (!id3v2 && last.size() == 128 && last.startsWith("TAG")) {
        const auto field = [&last](int at, int length) {
            QByteArrayView bytes(last.constData() + at, length);
            const qsizetype nul = bytes.indexOf('\0');
            return QString::fromLatin1(nul < 0 ? bytes : bytes.first(nul)).trimmed();
        };
        tags.album = field(63, 30);
        tags.date = field(93, 4);
    }

    qint64 bitRate = header->bitRate;
    double duration = 0;
    if (header->frameCount) {
        if (*header->frameCount <= 0 || !media::ffmpeg::frameCountFits(*header, fileSize - start))
            return false;
        // A byte count far below the file's size marks files joined after encoding; libavformat
        // then drops the frame count.
        if (header->byteCount && *header->byteCount > 0 &&
            fileSize - *header->byteCount > *header->byteCount >> 4)
            return false;
        duration = header->duration();
        if (header->byteCount && *header->byteCount > 0 && !header->constantBitRateTag) {
            // av_rescale: rounded to the nearest, halves away from zero.
            const qint64 denominator = *header->frameCount * header->samplesPerFrame;
            const qint64 numerator = *header->byteCount * 8 * header->sampleRate;
            bitRate = (numerator + denominator / 2) / denominator;
        }
    } else if (header->byteCount) {
        return false;
    } else if (media::ffmpeg::bitRateVaries(bytes, *header)) {
        media::ffmpeg::MpegFrameCounter counter;
        for (qint64 at = start; !counter.stopped() && at < fileSize; at += 1 << 20) {
            const QByteArray chunk = readSome(file, at, 1 << 20);
            if (chunk.isEmpty())
                break;
            counter.feed(chunk);
        }
        duration = counter.seconds();
    } else {
        duration = double(fileSize - start) * 8 / double(bitRate);
    }
    if (duration <= 0 || bitRate <= 0)
        return false;
    found.insert(QLatin1String(AudioBitRate), bitRate);
    found.insert(QLatin1String(AudioSampleRate), qint64(header->sampleRate));
    found.insert(QLatin1String(AudioChannelCount), header->channels);
    found.insert(QLatin1String(DurationSeconds), duration);
    insertCommon(found, tags);
    return true;
}

} // namespace

bool probeAudioAttributes(QVariantMap &attributes, const media::ByteSource &source) {
    const QByteArray start = readSome(source, 0, 12);
    QVariantMap found;
    bool ok = false;
    if (start.size() == 12 && start.startsWith("RIFF") && start.sliced(8) == "WAVE")
        ok = probeWav(source, found);
    else if (start.startsWith("fLaC"))
        ok = probeFlac(source, found);
    else if (start.size() == 12 && start.startsWith("FORM") &&
             (start.sliced(8) == "AIFF" || start.sliced(8) == "AIFC"))
        ok = probeAiff(source, start.sliced(8) == "AIFC", found);
    else if (start.size() == 12 && (start.startsWith("ID3") || (quint8(start[0]) == 0xff &&
                                                                (quint8(start[1]) & 0xe0) == 0xe0)))
        ok = probeMp3(source, found);
    if (!ok)
        return false;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        attributes.insert(it.key(), it.value());
    return true;
}

bool probeAudioAttributes(QVariantMap &attributes, const QString &path) {
    QString error;
    const std::unique_ptr<media::FileByteSource> source = media::FileByteSource::open(path, &error);
    return source && probeAudioAttributes(attributes, *source);
}

} // namespace MetadataIndex
