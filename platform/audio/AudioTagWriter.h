#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Edits the tags of an audio file in place in its own tag format through TagLib: Vorbis
// comments of FLAC and Ogg files, the ID3v2 and RIFF INFO tags of WAV, the ID3v2 chunk of AIFF,
// APE tags and the others TagLib knows. Entries are named as TagLib's property map names them
// ("TITLE", "ALBUM", "TRACKNUMBER" ...).
namespace audio {

// Sets one entry, or removes it when the value is empty.
struct TagEntryEdit {
    QString property;
    QString value;
};

struct TagPicture {
    QByteArray data;
    QString mimeType;
};

struct TagUpdate {
    QList<TagEntryEdit> entries;
    // Replaces the file's front covers.
    std::optional<TagPicture> frontCover;
    // Removes every tag, entry and picture.
    bool clearAll = false;
};

struct TagUpdateOutcome {
    bool opened = false;     // the file was opened as audio
    bool hadId3Tag = false;  // an ID3v2 tag was there before
    bool hadEntries = false; // the file had a tag holding entries
    bool saved = false;
    QString error;
};

// Applies `update` to the file at `path` (its extension decides the format).
TagUpdateOutcome updateTags(const QString &path, const TagUpdate &update);

} // namespace audio
