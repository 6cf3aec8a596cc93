#include "platform/media/FallbackReaders.h"

#include "platform/id3/Id3Tag.h"
#include "platform/media/AudioChunkReader.h"
#include "platform/media/FfmpegModule.h"

#include <QFile>

// Files that are not ISO base media. MP3 files give their ID3v2 frames, AIFF and CAF files
// their text chunks, read here; the duration and the tracks of every kind, and the tags of the
// other kinds (Ogg, Opus, FLAC, WMA, Matroska ...), come from libavformat in the FFmpeg module.
// Without the module, the files with a reader of our own still give their metadata items.
namespace media {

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
