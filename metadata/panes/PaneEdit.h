#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/panes/PaneEditState.h"
#include "metadata/writers/SaveDispatcher.h"

// What the detail panes' edits amount to, as the writers take them: the panes' state turned into
// a MetadataEdit (and the created dates a removal dates its outputs by), and the window's save
// and remove commands over it.
namespace panes {

// The audio pane's edit: its changed fields (the change rule of the pane), its created date when
// edited, and the dropped picture of `shown` (the item the pane shows, whose fileImagePath the
// drop set).
metadata::MetadataEdit audioPaneEdit(const PaneEditState &pane, const IKImageItem *shown);
// The video pane's edit, as the audio pane's; a typed position is taken whole.
metadata::MetadataEdit videoPaneEdit(const PaneEditState &pane, const IKImageItem *shown);

// The created dates typed in either pane, for a removal.
writers::RemovalDates removalDatesOf(const PaneEditState &pane);

// The pane's edits saved by writers::saveEdit: the edit of the pane the first selected item's
// kind uses (the pane the window shows for it).
int savePaneEdits(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                  const PaneEditState &pane, const writers::WriterContext &context,
                  const writers::ContainerWriters &writers = writers::ContainerWriters::standard());
// Removes all metadata from every selected item, dated by the panes' typed created dates.
int removeMetadata(
    const QList<IKImageItemPtr> &items, const QList<int> &selectedRows, const PaneEditState &pane,
    const writers::WriterContext &context,
    const writers::ContainerWriters &writers = writers::ContainerWriters::standard());
// Removes all metadata from every listed item.
int removeAllMetadata(
    const QList<IKImageItemPtr> &items, const PaneEditState &pane,
    const writers::WriterContext &context,
    const writers::ContainerWriters &writers = writers::ContainerWriters::standard());

} // namespace panes
