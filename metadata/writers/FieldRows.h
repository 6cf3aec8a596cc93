#pragma once

#include "metadata/MetadataEdit.h"

#include <QList>
#include <QString>

#include <span>

// The row engine every writer's table runs on. A writer lists rows of a field and the place it
// puts that field (an ID3 frame, an MPEG-4 item identifier, a Vorbis comment entry, an APE item
// ...); the engine gives the rows whose field an edit changes, with the edit's text.
namespace writers {

struct FieldRow {
    metadata::MetadataField field;
    const char *place;
};

struct FieldWrite {
    metadata::MetadataField field;
    QString place;
    QString text;
};

// Each row whose field `edit` holds, in row order, with its text (an empty text clears the
// field). A place an earlier row already wrote is not written twice: ID3's TPE2 holds the album
// artist and the band, and the album artist, first in the table, is written.
QList<FieldWrite> editedRows(std::span<const FieldRow> rows, const metadata::MetadataEdit &edit);

// The field table's rows for `container`: each field it holds at its place there, in table
// order (the MP3, FLAC, M4A and own-format writers' tables).
std::span<const FieldRow> fieldRowsOf(metadata::Container container);

} // namespace writers
