#include "platform/media/FallbackReaders.h"

#include "platform/ffmpeg/AudioFrameHeaders.h"
#include "platform/id3/Id3Tag.h"
#include "platform/media/AudioChunkReader.h"
#include "platform/media/FfmpegModule.h"

#include <QFile>

// Files that are not ISO base media. MP3 files give their ID3v2 frames, AIFF and CAF files
// their text chunks, read here; the duration and the tracks of every kind, and the tags of the
// other kinds (Ogg, Opus, FLAC, WMA, Matroska ...), come from libavformat in the FFmpeg module,
// except for MP3 files with an ID3v2 tag and a Xing or Info frame count, read whole here.
// Without the module, the files with a reader of our own still give their metadata items.
namespace media {
namespace {

// The length of an MP3 file whose first frame after its ID3v2 tags carries a Xing or Info frame
// count (what LAME and FFmpeg write): the frames times their samples, as libavformat's MP3
// demuxer takes it. None for the others (no count, bytes before the first frame, files joined
// after encoding), which the FFmpeg module reads.
std::optional<double> mp3LengthFromHeaders(QFile &file) {
    const qint64 fileSize = file.size();
    const qint64 start = ffmpeg::offsetAfterId3Tags(
        [&file](qint64 at) { return file.seek(at) ? file.read(10) : QByteArray(); }, fileSize);
    if (start <= 0 || !file.seek(start))
        return std::nullopt;
    const auto header = ffmpeg::firstMpegAudioHeader(file.read(64 * 1024));
    if (!header || header->offset != 0 || header->layer != 3 || !header->frameCount ||
        *header->frameCount <= 0 || !ffmpeg::frameCountFits(*header, fileSize - start))
        return std::nullopt;
    if (header->byteCount && *header->byteCount > 0 &&
        fileSize - *header->byteCount > *header->byteCount >> 4)
        return std::nullopt;
    const double length = header->duration();
    if (length <= 0)
        return std::nullopt;
    return length;
}

} // namespace

std::optional<AssetContents> readOtherAsset(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray head = file.peek(16);
    const bool aiff = looksLikeAiff(head);
    const bool caf = !aiff && looksLikeCaf(head);
    const bool id3v2 = !aiff && !caf && id3::tagSizeFromHeader(head) > 0;

    if (id3v2) {
        // The common MP3 file needs no FFmpeg: one audio track, its length from the headers and
        // the ID3v2 frames.
        const std::optional<double> length = mp3LengthFromHeaders(file);
        std::optional<id3::Tag> tag;
        if (length && (tag = id3::readTag(path))) {
            AssetContents contents;
            AssetTrack track;
            track.trackID = 1;
            track.mediaType = MediaType::Audio;
            track.codec = QStringLiteral("mp3");
            track.duration = *length;
            contents.tracks.append(track);
            contents.duration = *length;
            for (const id3::Frame &frame : tag->frames)
                contents.metadata.append(id3FrameItem(frame));
            return contents;
        }
    }

    QString moduleError;
    const ffmpeg::ModuleTable *module = ffmpeg::module(&moduleError);
    if (!module && !aiff && !caf && !id3v2) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, moduleError);
        return std::nullopt;
    }
    ffmpeg::AssetProbe found;
    if (module) {
        found = module->probeAsset(path);
        if (!found.isMedia) {
            if (error)
                *error = QStringLiteral("%1: not a media file").arg(path);
            return std::nullopt;
        }
    }
    AssetContents contents = std::move(found.contents);
    if (aiff) {
        contents.metadata = readAiffChunkItems(file);
    } else if (caf) {
        contents.metadata = readCafChunkItems(file);
    } else if (id3v2) {
        // MP3 (and ADTS AAC) files with an ID3v2 tag at the front: its frames, and nothing
        // libavformat derived from them.
        QString tagError;
        if (const std::optional<id3::Tag> tag = id3::readTag(path, &tagError)) {
            for (const id3::Frame &frame : tag->frames)
                contents.metadata.append(id3FrameItem(frame));
        } else if (module) {
            contents.metadata = found.tags;
        } else {
            if (error)
                *error = QStringLiteral("%1: %2").arg(path, tagError);
            return std::nullopt;
        }
    } else {
        contents.metadata = found.tags;
    }
    return contents;
}

} // namespace media
