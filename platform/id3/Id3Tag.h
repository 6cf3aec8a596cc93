#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// ID3v2 tags of MP3 files (and of the "ID3 " chunks of AIFF and WAV files). Reading gives every
// frame of the tag in file order, for versions 2.2, 2.3 and 2.4, through a reader of our own
// (id3lib reads no version 2.4 tags and does not survive damaged ones); writing replaces every
// tag of a file with one ID3v2.3.0 tag at its front, through id3lib.
namespace id3 {

// The text encodings of ID3v2 frames.
enum class TextEncoding { Latin1 = 0, Utf16 = 1, Utf16BigEndian = 2, Utf8 = 3 };

// One frame. Text frames (T***, except TXXX) carry `text`; COMM and USLT carry `language`,
// `description` and `text`; TXXX carries `description` and `text`; APIC carries `mimeType`,
// `pictureType`, `description` and the picture bytes in `data`. Any other frame keeps its body,
// as stored, in `data`.
struct Frame {
    QByteArray id; // "TIT2", "APIC", ...
    QString text;
    QString description;
    QByteArray language; // three letters, "eng"
    QString mimeType;
    int pictureType = 0;
    QByteArray data;
    TextEncoding encoding = TextEncoding::Utf16;

    static Frame textFrame(const QByteArray &id, const QString &text);
    static Frame pictureFrame(const QByteArray &pictureBytes, int pictureType = 3);
};

struct Tag {
    int majorVersion = 0; // 2, 3 or 4
    QList<Frame> frames;
};

// The ID3v2 tag at the front of the file at `path`; none when the file has no ID3v2 tag or it
// cannot be read (`error` then says why; a file without a tag gives no error text).
std::optional<Tag> readTag(const QString &path, QString *error = nullptr);
// The same for a tag held in memory (starting with its "ID3" header).
std::optional<Tag> parseTag(const QByteArray &bytes, QString *error = nullptr);

// Size in bytes of the ID3v2 tag that `header` (at least 10 bytes) starts, header included;
// 0 when it starts none.
qint64 tagSizeFromHeader(const QByteArray &header);

// Strips every tag from the file at `path` (the ID3v2 tag at its front and the ID3v1, Lyrics3
// and MusicMatch tags at its end) and writes one ID3v2.3.0 tag holding `frames`, in their order,
// without padding and without unsynchronisation; text goes in as UTF-16 when the frame asks for
// it. With no frames the file is left with no tag at all. The file is changed in place: callers
// pass a copy, never a source file.
bool writeTag(const QString &path, const QList<Frame> &frames, QString *error = nullptr);

} // namespace id3
