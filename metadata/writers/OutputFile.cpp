#include "metadata/writers/OutputFile.h"

#include "core/DateText.h"
#include "core/FolderMirror.h"
#include "platform/FileDates.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/SafeName.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace writers {

SourceDates readSourceDates(const QString &path) {
    return {FileDates::creationDate(path), FileDates::modificationDate(path)};
}

ChosenDates fileDateRule(const SourceDates &source, const QString &typedText,
                         const QString &rememberedText) {
    if (typedText != rememberedText) {
        // A typed date is read without the blanks around it.
        if (const auto date = DateText::readMoment(typedText.trimmed()))
            return {*date, *date};
    }
    return {source.created, source.modified};
}

ChosenDates fileDateRule(const SourceDates &source, const std::optional<QString> &createdDate) {
    return fileDateRule(source, createdDate.value_or(QString()), QString());
}

bool applyDates(const QString &output, const ChosenDates &dates) {
    bool ok = true;
    if (dates.created)
        ok = FileDates::setCreationDate(output, *dates.created) && ok;
    // The setter stands left of `&& ok`, so the modification date is still attempted after the
    // creation date failed. A date that is absent is skipped and does not count as a failure.
    if (dates.modified)
        ok = FileDates::setModificationDate(output, *dates.modified) && ok;
    return ok;
}

std::optional<QString> mirroredOutputPath(const WriterContext &context, const IKImageItem &item) {
    if (!context.folderImported)
        return std::nullopt;
    // Only a file below the imported folder ("/AB/y.mov" is not below "/A"), each component of
    // the mirrored part one component under the storage location.
    const QString mirrored =
        FolderMirror::mirroredPath(item.filePath(), context.storageLocation, context.importParent);
    if (mirrored.isEmpty())
        return std::nullopt;
    return mirrored;
}

QString outputPathFor(const WriterContext &context, const IKImageItem &item) {
    if (context.mirrorImportedFolder)
        if (const auto mirrored = mirroredOutputPath(context, item))
            return keptFree(context, *mirrored);
    const QString name =
        item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
    return keptFree(context,
                    NativePath::inFolderNamedLike(context.storageLocation,
                                                  SafeName::component(name), item.filePath()));
}

// Picks a name but does not claim it; that happens in reserveOutput. Names already claimed count
// as taken even if their files do not exist yet. Candidates are made absolute because claims are
// stored in that form.
QString keptFree(const WriterContext &context, const QString &output) {
    if (!context.keepEarlierResults)
        return output;
    return NativePath::freeName(output, [&context](const QString &candidate) {
        return context.claims && context.claims->isClaimed(QFileInfo(candidate).absoluteFilePath());
    });
}

// Returns true when the output is refused, the opposite sense of reserveOutput, and has then
// already reported the failure if there is a report.
bool refuseOutputEqualToSource(const WriterContext &context, const IKImageItem &item,
                               const QString &output) {
    // The item's own source first, then every other file of the list: an output may replace
    // none of them (the storage location may hold files of the list).
    QString hit;
    if (NativePath::samePlace(item.filePath(), output)) {
        hit = item.filePath();
    } else if (context.listedSources) {
        hit = context.listedSources->find(output);
    }
    if (hit.isEmpty())
        return false;
    if (context.report)
        context.report->failed(
            item.filePath(), output,
            hit == item.filePath()
                ? QStringLiteral("the output would replace the source; choose another storage "
                                 "location")
                : QStringLiteral("the output would replace %1, a file of the list; choose another "
                                 "storage location")
                      .arg(NativePath::shown(hit)));
    return true;
}

bool OutputClaims::isClaimed(const QString &path) const {
    QMutexLocker lock(&mutex_);
    return paths_.contains(path);
}

// The lookup and the insert share one lock, so of two threads claiming the same path exactly one
// gets true.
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
    if (StagedFiles::blocksOutput(output)) {
        if (context.report)
            context.report->failed(item.filePath(), output,
                                   QStringLiteral("%1 exists and was not written by ClipHarbor; it "
                                                  "is left as it is")
                                       .arg(NativePath::shown(output)));
        return false;
    }
    // The folders between the storage location and the output (a mirrored import's tree) are
    // made without following links: a link there would take the write outside.
    const QString folder = QFileInfo(output).absolutePath();
    const QString storage = QDir::cleanPath(QFileInfo(context.storageLocation).absoluteFilePath());
    QString folderError;
    if (!context.storageLocation.isEmpty() &&
        (folder == storage || folder.startsWith(storage + u'/')) &&
        !NativePath::makeFolderBelow(storage, folder, &folderError)) {
        if (context.report)
            context.report->failed(item.filePath(), output, folderError);
        return false;
    }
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
        context.workspace->selectFile(output, context.storageLocation);
    if (context.report)
        context.report->succeeded(item.filePath(), output);
}

StagedCopy::StagedCopy(const QString &source, const QString &output)
    : source_(source), output_(output) {}

StagedCopy::~StagedCopy() = default;

bool StagedCopy::create(QString *error, bool copyContents, QByteArray *digest) {
    const QFileInfo out(output_);
    // The extension stays, so that tag libraries that look at it see the right kind.
    const QString suffix = out.suffix().isEmpty() ? QString() : u'.' + out.suffix();
    if (!file_.create(out.absolutePath(), suffix, error))
        return false;
    file_.setMode(StagedFiles::outputMode(source_));
    if (copyContents && !file_.copyFrom(source_, error, digest)) {
        file_.discard();
        return false;
    }
    return true;
}

const QString &StagedCopy::path() const {
    return file_.path();
}

bool StagedCopy::commit(QString *error) {
    // An earlier output of ours under the final name is replaced by the rename itself, so it stays
    // whole until the new file is in place; a file the user put there is never replaced.
    if (!file_.commit(output_, StagedFile::Existing::ReplaceOwnOutput, error)) {
        file_.discard();
        return false;
    }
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
