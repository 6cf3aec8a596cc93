#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Writes the tags of an audio file in its own tag format, into a copy, and checks the copy.
// Entries are named as TagLib's property map names them ("TITLE", "ALBUM", "TRACKNUMBER" ...).
//
// - WAV: the RIFF INFO list and the "id3 "/"ID3 " chunk are edited each on its own; an edited
//   field goes into every tag of the file that can hold it (into a new ID3 chunk when none
//   can), and every other field, INFO fields without a TagLib name included, stays as it was.
// - AIFF: the same with the NAME, AUTH, "(c) " and ANNO text chunks in place of INFO.
//   Both are written chunk by chunk by our own writer; the chunks keep their order and ids.
// - FLAC and Ogg (Vorbis, Opus, Speex): the edited Vorbis comment fields through TagLib.
// - Other kinds TagLib knows (APE, WavPack, Musepack ...): the edited properties through TagLib.
//
// A source whose structure does not add up is refused. After writing, the copy is read back:
// its structure, the edited values in every tag and the audio payload (the WAV "data" and AIFF
// "SSND" chunks, the FLAC frames after the metadata blocks, the Ogg audio packets), which must
// be the source's byte for byte.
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
    // Removes every tag, entry and picture (for WAV and AIFF every text chunk).
    bool clearAll = false;
};

enum class TagFormat { Wave, Aiff, Flac, OggVorbis, OggOpus, OggSpeex, Other };

// The format by the file's first bytes; by the extension when they name none of ours. None (and
// `error` set) when the bytes contradict a WAV, AIFF, FLAC or Ogg extension.
std::optional<TagFormat> tagFormatOf(const QString &path, QString *error);
std::optional<TagFormat> tagFormatOfBytes(const QByteArray &head);

// True for the formats written whole from the source (WAV, AIFF): their target starts empty.
// The others are edited in place, in a target that is a copy of the source.
bool rewritesWholeFile(TagFormat format);

struct TagUpdateOutcome {
    bool opened = false;     // the source was opened as audio
    bool hadId3Tag = false;  // an ID3v2 tag was there before
    bool hadEntries = false; // the source had a tag holding entries
    bool saved = false;      // written and checked
    // The sample data went across by the kernel's copy, which the check then trusts: it compares
    // the data's length and its first and last bytes, not every byte.
    bool audioCopiedByKernel = false;
    QString error;
};

// Applies `update` to the source's tags, writing `target` (see rewritesWholeFile), then reads the
// target back and checks it.
// `targetCopiedByKernel`: the target of an in-place format (FLAC, Ogg) is the kernel's whole
// copy of the source; where the tag writer left the audio data where it was, the check then
// compares its ends, not every byte.
TagUpdateOutcome updateTags(const QString &source, const QString &target, TagFormat format,
                            const TagUpdate &update, bool targetCopiedByKernel = false);

// The same on bytes in memory (WAV, AIFF, FLAC, Ogg): the updated bytes, or none with `error`.
std::optional<QByteArray> updateTagsInMemory(const QByteArray &source, TagFormat format,
                                             const TagUpdate &update, QString *error);

} // namespace audio
