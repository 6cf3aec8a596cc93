#include "metadata/mp3/Mp3Reading.h"

#include "metadata/FileFacts.h"
#include "platform/media/Asset.h"
#include "platform/media/Identifiers.h"

namespace metadata::mp3 {
namespace {

using namespace media;

constexpr ReadingRow kRows[] = {
    {Target::Album,
     {"id3/TALB", "itsk/%A9alb", AVMetadataIdentifieriTunesMetadataAlbum,
      AVMetadataIdentifierID3MetadataAlbumTitle}},
    {Target::Artist,
     {"id3/TPE1", "itsk/%A9ART", AVMetadataIdentifieriTunesMetadataArtist,
      AVMetadataIdentifierID3MetadataOriginalArtist}},
    {Target::Id3Picture, {"id3/APIC"}},
    {Target::CoverPicture, {"itsk/covr"}},
    {Target::Title, {"id3/TIT2", "itsk/%A9nam"}},
    {Target::Location, {"uiso/loci", "mdta/com.apple.quicktime.location.ISO6709"}},
    {Target::ReleasedYear, {"id3/TYER", "itsk/%A9day"}},
    {Target::Publisher,
     {"mdta/com.apple.quicktime.publisher", AVMetadataIdentifieriTunesMetadataPublisher,
      AVMetadataIdentifierID3MetadataPublisher}},
    {Target::Copyright,
     {"mdta/com.apple.quicktime.copyright", AVMetadataIdentifieriTunesMetadataCopyright,
      AVMetadataIdentifierID3MetadataCopyright}},
    {Target::Description, {"mdta/com.apple.quicktime.description"}},
    {Target::Comments,
     {AVMetadataIdentifierID3MetadataComments, AVMetadataIdentifieriTunesMetadataUserComment}},
    {Target::SubTitle, {AVMetadataIdentifierID3MetadataSubTitle, "itsk/%A9st3"}},
    {Target::Band, {AVMetadataIdentifierID3MetadataBand}},
    {Target::Lyricist,
     {AVMetadataIdentifierID3MetadataLyricist, AVMetadataIdentifieriTunesMetadataLyrics}},
    {Target::Composer,
     {AVMetadataIdentifierID3MetadataComposer, AVMetadataIdentifieriTunesMetadataComposer}},
    {Target::AlbumArtist, {AVMetadataIdentifierID3MetadataTrackNumber, "itsk/trkn"}},
    {Target::ShootDate,
     {"uiso/date", "mdta/com.apple.quicktime.creationdate",
      AVMetadataIdentifierID3MetadataRecordingDates}},
};

} // namespace

std::span<const ReadingRow> readingRows() { return kRows; }

void readAssetMetadata(IKImageItem &record, const QString &path, std::span<const ReadingRow> rows,
                       const std::optional<QVariantMap> &index) {
    const std::shared_ptr<const media::Asset> asset = media::Asset::open(path);
    if (!asset) {
        if (index)
            fillIndexFallback(record, *index);
        return;
    }
    readItems(rows, asset->metadata(), record);
}

IKImageItemPtr readSomeMp3AudioFileWithFilePath(const QString &path) {
    std::optional<QVariantMap> index;
    IKImageItemPtr record = newAudioRecord(path, &index);
    readAssetMetadata(*record, path, kRows, index);
    return record;
}

} // namespace metadata::mp3
