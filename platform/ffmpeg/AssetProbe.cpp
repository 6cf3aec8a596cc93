#include "platform/ffmpeg/ModuleFunctions.h"

#include "platform/ffmpeg/ProbeDuration.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <memory>
#include <mutex>

// The duration and the tracks of the files that are not ISO base media, and the tags of the kinds
// with no reader of our own (Ogg, Opus, FLAC, WMA, Matroska ...), from libavformat reading the
// container's headers.
namespace media::ffmpeg {
namespace {

struct FormatContextDeleter {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

FormatContext openContainer(const QString &path) {
    static std::once_flag once;
    std::call_once(once, [] {
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_FATAL);
    });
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

// libavformat's generic tag names and the key each is nearest to: the iTunes key space for
// most containers, the ID3 key space for MP3 files whose tags libavformat read from ID3v1 or APE.
struct TagKey {
    const char *tag;
    const char *iTunesKey;
    const char *id3Frame;
};
constexpr TagKey kTagKeys[] = {
    {"title", "\xA9nam", "TIT2"},
    {"artist",
     "\xA9"
     "ART",
     "TPE1"},
    {"album",
     "\xA9"
     "alb",
     "TALB"},
    {"date",
     "\xA9"
     "day",
     "TYER"},
    {"comment",
     "\xA9"
     "cmt",
     "COMM"},
    {"composer", "\xA9wrt", "TCOM"},
    {"lyrics", "\xA9lyr", "USLT"},
    {"track", "trkn", "TRCK"},
    {"copyright", "cprt", "TCOP"},
    {"publisher", "\xA9pub", "TPUB"},
    {"album_artist", "aART", "TPE2"},
    {"genre", "\xA9gen", "TCON"},
    {"description", "desc", nullptr},
    {"encoder", "\xA9too", "TSSE"},
};

MetadataItem item(const char *keySpace, const QByteArray &key, const QVariant &value) {
    MetadataItem result;
    result.keySpace = QLatin1String(keySpace);
    result.key = key;
    result.value = value;
    return result;
}

void addTags(MetadataItemList &items, const AVDictionary *dictionary, bool asId3) {
    for (const TagKey &t : kTagKeys) {
        const AVDictionaryEntry *entry = av_dict_get(dictionary, t.tag, nullptr, 0);
        if (!entry || !entry->value || !*entry->value)
            continue;
        const QString value = QString::fromUtf8(entry->value);
        if (asId3 && t.id3Frame)
            items.append(item(KeySpace::ID3, QByteArray(t.id3Frame), value));
        else if (!asId3)
            items.append(item(KeySpace::iTunes, QByteArray(t.iTunesKey), value));
    }
    // The position of a recording, where the container names it.
    if (const AVDictionaryEntry *location = av_dict_get(dictionary, "location", nullptr, 0))
        items.append(item(KeySpace::QuickTimeMetadata,
                          QByteArrayLiteral("com.apple.quicktime.location.ISO6709"),
                          QString::fromUtf8(location->value)));
}

MediaType mediaTypeOf(const AVStream *stream) {
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return MediaType::Video;
    case AVMEDIA_TYPE_AUDIO:
        return MediaType::Audio;
    case AVMEDIA_TYPE_SUBTITLE:
        return MediaType::Subtitle;
    case AVMEDIA_TYPE_DATA:
        return MediaType::Metadata;
    default:
        return MediaType::Other;
    }
}

} // namespace

AssetProbe probeAsset(const QString &path) {
    AssetProbe result;
    const FormatContext context = openContainer(path);
    if (!context)
        return result;
    result.isMp3 = context->iformat && qstrcmp(context->iformat->name, "mp3") == 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (isAttachedPicture(stream)) {
            const AVPacket &picture = stream->attached_pic;
            if (picture.data && picture.size > 0 && !result.isMp3)
                result.tags.append(
                    item(KeySpace::iTunes, QByteArrayLiteral("covr"),
                         QByteArray(reinterpret_cast<const char *>(picture.data), picture.size)));
            continue;
        }
        AssetTrack track;
        track.trackID = static_cast<int>(i) + 1;
        track.mediaType = mediaTypeOf(stream);
        track.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            track.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        if (track.mediaType == MediaType::Video)
            track.naturalSize = QSizeF(stream->codecpar->width, stream->codecpar->height);
        if (track.mediaType == MediaType::Video || track.mediaType == MediaType::Audio)
            result.isMedia = true;
        result.contents.tracks.append(track);
    }
    result.contents.duration = probedDuration(context.get(), QFileInfo(path).size());
    for (AssetTrack &track : result.contents.tracks) {
        // No track outlasts the file; a track length past it came from a header the file's size
        // contradicts (probedDuration left it out).
        if (track.duration <= 0 ||
            (result.contents.duration > 0 && track.duration > result.contents.duration + 1))
            track.duration = result.contents.duration;
    }
    const qsizetype pictures = result.tags.size();
    addTags(result.tags, context->metadata, result.isMp3);
    // Ogg and Opus keep their comments on the audio stream. A cover is no comment: ffmpeg gives
    // its picture stream the picture's description as "title" and its type ("Cover (front)") as
    // "comment", which are not the file's.
    if (result.tags.size() == pictures) {
        for (unsigned i = 0; i < context->nb_streams; ++i)
            if (!isAttachedPicture(context->streams[i]))
                addTags(result.tags, context->streams[i]->metadata, result.isMp3);
    }
    return result;
}

} // namespace media::ffmpeg
