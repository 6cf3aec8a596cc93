/*
 * Fills a record from an audio file's info dictionary, its artwork and its stream facts.
 * readAudioFileRecord opens the file and hands it, or null after a failed open, to readAudioFile,
 * which also accepts a file opened elsewhere. The steps there do not depend on each other: when
 * one finds nothing, the next still runs. Stream facts come last so that they replace the values
 * set before them.
 */
#include "metadata/AudioFileReading.h"

#include "core/DateText.h"
#include "metadata/FileFacts.h"
#include "metadata/ReadingTable.h"
#include "platform/Log.h"

namespace metadata {
namespace {

using Setter = void (IKImageItem::*)(const QString &);
struct InfoRow {
    const char *entry;
    Setter setter; // null for the recorded date, which goes through the date reading
};
// The null setter marks the entry that feeds two fields, a text and a date.
constexpr InfoRow kInfoRows[] = {
    {audio::InfoKey::Album, &IKImageItem::setFileAblumName},
    {audio::InfoKey::Artist, &IKImageItem::setFileArist},
    {audio::InfoKey::Title, &IKImageItem::setFileTitle},
    {audio::InfoKey::Subtitle, &IKImageItem::setFileSubTitle},
    {audio::InfoKey::TrackNumber, &IKImageItem::setTrackNumber},
    {audio::InfoKey::AlbumArtist, &IKImageItem::setFileAlbumArist},
    {audio::InfoKey::RecordedDate, nullptr},
    {audio::InfoKey::Year, &IKImageItem::setFileReleasedYear},
    {audio::InfoKey::Copyright, &IKImageItem::setFileCopyright},
    {audio::InfoKey::Composer, &IKImageItem::setFileComposer},
    {audio::InfoKey::Comments, &IKImageItem::setFileComments},
    {audio::InfoKey::Lyricist, &IKImageItem::setFileLyricist},
    {audio::InfoKey::Publisher, &IKImageItem::setFilePublisher},
    {audio::InfoKey::Genre, &IKImageItem::setFileGenre},
    {audio::InfoKey::DiscNumber, &IKImageItem::setDiscNumber},
};

} // namespace

void readInfoDictionary(const audio::InfoDictionary &info, IKImageItem &record) {
    for (const InfoRow &row : kInfoRows) {
        const auto entry = info.constFind(QLatin1String(row.entry));
        // An absent entry leaves its field as it was, whereas a present but empty one is still
        // written over it.
        if (entry == info.constEnd())
            continue;
        if (row.setter) {
            (record.*row.setter)(entry.value());
            continue;
        }
        const DateText::MetadataDate date = DateText::readMetadataDate(entry.value());
        // The text is replaced even when no date could be read; the date itself then keeps its
        // earlier value.
        record.setShootDateStr(date.text);
        if (date.date)
            record.setShootDate(*date.date);
    }
}

void readAudioFile(const audio::AudioFile *file, IKImageItem &record, bool logFailures) {
    const auto log = [logFailures](const char *message) {
        if (logFailures)
            Log::line(QLatin1String(message));
    };
    // The ID3 tag is looked at only for the log line: no field is filled from it, and its absence
    // stops nothing.
    if (!file || !file->id3TagSize())
        log(Id3TagFailedMessage);
    const std::optional<audio::InfoDictionary> info = file ? file->infoDictionary() : std::nullopt;
    if (!info)
        log(InfoDictionaryFailedMessage);
    const std::optional<QByteArray> artwork = file ? file->albumArtwork() : std::nullopt;
    if (!artwork) {
        log(PictureFailedMessage);
    } else {
        const QImage image = artworkImage(*artwork);
        // Artwork bytes that give no image leave the record's picture alone, without a log line.
        if (!image.isNull())
            record.setFileImage(image);
    }
    if (info)
        readInfoDictionary(*info, record);
    // A FLAC file states its own stream: STREAMINFO's rate and channels, and the bit rate of its
    // audio frames, over whatever the index guessed.
    if (const auto facts = file ? file->streamFacts() : std::nullopt) {
        record.setFileSampleRate(QStringLiteral("%1 Hz").arg(facts->sampleRate));
        record.setFileChannels(QString::number(facts->channels));
        // A rate of 0 or less keeps the bit rate the record already had; 900000 is written as
        // "900000 bps".
        if (facts->bitRate > 0)
            record.setFileBitRate(QStringLiteral("%1 bps").arg(facts->bitRate));
    }
}

IKImageItemPtr readAudioFileRecord(const QString &path) {
    IKImageItemPtr record = newAudioRecord(path, nullptr);
    QString error;
    const std::unique_ptr<audio::AudioFile> file = audio::AudioFile::open(path, &error);
    // A failed open does not end the function. The record carries the error and is still returned,
    // and the null file passed on below makes readAudioFile log its three failures too.
    if (!file) {
        Log::line(QLatin1String(OpenFailedMessage));
        record->setReadError(error.isEmpty() ? QStringLiteral("the file cannot be read as audio")
                                             : error);
    }
    readAudioFile(file.get(), *record, true);
    return record;
}

} // namespace metadata
