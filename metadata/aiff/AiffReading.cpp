#include "metadata/aiff/AiffReading.h"

#include "metadata/AssetReading.h"
#include "metadata/FileFacts.h"
#include "platform/media/Identifiers.h"

namespace metadata::aiff {
namespace {

using namespace media;

constexpr ReadingRow kRows[] = {
    {Target::Album,
     {"id3/TALB", "itsk/%A9alb", "caaf/info-album", AVMetadataIdentifierID3MetadataAlbumTitle}},
    {Target::Artist,
     {"id3/TPE1", "itsk/%A9ART", "caaf/info-artist",
      AVMetadataIdentifierID3MetadataOriginalArtist}},
    {Target::Id3Picture, {"id3/APIC"}},
    {Target::CoverPicture, {"itsk/covr"}},
    {Target::Title, {"id3/TIT2", "itsk/%A9nam", "caaf/info-title"}},
    {Target::Location, {"uiso/loci", "mdta/com.apple.quicktime.location.ISO6709"}},
    {Target::ReleasedYear, {"caaf/info-year"}},
    {Target::Publisher,
     {"mdta/com.apple.quicktime.publisher", AVMetadataIdentifieriTunesMetadataPublisher,
      AVMetadataIdentifierID3MetadataPublisher}},
    {Target::Copyright,
     {"mdta/com.apple.quicktime.copyright", AVMetadataIdentifieriTunesMetadataCopyright,
      AVMetadataIdentifierID3MetadataCopyright}},
    {Target::Description, {"mdta/com.apple.quicktime.description"}},
    {Target::Comments, {AVMetadataIdentifierID3MetadataComments, "caaf/info-comments"}},
    {Target::SubTitle, {AVMetadataIdentifierID3MetadataSubTitle}},
    {Target::Band, {AVMetadataIdentifierID3MetadataBand}},
    {Target::Lyricist,
     {AVMetadataIdentifierID3MetadataLyricist, AVMetadataIdentifieriTunesMetadataLyrics}},
    {Target::Composer, {AVMetadataIdentifierID3MetadataComposer, "caaf/info-composer"}},
    // Matched exactly as written, with the escaped blank. The album artist is the ID3 chunk's
    // TPE2 (the band row's frame), taken after this table.
    {Target::TrackNumber, {"caaf/info-track%20number"}},
    {Target::DiscNumber, {"id3/TPOS"}},
    {Target::Genre, {"id3/TCON"}},
    // The ID3 chunk's record date: TRDA in ID3v2.3, TDRC (the recording time) in ID3v2.4, the
    // version a new chunk is written in.
    {Target::ShootDate,
     {"uiso/date", "mdta/com.apple.quicktime.creationdate",
      AVMetadataIdentifierID3MetadataRecordingDates, "id3/TDRC"}},
};

} // namespace

// The span refers to a constant with static storage, so callers may keep it.
std::span<const ReadingRow> readingRows() {
    return kRows;
}

IKImageItemPtr readAiffFile(const QString &path) {
    std::optional<QVariantMap> index;
    IKImageItemPtr record = newAudioRecord(path, &index);
    readAssetMetadata(*record, path, kRows, index);
    return record;
}

} // namespace metadata::aiff
