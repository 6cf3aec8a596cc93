#pragma once

#include "core/IKImageItem.h"
#include "library/MediaImporter.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Workspace.h"
#include "platform/media/Exporter.h"
#include "processing/BatchJobFrame.h"
#include "processing/VideoJob.h"
#include "processing/Watermark.h"
#include "tools/TagsFromName.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "photo/PhotoDates.h"
#include "tools/TagsFromName.h"

#include <memory>

// The commands on media files as the window and the command line both run them: import, save
// an edit, remove metadata, and each video processing job. The callers hand over values (the
// items and the rows to run over, a MetadataEdit, a VideoJob); what every command needs besides
// comes from the context, given once.
namespace service {

// Where and how the commands write.
struct ServiceContext {
    QString storageLocation;
    // The media engine's exports; none uses media::Exporter::standard().
    std::shared_ptr<media::Exporter> exporter;
    // The file viewer outputs are revealed in; none reveals nothing (the command line).
    std::shared_ptr<Workspace> workspace;
    // An output whose name is taken goes to a free name ("clip 2.mp4") instead of replacing an
    // earlier result.
    bool keepEarlierResults = false;
    // After a folder import, results rebuild the imported folder's tree under the storage
    // location (FolderMirror); `importParent` is the parent of the imported folder.
    bool folderImported = false;
    QString importParent;
};

// What a save or a removal started: its report, which gets one line per routed item (the video
// and M4A ones when their exports end).
// The line of a file whose name a tags-from-name pattern does not match.
inline constexpr const char *kNameDoesNotMatch = "the name does not match the pattern";

struct WriteRun {
    std::shared_ptr<writers::WriteReport> report;
    int routed = 0;
};

class MediaService {
public:
    // Photos filled from their names by `pattern`, each written into a copy in the storage
    // location through the photo editors; a name that does not match, or a pattern field no photo
    // holds, is that photo's failure.
    QList<photo::PhotoOutcome> savePhotoFieldsFromNames(const QStringList &photos,
                                                        const tools::NamePattern &pattern) const;

    explicit MediaService(ServiceContext context);

    const ServiceContext &context() const { return context_; }
    const std::shared_ptr<media::Exporter> &exporter() const { return exporter_; }

    // Import: the files and folders read into records, handed to `target` (on the calling
    // thread; the window runs it on the import's worker). The import needs nothing of the
    // context.
    static void importPaths(const QStringList &paths, const library::ImportTarget &target);
    // The record of each path as the import makes it; a path that is no media file gets a bare
    // record (path and name), which save and remove report.
    static QList<IKImageItemPtr> recordsFor(const QStringList &paths);

    // The context the metadata writers get: this service's storage, exporter, workspace,
    // earlier-results rule and folder mirror, and a fresh report.
    writers::WriterContext writerContext() const;
    // Saves `edit` into every file of `rows`, each in its own container's form.
    WriteRun saveEdits(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                       const metadata::MetadataEdit &edit) const;
    // Saves into every file of `rows` the fields `pattern` finds in its name (tools/TagsFromName),
    // each file its own values; a name the pattern does not match gets a failed line
    // (kNameDoesNotMatch) and nothing is written for it.
    WriteRun saveFieldsFromNames(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                                 const tools::NamePattern &pattern) const;
    // Writes a copy of every file of `rows` without its metadata, dated by `dates` (the created
    // dates typed in the window's panes; none keeps each source's dates).
    WriteRun removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                            const writers::RemovalDates &dates = {}) const;
    // The same for every item.
    WriteRun removeAllMetadata(const QList<IKImageItemPtr> &items,
                               const writers::RemovalDates &dates = {}) const;
    // Blocks until every export this service's exporter started has ended.
    void waitForExports() const;

    // The batch input of a video job over `rows` of `items`.
    processing::BatchInput batchInput(const QList<IKImageItemPtr> &items,
                                      const QList<int> &rows) const;
    // Runs a video job in the batch frame; null when no row was given (the no-selection alert
    // was shown through `hooks`).
    std::shared_ptr<processing::BatchRun>
    runVideoJob(const processing::VideoJob &job, const QList<IKImageItemPtr> &items,
                const QList<int> &rows, const processing::WindowHooks &hooks,
                processing::WorkerMode mode = processing::WorkerMode::Thread) const;
    // The watermark jobs; null as above, or when the settings are refused.
    std::shared_ptr<processing::BatchRun>
    addTextWatermark(const processing::TextWatermarkSettings &settings,
                     const QList<IKImageItemPtr> &items, const QList<int> &rows,
                     const processing::WindowHooks &hooks,
                     processing::WorkerMode mode = processing::WorkerMode::Thread) const;
    std::shared_ptr<processing::BatchRun>
    addImageWatermark(const processing::ImageWatermarkSettings &settings,
                      const QList<IKImageItemPtr> &items, const QList<int> &rows,
                      const processing::WindowHooks &hooks,
                      processing::WorkerMode mode = processing::WorkerMode::Thread) const;

private:
    ServiceContext context_;
    std::shared_ptr<media::Exporter> exporter_;
};

} // namespace service
