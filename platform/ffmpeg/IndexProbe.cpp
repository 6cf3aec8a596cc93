#include "platform/ffmpeg/ModuleFunctions.h"

#include "platform/ffmpeg/AudioFrameHeaders.h"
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
    if (openProbeInput(&raw, name.constData()) < 0)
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

// The bytes of the file at `path` from the end of its ID3v2 tags on (at most `limit`), and that
// offset.
struct AudioBytes {
    QByteArray bytes;
    qint64 start = 0;
};
std::optional<AudioBytes> audioBytes(const QString &path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    AudioBytes audio;
    audio.start = offsetAfterId3Tags(
        [&file](qint64 at) { return file.seek(at) ? file.read(10) : QByteArray(); }, file.size());
    if (!file.seek(audio.start))
        return std::nullopt;
    audio.bytes = file.read(limit);
    return audio;
}

// A variable bit rate MP3 without a frame count in its first frame: the frames counted, header
// by header, through the whole file.
double countedSeconds(const QString &path, qint64 from) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return 0;
    MpegFrameCounter counter;
    while (!counter.stopped()) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        counter.feed(chunk);
    }
    return counter.seconds();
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
        // The MP3 demuxer leaves rates and channels to the decoder, which the index never runs;
        // the first frame header has them, and the frame count of its Xing, Info or VBRI header
        // gives a variable bit rate file its length.
        if (codec->codec_id == AV_CODEC_ID_MP3 || codec->codec_id == AV_CODEC_ID_MP2) {
            const auto audioData = audioBytes(path, 64 * 1024);
            const auto header = audioData ? firstMpegAudioHeader(audioData->bytes) : std::nullopt;
            if (header && (sampleRate <= 0 || channels <= 0)) {
                sampleRate = header->sampleRate;
                channels = header->channels;
                if (audioBitRate <= 0)
                    audioBitRate = header->bitRate;
            }
            // A frame count the file cannot hold is damage, not a length.
            const bool counted =
                header && header->duration() > 0 &&
                frameCountFits(*header, fileSize - audioData->start - header->offset);
            if (counted)
                attributes.insert(QLatin1String(DurationSeconds), header->duration());
            else if (header && bitRateVaries(audioData->bytes, *header))
                if (const double seconds = countedSeconds(path, audioData->start + header->offset);
                    seconds > 0)
                    attributes.insert(QLatin1String(DurationSeconds), seconds);
        }
        std::optional<AdtsFacts> adts;
        if ((sampleRate <= 0 || channels <= 0) && codec->codec_id == AV_CODEC_ID_AAC &&
            context->iformat && qstrcmp(context->iformat->name, "aac") == 0) {
            if (const auto audioData = audioBytes(path, 256 * 1024))
                adts = adtsFacts(audioData->bytes, fileSize - audioData->start);
        }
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
