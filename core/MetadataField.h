#pragma once

#include <QString>

#include <span>

// One vocabulary of metadata fields for every container: each field once, with its label, the
// pane field that shows it, its plain name and where each container form keeps it.
namespace metadata {

enum class MetadataField {
    Title,
    Subtitle,
    Artist,
    Album,
    AlbumArtist,
    Track,
    DiscNumber,
    Composer,
    Genre,
    Director,
    Actor,
    Producer,
    RecordingDate, // the audio pane's record date, the video pane's shoot date
    ReleaseYear,
    Publisher,
    Copyright,
    Keywords,
    Description,
    Band,
    Comments,
    Lyrics,
    Latitude,
    Longitude,
    Altitude,
};

// The container forms a save writes; each selected file is written in one of them.
enum class Container {
    Id3,        // MP3 files: ID3v2.3 frames
    Mpeg4Audio, // M4A, M4B, M4R: iTunes items
    Vorbis,     // FLAC: the Vorbis comment
    RiffWave,   // WAV: RIFF INFO, the rest in an ID3 chunk
    Aiff,       // AIFF: text chunks, the rest in an ID3 chunk
    OtherAudio, // Ogg Vorbis and Opus, in their own tag format through TagLib
    Video,      // MP4, MOV, M4V: the video pane's items
    Mxf,        // MXF: a dated copy, no metadata
    Untagged,   // AU, CAF, AAC and the other audio kinds without a tag TagLib writes: no fields
    Asf,        // WMA: the ASF tag through TagLib, by TagLib's names
};
inline constexpr int kContainerCount = 10;

// The facts of one field: how it is labelled, which pane field shows it, its plain name (the
// command line's option "--<name>" in dashed form, and the JSON key of its record field), and
// where each container keeps it; a null identifier is a field that container cannot hold.
struct FieldFacts {
    MetadataField field;
    const char *label;                        // "Album Artist"
    const char *name;                         // "albumArtist"
    const char *option;                       // "--album-artist"
    const char *audioOutlet;                  // the audio pane's text field, or null
    const char *videoOutlet;                  // the video pane's text field, or null
    const char *identifiers[kContainerCount]; // by Container
};

std::span<const FieldFacts> fieldTable();
const FieldFacts &factsOf(MetadataField field);
const FieldFacts *fieldOfOption(const QString &option);
// The field a pane's text field shows (its outlet, "titlelab", "mediaTitle"), or null.
const FieldFacts *fieldOfOutlet(const QString &outlet);
// Where `container` keeps the field ("TPE2", "aART" ...), or null when it cannot hold it.
const char *identifierIn(MetadataField field, Container container);
// "ID3", "RIFF INFO", ...: the container as a report names it.
QString containerName(Container container);

} // namespace metadata
