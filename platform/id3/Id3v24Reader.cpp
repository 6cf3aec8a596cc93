/*
 * Turns the bytes of a version 2.4 tag into a Tag of decoded frames. parseVersion4Tag checks the
 * ten-byte header, steps over an extended header and walks the frames; a body is cut out by its
 * stored size, freed of its data length and unsynchronisation, and handed to frameFromBody. That
 * function splits it according to the frame ID with takeString, which moves a shared position
 * forward, so fields must be taken in their stored order. A bad tag header or extended header
 * gives nullopt, while trouble further in ends the walk and keeps the frames already read.
 */
#include "platform/id3/Id3v24Reader.h"

#include <QStringDecoder>

// ID3 tag version 2.4.0, main structure (id3.org/id3v2.4.0-structure) and native frames
// (id3v2.4.0-frames).
namespace id3 {
namespace {

constexpr int kHeaderSize = 10;

// Joins four bytes of seven bits each, high byte first, so the result stays below 2^28: 00 00 02
// 01 gives 2 * 128 + 1 = 257. The caller must have checked that four bytes are there.
quint32 synchsafe(const char *p) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 7) | (static_cast<quint8>(p[i]) & 0x7f);
    return value;
}

// Undoes unsynchronisation: every 0xFF 0x00 pair loses its 0x00.
QByteArray resynchronised(const QByteArray &bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        // The skipped zero is not looked at again, so FF 00 00 becomes FF 00 and keeps its real
        // zero. A 0xFF at the very end stays as it is.
        if (static_cast<quint8>(bytes[i]) == 0xff && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

int terminatorWidth(TextEncoding encoding) {
    return (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian) ? 2 : 1;
}

// Index of the terminator of the string starting at `from`, or -1.
qsizetype findTerminator(const QByteArray &body, qsizetype from, TextEncoding encoding) {
    if (terminatorWidth(encoding) == 1)
        return body.indexOf('\0', from);
    // Stepping by whole code units keeps the search aligned: in 01 00 00 41 the two zeros belong
    // to different characters and end nothing.
    for (qsizetype i = from; i + 1 < body.size(); i += 2) {
        if (body[i] == 0 && body[i + 1] == 0)
            return i;
    }
    return -1;
}

QString decode(const QByteArray &bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Latin1:
        return QString::fromLatin1(bytes);
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case TextEncoding::Utf16BigEndian: {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(bytes);
    }
    case TextEncoding::Utf16: {
        // The byte order mark decides; without one, big-endian.
        if (bytes.size() >= 2 && static_cast<quint8>(bytes[0]) == 0xff &&
            static_cast<quint8>(bytes[1]) == 0xfe) {
            QStringDecoder decoder(QStringDecoder::Utf16LE);
            return decoder(bytes.mid(2));
        }
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        if (bytes.size() >= 2 && static_cast<quint8>(bytes[0]) == 0xfe &&
            static_cast<quint8>(bytes[1]) == 0xff)
            return decoder(bytes.mid(2));
        return decoder(bytes);
    }
    }
    return {};
}

// Takes one terminated string from `body` at `*pos` (the rest of the body when unterminated).
QString takeString(const QByteArray &body, qsizetype *pos, TextEncoding encoding) {
    // Each string is decoded on its own, so a UTF-16 string is judged by its own byte order mark.
    // The position ends up past the terminator or at the end of the body, which lets loops over it
    // finish.
    const qsizetype end = findTerminator(body, *pos, encoding);
    const qsizetype stop = end < 0 ? body.size() : end;
    const QString text = decode(body.mid(*pos, stop - *pos), encoding);
    *pos = end < 0 ? body.size() : end + terminatorWidth(encoding);
    return text;
}

// A text frame may hold several strings separated by terminators; they are joined by "/" as
// ID3v2.3 writes them.
QString takeAllStrings(const QByteArray &body, qsizetype pos, TextEncoding encoding) {
    QStringList parts;
    while (pos < body.size()) {
        const QString part = takeString(body, &pos, encoding);
        // Dropping empty parts keeps a closing terminator from adding a slash: Rock NUL Pop NUL
        // gives "Rock/Pop".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u'/');
}

Frame frameFromBody(const QByteArray &id, const QByteArray &body) {
    Frame frame;
    frame.id = id;
    frame.encoding = TextEncoding::Latin1;
    // Kinds outside this list keep their whole body, undecoded, in data.
    const bool hasEncoding = id.startsWith('T') || id == "COMM" || id == "USLT" || id == "APIC";
    if (!hasEncoding || body.isEmpty()) {
        frame.data = body;
        return frame;
    }
    // The cast relies on TextEncoding being numbered like the encoding byte; the mask keeps the
    // value within 0 to 3.
    frame.encoding = static_cast<TextEncoding>(static_cast<quint8>(body[0]) & 3);
    qsizetype pos = 1;
    if (id == "TXXX") {
        frame.description = takeString(body, &pos, frame.encoding);
        frame.text = takeAllStrings(body, pos, frame.encoding);
    } else if (id.startsWith('T')) {
        frame.text = takeAllStrings(body, pos, frame.encoding);
    } else if (id == "COMM" || id == "USLT") {
        frame.language = body.mid(1, 3);
        // The strings start after the encoding byte and three language bytes. The clamp holds the
        // position inside a body too short for them, and both strings then come out empty.
        pos = qMin<qsizetype>(4, body.size());
        frame.description = takeString(body, &pos, frame.encoding);
        frame.text = takeString(body, &pos, frame.encoding);
    } else { // APIC
        // The MIME type is Latin-1 whatever the encoding byte says, so its terminator is one byte
        // wide even when the description after it is UTF-16.
        frame.mimeType = takeString(body, &pos, TextEncoding::Latin1);
        if (pos < body.size())
            frame.pictureType = static_cast<quint8>(body[pos++]);
        frame.description = takeString(body, &pos, frame.encoding);
        frame.data = body.mid(pos);
    }
    return frame;
}

bool validFrameId(const QByteArray &id) {
    for (const char c : id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

std::optional<Tag> parseVersion4Tag(const QByteArray &bytes, QString *error) {
    if (bytes.size() < kHeaderSize || !bytes.startsWith("ID3") || bytes[3] != 4) {
        if (error)
            *error = QStringLiteral("not an ID3v2.4 tag");
        return std::nullopt;
    }
    const quint8 flags = static_cast<quint8>(bytes[5]);
    const qsizetype declared = static_cast<qsizetype>(synchsafe(bytes.constData() + 6));
    // A tag cut short is read as far as its bytes go, and bytes after the declared size are not
    // taken for frames.
    const qsizetype available = qMin<qsizetype>(declared, bytes.size() - kHeaderSize);
    QByteArray frames = bytes.mid(kHeaderSize, available);
    qsizetype pos = 0;
    if (flags & 0x40) { // extended header: its size counts itself
        if (frames.size() < 6) {
            if (error)
                *error = QStringLiteral("truncated ID3v2.4 extended header");
            return std::nullopt;
        }
        const qsizetype extended = static_cast<qsizetype>(synchsafe(frames.constData()));
        if (extended < 6 || extended > frames.size()) {
            if (error)
                *error = QStringLiteral("bad ID3v2.4 extended header");
            return std::nullopt;
        }
        pos = extended;
    }
    const bool tagUnsynchronised = flags & 0x80;

    Tag tag;
    tag.majorVersion = 4;
    while (pos + kHeaderSize <= frames.size()) {
        const QByteArray id = frames.mid(pos, 4);
        if (id.at(0) == 0)
            break; // padding
        // Without a valid ID the size field after it means nothing, so there is no way to find a
        // next frame. The walk ends without setting an error.
        if (!validFrameId(id))
            break;
        const qsizetype size = static_cast<qsizetype>(synchsafe(frames.constData() + pos + 4));
        const quint8 format = static_cast<quint8>(frames[pos + 9]);
        pos += kHeaderSize;
        // Comparing with the bytes left avoids reading past the end. The caller can get a tag and
        // an error message together here.
        if (size > frames.size() - pos) {
            if (error)
                *error = QStringLiteral("ID3v2.4 frame %1 runs past the tag").arg(QString::fromLatin1(id));
            break; // the frames read so far stand
        }
        QByteArray body = frames.mid(pos, size);
        // The position moves on before the format flags are tested, so that each continue below
        // lands on the next frame header.
        pos += size;
        if (format & 0x0c) // compressed or encrypted
            continue;
        if (format & 0x01) { // data length indicator
            if (body.size() < 4)
                continue;
            body = body.mid(4);
        }
        // This is done per frame, after the cut, because the frame size counts the stored bytes;
        // removing the zeros from the whole tag first would shift the frame boundaries.
        if (tagUnsynchronised || (format & 0x02))
            body = resynchronised(body);
        tag.frames.append(frameFromBody(id, body));
    }
    return tag;
}

} // namespace id3
