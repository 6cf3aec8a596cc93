#include "metadata/writers/SaveDispatcher.h"

#include "core/MediaKinds.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/AudioTagWriters.h"
#include "metadata/writers/M4aAudioWriter.h"
#include "metadata/writers/Mp3TagWriter.h"
#include "metadata/writers/OutputFile.h"
#include "metadata/writers/VideoMetadataWriter.h"

#include <QFileInfo>

namespace writers {
namespace {

enum class Command { Save, Remove };

struct Route {
    ContainerKind kind;
    ContainerWriters::Writer ContainerWriters::*save;
    ContainerWriters::Writer ContainerWriters::*remove;
};

// Which writer each container kind goes to, for a save and for a removal.
constexpr Route kRoutes[] = {
    {ContainerKind::Mp3, &ContainerWriters::saveMp3, &ContainerWriters::removeMp3},
    {ContainerKind::Flac, &ContainerWriters::saveFlac, &ContainerWriters::removeAudio},
    {ContainerKind::Mpeg4Audio, &ContainerWriters::saveAudio, &ContainerWriters::removeAudio},
    {ContainerKind::OtherAudio, &ContainerWriters::saveAudio, &ContainerWriters::removeAudio},
    {ContainerKind::Mxf, &ContainerWriters::copyMxf, &ContainerWriters::removeVideo},
    {ContainerKind::Video, &ContainerWriters::saveVideo, &ContainerWriters::removeVideo},
};

void route(const IKImageItem &item, Command command, const panes::PaneEditState &pane,
           const WriterContext &context, const ContainerWriters &writers, int *routed) {
    const Routing routing = routingOf(item.filePath());
    if (!routing.refusal.isEmpty()) {
        // Written as the kind its name says, it would come out damaged or unchanged.
        if (context.report)
            context.report->failed(item.filePath(), QString(), routing.refusal);
        ++*routed;
        return;
    }
    const ContainerKind kind = routing.kind;
    for (const auto &r : kRoutes) {
        if (r.kind != kind)
            continue;
        const auto &writer = writers.*(command == Command::Save ? r.save : r.remove);
        if (writer) {
            writer(item, pane, context);
            ++*routed;
        }
        return;
    }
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

bool isAudioKind(ContainerKind kind) {
    return kind == ContainerKind::Mp3 || kind == ContainerKind::Flac ||
           kind == ContainerKind::Mpeg4Audio || kind == ContainerKind::OtherAudio;
}

// The pane an item's save writes: the item's own values, with the edit's fields that its
// container holds typed in. The fields it cannot hold are added to `notHeld`.
panes::PaneEditState paneFor(const IKImageItem &item, bool audio,
                             const metadata::MetadataEdit &edit, metadata::Container container,
                             QStringList *notHeld) {
    using metadata::MetadataField;
    panes::PaneEditState pane;
    audio ? pane.showAudioItem(item) : pane.showVideoItem(item);
    *notHeld = metadata::fieldsNotHeld(edit, container);
    for (auto it = edit.fields.cbegin(); it != edit.fields.cend(); ++it) {
        const metadata::FieldFacts &facts = metadata::factsOf(it.key());
        const char *outlet = audio ? facts.audioOutlet : facts.videoOutlet;
        if (!outlet || !metadata::identifierIn(it.key(), container))
            continue;
        // An MPEG-4 track-number item holds numbers only.
        if (it.key() == MetadataField::Track && container == metadata::Container::Mpeg4Audio &&
            !it.value().isEmpty() && !isTrackNumberText(it.value())) {
            *notHeld << QStringLiteral("non-numeric track");
            continue;
        }
        pane.typeInto(QLatin1String(outlet), it.value());
    }
    if (edit.createdDate) {
        // The typed date dates every output, also one whose file was created at that moment:
        // what the pane remembered for this file does not decide it.
        (audio ? pane.oldCreateDateStr : pane.oldMovieCreatedDate).clear();
        pane.typeInto(audio ? u"createdDatelab"_qs : u"mediaCreatedDate"_qs, *edit.createdDate);
    }
    // Only an edit's artwork is written; each file otherwise keeps its own.
    auto setArtwork = [&edit](auto &view) {
        view.showsPlaceholderArtwork = !edit.artwork;
        view.artworkBytes = edit.artwork ? edit.artwork->bytes : QByteArray();
        view.artworkMimeType = edit.artwork ? edit.artwork->mimeType : QString();
    };
    audio ? setArtwork(pane.audio) : setArtwork(pane.video);
    if (edit.artwork && container == metadata::Container::Mxf)
        *notHeld << QStringLiteral("artwork");
    return pane;
}

} // namespace

// "no band field in RIFF INFO", "no director or actor field in ID3".
QString notHeldText(const QStringList &labels, metadata::Container container) {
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
    auto report = std::make_shared<WriteReport>();
    report->setListener([target, note](const OutputLine &line) {
        target->failed(line.source, line.output,
                       line.failed ? line.reason + u"; "_qs + note
                                   : note + u"; the other fields were written"_qs);
    });
    return report;
}

namespace {

int walk(const QList<IKImageItemPtr> &items, const QList<int> *selectedRows, Command command,
         const panes::PaneEditState &pane, const WriterContext &context,
         const ContainerWriters &writers) {
    const WriterContext run = runContext(items, context);
    int routed = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (selectedRows && !selectedRows->contains(i))
            continue;
        if (items[i])
            route(*items[i], command, pane, run, writers, &routed);
    }
    return routed;
}

} // namespace

ContainerKind containerKindOf(const QString &path) {
    return routingOf(path).kind;
}

Routing routingOf(const QString &path) {
    const ContainerKind kind = extensionKindOf(path);
    if (kind == ContainerKind::None)
        return {kind, QString()};
    return {kind, MediaKinds::mislabelledReason(path)};
}

ContainerKind extensionKindOf(const QString &path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    // Audio first, then video: a few extensions are on both lists.
    if (MediaKinds::audioExtensionIndex(extension) >= 0) {
        if (extension == u"mp3")
            return ContainerKind::Mp3;
        if (extension == u"flac")
            return ContainerKind::Flac;
        if (isMpeg4AudioExtension(extension))
            return ContainerKind::Mpeg4Audio;
        return ContainerKind::OtherAudio;
    }
    if (MediaKinds::videoExtensionIndex(extension) >= 0)
        return extension == u"mxf" ? ContainerKind::Mxf : ContainerKind::Video;
    return ContainerKind::None;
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
        const Routing routing = routingOf(item.filePath());
        const auto container = metadata::containerOf(item.filePath());
        if (routing.kind == ContainerKind::None || !container)
            continue;
        if (!routing.refusal.isEmpty()) {
            // Written as the kind its name says, it would come out damaged or unchanged.
            run.report->failed(item.filePath(), QString(), routing.refusal);
            ++routed;
            continue;
        }
        QStringList notHeld;
        const panes::PaneEditState pane =
            paneFor(item, isAudioKind(routing.kind), edit, *container, &notHeld);
        WriterContext itemContext = run;
        if (!notHeld.isEmpty()) {
            const QString note = notHeldText(notHeld, *container);
            const bool takesSomething = edit.createdDate ||
                                        (edit.artwork && *container != metadata::Container::Mxf) ||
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
        if (const ContainerWriters::Writer *writer = saveWriterFor(routing.kind, writers)) {
            (*writer)(item, pane, itemContext);
            ++routed;
        }
    }
    return routed;
}

const ContainerWriters &ContainerWriters::standard() {
    static const ContainerWriters writers{
        saveMp3Tags,     removeMp3Tags,     saveFlacTags,        saveAudioTags,
        removeAudioTags, saveVideoMetadata, removeVideoMetadata, copyMxfWithCreatedDate,
    };
    return writers;
}

const ContainerWriters::Writer *saveWriterFor(ContainerKind kind, const ContainerWriters &writers) {
    for (const auto &r : kRoutes)
        if (r.kind == kind)
            return writers.*r.save ? &(writers.*r.save) : nullptr;
    return nullptr;
}

int savePaneEdits(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                  const panes::PaneEditState &pane, const WriterContext &context,
                  const ContainerWriters &writers) {
    for (int i = 0; i < items.size(); ++i) {
        if (!selectedRows.contains(i) || !items[i])
            continue;
        const ContainerKind kind = extensionKindOf(items[i]->filePath());
        if (kind == ContainerKind::None)
            continue;
        const metadata::MetadataEdit edit =
            isAudioKind(kind) ? metadata::MetadataEdit::fromAudioPane(pane, items[i].get())
                              : metadata::MetadataEdit::fromVideoPane(pane, items[i].get());
        return saveEdit(items, selectedRows, edit, context, writers);
    }
    return 0;
}

int removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                   const panes::PaneEditState &pane, const WriterContext &context,
                   const ContainerWriters &writers) {
    return walk(items, &selectedRows, Command::Remove, pane, context, writers);
}

int removeAllMetadata(const QList<IKImageItemPtr> &items, const panes::PaneEditState &pane,
                      const WriterContext &context, const ContainerWriters &writers) {
    return walk(items, nullptr, Command::Remove, pane, context, writers);
}

void copyMxfWithCreatedDate(const IKImageItem &item, const panes::PaneEditState &pane,
                            const WriterContext &context) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    const ChosenDates dates =
        fileDateRule(sourceDates, pane.video.mediaCreatedDate, pane.oldMovieCreatedDate);
    StagedCopy copy(item.filePath(), output);
    QString error;
    if (!copy.create(&error) || !copy.commit(&error)) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    finishOutput(context, item, output, dates);
}

} // namespace writers
