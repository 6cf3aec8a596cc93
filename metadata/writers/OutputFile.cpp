#include "metadata/writers/OutputFile.h"

#include "platform/FileDates.h"
#include "platform/Log.h"
#include "platform/SafeName.h"
#include "tools/DateText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace writers {

SourceDates readSourceDates(const QString &path) {
    return {FileDates::creationDate(path), FileDates::modificationDate(path)};
}

ChosenDates fileDateRule(const SourceDates &source, const QString &typedText,
                         const QString &rememberedText) {
    if (typedText != rememberedText) {
        if (const auto date = DateText::read(typedText))
            return {*date, *date};
    }
    return {source.created, source.modified};
}

bool applyDates(const QString &output, const ChosenDates &dates) {
    bool ok = true;
    if (dates.created)
        ok = FileDates::setCreationDate(output, *dates.created) && ok;
    if (dates.modified)
        ok = FileDates::setModificationDate(output, *dates.modified) && ok;
    return ok;
}

QString outputPathFor(const WriterContext &context, const IKImageItem &item) {
    const QString name =
        item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
    return SafeName::inFolder(context.storagelocation, name);
}

bool refuseOutputEqualToSource(const WriterContext &context, const IKImageItem &item,
                               const QString &output) {
    const QFileInfo source(item.filePath());
    const QFileInfo target(output);
    const QString sourcePath = source.canonicalFilePath();
    // The output may not exist yet: compare its folder's canonical path and its name.
    const QString targetFolder = QFileInfo(target.absolutePath()).canonicalFilePath();
    const QString targetPath = targetFolder.isEmpty() ? target.absoluteFilePath()
                                                      : targetFolder + u'/' + target.fileName();
    if (sourcePath.isEmpty() || sourcePath != targetPath)
        return false;
    if (context.report)
        context.report->failed(item.filePath(), output,
                               QStringLiteral("the output would replace the source; choose "
                                              "another storage location"));
    return true;
}

bool OutputClaims::claim(const QString &path) {
    QMutexLocker lock(&mutex_);
    if (paths_.contains(path))
        return false;
    paths_.insert(path);
    return true;
}

bool reserveOutput(const WriterContext &context, const IKImageItem &item, const QString &output) {
    if (refuseOutputEqualToSource(context, item, output))
        return false;
    if (context.claims && !context.claims->claim(QFileInfo(output).absoluteFilePath())) {
        if (context.report)
            context.report->failed(item.filePath(), output,
                                   QStringLiteral("another file of this name was already "
                                                  "written there by this command"));
        return false;
    }
    return true;
}

void finishOutput(const WriterContext &context, const IKImageItem &item, const QString &output,
                  const ChosenDates &dates) {
    applyDates(output, dates);
    if (context.workspace)
        context.workspace->selectFile(output, context.storagelocation);
    if (context.report)
        context.report->succeeded(item.filePath(), output);
}

StagedCopy::StagedCopy(const QString &source, const QString &output)
    : source_(source), output_(output) {}

StagedCopy::~StagedCopy() {
    if (!committed_ && !temporary_.isEmpty())
        QFile::remove(temporary_);
}

bool StagedCopy::create(QString *error, bool copyContents) {
    const QFileInfo out(output_);
    QDir().mkpath(out.absolutePath());
    // The extension stays, so that tag libraries that look at it see the right kind.
    const QString suffix = out.suffix().isEmpty() ? QString() : u'.' + out.suffix();
    QTemporaryFile file(out.absolutePath() + QStringLiteral("/.clipharbor-XXXXXX") + suffix);
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = QStringLiteral("cannot create a file in %1: %2")
                     .arg(out.absolutePath(), file.errorString());
        return false;
    }
    temporary_ = file.fileName();
    if (!copyContents)
        return true;
    QFile in(source_);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(source_, in.errorString());
        return false;
    }
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (file.write(buffer) != buffer.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(temporary_, file.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(source_, in.errorString());
        return false;
    }
    if (!file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(temporary_, file.errorString());
        return false;
    }
    return true;
}

bool StagedCopy::commit(QString *error) {
    // The temporary file was made private; the output gets the source's permissions.
    QFile::setPermissions(temporary_, QFile::permissions(source_));
    std::error_code code;
    // rename() replaces an existing file of that name in one step.
    std::filesystem::rename(QFile::encodeName(temporary_).toStdString(),
                            QFile::encodeName(output_).toStdString(), code);
    if (code) {
        *error = QStringLiteral("cannot rename %1 to %2: %3")
                     .arg(temporary_, output_, QString::fromStdString(code.message()));
        return false;
    }
    committed_ = true;
    return true;
}

void logExportStatus(media::ExportStatus status) {
    switch (status) {
    case media::ExportStatus::Unknown:
        Log::line(QStringLiteral("unknow"));
        break;
    case media::ExportStatus::Waiting:
        Log::line(QStringLiteral("waiting"));
        break;
    case media::ExportStatus::Cancelled:
        Log::line(QStringLiteral("cancelled"));
        break;
    default:
        break;
    }
}

} // namespace writers
