#include "metadata/video/VideoReading.h"

#include "core/DateText.h"
#include "metadata/FileFacts.h"
#include "platform/index/MetadataIndex.h"
#include "platform/media/Asset.h"
#include "platform/media/Identifiers.h"

#include "core/MediaKinds.h"

#include <QFileInfo>

namespace metadata::video {
namespace {

using namespace media;

// Rows are tested from the top; the first that names an item's identifier fills its field.
constexpr ReadingRow kRows[] = {
    {Target::Album, {"id3/TALB", "itsk/%A9alb"}},
    {Target::Artist, {"id3/TPE1", "itsk/%A9ART"}},
    {Target::Id3Picture, {"id3/APIC"}},
    {Target::CoverPicture, {"itsk/covr"}},
    {Target::Title, {"id3/TIT2", "itsk/%A9nam"}},
    {Target::Location, {"uiso/loci", "mdta/com.apple.quicktime.location.ISO6709"}},
    {Target::Make, {"mdta/com.apple.quicktime.make", AVMetadataCommonIdentifierMake}},
    {Target::Model, {"mdta/com.apple.quicktime.model", AVMetadataCommonIdentifierModel}},
    {Target::Publisher, {"mdta/com.apple.quicktime.publisher", "itsk/%A9pub"}},
    {Target::Copyright, {"mdta/com.apple.quicktime.copyright", "itsk/cprt"}},
    {Target::Keywords,
     {AVMetadataIdentifierQuickTimeMetadataKeywords,
      AVMetadataIdentifierQuickTimeUserDataKeywords}},
    {Target::Description,
     {"mdta/com.apple.quicktime.description", "itsk/%A9des", "uiso/dscp", "itsk/desc"}},
    {Target::Director, {AVMetadataIdentifierQuickTimeMetadataDirector, "itsk/%A9dir"}},
    {Target::Actor, {AVMetadataIdentifierQuickTimeMetadataPerformer, "itsk/%A9prf"}},
    {Target::Producer,
     {AVMetadataIdentifierQuickTimeMetadataProducer, "itsk/%A9prd",
      "mdta/com.apple.proapps.manufacturer"}},
    {Target::ReleasedYear, {"id3/TYER"}},
    {Target::AlbumArtist, {"itsk/aART"}},
    {Target::TrackNumber, {"itsk/trkn"}},
    {Target::Genre, {"itsk/%A9gen", "itsk/gnre", "udta/%A9gen", "mdta/com.apple.quicktime.genre"}},
    {Target::ShootDate, {"uiso/date", "mdta/com.apple.quicktime.creationdate"}},
};

// QuickTime movies from cameras and ffmpeg often keep their title, artist and album only in the
// user data or the QuickTime keys; these fill the record's fields that the item list left empty.
constexpr ReadingRow kFallbackRows[] = {
    {Target::Title, {"udta/%A9nam", "mdta/com.apple.quicktime.title", "mdta/title"}},
    {Target::Artist, {"udta/%A9ART", "mdta/com.apple.quicktime.artist", "mdta/artist"}},
    {Target::Album, {"udta/%A9alb", "mdta/com.apple.quicktime.album", "mdta/album"}},
    // The position in the QuickTime user data ("+48.851+002.291/"), or in the plain key ffmpeg
    // writes.
    {Target::Location, {"udta/%A9xyz", "mdta/location"}},
};

// The folder scan reads neither the 3GPP description nor the Pro Apps manufacturer.
constexpr const char *kNotInFolderScan[] = {"uiso/dscp", "mdta/com.apple.proapps.manufacturer"};

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run. The fallback
// rows are not part of it.
std::span<const ReadingRow> readingRows() {
    return kRows;
}

void readVideoMetadataItems(const media::MetadataItemList &items, IKImageItem &record,
                            ImportKind kind) {
    ReadingOptions options;
    options.seconds = DateText::FractionalSeconds::Drop;
    if (kind == ImportKind::FolderScan)
        options.excludedIdentifiers = kNotInFolderScan;
    readItems(kRows, items, record, options);

    IKImageItem fallback;
    readItems(kFallbackRows, items, fallback, options);
    if (record.fileTitle().isEmpty())
        record.setFileTitle(fallback.fileTitle());
    if (record.fileArist().isEmpty())
        record.setFileArist(fallback.fileArist());
    if (record.fileAblumName().isEmpty())
        record.setFileAblumName(fallback.fileAblumName());
    if (record.latitudeFormat().isEmpty() && !fallback.latitudeFormat().isEmpty()) {
        record.setLatitudeFormat(fallback.latitudeFormat());
        record.setFilelatitude(fallback.filelatitude());
        record.setLongtitudeFormat(fallback.longtitudeFormat());
        record.setFilelongtitude(fallback.filelongtitude());
        record.setAtitudeFormat(fallback.AtitudeFormat());
        record.setFileAtitude(fallback.fileAtitude());
    }
}

void readMovieHeaderDate(const QVariantMap &index, IKImageItem &record) {
    if (!record.shootDateStr().isEmpty())
        return;
    const QVariant created = index.value(QLatin1String(MetadataIndex::ContentCreationDate));
    if (!created.isValid())
        return;
    // The movie header's time is UTC; it reads as a date item in the same form would.
    const DateText::MetadataDate date = DateText::readMetadataDate(
        created.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")),
        DateText::FractionalSeconds::Drop);
    record.setShootDateStr(date.text);
    if (date.date)
        record.setShootDate(*date.date);
}

IKImageItemPtr makeVideoRecord(const QString &path, ImportKind kind) {
    return makeVideoRecord(path, kind, &MetadataIndex::attributes);
}

IKImageItemPtr makeVideoRecord(const QString &path, ImportKind kind, const IndexLookup &lookup) {
    auto record = std::make_shared<IKImageItem>();
    record->setFileType(QStringLiteral("Movie"));
    record->setFileName(QFileInfo(path).fileName());
    record->setFilePath(path);
    fillFileSystemFacts(*record, path);

    const std::optional<QVariantMap> index = lookup(path);
    if (index)
        fillIndexFacts(*record, *index);

    QString error;
    const std::shared_ptr<const media::Asset> asset = media::Asset::open(path, &error);
    if (!asset) {
        record->setReadError(error.isEmpty() ? QStringLiteral("the file cannot be read as a video")
                                             : error);
        if (index)
            fillIndexFallback(*record, *index);
        return record;
    }
    if (kind == ImportKind::SingleFile)
        record->setFileMetaArray(asset->metadata());
    readVideoMetadataItems(asset->metadata(), *record, kind);
    // A movie with no date item shows the movie header's creation time as its recorded date.
    if (index)
        readMovieHeaderDate(*index, *record);
    if (kind == ImportKind::SingleFile && record->fileduration() == 0) {
        record->setFileduration(asset->duration());
        record->setFileduratStr(MediaKinds::formatDuration(static_cast<int>(asset->duration())));
    }
    return record;
}

} // namespace metadata::video
