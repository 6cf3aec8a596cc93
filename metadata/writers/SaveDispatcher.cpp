#include "metadata/writers/SaveDispatcher.h"

#include "core/MediaKinds.h"
#include "metadata/ItemEdit.h"

namespace writers {
namespace {

enum class Command { Save, Remove };

// The writers are named by member pointers, so one constant table serves whichever
// ContainerWriters set the caller passes in.
struct Route {
    ContainerKind kind;
    ContainerWriters::Writer ContainerWriters::*save;
    ContainerWriters::Writer ContainerWriters::*remove;
};

// Which of the commands' writers each route goes to, for a save and for a removal.
constexpr Route kRoutes[] = {
    {ContainerKind::Mp3, &ContainerWriters::saveMp3, &ContainerWriters::removeMp3},
    {ContainerKind::Flac, &ContainerWriters::saveFlac, &ContainerWriters::removeAudio},
    {ContainerKind::Mpeg4Audio, &ContainerWriters::saveAudio, &ContainerWriters::removeAudio},
    {ContainerKind::OtherAudio, &ContainerWriters::saveAudio, &ContainerWriters::removeAudio},
    {ContainerKind::Mxf, &ContainerWriters::copyMxf, &ContainerWriters::removeVideo},
    {ContainerKind::Video, &ContainerWriters::saveVideo, &ContainerWriters::removeVideo},
};

const ContainerWriters::Writer *writerFor(ContainerKind kind, Command command,
                                          const ContainerWriters &writers) {
    for (const auto &r : kRoutes)
        if (r.kind == kind) {
            const auto &writer = writers.*(command == Command::Save ? r.save : r.remove);
            return writer ? &writer : nullptr;
        }
    return nullptr;
}

bool listedRoute(ContainerKind kind) {
    for (const auto &r : kRoutes)
        if (r.kind == kind)
            return true;
    return false;
}

// Writes `item` by the commands' writer of its route; a row whose route has none there (a
// container added with a route of its own) is written by its own writer. False when neither
// writes it (a writer a test left unset).
bool write(const containers::ContainerRow &row, Command command, const IKImageItem &item,
           const metadata::MetadataEdit &edit, const WriterContext &context,
           const ContainerWriters &writers) {
    if (const ContainerWriters::Writer *writer = writerFor(row.route, command, writers)) {
        (*writer)(item, edit, context);
        return true;
    }
    if (listedRoute(row.route))
        return false;
    (command == Command::Save ? row.save : row.remove)(item, edit, context);
    return true;
}

void route(const IKImageItem &item, const RemovalDates &dates, const WriterContext &context,
           const ContainerWriters &writers, int *routed) {
    const Routing routing = routingOf(item.filePath());
    if (!routing.refusal.isEmpty()) {
        // Written as the kind its name says, it would come out damaged or unchanged.
        if (context.report)
            context.report->failed(item.filePath(), QString(), routing.refusal);
        ++*routed;
        return;
    }
    const containers::ContainerRow *row = containers::forItem(item);
    if (!row)
        return;
    metadata::MetadataEdit edit;
    edit.createdDate = row->media == containers::Media::Audio ? dates.audio : dates.video;
    if (write(*row, Command::Remove, item, edit, context, writers))
        ++*routed;
}

// Each run claims its outputs afresh: two selected files of one name are not both written; and
// every listed file, selected or not, is kept from being replaced by an output.
WriterContext runContext(const QList<IKImageItemPtr> &items, const WriterContext &context) {
    WriterContext run = context;
    run.claims = std::make_shared<OutputClaims>();
    auto sources = std::make_shared<NativePath::PlaceSet>();
    for (const auto &item : items)
        if (item)
            sources->add(item->filePath());
    run.listedSources = std::move(sources);
    return run;
}

int walk(const QList<IKImageItemPtr> &items, const QList<int> *selectedRows,
         const RemovalDates &dates, const WriterContext &context, const ContainerWriters &writers) {
    const WriterContext run = runContext(items, context);
    int routed = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (selectedRows && !selectedRows->contains(i))
            continue;
        if (items[i])
            route(*items[i], dates, run, writers, &routed);
    }
    return routed;
}

// The standard writers: those of the file's row in the registry.
void saveByRow(const IKImageItem &item, const metadata::MetadataEdit &edit,
               const WriterContext &context) {
    if (const containers::ContainerRow *row = containers::forItem(item))
        row->save(item, edit, context);
}

void removeByRow(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context) {
    if (const containers::ContainerRow *row = containers::forItem(item))
        row->remove(item, edit, context);
}

} // namespace

// "no band field in RIFF INFO", "no director or actor field in ID3".
QString notHeldText(const QStringList &labels, metadata::Container container) {
    // The labels band, director and actor become "band, director or actor"; a single label stays
    // as it is. The list must not be empty, since first() is called on it.
    QString list = labels.first();
    if (labels.size() > 1)
        list = QStringList(labels.begin(), labels.end() - 1).join(u", "_qs) + u" or "_qs +
               labels.last();
    return QStringLiteral("no %1 field in %2").arg(list, metadata::containerName(container));
}

// A report that passes each line of one item on to `target`, as a failure that also names the
// fields the item's container could not hold.
std::shared_ptr<WriteReport> reportNaming(const std::shared_ptr<WriteReport> &target,
                                          const QString &note) {
    // The listener holds `target` by shared pointer, so the caller's report outlives an export
    // that finishes after the save has returned. A failed line "disk full" with the note "no band
    // field in RIFF INFO" is passed on as "disk full; no band field in RIFF INFO".
    auto report = std::make_shared<WriteReport>();
    report->setListener([target, note](const OutputLine &line) {
        target->failed(line.source, line.output,
                       line.failed ? line.reason + u"; "_qs + note
                                   : note + u"; the other fields were written"_qs);
    });
    return report;
}

// The refusal is dropped here: a file whose bytes belie its name still gives the kind of its name.
// Code that is about to write needs routingOf.
ContainerKind containerKindOf(const QString &path) {
    return routingOf(path).kind;
}

Routing routingOf(const QString &path) {
    const ContainerKind kind = extensionKindOf(path);
    // An unknown extension is no refusal: it gives None with an empty reason, and the commands
    // skip such a file without a report line.
    if (kind == ContainerKind::None)
        return {kind, QString()};
    return {kind, MediaKinds::mislabelledReason(path)};
}

ContainerKind extensionKindOf(const QString &path) {
    const containers::ContainerRow *row = containers::forPath(path);
    return row ? row->route : ContainerKind::None;
}

int saveEdit(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
             const metadata::MetadataEdit &edit, const WriterContext &context,
             const ContainerWriters &writers) {
    const WriterContext run = runContext(items, context);
    int routed = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (!selectedRows.contains(i) || !items[i])
            continue;
        const IKImageItem &item = *items[i];
        const containers::ContainerRow *row = containers::forItem(item);
        if (!row)
            continue;
        const Routing routing = routingOf(item.filePath());
        if (!routing.refusal.isEmpty()) {
            // Written as the kind its name says, it would come out damaged or unchanged.
            run.report->failed(item.filePath(), QString(), routing.refusal);
            ++routed;
            continue;
        }
        const metadata::Container container = row->form;
        QStringList notHeld;
        const metadata::MetadataEdit itemEdit =
            metadata::editForItem(item, edit, container, &notHeld);
        WriterContext itemContext = run;
        if (!notHeld.isEmpty()) {
            const QString note = notHeldText(notHeld, container);
            const bool takesSomething = edit.createdDate ||
                                        (edit.artwork && container != metadata::Container::Mxf) ||
                                        edit.fields.size() > notHeld.size();
            if (!takesSomething) {
                // A copy without any of the edit would pass for a saved file.
                run.report->failed(item.filePath(), QString(),
                                   note + u"; the file was not written"_qs);
                ++routed;
                continue;
            }
            itemContext.report = reportNaming(run.report, note);
        }
        if (write(*row, Command::Save, item, itemEdit, itemContext, writers))
            ++routed;
    }
    return routed;
}

const ContainerWriters &ContainerWriters::standard() {
    static const ContainerWriters writers{
        saveByRow,   removeByRow, saveByRow,   saveByRow,
        removeByRow, saveByRow,   removeByRow, saveByRow,
    };
    return writers;
}

const ContainerWriters::Writer *saveWriterFor(ContainerKind kind, const ContainerWriters &writers) {
    return writerFor(kind, Command::Save, writers);
}

int removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                   const RemovalDates &dates, const WriterContext &context,
                   const ContainerWriters &writers) {
    return walk(items, &selectedRows, dates, context, writers);
}

int removeAllMetadata(const QList<IKImageItemPtr> &items, const RemovalDates &dates,
                      const WriterContext &context, const ContainerWriters &writers) {
    return walk(items, nullptr, dates, context, writers);
}

} // namespace writers
