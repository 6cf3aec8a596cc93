#include "core/MetadataField.h"

namespace metadata {
namespace {

using F = MetadataField;

// Each field once, in the order the panes and the reports list them, with its place in each
// Container: ID3 frames, MPEG-4 audio item identifiers and Vorbis comment fields (what the MP3,
// M4A and FLAC writers write, audioFieldWrites), RIFF WAVE and AIFF (INFO and text chunks, and
// what they cannot hold in an ID3 chunk, "ID3 TIT3"), other audio (TagLib's property names, what
// the writer of WAV, AIFF, Ogg and the rest hands TagLib), video (the video writer's items),
// MXF (nothing). The band has no place of its own outside ID3, where it shares TPE2 with the
// album artist.
constexpr FieldFacts kFields[] = {
    {F::Title,
     "Title",
     "title",
     "--title",
     "titlelab",
     "mediaTitle",
     {"TIT2", "itsk/%A9nam", "TITLE", "INAM", "NAME", "TITLE", "\u00a9nam", nullptr}},
    {F::Subtitle,
     "Subtitle",
     "subtitle",
     "--subtitle",
     "subtitlelab",
     nullptr,
     {"TIT3", "itsk/%A9st3", "SUBTITLE", "ID3 TIT3", "ID3 TIT3", "SUBTITLE", nullptr, nullptr}},
    {F::Artist,
     "Artist",
     "artist",
     "--artist",
     "artistlab",
     "mediaArtist",
     {"TPE1", "itsk/%A9ART", "ARTIST", "IART", "AUTH", "ARTIST", "\u00a9ART", nullptr}},
    {F::Album,
     "Album",
     "album",
     "--album",
     "abulmlab",
     "mediaAlumArtis",
     {"TALB", "itsk/%A9alb", "ALBUM", "IPRD", "ID3 TALB", "ALBUM", "\u00a9alb", nullptr}},
    {F::AlbumArtist,
     "Album Artist",
     "albumArtist",
     "--album-artist",
     "ablumAristlab",
     nullptr,
     {"TPE2", "itsk/aART", "ALBUMARTIST", "ID3 TPE2", "ID3 TPE2", "ALBUMARTIST", nullptr, nullptr}},
    {F::Track,
     "Track",
     "track",
     "--track",
     "trackNumberField",
     nullptr,
     {"TRCK", "itsk/trkn", "TRACKNUMBER", "ITRK", "ID3 TRCK", "TRACKNUMBER", nullptr, nullptr}},
    {F::Composer,
     "Composer",
     "composer",
     "--composer",
     "composerlab",
     nullptr,
     {"TCOM", "itsk/%A9wrt", "COMPOSER", "IMUS", "ID3 TCOM", "COMPOSER", nullptr, nullptr}},
    {F::Director,
     "Director",
     "director",
     "--director",
     nullptr,
     "mediaMake",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.director",
      nullptr}},
    {F::Actor,
     "Actor",
     "actor",
     "--actor",
     nullptr,
     "mediaModel",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.performer",
      nullptr}},
    {F::Producer,
     "Producer",
     "producer",
     "--producer",
     nullptr,
     "mediaProducer",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.producer",
      nullptr}},
    {F::RecordingDate,
     "Record Date",
     "recordDate",
     "--record-date",
     "recordDatelab",
     "mediaShootDate",
     {"TRDA", "common/creationDate", "DATE", "ICRD", "ID3 TDRC", "DATE", "date", nullptr}},
    {F::ReleaseYear,
     "Release Year",
     "releaseYear",
     "--release-year",
     "releaseYearlab",
     nullptr,
     {"TYER", "itsk/%A9day", "YEAR", "ID3 TYER", "ID3 TYER", "YEAR", nullptr, nullptr}},
    {F::Publisher,
     "Publisher",
     "publisher",
     "--publisher",
     "publishlab",
     "mediaReleaseYear",
     {"TPUB", "common/publisher", nullptr, "ID3 TPUB", "ID3 TPUB", "LABEL", "publisher", nullptr}},
    {F::Copyright,
     "Copyright",
     "copyright",
     "--copyright",
     "copyrightlab",
     "mediaCopyright",
     {"TCOP", "common/copyrights", "COPYRIGHT", "ICOP", "(c) ", "COPYRIGHT", "copyrights",
      nullptr}},
    {F::Keywords,
     "Keywords",
     "keywords",
     "--keywords",
     nullptr,
     "mediakeywords",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.keywords",
      nullptr}},
    {F::Description,
     "Description",
     "description",
     "--description",
     nullptr,
     "mediaSoftware",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "description", nullptr}},
    {F::Band,
     "Band",
     "band",
     "--band",
     "bandlab",
     nullptr,
     {"TPE2", nullptr, nullptr, "ID3 TPE2", "ID3 TPE2", "ALBUMARTIST", nullptr, nullptr}},
    {F::Comments,
     "Comments",
     "comments",
     "--comments",
     "commentslab",
     nullptr,
     {"COMM", "itsk/%A9cmt", "COMMENT", "ICMT", "ANNO", "COMMENT", nullptr, nullptr}},
    {F::Lyrics,
     "Lyrics",
     "lyricist",
     "--lyrics",
     "lyricslab",
     nullptr,
     {"TEXT", "itsk/%A9lyr", "LYRICIST", "ID3 TEXT", "ID3 TEXT", "LYRICIST", nullptr, nullptr}},
    {F::Latitude,
     "Latitude",
     "latitude",
     "--latitude",
     nullptr,
     "mediaLatitude",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "loci", nullptr}},
    {F::Longitude,
     "Longitude",
     "longitude",
     "--longitude",
     nullptr,
     "mediaLongtitude",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "loci", nullptr}},
    {F::Altitude,
     "Altitude",
     "altitude",
     "--altitude",
     nullptr,
     "mediaAatitude",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "loci", nullptr}},
};

constexpr const char *kContainerNames[kContainerCount] = {
    "ID3",  "MPEG-4 audio", "the Vorbis comment",  "RIFF INFO",
    "AIFF", "its tag",      "MP4/QuickTime video", "MXF",
};

// Options that name a field under a second name.
struct Alias {
    const char *option;
    MetadataField field;
};
constexpr Alias kAliases[] = {{"--shoot-date", F::RecordingDate}};

} // namespace

std::span<const FieldFacts> fieldTable() {
    return kFields;
}

const FieldFacts &factsOf(MetadataField field) {
    for (const FieldFacts &f : kFields)
        if (f.field == field)
            return f;
    return kFields[0];
}

const FieldFacts *fieldOfOption(const QString &option) {
    for (const FieldFacts &f : kFields)
        if (option == QLatin1String(f.option))
            return &f;
    for (const Alias &a : kAliases)
        if (option == QLatin1String(a.option))
            return &factsOf(a.field);
    return nullptr;
}

const FieldFacts *fieldOfOutlet(const QString &outlet) {
    for (const FieldFacts &f : kFields)
        if ((f.audioOutlet && outlet == QLatin1String(f.audioOutlet)) ||
            (f.videoOutlet && outlet == QLatin1String(f.videoOutlet)))
            return &f;
    return nullptr;
}

const char *identifierIn(MetadataField field, Container container) {
    return factsOf(field).identifiers[static_cast<int>(container)];
}

QString containerName(Container container) {
    return QString::fromUtf8(kContainerNames[static_cast<int>(container)]);
}

} // namespace metadata
