#include "core/MetadataField.h"

namespace metadata {
namespace {

using F = MetadataField;

// Each field once, in the order the panes and the reports list them, with its place in each
// Container: ID3 frames, MPEG-4 audio item identifiers and Vorbis comment fields (what the MP3,
// M4A and FLAC writers write), RIFF WAVE and AIFF (INFO and text chunks, and what they cannot
// hold in an ID3 chunk, "ID3 TIT3"; their writer hands TagLib the other-audio names), other
// audio (TagLib's property names: Ogg Vorbis and Opus), video (the video writer's items), MXF and
// the audio kinds without a tag (nothing), WMA (TagLib's names for the ASF attributes: DATE is
// WM/Year, the release year; no record date). MPEG-4 audio keeps the record date in a long-form
// item of its own ("----:com.apple.iTunes:RECORDINGDATE"): "\u00a9day" is the release year's.
// The band has no place of its own: where ID3 keeps it (MP3, and the ID3 chunks of WAV and AIFF)
// it shares TPE2 with the album artist, as it shares ALBUMARTIST in an Ogg comment; fields that
// share a place are written and read together, and a save that gives them two texts keeps the
// first and reports the other.
constexpr FieldFacts kFields[] = {
    {F::Title,
     "Title",
     "title",
     "--title",
     "titlelab",
     "mediaTitle",
     {"TIT2", "itsk/%A9nam", "TITLE", "INAM", "NAME", "TITLE", "\u00a9nam", nullptr, nullptr,
      "TITLE"}},
    {F::Subtitle,
     "Subtitle",
     "subtitle",
     "--subtitle",
     "subtitlelab",
     nullptr,
     {"TIT3", "itsk/%A9st3", "SUBTITLE", "ID3 TIT3", "ID3 TIT3", "SUBTITLE", nullptr, nullptr,
      nullptr, "SUBTITLE"}},
    {F::Artist,
     "Artist",
     "artist",
     "--artist",
     "artistlab",
     "mediaArtist",
     {"TPE1", "itsk/%A9ART", "ARTIST", "IART", "AUTH", "ARTIST", "\u00a9ART", nullptr, nullptr,
      "ARTIST"}},
    {F::Album,
     "Album",
     "album",
     "--album",
     "abulmlab",
     "mediaAlumArtis",
     {"TALB", "itsk/%A9alb", "ALBUM", "IPRD", "ID3 TALB", "ALBUM", "\u00a9alb", nullptr, nullptr,
      "ALBUM"}},
    {F::AlbumArtist,
     "Album Artist",
     "albumArtist",
     "--album-artist",
     "ablumAristlab",
     nullptr,
     {"TPE2", "itsk/aART", "ALBUMARTIST", "ID3 TPE2", "ID3 TPE2", "ALBUMARTIST", nullptr, nullptr,
      nullptr, "ALBUMARTIST"}},
    {F::Track,
     "Track",
     "track",
     "--track",
     "trackNumberField",
     nullptr,
     {"TRCK", "itsk/trkn", "TRACKNUMBER", "IPRT", "ID3 TRCK", "TRACKNUMBER", nullptr, nullptr,
      nullptr, "TRACKNUMBER"}},
    {F::DiscNumber,
     "Disc Number",
     "disc",
     "--disc",
     "discNumberField",
     nullptr,
     {"TPOS", "itsk/disk", "DISCNUMBER", "ID3 TPOS", "ID3 TPOS", "DISCNUMBER", nullptr, nullptr,
      nullptr, "DISCNUMBER"}},
    {F::Composer,
     "Composer",
     "composer",
     "--composer",
     "composerlab",
     nullptr,
     {"TCOM", "itsk/%A9wrt", "COMPOSER", "IMUS", "ID3 TCOM", "COMPOSER", nullptr, nullptr, nullptr,
      "COMPOSER"}},
    {F::Genre,
     "Genre",
     "genre",
     "--genre",
     "genrelab",
     "mediaGenre",
     {"TCON", "itsk/%A9gen", "GENRE", "IGNR", "ID3 TCON", "GENRE", "\u00a9gen", nullptr, nullptr,
      "GENRE"}},
    {F::Director,
     "Director",
     "director",
     "--director",
     nullptr,
     "mediaMake",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.director", nullptr,
      nullptr, nullptr}},
    {F::Actor,
     "Actor",
     "actor",
     "--actor",
     nullptr,
     "mediaModel",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.performer",
      nullptr, nullptr, nullptr}},
    {F::Producer,
     "Producer",
     "producer",
     "--producer",
     nullptr,
     "mediaProducer",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.producer", nullptr,
      nullptr, nullptr}},
    {F::RecordingDate,
     "Record Date",
     "recordDate",
     "--record-date",
     "recordDatelab",
     "mediaShootDate",
     {"TRDA", "itlk/com.apple.iTunes.RECORDINGDATE", "DATE", "ICRD", "ID3 TDRC", "DATE", "date",
      nullptr, nullptr, nullptr}},
    {F::ReleaseYear,
     "Release Year",
     "releaseYear",
     "--release-year",
     "releaseYearlab",
     nullptr,
     {"TYER", "itsk/%A9day", "YEAR", "ID3 TXXX YEAR", "ID3 TXXX YEAR", "YEAR", nullptr, nullptr,
      nullptr, "DATE"}},
    {F::Publisher,
     "Publisher",
     "publisher",
     "--publisher",
     "publishlab",
     "mediaReleaseYear",
     {"TPUB", "common/publisher", nullptr, "ID3 TPUB", "ID3 TPUB", "LABEL", "publisher", nullptr,
      nullptr, "LABEL"}},
    {F::Copyright,
     "Copyright",
     "copyright",
     "--copyright",
     "copyrightlab",
     "mediaCopyright",
     {"TCOP", "common/copyrights", "COPYRIGHT", "ICOP", "(c) ", "COPYRIGHT", "copyrights", nullptr,
      nullptr, "COPYRIGHT"}},
    {F::Keywords,
     "Keywords",
     "keywords",
     "--keywords",
     nullptr,
     "mediakeywords",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "com.apple.quicktime.keywords", nullptr,
      nullptr, nullptr}},
    {F::Description,
     "Description",
     "description",
     "--description",
     nullptr,
     "mediaSoftware",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "description", nullptr, nullptr,
      nullptr}},
    {F::Band,
     "Band",
     "band",
     "--band",
     "bandlab",
     nullptr,
     {"TPE2", nullptr, nullptr, "ID3 TPE2", "ID3 TPE2", "ALBUMARTIST", nullptr, nullptr, nullptr,
      nullptr}},
    {F::Comments,
     "Comments",
     "comments",
     "--comments",
     "commentslab",
     nullptr,
     {"COMM", "itsk/%A9cmt", "COMMENT", "ICMT", "ANNO", "COMMENT", nullptr, nullptr, nullptr,
      "COMMENT"}},
    {F::Lyrics,
     "Lyrics",
     "lyricist",
     "--lyrics",
     "lyricslab",
     nullptr,
     {"TEXT", "itsk/%A9lyr", "LYRICIST", "ID3 TEXT", "ID3 TEXT", "LYRICIST", nullptr, nullptr,
      nullptr, "LYRICIST"}},
    {F::Latitude,
     "Latitude",
     "latitude",
     "--latitude",
     nullptr,
     "mediaLatitude",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "loci", nullptr, nullptr, nullptr}},
    {F::Longitude,
     "Longitude",
     "longitude",
     "--longitude",
     nullptr,
     "mediaLongtitude",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "loci", nullptr, nullptr, nullptr}},
    {F::Altitude,
     "Altitude",
     "altitude",
     "--altitude",
     nullptr,
     "mediaAatitude",
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "loci", nullptr, nullptr, nullptr}},
};

constexpr const char *kContainerNames[kContainerCount] = {
    "ID3",
    "MPEG-4 audio",
    "the Vorbis comment",
    "RIFF INFO",
    "AIFF",
    "its tag",
    "MP4/QuickTime video",
    "MXF",
    "this kind of file",
    "the WMA tag",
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
