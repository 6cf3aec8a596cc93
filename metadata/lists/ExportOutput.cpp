/*
 * Chooses an export's file name and writes its bytes through a staged file, whole or row by row.
 * The destination gets its content only at the final commit, after every write has succeeded.
 */
#include "metadata/lists/ExportOutput.h"

#include "platform/NativePath.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFileInfo>

namespace metadatalist {

QString exportNameFor(const QString &wanted, const QSet<QString> &written,
                      bool keepEarlierResults) {
    // `written` must hold absolute paths, or a name this run already used goes unnoticed.
    const auto taken = [&written](const QString &candidate) {
        return written.contains(QFileInfo(candidate).absoluteFilePath());
    };
    if (!keepEarlierResults && !taken(wanted) && !StagedFiles::blocksOutput(wanted))
        return wanted;
    return NativePath::freeName(wanted, taken);
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) {
    const QFileInfo info(path);
    StagedFile file;
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    if (!file.create(info.absolutePath(), suffix, error))
        return false;
    if (!file.write(bytes.constData(), bytes.size(), error))
        return false;
    return file.commit(path, StagedFile::Existing::ReplaceOwnOutput, error);
}

StagedTable::StagedTable(const QString &folder) : file_(std::make_unique<StagedFile>()) {
    if (!file_->create(folder, QStringLiteral(".csv"), &error_))
        return;
    // Made only once the staged file exists, so a null writer marks a failed start. The sink
    // captures `this`, which holds because the table cannot be copied.
    writer_ = std::make_unique<csv::Writer>([this](const QByteArray &bytes) {
        return file_->write(bytes.constData(), bytes.size(), &error_);
    });
}

// Defined here because unique_ptr needs the complete StagedFile to delete it.
StagedTable::~StagedTable() = default;

bool StagedTable::writeRow(const QStringList &values) {
    return writer_ && writer_->writeRow(values);
}

bool StagedTable::commit(const QString &path) {
    // One refused row keeps ok() false, so a table with missing rows is not committed.
    if (!writer_ || !writer_->ok())
        return false;
    return file_->commit(path, StagedFile::Existing::ReplaceOwnOutput, &error_);
}

} // namespace metadatalist
