/*
 * Gives callers one entry point for importing media, writing or removing metadata and running
 * video batches. It keeps the storage location, workspace and import settings of one context and
 * copies them into the input that each writer or batch call takes. Metadata writers and batch jobs
 * share one exporter, so waiting on it covers the exports of both. Metadata calls on items return
 * a fresh report together with a count, while batch calls return a run that is null when nothing
 * started.
 */
#include "service/MediaService.h"

#include "photo/PhotoEdit.h"

#include "library/MediaImporter.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/NativePath.h"

#include <QFileInfo>

namespace service {

// The exporter is chosen from `context_`, since the parameter has been moved from by then. This
// relies on `context_` being declared before `exporter_`, as members are initialised in
// declaration order.
MediaService::MediaService(ServiceContext context)
    : context_(std::move(context)),
      exporter_(context_.exporter ? context_.exporter : media::Exporter::standard()) {}

void MediaService::importPaths(const QStringList &paths, const library::ImportTarget &target) {
    library::importMediaPaths(paths, target);
}

// Returns one record for each path left after folders are expanded, so the result can be longer
// than `paths` and its indexes need not match.
QList<IKImageItemPtr> MediaService::recordsFor(const QStringList &paths) {
    QList<IKImageItemPtr> items;
    for (const QString &path : library::withFoldersExpanded(paths)) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        IKImageItemPtr item =
            NativePath::isRegularFile(absolute)
                ? library::importMediaFile(absolute, library::ImportSource::ChosenFile)
                : nullptr;
        // A path that is no regular file, or that the importer gives no record for, still gets a
        // bare record with its path and name, so later steps can report it instead of losing it.
        if (!item) {
            item = std::make_shared<IKImageItem>();
            item->setFilePath(absolute);
            item->setFileName(QFileInfo(absolute).fileName());
        }
        items.append(item);
    }
    return items;
}

// Each call makes a new report. A caller must therefore build the context once and use it both for
// the writing and for the report it returns.
writers::WriterContext MediaService::writerContext() const {
    writers::WriterContext context;
    context.storageLocation = context_.storageLocation;
    context.exporter = exporter_;
    context.report = std::make_shared<writers::WriteReport>();
    context.workspace = context_.workspace;
    context.keepEarlierResults = context_.keepEarlierResults;
    context.folderImported = context_.folderImported;
    context.importParent = context_.importParent;
    return context;
}

WriteRun MediaService::saveEdits(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                                 const metadata::MetadataEdit &edit) const {
    const writers::WriterContext context = writerContext();
    return {context.report, writers::saveEdit(items, rows, edit, context)};
}

// Each row gets its own edit, because the values come from that file's name, but all rows write to
// one report. Rows out of range or without an item are passed over uncounted, while a name that
// does not match is recorded as failed and counted. With two items and rows 0, 1 and 9, where the
// second name does not match, the count is what saveEdit returns for row 0, plus 1.
WriteRun MediaService::saveFieldsFromNames(const QList<IKImageItemPtr> &items,
                                          const QList<int> &rows,
                                          const tools::NamePattern &pattern) const {
    const writers::WriterContext context = writerContext();
    int routed = 0;
    for (int row : rows) {
        if (row < 0 || row >= items.size() || !items[row])
            continue;
        const auto fields = tools::fieldsFromName(pattern, items[row]->filePath());
        if (!fields) {
            context.report->failed(items[row]->filePath(), QString(),
                                   QString::fromLatin1(kNameDoesNotMatch));
            ++routed;
            continue;
        }
        metadata::MetadataEdit edit;
        edit.fields = *fields;
        routed += writers::saveEdit(items, {row}, edit, context);
    }
    return {context.report, routed};
}

QList<photo::PhotoOutcome> MediaService::savePhotoFieldsFromNames(
    const QStringList &photos, const tools::NamePattern &pattern) const {
    return photo::writeEachPhoto(
        photos, context_.storageLocation,
        [&pattern](const QString &source, const QString &output) -> photo::PhotoWriteResult {
            // The pattern is matched against the source's name; the output's name may differ from
            // it.
            const auto fields = tools::fieldsFromName(pattern, source);
            if (!fields)
                return {false, QString::fromLatin1(kNameDoesNotMatch)};
            QStringList notHeld;
            const photo::PhotoEditFields edit = photo::photoEditOf(*fields, &notHeld);
            // A photo is written with all its fields or not at all: one field it cannot hold stops
            // it before applyPhotoEdit, and the message lists each such field.
            if (!notHeld.isEmpty())
                return {false, QStringLiteral("a photo holds no %1").arg(notHeld.join(u", "_qs))};
            return photo::applyPhotoEdit(source, output, edit);
        },
        context_.keepEarlierResults);
}

WriteRun MediaService::removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                                      const writers::RemovalDates &dates) const {
    const writers::WriterContext context = writerContext();
    return {context.report, writers::removeMetadata(items, rows, dates, context)};
}

WriteRun MediaService::removeAllMetadata(const QList<IKImageItemPtr> &items,
                                         const writers::RemovalDates &dates) const {
    const writers::WriterContext context = writerContext();
    return {context.report, writers::removeAllMetadata(items, dates, context)};
}

void MediaService::waitForExports() const {
    exporter_->waitForAll();
}

// Takes the items and rows as they are at this call, together with the context's settings, so that
// the three batch calls below run under the same rules.
processing::BatchInput MediaService::batchInput(const QList<IKImageItemPtr> &items,
                                                const QList<int> &rows) const {
    processing::BatchInput input;
    input.items = items;
    input.selectedRows = rows;
    input.storageLocation = context_.storageLocation;
    input.folderImport = {context_.folderImported, context_.importParent};
    input.keepEarlierResults = context_.keepEarlierResults;
    input.workspace = context_.workspace;
    return input;
}

std::shared_ptr<processing::BatchRun>
MediaService::runVideoJob(const processing::VideoJob &job, const QList<IKImageItemPtr> &items,
                          const QList<int> &rows, const processing::WindowHooks &hooks,
                          processing::WorkerMode mode) const {
    // The namespace must be spelled out: inside the class the plain name finds this member
    // function first.
    return processing::runVideoJob(batchInput(items, rows), job, hooks, exporter_, mode);
}

std::shared_ptr<processing::BatchRun>
MediaService::addTextWatermark(const processing::TextWatermarkSettings &settings,
                               const QList<IKImageItemPtr> &items, const QList<int> &rows,
                               const processing::WindowHooks &hooks,
                               processing::WorkerMode mode) const {
    // No `refusal` is passed, so a null result covers both refused settings and an empty
    // selection; checkTextWatermark tells the two apart.
    return processing::startTextWatermarkBatch(batchInput(items, rows), settings, hooks,
                                               exporter_, mode);
}

std::shared_ptr<processing::BatchRun>
MediaService::addImageWatermark(const processing::ImageWatermarkSettings &settings,
                                const QList<IKImageItemPtr> &items, const QList<int> &rows,
                                const processing::WindowHooks &hooks,
                                processing::WorkerMode mode) const {
    return processing::startImageWatermarkBatch(batchInput(items, rows), settings, hooks,
                                                exporter_, mode);
}

} // namespace service
