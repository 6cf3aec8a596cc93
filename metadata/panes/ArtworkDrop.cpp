/*
 * Loads the picture file and, only once it has decoded, puts it into the chosen pane's artwork and
 * into the record of each valid selected row.
 */
#include "metadata/panes/ArtworkDrop.h"

#include <QImage>

namespace panes {

bool dropArtwork(const QString &picturePath, ArtworkView view, PaneEditState &pane,
                 const QList<IKImageItemPtr> &items, const QList<int> &selectedRows) {
    const QImage picture(picturePath);
    if (picture.isNull())
        return false;
    if (view == ArtworkView::Video) {
        pane.video.artwork = picture;
        pane.video.showsPlaceholderArtwork = false;
    } else {
        pane.audio.artwork = picture;
        pane.audio.showsPlaceholderArtwork = false;
    }
    for (int row : selectedRows) {
        // A row outside the list or with a null record is skipped; the remaining rows still get
        // the picture.
        if (row < 0 || row >= items.size() || !items[row])
            continue;
        items[row]->setFileImage(picture);
        items[row]->setFileImagePath(picturePath);
    }
    return true;
}

} // namespace panes
