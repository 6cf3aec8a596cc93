#include "metadata/writers/SaveDispatcher.h"

#include "library/MediaKinds.h"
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

int walk(const QList<IKImageItemPtr> &items, const QList<int> *selectedRows, Command command,
         const panes::PaneEditState &pane, const WriterContext &context,
         const ContainerWriters &writers) {
    // Each run claims its outputs afresh: two selected files of one name are not both written.
    WriterContext run = context;
    run.claims = std::make_shared<OutputClaims>();
    // Every listed file, selected or not, is kept from being replaced by an output.
    auto sources = std::make_shared<NativePath::PlaceSet>();
    for (const auto &item : items)
        if (item)
            sources->add(item->filePath());
    run.listedSources = std::move(sources);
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
    if (MediaKinds::GetAudioType(extension) >= 0) {
        if (extension == u"mp3")
            return ContainerKind::Mp3;
        if (extension == u"flac")
            return ContainerKind::Flac;
        if (isMpeg4AudioExtension(extension))
            return ContainerKind::Mpeg4Audio;
        return ContainerKind::OtherAudio;
    }
    if (MediaKinds::GetViedoType(extension) >= 0)
        return extension == u"mxf" ? ContainerKind::Mxf : ContainerKind::Video;
    return ContainerKind::None;
}

const ContainerWriters &ContainerWriters::standard() {
    static const ContainerWriters writers{
        SaveChangedMp3MetadateItem,   RemoveMp3metadataItem,      SaveChangedFlaCAuidoExifItem,
        SaveChangedAuidoExifDateItem, RemoveAuidoExifDateItem,    SaveChangedVideoExifDateAction,
        RemoveVideoExifDateAction,    CopyMxfFileWithCreatedDate,
    };
    return writers;
}

const ContainerWriters::Writer *saveWriterFor(ContainerKind kind, const ContainerWriters &writers) {
    for (const auto &r : kRoutes)
        if (r.kind == kind)
            return writers.*r.save ? &(writers.*r.save) : nullptr;
    return nullptr;
}

int SaveMeidaFileChangesAction(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                               const panes::PaneEditState &pane, const WriterContext &context,
                               const ContainerWriters &writers) {
    return walk(items, &selectedRows, Command::Save, pane, context, writers);
}

int RemoveSelectedMediaFileAction(const QList<IKImageItemPtr> &items,
                                  const QList<int> &selectedRows, const panes::PaneEditState &pane,
                                  const WriterContext &context, const ContainerWriters &writers) {
    return walk(items, &selectedRows, Command::Remove, pane, context, writers);
}

int RemoveAllMediaFileAction(const QList<IKImageItemPtr> &items, const panes::PaneEditState &pane,
                             const WriterContext &context, const ContainerWriters &writers) {
    return walk(items, nullptr, Command::Remove, pane, context, writers);
}

void CopyMxfFileWithCreatedDate(const IKImageItem &item, const panes::PaneEditState &pane,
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
