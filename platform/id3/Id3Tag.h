#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// ID3v2 tags of MP3 files (and of the "ID3 " chunks of AIFF and WAV files). Reading gives every
// frame of the tag in file order, for versions 2.2, 2.3 and 2.4, through a reader of our own;
// writing serialises one ID3v2.3.0 tag from those frames (Id3Writer.h), so that frames of kinds
// the program does not know keep their bytes.
namespace id3 {

// The text encodings of ID3v2 frames.
enum class TextEncoding { Latin1 = 0, Utf16 = 1, Utf16BigEndian = 2, Utf8 = 3 };

// How a frame read from a tag was stored there. A frame written back unedited is written from
// these bytes, so that frames of kinds the program does not know keep every byte.
struct StoredFrame {
    int version = 0;   // of the tag it was read from: 2, 3 or 4; 0 for a frame the program made
    QByteArray id;     // as stored ("TT2" in an ID3v2.2 tag)
    QByteArray body;   // unsynchronisation and compression undone (opaque frames: as stored)
    quint8 status = 0; // in ID3v2.3 form: 0x80 tag alter, 0x40 file alter, 0x20 read only
    std::optional<quint8> group;
    // A frame that cannot be decoded (encrypted, or compressed data that does not inflate) is
    // opaque: `body` holds its data as stored, after the extra header bytes below.
    bool opaque = false;
    bool compressed = false;                // opaque only: the body is still compressed
    quint32 inflatedSize = 0;               // opaque and compressed: the declared size
    std::optional<quint8> encryptionMethod; // opaque only
};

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
    StoredFrame stored;

    bool isFromTag() const { return stored.version != 0; }

    static Frame textFrame(const QByteArray &id, const QString &text);
    static Frame pictureFrame(const QByteArray &pictureBytes, int pictureType = 3);
};

struct Tag {
    int majorVersion = 0; // 2, 3 or 4
    QList<Frame> frames;
    // Why the tag is not whole (a frame that runs past the tag, a truncated extended header);
    // empty when every byte was accounted for. The frames read until then stand.
    QString damage;
};

// The largest ID3v2 tag read into memory; a larger one is refused before any of it is read
// (a tag header may claim up to 256 MB, which a sparse or damaged file need not hold).
inline constexpr qint64 kMaxTagBytes = 64 * 1024 * 1024;

// The ID3v2 tag at the front of the file at `path`; none when the file has no ID3v2 tag or it
// cannot be read (`error` then says why; a file without a tag gives no error text).
std::optional<Tag> readTag(const QString &path, QString *error = nullptr);
// The same for a tag held in memory (starting with its "ID3" header). Opaque frames (see
// StoredFrame) are left out unless `keepOpaque` is set.
std::optional<Tag> parseTag(const QByteArray &bytes, QString *error = nullptr,
                            bool keepOpaque = false);

// Size in bytes of the ID3v2 tag that `header` (at least 10 bytes) starts, header included;
// 0 when it starts none.
qint64 tagSizeFromHeader(const QByteArray &header);

// Replaces every tag of the file at `path` (ID3v2 at its front; ID3v1, APEv2 and Lyrics3 at its
// end) with one ID3v2.3.0 tag holding `frames`, in their order, without padding and without
// unsynchronisation. With no frames the file is left with no tag at all. The file is rewritten
// in place: callers pass a copy, never a source file.
bool writeTag(const QString &path, const QList<Frame> &frames, QString *error = nullptr);

} // namespace id3
