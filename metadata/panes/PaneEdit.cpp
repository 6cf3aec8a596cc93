/*
 * Turns what the panes hold into one MetadataEdit and hands it to the writers. For a save, the
 * first selected item with a known container picks the pane; its changed fields, created date and
 * picture fill the edit, which writers::saveEdit gets together with the whole selection. A removal
 * takes only the typed created dates from the panes.
 */
#include "metadata/panes/PaneEdit.h"

#include "metadata/writers/ArtworkBytes.h"

namespace panes {
namespace {

using F = metadata::MetadataField;

// The picture a save writes: none while the pane shows the placeholder, else the picture dropped
// on the shown item.
template <class View>
std::optional<metadata::ArtworkEdit> paneArtwork(const View &view, const IKImageItem *shown) {
    if (!shown)
        return std::nullopt;
    const auto artwork = writers::artworkToWrite(*shown, view.showsPlaceholderArtwork);
    if (!artwork)
        return std::nullopt;
    return metadata::ArtworkEdit{artwork->bytes, artwork->mimeType};
}

} // namespace

// Walks the field table and takes a field only if it has an outlet in this pane and writesField
// accepts it. An emptied field goes in with empty text, while an unchanged one stays out of the
// edit.
metadata::MetadataEdit audioPaneEdit(const PaneEditState &pane, const IKImageItem *shown) {
    metadata::MetadataEdit edit;
    for (const metadata::FieldFacts &f : metadata::fieldTable())
        if (f.audioOutlet && pane.writesField(QLatin1String(f.audioOutlet)))
            edit.fields.insert(f.field, pane.textOf(QLatin1String(f.audioOutlet)));
    // The loop cannot deliver this date: writesField finds no audio entry for the created date's
    // text and answers false.
    if (pane.audioCreatedDateEdited())
        edit.createdDate = pane.audio.createdDate;
    edit.artwork = paneArtwork(pane.audio, shown);
    return edit;
}

metadata::MetadataEdit videoPaneEdit(const PaneEditState &pane, const IKImageItem *shown) {
    metadata::MetadataEdit edit;
    for (const metadata::FieldFacts &f : metadata::fieldTable())
        if (f.videoOutlet && pane.writesField(QLatin1String(f.videoOutlet)))
            edit.fields.insert(f.field, pane.textOf(QLatin1String(f.videoOutlet)));
    // A typed position is written whole: the three texts together make one location.
    if (pane.videoLocationEdited()) {
        // The loop leaves these out, since videoFieldChanged is false for fields without a
        // remembered text.
        edit.fields.insert(F::Latitude, pane.video.latitude);
        edit.fields.insert(F::Longitude, pane.video.longitude);
        edit.fields.insert(F::Altitude, pane.video.altitude);
    }
    if (pane.videoCreatedDateEdited())
        edit.createdDate = pane.video.createdDate;
    edit.artwork = paneArtwork(pane.video, shown);
    return edit;
}

writers::RemovalDates removalDatesOf(const PaneEditState &pane) {
    writers::RemovalDates dates;
    if (pane.audioCreatedDateEdited())
        dates.audio = pane.audio.createdDate;
    if (pane.videoCreatedDateEdited())
        dates.video = pane.video.createdDate;
    return dates;
}

// The loop only looks for the item that decides the pane, in list order and not in the order of
// selectedRows: with rows {3, 1} selected, item 1 decides if its container is known. Returns 0
// when no selected item qualifies.
int savePaneEdits(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                  const PaneEditState &pane, const writers::WriterContext &context,
                  const writers::ContainerWriters &writers) {
    for (int i = 0; i < items.size(); ++i) {
        if (!selectedRows.contains(i) || !items[i])
            continue;
        const containers::ContainerRow *row = containers::forItem(*items[i]);
        if (!row)
            continue;
        const metadata::MetadataEdit edit = row->media == containers::Media::Audio
                                                ? audioPaneEdit(pane, items[i].get())
                                                : videoPaneEdit(pane, items[i].get());
        return writers::saveEdit(items, selectedRows, edit, context, writers);
    }
    return 0;
}

int removeMetadata(const QList<IKImageItemPtr> &items, const QList<int> &selectedRows,
                   const PaneEditState &pane, const writers::WriterContext &context,
                   const writers::ContainerWriters &writers) {
    return writers::removeMetadata(items, selectedRows, removalDatesOf(pane), context, writers);
}

int removeAllMetadata(const QList<IKImageItemPtr> &items, const PaneEditState &pane,
                      const writers::WriterContext &context,
                      const writers::ContainerWriters &writers) {
    return writers::removeAllMetadata(items, removalDatesOf(pane), context, writers);
}

} // namespace panes
