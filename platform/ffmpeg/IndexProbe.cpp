#include "platform/ffmpeg/ModuleFunctions.h"

#include "platform/ffmpeg/ProbeDuration.h"
#include "platform/index/MetadataIndex.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <memory>
#include <mutex>
#include <optional>

// The file-metadata index's attributes from a libavformat probe of the container's headers.
namespace media::ffmpeg {
namespace {

using namespace MetadataIndex;


struct FormatContextDeleter {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

void quietenLibraryLog() {
    // A probe of a damaged or foreign file makes libavformat print its complaints; the index
    // simply has fewer attributes for such a file.
    static std::once_flag once;
    std::call_once(once, [] {
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_FATAL);
    });
}

FormatContext openContainer(const QString &path) {
    quietenLibraryLog();
    AVFormatContext *raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&raw, name.constData(), nullptr, nullptr) < 0)
        return FormatContext();
    FormatContext context(raw);
    // MPEG program streams (.mpg, .vob, .mod) and FLV declare no streams in their header: their
    // streams are found by reading the first packets.
    if (context->nb_streams == 0 || (context->ctx_flags & AVFMTCTX_NOHEADER))
        avformat_find_stream_info(context.get(), nullptr);
    return context;
}

// FLAC in MPEG-4: the sample entry's 16.16 rate field cannot hold rates above 65535 Hz and
// writers fill it loosely; the decoder takes the rate and channels from the STREAMINFO block the
// demuxer hands over as extradata (bits 80-99 the rate, then 3 bits channels - 1).
void flacStreamInfo(const AVCodecParameters *codec, qint64 *sampleRate, int *channels) {
    if (codec->codec_id != AV_CODEC_ID_FLAC || !codec->extradata || codec->extradata_size < 18)
        return;
    const std::uint8_t *b = codec->extradata;
    const qint64 rate = (qint64(b[10]) << 12) | (qint64(b[11]) << 4) | (b[12] >> 4);
    if (rate > 0) {
        *sampleRate = rate;
        *channels = ((b[12] >> 1) & 0x07) + 1;
    }
}

QString tag(const AVDictionary *dictionary, const char *key) {
    const AVDictionaryEntry *entry = av_dict_get(dictionary, key, nullptr, 0);
    return entry && entry->value ? QString::fromUtf8(entry->value).trimmed() : QString();
}

QString containerTag(const AVFormatContext *context, const char *key) {
    QString value = tag(context->metadata, key);
    // Ogg and Opus keep their comments on the stream.
    for (unsigned i = 0; value.isEmpty() && i < context->nb_streams; ++i)
        value = tag(context->streams[i]->metadata, key);
    return value;
}

// Where the audio starts: after an ID3v2 tag at the front (10-byte header, syncsafe size, and a
// 10-byte footer when its flag is set), else at 0.
qint64 offsetAfterId3Tag(QFile &file) {
    const QByteArray head = file.read(10);
    if (head.size() != 10 || !head.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (static_cast<quint8>(head[i]) & 0x7f);
    return 10 + size + ((static_cast<quint8>(head[5]) & 0x10) ? 10 : 0);
}

// The first MPEG audio frame header after any ID3v2 tag (ISO/IEC 11172-3, 13818-3): the MP3
// demuxer leaves rates and channels to the decoder, which the index never runs.
struct MpegAudioHeader {
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;
};

std::optional<MpegAudioHeader> firstMpegAudioHeader(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    file.seek(offsetAfterId3Tag(file));
    const QByteArray bytes = file.read(64 * 1024);
    static constexpr int kBitRates[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    };
    static constexpr int kSampleRates[3] = {44100, 48000, 32000};
    for (qsizetype i = 0; i + 4 <= bytes.size(); ++i) {
        const auto b = [&bytes, i](int k) { return static_cast<quint8>(bytes[i + k]); };
        if (b(0) != 0xff || (b(1) & 0xe0) != 0xe0)
            continue;
        const int version = (b(1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (b(1) >> 1) & 3;   // 3: layer I, 2: II, 1: III
        const int bitRateIndex = b(2) >> 4;
        const int rateIndex = (b(2) >> 2) & 3;
        if (version == 1 || layer == 0 || bitRateIndex == 15 || rateIndex == 3)
            continue;
        MpegAudioHeader header;
        const int divisor = version == 3 ? 1 : (version == 2 ? 2 : 4);
        header.sampleRate = kSampleRates[rateIndex] / divisor;
        header.channels = (b(3) >> 6) == 3 ? 1 : 2;
        header.bitRate = static_cast<qint64>(kBitRates[version == 3 ? 0 : 1][3 - layer][bitRateIndex]) * 1000;
        return header;
    }
    return std::nullopt;
}

// ADTS AAC (ISO/IEC 13818-7, 6.2): every frame starts with a header holding the sampling rate,
// the channel configuration and the frame's length. The first frames give the rate and the
// bytes per second; the rest of the file is taken to run at that rate.
struct AdtsFacts {
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
};

std::optional<AdtsFacts> adtsFacts(const QString &path, qint64 fileSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 start = offsetAfterId3Tag(file);
    file.seek(start);
    const QByteArray bytes = file.read(256 * 1024);
    static constexpr int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                       22050, 16000, 12000, 11025, 8000,  7350};
    AdtsFacts facts;
    qsizetype pos = 0;
    qint64 frames = 0;
    while (pos + 7 <= bytes.size() && frames < 1024) {
        const auto b = [&bytes, pos](int k) { return static_cast<quint8>(bytes[pos + k]); };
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
    if (frames == 0 || facts.sampleRate == 0)
        return std::nullopt;
    const double seconds = static_cast<double>(frames) * 1024 / facts.sampleRate;
    facts.duration = static_cast<double>(fileSize - start) * seconds / static_cast<double>(pos);
    return facts;
}

std::optional<QDateTime> creationDate(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // MP4 creation times are seconds since 1904 and 0 when unset; FFmpeg shows that as 1904 or
    // 1970, neither of which is a real creation date.
    if (date.date().year() <= 1970)
        return std::nullopt;
    return date;
}

} // namespace

void probeIndexAttributes(QVariantMap &attributes, const QString &path, qint64 fileSize) {
    const FormatContext context = openContainer(path);
    if (!context)
        return;
    const AVStream *audio = nullptr;
    const AVStream *video = nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO && !audio)
            audio = stream;
        else if (type == AVMEDIA_TYPE_VIDEO && !video && !isAttachedPicture(stream))
            video = stream;
    }
    if (!audio && !video)
        return;

    qint64 audioBitRate = 0;
    if (audio) {
        const AVCodecParameters *codec = audio->codecpar;
        audioBitRate = codec->bit_rate;
        qint64 sampleRate = codec->sample_rate;
        int channels = codec->ch_layout.nb_channels;
        flacStreamInfo(codec, &sampleRate, &channels);
        if ((sampleRate <= 0 || channels <= 0) && (codec->codec_id == AV_CODEC_ID_MP3 ||
                                                   codec->codec_id == AV_CODEC_ID_MP2)) {
            if (const auto header = firstMpegAudioHeader(path)) {
                sampleRate = header->sampleRate;
                channels = header->channels;
                if (audioBitRate <= 0)
                    audioBitRate = header->bitRate;
            }
        }
        std::optional<AdtsFacts> adts;
        if ((sampleRate <= 0 || channels <= 0) && codec->codec_id == AV_CODEC_ID_AAC &&
            context->iformat && qstrcmp(context->iformat->name, "aac") == 0)
            adts = adtsFacts(path, fileSize);
        if (adts) {
            sampleRate = adts->sampleRate;
            if (adts->channels > 0)
                channels = adts->channels;
            if (adts->duration > 0)
                attributes.insert(QLatin1String(DurationSeconds), adts->duration);
        }
        if (audioBitRate > 0)
            attributes.insert(QLatin1String(AudioBitRate), audioBitRate);
        if (sampleRate > 0)
            attributes.insert(QLatin1String(AudioSampleRate), sampleRate);
        if (channels > 0)
            attributes.insert(QLatin1String(AudioChannelCount), channels);
    }
    if (video && video->codecpar->width > 0 && video->codecpar->height > 0) {
        attributes.insert(QLatin1String(PixelWidth), video->codecpar->width);
        attributes.insert(QLatin1String(PixelHeight), video->codecpar->height);
    }
    const double duration = attributes.contains(QLatin1String(DurationSeconds))
                                ? 0
                                : probedDuration(context.get(), fileSize, audioBitRate);
    if (duration > 0)
        attributes.insert(QLatin1String(DurationSeconds), duration);

    const QString album = containerTag(context.get(), "album");
    if (!album.isEmpty())
        attributes.insert(QLatin1String(Album), album);
    static const QRegularExpression leadingYear(QStringLiteral("^([0-9]{4})"));
    for (const char *key : {"date", "year"}) {
        const QRegularExpressionMatch m = leadingYear.match(containerTag(context.get(), key));
        if (m.hasMatch()) {
            attributes.insert(QLatin1String(RecordingYear), m.captured(1).toInt());
            break;
        }
    }
    if (const auto created = creationDate(containerTag(context.get(), "creation_time")))
        attributes.insert(QLatin1String(ContentCreationDate), *created);
}

} // namespace media::ffmpeg
