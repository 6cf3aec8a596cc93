#pragma once

#include "core/IKImageItem.h"
#include "metadata/writers/MediaExporter.h"
#include "metadata/writers/WriterContext.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace writertest {

// A record as the import leaves it for a file: identity and file facts.
IKImageItemPtr itemFor(const QString &path);

// exiftool's reading of a file, tags keyed "Group:Name" (-a -G1 -j); empty when it failed.
QJsonObject exifTags(const QString &path);

// ffprobe's format tags of a file, keys in lower case.
QMap<QString, QString> formatTags(const QString &path);

// `ffmpeg -i F -map 0 -c copy -f streamhash -`: one hash per stream of the packets.
QByteArray streamHashes(const QString &path);

// Makes a small media file with ffmpeg: `kind` "mp4", "mov", "m4a", "mp3", "flac", "wav",
// "aiff", "ogg", with the given metadata (-metadata key=value) and extra output options.
bool makeMedia(const QString &path, const QStringList &metadata = {},
               const QStringList &extraOptions = {});

// A recording exporter: hands out the metadata it was given per path and completes every
// export at once with `status`, writing a copy of the source at the output when it completes.
class RecordingExporter : public writers::MediaExporter {
public:
    struct Export {
        QString source, output, fileType;
        media::MetadataItemList metadata;
    };

    std::optional<media::MetadataItemList> metadataOf(const QString &path, QString *error) override;
    void exportPassthrough(const QString &source, const QString &output, const QString &fileType,
                           const media::MetadataItemList &metadata, Completion completion) override;
    void waitForAll() override {}

    QMap<QString, media::MetadataItemList> sourceMetadata;
    media::ExportStatus status = media::ExportStatus::Completed;
    QString error;
    QList<Export> exports() const;

private:
    mutable QMutex mutex_;
    QList<Export> exports_;
};

// A context writing into `storage` with a recording exporter and workspace.
writers::WriterContext contextFor(const QString &storage,
                                  std::shared_ptr<writers::MediaExporter> exporter);

} // namespace writertest
