#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

#include <QString>

#include <span>

// The container registry: one row per container the program reads and writes, each naming how a
// file is recognised, which reader makes its record, and which writers save an edit into it and
// remove its metadata. Every decision by file kind (import, save, removal, the media list, the
// window's drop targets, the command line) asks it; a new container is one row here and one
// module folder under metadata/ with its Reading and Writing.
namespace containers {

// The list's kind of a file, and the detail pane that edits it.
enum class Media { Audio, Video };

// How the save and remove commands group the containers: the writers a command may put in place
// of the standard ones (writers::ContainerWriters) are chosen by it.
enum class Route {
    None,       // neither audio nor video: skipped
    Mp3,        // ID3 tags through our own ID3v2.3 writer
    Flac,       // the FLAC writer
    Mpeg4Audio, // m4a, m4b, m4r: pass-through export as Apple M4A
    OtherAudio, // WAV, AIFF, OGG, ...: the file's own tag format through TagLib
    Mxf,        // saving copies with the edit's created date
    Video,      // pass-through export with merged metadata
};

// How a file came to be read: chosen on its own, or found by a folder scan.
enum class Found { ChosenFile, FolderScan };

using Detector = bool (*)(const QString &extension); // lower case, without the dot
using Reader = IKImageItemPtr (*)(const QString &path, Found found);
using Writer = void (*)(const IKImageItem &item, const metadata::MetadataEdit &edit,
                        const writers::WriterContext &context);

struct ContainerRow {
    const char *name;         // "mp3", "wav" ...: its module's folder under metadata/ (AU's: other)
    Media media;              // the list's kind ("Audio" or "Movie") and its pane
    Route route;              // the command's writer group
    metadata::Container form; // where the field table keeps its fields; the report's name
    Detector detect;          // true for the extensions of its files among its media's names
    Reader read;              // the record of a file
    Writer save;              // an edit saved into a copy of the file
    Writer remove;            // a copy without metadata, dated by the edit's created date
};

// Every row, in the order a file's extension is matched against them: the file's media by the
// extension lists (MediaKinds::classify by name), then the first row of that media whose
// detector takes the extension is the file's container.
std::span<const ContainerRow> rows();

// The row of a file by its extension (any letter case), or null for a file that is neither audio
// nor video.
const ContainerRow *forPath(const QString &path);
const ContainerRow *forItem(const IKImageItem &item);
// The row of `name` ("mp3"), or null.
const ContainerRow *byName(const char *name);

// Whether the file's name is one of an audio or a video container.
bool isMedia(const QString &path);
bool isAudio(const QString &path);
bool isVideo(const QString &path);

} // namespace containers
