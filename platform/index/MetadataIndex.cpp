#include "platform/index/MetadataIndex.h"

#include "platform/index/AudioIndexProbe.h"
#include "platform/index/IsoIndexProbe.h"
#include "platform/media/FfmpegModule.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace MetadataIndex {

std::optional<QVariantMap> attributes(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    QVariantMap attributes;
    attributes.insert(QLatin1String(DisplayName), info.fileName());
    attributes.insert(QLatin1String(FSSize), info.size());
    static const QMimeDatabase mimeDatabase;
    const QMimeType mime = mimeDatabase.mimeTypeForFile(info);
    // The database's fallback type ("unknown") names no kind.
    const QString kind = mime.isDefault() ? QString() : mime.comment();
    if (!kind.isEmpty())
        attributes.insert(QLatin1String(Kind), kind);
    // ISO base media, uncompressed WAV and AIFF, FLAC and MP3 files are read by our own readers;
    // the other containers' attributes come from the FFmpeg module, loaded only for them (loading
    // it costs more than reading a small file). Without the module the index knows only what the
    // file system and the MIME database tell.
    if (probeIsoAttributes(attributes, path) || probeAudioAttributes(attributes, path))
        return attributes;
    if (const media::ffmpeg::ModuleTable *module = media::ffmpeg::module())
        module->probeIndexAttributes(attributes, path, info.size());
    return attributes;
}

} // namespace MetadataIndex
