#pragma once

#include "core/IKImageItem.h"
#include "core/MetadataField.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <span>

namespace panes {
class PaneEditState;
}

// The edit a save carries, in the field vocabulary of core/MetadataField.h: the
// fields the user changed, the artwork dropped, the created date typed. The panes produce an
// edit, the command line builds one from its options, and the save writes it into every
// selected file in that file's own container form.
namespace metadata {

// The container form a file is written in, by its path (its extension, as the save routes it);
// none for files no save writes.
std::optional<Container> containerOf(const QString &path);

// The artwork of an edit: the picture's own bytes (JPEG or PNG) and their MIME type.
struct ArtworkEdit {
    QByteArray bytes;
    QString mimeType;
};

struct MetadataEdit {
    // The changed fields and their new texts; an empty text clears the field.
    QMap<MetadataField, QString> fields;
    // The new front cover; none keeps each file's own artwork.
    std::optional<ArtworkEdit> artwork;
    // The created date typed: each output's creation and modification dates when it reads as a
    // date; none (or an unreadable text) keeps each source's own dates.
    std::optional<QString> createdDate;

    bool isEmpty() const { return fields.isEmpty() && !artwork && !createdDate; }

    // What the shown pane's edits amount to: its changed fields (the change rule of the
    // panes), its location when typed, its created date when edited, and the dropped picture
    // of `shown` (the item the pane shows, whose fileImagePath the drop set).
    static MetadataEdit fromAudioPane(const panes::PaneEditState &pane, const IKImageItem *shown);
    static MetadataEdit fromVideoPane(const panes::PaneEditState &pane, const IKImageItem *shown);
};

// The fields of `edit` that `container` cannot hold, by label, in table order.
QStringList fieldsNotHeld(const MetadataEdit &edit, Container container);

// What a save of the audio pane writes into `container`: each field the pane's change rule
// writes and the container holds, in table order, with its place there and its text. Where two
// fields share one place (ID3's TPE2 holds the album artist and the band) the album artist is
// written.
struct FieldWrite {
    MetadataField field;
    QString identifier;
    QString text;
};
QList<FieldWrite> audioFieldWrites(const panes::PaneEditState &pane, Container container);

} // namespace metadata
