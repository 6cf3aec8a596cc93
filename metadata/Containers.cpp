#include "metadata/Containers.h"

#include "core/MediaKinds.h"
#include "metadata/aiff/AiffReading.h"
#include "metadata/aiff/AiffWriting.h"
#include "metadata/flac/FlacReading.h"
#include "metadata/flac/FlacWriting.h"
#include "metadata/m4a/M4aReading.h"
#include "metadata/m4a/M4aWriting.h"
#include "metadata/mp3/Mp3Reading.h"
#include "metadata/mp3/Mp3Writing.h"
#include "metadata/other/OtherReading.h"
#include "metadata/other/OtherWriting.h"
#include "metadata/video/MxfWriting.h"
#include "metadata/video/VideoReading.h"
#include "metadata/video/VideoWriting.h"
#include "metadata/wav/WavReading.h"
#include "metadata/wav/WavWriting.h"
#include "metadata/wma/WmaReading.h"
#include "metadata/wma/WmaWriting.h"

#include <QFileInfo>

namespace containers {
namespace {

using metadata::Container;

// The rows that take every name of their media the rows before them left.
bool anyName(const QString &) {
    return true;
}

// Readers that read every file the same way, however it was found.
template <IKImageItemPtr (*read)(const QString &)>
IKImageItemPtr readAlike(const QString &path, Found) {
    return read(path);
}

IKImageItemPtr readVideo(const QString &path, Found found) {
    return metadata::video::makeVideoRecord(path, found == Found::ChosenFile
                                                      ? metadata::video::ImportKind::SingleFile
                                                      : metadata::video::ImportKind::FolderScan);
}

constexpr ContainerRow kRows[] = {
    {"mp3", Media::Audio, Route::Mp3, Container::Id3, [](const QString &e) { return e == u"mp3"; },
     readAlike<metadata::mp3::readMp3File>, writers::saveMp3Tags, writers::removeMp3Tags},
    {"m4a", Media::Audio, Route::Mpeg4Audio, Container::Mpeg4Audio,
     [](const QString &e) { return writers::isMpeg4AudioExtension(e); },
     readAlike<metadata::m4a::readM4aFile>, writers::saveM4aTags, writers::removeM4aTags},
    {"flac", Media::Audio, Route::Flac, Container::Vorbis,
     [](const QString &e) { return e == u"flac"; }, readAlike<metadata::flac::readFlacFile>,
     writers::saveFlacTags, writers::removeFlacTags},
    {"wav", Media::Audio, Route::OtherAudio, Container::RiffWave,
     [](const QString &e) { return e == u"wav"; }, readAlike<metadata::wav::readWavFile>,
     writers::saveWavTags, writers::removeWavTags},
    {"aiff", Media::Audio, Route::OtherAudio, Container::Aiff,
     [](const QString &e) { return (e == u"aif" || e == u"aiff"); },
     readAlike<metadata::aiff::readAiffFile>, writers::saveAiffTags, writers::removeAiffTags},
    // AU files are read as the audio file reading reads WAV and FLAC; their header has no
    // fields, so a save reports every field as not held.
    {"au", Media::Audio, Route::OtherAudio, Container::Untagged,
     [](const QString &e) { return e == u"au"; }, readAlike<metadata::other::readAuFile>,
     writers::saveOtherAudioTags, writers::removeOtherAudioTags},
    // Ogg Vorbis and Opus are read by their Vorbis comment, written as the other kinds.
    {"ogg", Media::Audio, Route::OtherAudio, Container::OtherAudio,
     [](const QString &e) { return e == u"ogg" || e == u"oga" || e == u"opus"; },
     readAlike<metadata::other::readOggFile>, writers::saveOtherAudioTags,
     writers::removeOtherAudioTags},
    {"wma", Media::Audio, Route::OtherAudio, Container::Asf,
     [](const QString &e) { return e == u"wma"; }, readAlike<metadata::wma::readWmaFile>,
     writers::saveWmaTags, writers::removeWmaTags},
    // The rest (CAF, AAC, AC3, AMR, MIDI ...) have no tag that TagLib writes: a save reports
    // every field as not held.
    {"other", Media::Audio, Route::OtherAudio, Container::Untagged, anyName,
     readAlike<metadata::other::readOtherAudioFile>, writers::saveOtherAudioTags,
     writers::removeOtherAudioTags},
    {"mxf", Media::Video, Route::Mxf, Container::Mxf, [](const QString &e) { return e == u"mxf"; },
     readVideo, writers::copyMxfWithCreatedDate, writers::removeVideoMetadata},
    {"video", Media::Video, Route::Video, Container::Video, anyName, readVideo,
     writers::saveVideoMetadata, writers::removeVideoMetadata},
};

} // namespace

std::span<const ContainerRow> rows() {
    return kRows;
}

const ContainerRow *forPath(const QString &path) {
    // The name's media by the extension lists (audio first, then video), then the first row of
    // that media whose detector takes the extension.
    const MediaKinds::FileKind kind = MediaKinds::classify(path, MediaKinds::Look::NameOnly);
    if (!kind.isAudioOrVideo())
        return nullptr;
    const Media media = kind.isAudio() ? Media::Audio : Media::Video;
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const ContainerRow &row : kRows)
        if (row.media == media && row.detect(extension))
            return &row;
    return nullptr;
}

const ContainerRow *forItem(const IKImageItem &item) {
    return forPath(item.filePath());
}

const ContainerRow *byName(const char *name) {
    for (const ContainerRow &row : kRows)
        if (qstrcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

bool isMedia(const QString &path) {
    return forPath(path) != nullptr;
}

bool isAudio(const QString &path) {
    const ContainerRow *row = forPath(path);
    return row && row->media == Media::Audio;
}

bool isVideo(const QString &path) {
    const ContainerRow *row = forPath(path);
    return row && row->media == Media::Video;
}

} // namespace containers
