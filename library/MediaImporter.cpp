#include "library/MediaImporter.h"

#include "library/FolderWalk.h"
#include "library/MediaKinds.h"
#include "metadata/aiff/AiffReading.h"
#include "metadata/mp3/Mp3Reading.h"
#include "metadata/video/VideoReading.h"
#include "metadata/wav/WavReading.h"
#include "platform/Log.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

namespace library {
namespace {

struct ReaderRoute {
    const char *extension;
    AudioReader reader;
};
// Audio extensions with readers of their own; every other audio extension goes to the
// general reader.
constexpr ReaderRoute kRoutes[] = {
    {"wav", AudioReader::Wav},   {"flac", AudioReader::Wav}, {"au", AudioReader::Wav},
    {"Aiff", AudioReader::Aiff}, {"aif", AudioReader::Aiff},
};

IKImageItemPtr readAudio(const QString &path) {
    switch (audioReaderFor(path)) {
    case AudioReader::Wav:
        return metadata::wav::readSomeWAVAudioFileWithFilePath(path);
    case AudioReader::Aiff:
        return metadata::aiff::readSomeAiffAudioFileWithFilePath(path);
    case AudioReader::General:
        break;
    }
    return metadata::mp3::readSomeMp3AudioFileWithFilePath(path);
}

void importFile(const QString &path, ImportSource source, const ImportTarget &target) {
    if (IKImageItemPtr record = importMediaFile(path, source))
        target.append(std::move(record));
    else if (target.skipped)
        target.skipped(path);
}

} // namespace

AudioReader audioReaderFor(const QString &path) {
    const QString extension = QFileInfo(path).suffix();
    for (const ReaderRoute &route : kRoutes) {
        if (extension.compare(QLatin1String(route.extension), Qt::CaseInsensitive) == 0)
            return route.reader;
    }
    return AudioReader::General;
}

IKImageItemPtr importMediaFile(const QString &path, ImportSource source) {
    const QString extension = QFileInfo(path).suffix();
    if (MediaKinds::GetAudioType(extension) < 0 && MediaKinds::GetViedoType(extension) < 0)
        return nullptr;
    // A FIFO, socket or device with a media name would block the first read for ever (and the
    // import with it): it is skipped before anything opens it.
    if (!NativePath::isRegularFile(path)) {
        const QString kind = NativePath::specialFileKind(path);
        if (!kind.isEmpty())
            Log::line(QStringLiteral("Skipped %1: it is %2, not an ordinary file")
                          .arg(NativePath::shown(path), kind));
        return nullptr;
    }
    if (MediaKinds::GetAudioType(extension) >= 0)
        return readAudio(path);
    if (MediaKinds::GetViedoType(extension) >= 0)
        return metadata::video::makeVideoRecord(path, source == ImportSource::ChosenFile
                                                          ? metadata::video::ImportKind::SingleFile
                                                          : metadata::video::ImportKind::FolderScan);
    return nullptr;
}

void ScanMediasItemWithinFolder(const QString &folder, const ImportTarget &target) {
    // Depth first, in the order the file system lists the entries; a folder reached again
    // through a link cycle is not entered twice.
    walkFilesDepthFirst(folder, [&target](const QString &path) {
        if (target.cancelled && target.cancelled())
            return false;
        if (target.foundPhoto && MediaKinds::isPicturePath(path))
            target.foundPhoto(path);
        else
            importFile(path, ImportSource::FolderScan, target);
        target.loadImported();
        return true;
    });
}

void importMediaItemsThreader(const QStringList &paths, const ImportTarget &target) {
    for (const QString &path : paths) {
        if (target.cancelled && target.cancelled())
            return;
        const QFileInfo info(path);
        if (info.isDir()) {
            // Scanned under its absolute, clean path, so that every record's path starts with
            // the mirror's parent path.
            const QFileInfo folder(QDir::cleanPath(info.absoluteFilePath()));
            ScanMediasItemWithinFolder(folder.filePath(), target);
            target.setFolderImport(true, folder.path());
            continue;
        }
        target.setFolderImport(false, QString());
        importFile(path, ImportSource::ChosenFile, target);
        target.loadImported();
    }
}

} // namespace library
