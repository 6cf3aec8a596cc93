#pragma once

#include "core/IKImageItem.h"
#include "core/MetadataField.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <span>

// The edit a save carries, in the field vocabulary of core/MetadataField.h: the
// fields the user changed, the artwork dropped, the created date typed. The panes produce an
// edit (metadata/panes/PaneEdit.h), the command line builds one from its options, and the save
// writes it into every selected file in that file's own container form; the writers take it.
namespace metadata {

// The container form a file is written in, by its path (its row in the container registry);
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
    // The name of the place the file was taken at ("Lisbon, Portugal"): the video writer keeps
    // it in the QuickTime location name key; none keeps each file's own.
    std::optional<QString> locationName;

    bool isEmpty() const { return fields.isEmpty() && !artwork && !createdDate && !locationName; }
};

// The fields of `edit` that `container` cannot hold, by label, in table order.
QStringList fieldsNotHeld(const MetadataEdit &edit, Container container);

} // namespace metadata
