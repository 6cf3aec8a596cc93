#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

// The reload: copies of listed files with the values of their entries in a metadata list, each
// written by its container's save writer as the detail pane's save would write it.
namespace metadatalist {

// The edit a writer writes into `item` for `entry`: every key of the entry that the item's pane
// shows, is present and differs from the item's own value (the created date too), and its
// position when it differs from the item's own; so each file is compared with its own values and
// nothing else changes. The artwork is never written. None, with `refusal`, when the entry cannot
// be used: it is no dictionary, a value of a key the item's kind reads is no text, or its
// position does not read.
std::optional<metadata::MetadataEdit> editForEntry(const IKImageItem &item, const QVariant &entry,
                                                   QString *refusal);

// The reload writers, one per route; each writes one item with its entry and adds one line to
// the context's report (the video and M4A ones when their exports end).
struct ReloadWriters {
    using Writer = std::function<void(const IKImageItem &, const QVariant &entry,
                                      const writers::WriterContext &)>;
    Writer mp3, flac, audio, mxf, video;

    static const ReloadWriters &standard();
};
// MP3: the ID3 tag keeps every frame (the track number and the pictures included) but those of
// the changed keys.
void reloadMp3Item(const IKImageItem &item, const QVariant &entry,
                   const writers::WriterContext &context);
void reloadFlacItem(const IKImageItem &item, const QVariant &entry,
                    const writers::WriterContext &context);
// Every other audio file: the MPEG-4 kinds by a pass-through export, WAV, AIFF, Ogg ... in their
// own tag format.
void reloadAudioItem(const IKImageItem &item, const QVariant &entry,
                     const writers::WriterContext &context);
// MXF: a plain copy dated by the entry's created date.
void reloadMxfItem(const IKImageItem &item, const QVariant &entry,
                   const writers::WriterContext &context);
void reloadVideoItem(const IKImageItem &item, const QVariant &entry,
                     const writers::WriterContext &context);

// Writes every item of `rows` (indexes into `items`) with its entry in `list`, found under its
// file name without extension. Items of neither kind are skipped; an item without an entry, one
// whose name without extension another of the rows shares (whose entry it is cannot be told),
// and a refused entry are reported as failed. Returns how many lines the context's report gets.
int reloadFromList(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                   const QVariantMap &list, const writers::WriterContext &context,
                   const ReloadWriters &writers = ReloadWriters::standard());

// Writes each item of `entries` (an index into `items` with the entry found for it, by a table's
// rows) as reloadFromList writes an item once its entry is found. Returns how many lines the
// context's report gets.
int reloadEntries(const QList<IKImageItemPtr> &items,
                  const QList<std::pair<int, QVariant>> &entries,
                  const writers::WriterContext &context,
                  const ReloadWriters &writers = ReloadWriters::standard());

} // namespace metadatalist
