/*
 * Chooses an output name that respects existing files, then writes the bytes through a staged file
 * that is committed last.
 */
#include "metadata/lists/ExportOutput.h"

#include "platform/NativePath.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFileInfo>

namespace metadatalist {

QString exportNameFor(const QString &wanted, const QSet<QString> &written,
                      bool keepEarlierResults) {
    const auto taken = [&written](const QString &candidate) {
        return written.contains(QFileInfo(candidate).absoluteFilePath());
    };
    if (!keepEarlierResults && !taken(wanted) && !StagedFiles::blocksOutput(wanted))
        return wanted;
    // The same test goes along, so the search also avoids names this run has used.
    return NativePath::freeName(wanted, taken);
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) {
    const QFileInfo info(path);
    StagedFile file;
    // "clip.mp4.jpg" gives ".jpg"; a name without an extension gives no suffix rather than a lone
    // dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    if (!file.create(info.absolutePath(), suffix, error))
        return false;
    if (!file.write(bytes.constData(), bytes.size(), error))
        return false;
    return file.commit(path, StagedFile::Existing::ReplaceOwnOutput, error);
}

} // namespace metadatalist
