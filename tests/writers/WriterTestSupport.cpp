/*
 * Gives the writer tests their inputs and reads results back through outside programs: a record
 * filled from a file's own facts, a generated clip, a writing context, and readings taken by
 * exiftool, ffprobe and ffmpeg. No state is kept between calls, so a reading shows the file as it
 * is on disk at that moment. The two tag readers do not look at the exit code: a failed program
 * shows as empty or missing tags.
 */
#include "tests/writers/WriterTestSupport.h"

#include "core/DateText.h"
#include "platform/FileDates.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

namespace writertest {

IKImageItemPtr itemFor(const QString &path) {
    auto item = std::make_shared<IKImageItem>();
    const QFileInfo info(path);
    item->setFilePath(info.absoluteFilePath());
    item->setFileName(info.fileName());
    // Without a creation date both date fields stay as the new item had them; they are set
    // together so that the text matches the date.
    if (const auto created = FileDates::creationDate(path)) {
        item->setFileCreateDate(*created);
        item->setFileCreateDateStr(DateText::write(*created));
    }
    return item;
}

QJsonObject exifTags(const QString &path) {
    const auto result = testsupport::run(QStringLiteral("exiftool"),
                                         {QStringLiteral("-a"), QStringLiteral("-G1"),
                                          QStringLiteral("-j"), QStringLiteral("-b"), path});
    const auto doc = QJsonDocument::fromJson(result.out);
    // exiftool prints an array with one object per file, and only one path is given. Output that
    // does not parse gives an empty array and so an empty object.
    return doc.array().isEmpty() ? QJsonObject() : doc.array().first().toObject();
}

QMap<QString, QString> formatTags(const QString &path) {
    const auto result = testsupport::run(QStringLiteral("ffprobe"),
                                         {QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-show_entries"),
                                          QStringLiteral("format_tags:stream_tags"),
                                          QStringLiteral("-of"), QStringLiteral("json"), path});
    QMap<QString, QString> tags;
    // Ogg files keep their comments with the stream, the others with the container.
    const QJsonObject root = QJsonDocument::fromJson(result.out).object();
    // The container's tags come first, so a stream's tag of the same lower-case name replaces them
    // in the map.
    QList<QJsonObject> sets{root[u"format"].toObject()[u"tags"].toObject()};
    for (const auto &stream : root[u"streams"].toArray())
        sets << stream.toObject()[u"tags"].toObject();
    for (const auto &object : sets)
        for (auto it = object.begin(); it != object.end(); ++it)
            tags.insert(it.key().toLower(), it.value().toString());
    return tags;
}

QByteArray streamHashes(const QString &path) {
    const auto result = testsupport::run(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"),
         QStringLiteral("-f"), QStringLiteral("streamhash"), QStringLiteral("-")});
    // Packets are copied, not encoded again, so rewriting only the metadata leaves the hashes
    // equal. Two failed runs also compare equal, as empty arrays.
    return result.exitCode == 0 ? result.out : QByteArray();
}

bool makeMedia(const QString &path, const QStringList &metadata, const QStringList &extraOptions) {
    // The suffix alone chooses the options, in either case: "title.MOV" is made as a mov.
    const QString kind = QFileInfo(path).suffix().toLower();
    testsupport::ClipShape shape;
    shape.sampleRate = 22050;
    QStringList options;
    if (kind == u"mp4" || kind == u"mov" || kind == u"m4v" || kind == u"mxf")
        options << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (kind == u"m4a")
        options << QStringLiteral("-c:a") << QStringLiteral("aac");
    else if (kind == u"mp3")
        options << QStringLiteral("-c:a") << QStringLiteral("libmp3lame");
    else if (kind == u"ogg")
        options << QStringLiteral("-c:a") << QStringLiteral("libvorbis");
    else if (kind == u"aiff" || kind == u"aif")
        options << QStringLiteral("-write_id3v2") << QStringLiteral("1");
    for (const QString &m : metadata)
        options << QStringLiteral("-metadata") << m;
    return testsupport::makeClip(shape, path, options + extraOptions);
}

writers::WriterContext contextFor(const QString &storage,
                                  std::shared_ptr<media::Exporter> exporter) {
    writers::WriterContext context;
    context.storageLocation = storage;
    // The caller can keep its own pointer to the exporter; the report and workspace are new for
    // each context.
    context.exporter = std::move(exporter);
    context.report = std::make_shared<writers::WriteReport>();
    context.workspace = std::make_shared<RecordingWorkspace>();
    return context;
}

} // namespace writertest
