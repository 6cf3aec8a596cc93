#include "platform/index/MetadataIndex.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTimeZone>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <memory>
#include <mutex>

namespace MetadataIndex {
namespace {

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
    return FormatContext(raw);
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

bool isPicture(const AVStream *stream) {
    return stream->disposition & AV_DISPOSITION_ATTACHED_PIC;
}

double durationOf(AVFormatContext *context, qint64 fileSize, qint64 audioBitRate) {
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return static_cast<double>(context->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && !isPicture(stream))
            longest = qMax(longest, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
    }
    if (longest > 0)
        return longest;
    // Constant bit rate streams without a frame count (MP3 without a Xing header, ADTS AAC):
    // the bytes after the headers at the nominal rate.
    const qint64 bitRate = context->bit_rate > 0 ? context->bit_rate : audioBitRate;
    const qint64 headers = context->pb ? avio_tell(context->pb) : 0;
    const qint64 payload = fileSize - qMax<qint64>(0, headers);
    if (bitRate > 0 && payload > 0)
        return static_cast<double>(payload) * 8 / static_cast<double>(bitRate);
    return 0;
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

void addProbe(QVariantMap &attributes, const QString &path, qint64 fileSize) {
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
        else if (type == AVMEDIA_TYPE_VIDEO && !video && !isPicture(stream))
            video = stream;
    }
    if (!audio && !video)
        return;

    qint64 audioBitRate = 0;
    if (audio) {
        const AVCodecParameters *codec = audio->codecpar;
        audioBitRate = codec->bit_rate;
        if (audioBitRate > 0)
            attributes.insert(QLatin1String(AudioBitRate), audioBitRate);
        if (codec->sample_rate > 0)
            attributes.insert(QLatin1String(AudioSampleRate), static_cast<qint64>(codec->sample_rate));
        if (codec->ch_layout.nb_channels > 0)
            attributes.insert(QLatin1String(AudioChannelCount), codec->ch_layout.nb_channels);
    }
    if (video && video->codecpar->width > 0 && video->codecpar->height > 0) {
        attributes.insert(QLatin1String(PixelWidth), video->codecpar->width);
        attributes.insert(QLatin1String(PixelHeight), video->codecpar->height);
    }
    const double duration = durationOf(context.get(), fileSize, audioBitRate);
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

} // namespace

std::optional<QVariantMap> attributes(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    QVariantMap attributes;
    attributes.insert(QLatin1String(DisplayName), info.fileName());
    attributes.insert(QLatin1String(FSSize), info.size());
    static const QMimeDatabase mimeDatabase;
    const QString kind = mimeDatabase.mimeTypeForFile(info).comment();
    if (!kind.isEmpty())
        attributes.insert(QLatin1String(Kind), kind);
    addProbe(attributes, path, info.size());
    return attributes;
}

} // namespace MetadataIndex
