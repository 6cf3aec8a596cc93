#pragma once

#include "core/IKImageItem.h"
#include "metadata/panes/PaneEditState.h"

#include <QList>
#include <QString>

namespace panes {

// The artwork view a picture was dropped on.
enum class ArtworkView { Video /* mediaImageView */, Audio /* audioArtImageView */ };

// "NSDragOperationImageViewNote": the picture file at `picturePath` becomes the picture the view
// shows and, for every selected row, the record's artwork (fileImage, and fileImagePath = that
// path, from which the writers take the picture's own bytes). False when it is no picture.
bool dropArtwork(const QString &picturePath, ArtworkView view, PaneEditState &pane,
                 const QList<IKImageItemPtr> &items, const QList<int> &selectedRows);

} // namespace panes
