/*
 * Fills a record with what is known about a file without parsing its tags. newAudioRecord sets the
 * kind, name and path, then the file system's facts, then those of the metadata index, so the
 * index's kind text replaces the plain "Audio" where there is one. fillIndexFallback is the
 * alternative that takes other attributes from the same kind of map. Repeated short texts go
 * through one process-wide pool guarded by a mutex, so readers on several threads can share it.
 */
#include "metadata/FileFacts.h"

#include "core/DateText.h"
#include "core/IKImageItem.h"
#include "core/MediaKinds.h"
#include "platform/FileDates.h"
#include "platform/index/MetadataIndex.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace metadata {
namespace {

// Whole values lose their fraction: 44100.0 gives "44100", while 0.5 stays "0.5". A value that is
// no number gives "0".
QString numberText(const QVariant &value) {
    bool isInteger = false;
    const qint64 integer = value.toLongLong(&isInteger);
    // The type is checked too because QVariant converts a double to an integer by rounding and
    // still reports success.
    if (isInteger && value.typeId() != QMetaType::Double)
        return QString::number(integer);
    const double number = value.toDouble();
    return number == static_cast<double>(static_cast<qint64>(number))
               ? QString::number(static_cast<qint64>(number))
               : QString::number(number);
}

// Kinds, rates, channel counts and duration texts repeat across a collection; records share one
// copy of each (QString is implicitly shared), which keeps a list of 100,000 files small.
QString shared(const QString &text) {
    static QMutex mutex;
    static QSet<QString> texts;
    constexpr qsizetype kMaxTexts = 4096;
    QMutexLocker lock(&mutex);
    const auto found = texts.constFind(text);
    if (found != texts.constEnd())
        return *found;
    // Nothing is ever removed, so the cap bounds the memory; once it is reached, a new text is
    // returned unpooled.
    if (texts.size() < kMaxTexts)
        texts.insert(text);
    return text;
}

} // namespace

void fillFileSystemFacts(IKImageItem &record, const QString &path) {
    const QFileInfo info(path);
    if (info.exists())
        record.setFileSize(MediaKinds::formatSize(static_cast<std::uint64_t>(info.size())));
    if (const auto created = FileDates::creationDate(path)) {
        record.setFileCreateDate(*created);
        // The date itself is set in either case; only its text depends on which form can be
        // written.
        QString text = DateText::write(*created);
        if (text.isEmpty())
            text = DateText::writeDashForm(*created);
        record.setFileCreateDateStr(text);
    }
}

void fillIndexFacts(IKImageItem &record, const QVariantMap &attributes) {
    const auto value = [&attributes](const char *name) {
        return attributes.value(QLatin1String(name));
    };
    // The number keeps its fraction but the text is made from whole seconds: 215.9 is formatted as
    // 215.
    if (const QVariant duration = value(MetadataIndex::DurationSeconds); duration.isValid()) {
        record.setFileduration(duration.toDouble());
        record.setFileduratStr(
            shared(MediaKinds::formatDuration(static_cast<int>(duration.toDouble()))));
    }
    if (const QVariant kind = value(MetadataIndex::Kind); kind.isValid())
        record.setFileType(shared(kind.toString()));
    if (const QVariant rate = value(MetadataIndex::AudioBitRate); rate.isValid())
        record.setFileBitRate(shared(QStringLiteral("%1 bps").arg(numberText(rate))));
    if (const QVariant rate = value(MetadataIndex::AudioSampleRate); rate.isValid())
        record.setFileSampleRate(shared(QStringLiteral("%1 Hz").arg(numberText(rate))));
    if (const QVariant channels = value(MetadataIndex::AudioChannelCount); channels.isValid())
        record.setFileChannels(shared(numberText(channels)));
    if (const QVariant height = value(MetadataIndex::PixelHeight); height.isValid())
        record.setFilepixHeigh(height.toInt());
    if (const QVariant width = value(MetadataIndex::PixelWidth); width.isValid())
        record.setFilePixWidth(width.toInt());
}

// Stores its texts unpooled and sets the creation date without its text, so a date text set
// earlier stays as it was.
void fillIndexFallback(IKImageItem &record, const QVariantMap &attributes) {
    const auto value = [&attributes](const char *name) {
        return attributes.value(QLatin1String(name));
    };
    if (const QVariant duration = value(MetadataIndex::DurationSeconds); duration.isValid())
        record.setFileduration(duration.toDouble());
    if (const QVariant name = value(MetadataIndex::DisplayName); name.isValid())
        record.setFileName(name.toString());
    if (const QVariant size = value(MetadataIndex::FSSize); size.isValid())
        record.setFileSize(MediaKinds::formatSize(size.toULongLong()));
    if (const QVariant album = value(MetadataIndex::Album); album.isValid())
        record.setFileAblumName(album.toString());
    if (const QVariant year = value(MetadataIndex::RecordingYear); year.isValid())
        record.setFileReleasedYear(numberText(year));
    if (const QVariant created = value(MetadataIndex::ContentCreationDate); created.isValid())
        record.setFileCreateDate(created.toDateTime());
}

} // namespace metadata

namespace metadata {

IKImageItemPtr newAudioRecord(const QString &path, std::optional<QVariantMap> *index) {
    auto record = std::make_shared<IKImageItem>();
    record->setFileType(QStringLiteral("Audio"));
    record->setFileName(QFileInfo(path).fileName());
    record->setFilePath(path);
    fillFileSystemFacts(*record, path);
    std::optional<QVariantMap> attributes = MetadataIndex::attributes(path);
    if (attributes)
        fillIndexFacts(*record, *attributes);
    // Moving comes last because the map was still being read above. The caller's optional is
    // overwritten even when the index has no record, which leaves it empty; a null pointer means
    // the caller does not want the map.
    if (index)
        *index = std::move(attributes);
    return record;
}

} // namespace metadata
