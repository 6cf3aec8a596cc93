/*
 * Encodes artwork to JPEG in memory, picks a name for it and writes the file, one item after
 * another. A failure is noted with its source and the loop goes on, so one bad picture does not
 * stop the rest. Null items are passed over without a report.
 */
#include "metadata/lists/ArtworkExport.h"

#include "metadata/lists/ExportOutput.h"
#include "platform/NativePath.h"
#include "platform/SafeName.h"
#include "platform/Workspace.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSet>

namespace metadatalist {

QByteArray jpegOf(const QImage &image) {
    if (image.isNull())
        return {};
    // JPEG has no transparency, and a new QImage starts with undefined pixels, so the white fill
    // must come before the drawing.
    QImage opaque(image.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    {
        // The inner scope ends the painter before the writer reads the image.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(opaque))
        return {};
    return bytes;
}

ArtworkExport exportArtwork(const QList<IKImageItemPtr> &items, const QString &storage,
                            bool keepEarlierResults, Workspace *workspace) {
    ArtworkExport result;
    QSet<QString> written;
    for (const IKImageItemPtr &item : items) {
        if (!item)
            continue;
        const QString source = item->filePath();
        // Tested before encoding because jpegOf also returns empty bytes for a null image, which
        // would be reported as a failure.
        if (item->fileImage().isNull()) {
            result.withoutArtwork << source;
            continue;
        }
        const QByteArray jpeg = jpegOf(item->fileImage());
        if (jpeg.isEmpty()) {
            result.failures.append(
                {source, QStringLiteral("the artwork cannot be encoded as JPEG")});
            continue;
        }
        const QString name =
            (item->fileName().isEmpty() ? QFileInfo(source).fileName() : item->fileName()) +
            QStringLiteral(".jpg");
        const QString output =
            exportNameFor(NativePath::inFolderNamedLike(storage, SafeName::component(name), source),
                          written, keepEarlierResults);
        QString error;
        if (!writeWhole(output, jpeg, &error)) {
            result.failures.append({source, error});
            continue;
        }
        // Stored as an absolute path, the form exportNameFor compares, and only after a successful
        // write.
        written.insert(QFileInfo(output).absoluteFilePath());
        result.written.append({source, output});
        if (workspace)
            workspace->selectFile(output, storage);
    }
    return result;
}

} // namespace metadatalist
