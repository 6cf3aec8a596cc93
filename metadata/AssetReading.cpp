#include "metadata/AssetReading.h"

#include "core/DateText.h"
#include "metadata/FileFacts.h"
#include "platform/media/Asset.h"
#include "platform/media/Identifiers.h"

namespace metadata {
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
    // The album artist is the iTunes aART item here, and an ID3 tag's TPE2, which the band row
    // takes, after this table (readId3AlbumArtist).
    {Target::AlbumArtist, {AVMetadataIdentifieriTunesMetadataAlbumArtist}},
    {Target::TrackNumber, {AVMetadataIdentifierID3MetadataTrackNumber, "itsk/trkn"}},
    {Target::DiscNumber, {"id3/TPOS", "itsk/disk"}},
    {Target::Genre, {"id3/TCON", "itsk/%A9gen", "itsk/gnre"}},
    // An M4A keeps its record date in a long-form item ("\u00a9day" is the release year).
    {Target::ShootDate,
     {"uiso/date", "mdta/com.apple.quicktime.creationdate",
      AVMetadataIdentifierID3MetadataRecordingDates, "itlk/com.apple.iTunes.RECORDINGDATE"}},
};

// The album artist of an ID3 tag is TPE2, the frame the band field also shows (ID3 has one
// frame for both). The track number (TRCK) is a field of its own.
void readId3AlbumArtist(IKImageItem &record, const media::MetadataItemList &items) {
    for (const media::MetadataItem &item : items) {
        if (item.identifier() == QLatin1String(AVMetadataIdentifierID3MetadataBand)) {
            const QString text = itemText(item);
            if (!text.isEmpty())
                record.setFileAlbumArist(text);
        }
    }
}

// ID3v2.4 keeps the year and the recording date in one frame, TDRC ("2021", "2021-05-06",
// "2021-05-06T07:08"), which is what ffmpeg and most current taggers write: it stands for the
// year (its first four digits) and the recorded date where the tag has no TYER or TRDA frame of
// version 2.3. (A save writes it into those frames.)
void readId3RecordingTime(IKImageItem &record, const media::MetadataItemList &items) {
    for (const media::MetadataItem &item : items) {
        if (item.keySpace != QLatin1String(media::KeySpace::ID3) || item.key != "TDRC")
            continue;
        const QString text = itemText(item).trimmed();
        if (text.size() < 4 || !text.left(4).toUInt())
            continue;
        if (record.fileReleasedYear().isEmpty())
            record.setFileReleasedYear(text.left(4));
        if (record.shootDateStr().isEmpty()) {
            const DateText::MetadataDate date = DateText::readMetadataDate(text);
            record.setShootDateStr(date.text.isEmpty() ? text : date.text);
            if (date.date)
                record.setShootDate(*date.date);
        }
        return;
    }
}

std::shared_ptr<const media::Asset> readAsset(IKImageItem &record, const QString &path,
                                              std::span<const ReadingRow> rows,
                                              const std::optional<QVariantMap> &index) {
    QString error;
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path, &error);
    if (!asset) {
        record.setReadError(error.isEmpty() ? QStringLiteral("the file cannot be read as audio")
                                            : error);
        if (index)
            fillIndexFallback(record, *index);
        return asset;
    }
    readItems(rows, asset->metadata(), record);
    readId3AlbumArtist(record, asset->metadata());
    readId3RecordingTime(record, asset->metadata());
    return asset;
}

} // namespace

std::span<const ReadingRow> generalAudioRows() {
    return kRows;
}

void readAssetMetadata(IKImageItem &record, const QString &path, std::span<const ReadingRow> rows,
                       const std::optional<QVariantMap> &index) {
    readAsset(record, path, rows, index);
}

IKImageItemPtr readGeneralAudioFile(const QString &path) {
    std::optional<QVariantMap> index;
    IKImageItemPtr record = newAudioRecord(path, &index);
    readAsset(*record, path, kRows, index);
    return record;
}

} // namespace metadata
