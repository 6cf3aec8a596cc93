#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/panes/PaneEditState.h"
#include "metadata/writers/WriterContext.h"

#include <QList>
#include <QString>

#include <functional>

namespace writers {

// The container kinds the save and remove commands route to, decided by the file's extension and
// checked against its content.
enum class ContainerKind {
    None,       // neither audio nor video: skipped
    Mp3,        // ID3 tags through our own ID3v2.3 writer
    Flac,       // the FLAC writer
    Mpeg4Audio, // m4a, m4b, m4r: pass-through export as Apple M4A
    OtherAudio, // WAV, AIFF, OGG, ...: the file's own tag format through TagLib
    Mxf,        // saving copies with the pane's created date
    Video,      // pass-through export with merged metadata
};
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

// The writers the commands call, one per route; tests put recording ones in their place.
struct ContainerWriters {
    using Writer = std::function<void(const IKImageItem &, const panes::PaneEditState &,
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
// through its container's writer: the item's pane shows the item's own values, the edit's
// fields are typed into the pane its kind uses, and that pane is saved. A field the container
// cannot hold is reported for that file ("take.wav: no band field in RIFF INFO"): a file that
// takes the rest of the edit is written and its line is a failure naming the fields it lacks; a
// file that takes nothing of the edit is not written and reported failed. Returns how many items
// were routed; every routed item adds exactly one line (its output, or why it failed) to the
// context's report, the video and M4A ones when their exports finish (wait on the context's
// exporter, or count the lines).
int saveEdit(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
             const metadata::MetadataEdit &edit, const WriterContext &context,
             const ContainerWriters &writers = ContainerWriters::standard());

// The pane's edits saved by saveEdit: the edit of the pane the first selected item's kind uses
// (the pane the window shows for it).
int savePaneEdits(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                  const panes::PaneEditState &pane, const WriterContext &context,
                  const ContainerWriters &writers = ContainerWriters::standard());
// Removes all metadata from every selected item.
int removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                   const panes::PaneEditState &pane, const WriterContext &context,
                   const ContainerWriters &writers = ContainerWriters::standard());
// Removes all metadata from every listed item.
int removeAllMetadata(const QList<IKImageItemPtr> &items, const panes::PaneEditState &pane,
                      const WriterContext &context,
                      const ContainerWriters &writers = ContainerWriters::standard());

// The MXF save: a plain copy of the file into the storage location, dated by the video pane's
// created-date field (the file-date rule).
void copyMxfWithCreatedDate(const IKImageItem &item, const panes::PaneEditState &pane,
                            const WriterContext &context);

} // namespace writers
