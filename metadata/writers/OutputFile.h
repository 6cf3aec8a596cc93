#pragma once

#include "platform/media/ExportTypes.h"

#include "core/IKImageItem.h"
#include "metadata/writers/WriterContext.h"
#include "platform/StagedFile.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace writers {

// The source's dates, read before anything is written.
struct SourceDates {
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};
SourceDates readSourceDates(const QString &path);

// The completion handlers' log line for an export that ended neither completed nor failed:
// "unknow", "waiting" or "cancelled".
void logExportStatus(media::ExportStatus status);

// The file-date rule of the metadata writers: a created-date text left as the pane showed it
// gives the output the source's own dates; an edited text that reads as a date (colon form, then
// dash form) gives both dates that instant; any other text gives the source's dates.
struct ChosenDates {
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};
ChosenDates fileDateRule(const SourceDates &source, const QString &typedText,
                         const QString &rememberedText);
// The same for an edit's created date: none gives the source's dates; a text that reads as a
// date gives both dates that instant, whatever the source's own created date is.
ChosenDates fileDateRule(const SourceDates &source, const std::optional<QString> &createdDate);
// Sets the output's dates; false when a date could not be set.
bool applyDates(const QString &output, const ChosenDates &dates);

// "storage/fileName", the name kept as one path component; with the context's
// mirrorImportedFolder, the mirrored path below.
QString outputPathFor(const WriterContext &context, const IKImageItem &item);
// After a folder import, the item's path below the imported folder, under the storage location
// ("storage/Trip/Day/x.mov"), each part one path component; none for an item that does not lie
// below the imported folder, or without a folder import.
std::optional<QString> mirroredOutputPath(const WriterContext &context, const IKImageItem &item);
// `output`, or with the context's keepEarlierResults the first free "stem 2.ext" ... beside it
// when a file or another item of the command already has that name.
QString keptFree(const WriterContext &context, const QString &output);

// True (and reported as failed) when the output would be the source itself or another file of the
// list (the context's listed sources): then nothing is removed or written.
bool refuseOutputEqualToSource(const WriterContext &context, const IKImageItem &item,
                               const QString &output);
// The checks every writer makes before it touches the output: not the source nor another listed
// file, not a file the user put there (only ClipHarbor's own earlier outputs are replaced), and
// not an output another item of the same command already went to. False (and reported) when
// refused.
bool reserveOutput(const WriterContext &context, const IKImageItem &item, const QString &output);

// Gives the finished output its dates, reveals it rooted at the storage location and reports it.
void finishOutput(const WriterContext &context, const IKImageItem &item, const QString &output,
                  const ChosenDates &dates);

// A copy of a source under a temporary name in the output folder, for the writers that edit a
// file's tags in place; commit() renames it over the output, and a copy not committed is removed.
// Every write of the copy is checked (a short write or a full disk fails create()), the output
// gets the source's permission bits masked by the umask, and commit() replaces only an earlier
// output of ClipHarbor's: a file the user put under that name stays and the commit fails.
class StagedCopy {
public:
    StagedCopy(const QString &source, const QString &output);
    ~StagedCopy();
    StagedCopy(const StagedCopy &) = delete;
    StagedCopy &operator=(const StagedCopy &) = delete;

    // Makes the copy (or an empty file when `copyContents` is false); false with `error` set.
    // With `digest`, the content digest of the bytes copied (StagedFiles::contentDigest).
    bool create(QString *error, bool copyContents = true, QByteArray *digest = nullptr);
    const QString &path() const;
    // Whether the copy was made whole by the kernel's copy (then its audio data needs checking
    // only at its ends once the tag writer has left it in place).
    bool copiedByKernel() const { return file_.copiedByKernel(); }
    // Flushes the copy to the disk and renames it over the output; on failure the copy is removed.
    bool commit(QString *error);

private:
    QString source_;
    QString output_;
    StagedFile file_;
};

} // namespace writers
