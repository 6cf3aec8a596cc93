#pragma once

#include "core/IKImageItem.h"
#include "metadata/Containers.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace writers {

// The container kinds the save and remove commands route to, decided by the container registry
// from the file's extension and checked against its content.
using ContainerKind = containers::Route;
// The kind by the file's extension alone.
ContainerKind extensionKindOf(const QString &path);
// The route of a file: the kind its extension names, checked against what its bytes are. A file
// whose bytes are sure to be another kind ("a.wav is an MPEG-4 file named .wav") is refused with
// that reason: each writer would otherwise write it as the kind of its name.
struct Routing {
    ContainerKind kind = ContainerKind::None;
    QString refusal; // empty when the file may be routed
};
Routing routingOf(const QString &path);
// The kind of routingOf(path).
ContainerKind containerKindOf(const QString &path);

// The writers the commands call, one per route; tests put recording ones in their place. The
// standard ones call the writers of the file's row in the container registry, as the commands
// do for a row whose route has no writer here.
struct ContainerWriters {
    using Writer = std::function<void(const IKImageItem &, const metadata::MetadataEdit &,
                                      const WriterContext &)>;
    Writer saveMp3, removeMp3, saveFlac, saveAudio, removeAudio, saveVideo, removeVideo, copyMxf;

    static const ContainerWriters &standard();
};

// The writer a save of `kind` goes to (null for ContainerKind::None, or a writer not set).
const ContainerWriters::Writer *saveWriterFor(ContainerKind kind, const ContainerWriters &writers);

// How a save names the fields a container cannot hold: "no band field in RIFF INFO", "no
// director or actor field in ID3" (`labels` as metadata::fieldsNotHeld gives them).
QString notHeldText(const QStringList &labels, metadata::Container container);
// A report that passes each line of one item on to `target` as a failure that also names the
// fields its container could not hold (`note`): "...; the other fields were written".
std::shared_ptr<WriteReport> reportNaming(const std::shared_ptr<WriteReport> &target,
                                          const QString &note);

// Saves `edit` into every selected item (indexes into `items`), each in its own container's form
// through its container's writer, with the fields whose text differs from the item's own
// (metadata::editForItem). A field the container cannot hold is reported for that file
// ("take.wav: no band field in RIFF INFO"): a file that takes the rest of the edit is written and
// its line is a failure naming the fields it lacks; a file that takes nothing of the edit is not
// written and reported failed. Returns how many items were routed; every routed item adds exactly
// one line (its output, or why it failed) to the context's report, the video and M4A ones when
// their exports finish (wait on the context's exporter, or count the lines).
int saveEdit(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
             const metadata::MetadataEdit &edit, const WriterContext &context,
             const ContainerWriters &writers = ContainerWriters::standard());

// The created dates a removal dates its outputs by: an audio file's by `audio`, a video's by
// `video` (the date typed in the pane of its kind); none, or a text that reads as no date, keeps
// the source's dates.
struct RemovalDates {
    std::optional<QString> audio;
    std::optional<QString> video;
};
// Removes all metadata from every selected item.
int removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                   const RemovalDates &dates, const WriterContext &context,
                   const ContainerWriters &writers = ContainerWriters::standard());
// Removes all metadata from every listed item.
int removeAllMetadata(const QList<IKImageItemPtr> &items, const RemovalDates &dates,
                      const WriterContext &context,
                      const ContainerWriters &writers = ContainerWriters::standard());

} // namespace writers
