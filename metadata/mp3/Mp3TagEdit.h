#pragma once

#include "platform/id3/Id3Tag.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The frames of the ID3v2.3 tag an MP3 save writes: the file's own frames in their version 2.3
// form, what the file holds only in ID3v1 or Lyrics3, and the edits of the save. Works on
// frames in memory, so that it can be tested and fuzzed without files.
namespace metadata::mp3 {

// One frame the save sets, or removes when `text` is empty. "COMM" stands for the comment
// without description.
struct FrameEdit {
    QByteArray id;
    QString text;
    bool operator==(const FrameEdit &) const = default;
};

struct CoverEdit {
    QByteArray bytes;
    QString mimeType;
};

struct TagEdit {
    // The album artist is TPE2 and the track number TRCK, each a frame edit of its own.
    QList<FrameEdit> frames;
    std::optional<CoverEdit> cover; // the front cover
};

struct EditedTag {
    QList<id3::Frame> frames; // in version 2.3 form
    QList<FrameEdit> applied; // the frame edits as resolved, for the check after writing
};

// `front` is the file's first ID3v2 tag (none when it has none), `later` any tags stacked after
// it (their frames of kinds the first lacks are kept), `id3v1` the file's ID3v1 tag (its fields
// the ID3v2 tag lacks are carried), `lyrics` the lyrics of a Lyrics3 tag (carried as USLT when
// no USLT frame holds them). None (`error` set) when a frame cannot be carried into version 2.3.
std::optional<EditedTag> editedTag(const std::optional<id3::Tag> &front,
                                   const QList<id3::Tag> &later, const QByteArray &id3v1,
                                   const QString &lyrics, const TagEdit &edit, QString *error);

// Empty when `frames` (a tag read back) holds every edit of `edited` and its cover; else what
// is missing.
QString missingEdit(const QList<id3::Frame> &frames, const EditedTag &edited, const TagEdit &edit);

} // namespace metadata::mp3
