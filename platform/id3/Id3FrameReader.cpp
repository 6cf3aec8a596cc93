/*
 * Turns the bytes of an ID3v2 tag into a list of frames, using one model for versions 2.2, 2.3 and
 * 2.4. parseTagFrames checks the tag header, undoes tag-wide unsynchronisation, steps over an
 * extended header and hands the rest to parseFrameList. That walks the frames, strips their extra
 * header bytes, undoes unsynchronisation and compression, and lets frameFromBody split the body
 * into fields. Frames that cannot be decoded are kept as raw bytes or left out, as keepOpaque
 * says. Damage in the frame list does not discard the frames read before it.
 */
#include "platform/id3/Id3FrameReader.h"

#include "platform/id3/Id3Version3.h"

#include <QStringDecoder>
#include <QtEndian>

#include <zlib.h>

// ID3 tag versions 2.2.0 (id3.org/id3v2-00), 2.3.0 (id3v2.3.0) and 2.4.0, main structure
// (id3v2.4.0-structure) and native frames (id3v2.4.0-frames).
namespace id3 {
namespace {

constexpr int kHeaderSize = 10;
// A compressed frame may declare at most this decompressed size.
constexpr quint32 kMaxInflatedFrame = 16 * 1024 * 1024;

// Each byte carries seven bits, the top bit being ignored, so 00 00 02 01 gives 2 * 128 + 1 = 257.
quint32 synchsafe(const char *p) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 7) | (static_cast<quint8>(p[i]) & 0x7f);
    return value;
}

// Unsynchronisation inserts a zero after 0xFF so that tag data does not look like an MPEG frame
// sync. Here FF 00 becomes FF, and FF 00 00 becomes FF 00, because only one zero is skipped.
QByteArray resynchronised(const QByteArray &bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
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
    // Steps by whole code units. A byte-wise search would find a false terminator inside 01 00 00
    // 41, which is two UTF-16 characters in big-endian order.
    for (qsizetype i = from; i + 1 < body.size(); i += 2) {
        if (body[i] == 0 && body[i + 1] == 0)
            return i;
    }
    return -1;
}

QString decodeUntrimmed(const QByteArray &bytes, TextEncoding encoding) {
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

// Some taggers pad a text with NUL characters (a fixed-size field, or an odd-length UTF-16 text
// ended by one byte); the padding is no part of the text.
QString decode(const QByteArray &bytes, TextEncoding encoding) {
    QString text = decodeUntrimmed(bytes, encoding);
    while (!text.isEmpty() && text.back() == QChar(0))
        text.chop(1);
    return text;
}

// Takes one terminated string from `body` at `*pos` (the rest of the body when unterminated).
QString takeString(const QByteArray &body, qsizetype *pos, TextEncoding encoding) {
    // The position ends beyond the terminator or at the end of the body, so it moves forward
    // whenever bytes are left, and the loop in takeAllStrings comes to an end.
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
        // Empty strings are skipped, so doubled terminators and padding do not leave stray
        // slashes: "Rock", "", "Pop" gives "Rock/Pop".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u'/');
}

// Splits a body into fields according to its frame name. Frames without a text encoding byte, and
// empty ones, keep the whole body in `data`; this covers URL and private frames.
Frame frameFromBody(const QByteArray &id, const QByteArray &body, bool version22Picture = false) {
    Frame frame;
    frame.id = id;
    frame.encoding = TextEncoding::Latin1;
    const bool hasEncoding = id.startsWith('T') || id == "COMM" || id == "USLT" || id == "APIC";
    if (!hasEncoding || body.isEmpty()) {
        frame.data = body;
        return frame;
    }
    // Masking keeps a damaged encoding byte within 0 to 3; 4, for instance, reads as 0.
    frame.encoding = static_cast<TextEncoding>(static_cast<quint8>(body[0]) & 3);
    qsizetype pos = 1;
    if (id == "TXXX") {
        frame.description = takeString(body, &pos, frame.encoding);
        frame.text = takeAllStrings(body, pos, frame.encoding);
    } else if (id.startsWith('T')) {
        frame.text = takeAllStrings(body, pos, frame.encoding);
    } else if (id == "COMM" || id == "USLT") {
        frame.language = body.mid(1, 3);
        pos = qMin<qsizetype>(4, body.size());
        frame.description = takeString(body, &pos, frame.encoding);
        frame.text = takeString(body, &pos, frame.encoding);
    } else if (version22Picture) { // PIC: a three-letter image format instead of a MIME type
        QByteArray format = body.mid(1, 3).toUpper();
        if (const qsizetype nul = format.indexOf('\0'); nul >= 0)
            format.truncate(nul);
        frame.mimeType = format == "PNG"   ? QStringLiteral("image/png")
                         : format == "JPG" ? QStringLiteral("image/jpeg")
                                           : QString::fromLatin1(format);
        pos = qMin<qsizetype>(4, body.size());
        if (pos < body.size())
            frame.pictureType = static_cast<quint8>(body[pos++]);
        frame.description = takeString(body, &pos, frame.encoding);
        frame.data = body.mid(pos);
    } else { // APIC
        // The MIME type is read as Latin-1, whatever encoding the frame declares for its
        // description.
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

QString decodeText(const QByteArray &bytes, TextEncoding encoding) {
    return decode(bytes, encoding);
}

QString parseFrameList(const QByteArray &frames, qsizetype pos, int version, bool tagUnsynchronised,
                       bool keepOpaque, QList<Frame> *out) {
    const int headerSize = version == 2 ? 6 : kHeaderSize;
    const int idSize = version == 2 ? 3 : 4;
    QString damage;
    while (pos + headerSize <= frames.size()) {
        const QByteArray rawId = frames.mid(pos, idSize);
        if (rawId.at(0) == 0)
            break; // padding
        // An impossible name ends the walk without reporting damage: whatever follows cannot be
        // located, since its size field would be just as meaningless.
        if (!validFrameId(rawId))
            break;
        qsizetype size = 0;
        quint8 status = 0;
        quint8 format = 0;
        if (version == 2) {
            size = (static_cast<quint8>(frames[pos + 3]) << 16) |
                   (static_cast<quint8>(frames[pos + 4]) << 8) |
                   static_cast<quint8>(frames[pos + 5]);
        } else if (version == 3) {
            size = static_cast<qsizetype>(qFromBigEndian<quint32>(frames.constData() + pos + 4));
            // Only the three defined status bits are kept, in their 2.3 position. The 2.4 branch
            // shifts its bits to match, so 0x40 there becomes 0x80.
            status = static_cast<quint8>(frames[pos + 8]) & 0xe0;
            format = static_cast<quint8>(frames[pos + 9]);
        } else {
            size = static_cast<qsizetype>(synchsafe(frames.constData() + pos + 4));
            // Version 2.4 moved the three status flags one bit down.
            status = static_cast<quint8>((static_cast<quint8>(frames[pos + 8]) << 1) & 0xe0);
            format = static_cast<quint8>(frames[pos + 9]);
        }
        pos += headerSize;
        // Without a believable size the next frame cannot be found, so the walk stops here, unlike
        // for a frame too short for its extra bytes. The frames already in `out` stay.
        if (size > frames.size() - pos)
            return QStringLiteral("ID3v2 frame %1 runs past the tag")
                .arg(QString::fromLatin1(rawId));
        QByteArray body = frames.mid(pos, size);
        pos += size;

        // The extra bytes after a frame header, by version: 2.3 has decompressed size (4),
        // encryption method (1), group (1); 2.4 has group (1), encryption method (1), data
        // length (4).
        StoredFrame stored;
        stored.version = version;
        stored.id = rawId;
        stored.status = status;
        bool compressed = false, encrypted = false, hasGroup = false;
        qsizetype extra = 0;
        if (version == 3) {
            compressed = format & 0x80;
            encrypted = format & 0x40;
            hasGroup = format & 0x20;
            extra = (compressed ? 4 : 0) + (encrypted ? 1 : 0) + (hasGroup ? 1 : 0);
        } else if (version == 4) {
            hasGroup = format & 0x40;
            compressed = format & 0x08;
            encrypted = format & 0x04;
            extra = (hasGroup ? 1 : 0) + (encrypted ? 1 : 0) + ((format & 0x01) ? 4 : 0);
        }
        // Must precede the reads below, which index the body by these counts without further
        // checks.
        if (extra > body.size()) {
            // The frame's bounds are known: the walk goes on without it.
            if (damage.isEmpty())
                damage = QStringLiteral("ID3v2 frame %1 is shorter than its header says")
                             .arg(QString::fromLatin1(rawId));
            continue;
        }
        quint32 inflatedSize = 0;
        if (version == 3) {
            qsizetype at = 0;
            if (compressed) {
                inflatedSize = qFromBigEndian<quint32>(body.constData());
                at += 4;
            }
            if (encrypted)
                stored.encryptionMethod = static_cast<quint8>(body[at++]);
            if (hasGroup)
                stored.group = static_cast<quint8>(body[at]);
        } else if (version == 4) {
            qsizetype at = 0;
            if (hasGroup)
                stored.group = static_cast<quint8>(body[at++]);
            if (encrypted)
                stored.encryptionMethod = static_cast<quint8>(body[at++]);
            // Bit 0x01 announces the length field, separately from compression. A compressed frame
            // without it has inflatedSize 0 and so cannot be unpacked below.
            if (format & 0x01)
                inflatedSize = synchsafe(body.constData() + at);
        }
        body = body.mid(extra);
        // Unsynchronisation is undone before anything else, also for frames kept opaque.
        if (version == 4 && ((format & 0x02) || tagUnsynchronised))
            body = resynchronised(body);
        // Keeps a frame whose content cannot be read, together with the header details that
        // describe it; without keepOpaque the frame is dropped and no damage is reported.
        const auto keepAsStored = [&] {
            if (!keepOpaque)
                return;
            stored.opaque = true;
            stored.compressed = compressed;
            stored.inflatedSize = inflatedSize;
            stored.body = body;
            Frame frame;
            frame.id = version == 2 ? version3IdOf22(rawId) : rawId;
            if (frame.id.isEmpty())
                frame.id = rawId;
            frame.data = body;
            frame.stored = stored;
            out->append(frame);
        };
        // Tested before compression, since encryption is applied to the already compressed data
        // and hides it from zlib.
        if (encrypted) {
            keepAsStored();
            continue;
        }
        if (compressed) {
            // The declared size sets the allocation below, so it is limited first; a tiny frame
            // could otherwise ask for up to 4 GB.
            if (inflatedSize == 0 || inflatedSize > kMaxInflatedFrame) {
                keepAsStored();
                continue;
            }
            QByteArray inflated(static_cast<qsizetype>(inflatedSize), Qt::Uninitialized);
            uLongf length = inflatedSize;
            // uncompress fails if the data needs more than `length` and otherwise sets it to the
            // bytes produced, which is why the buffer is truncated afterwards.
            if (uncompress(reinterpret_cast<Bytef *>(inflated.data()), &length,
                           reinterpret_cast<const Bytef *>(body.constData()),
                           static_cast<uLong>(body.size())) != Z_OK) {
                keepAsStored();
                continue;
            }
            inflated.truncate(static_cast<qsizetype>(length));
            body = inflated;
        }
        QByteArray id = rawId;
        // Names from 2.2 are mapped first so that frameFromBody sees one set of names. PIC needs
        // the extra flag because its body is laid out differently from APIC even under the new
        // name.
        if (version == 2) {
            id = version3IdOf22(rawId);
            if (id.isEmpty())
                id = rawId; // no version 2.3 name: the frame keeps its own
        }
        Frame frame = frameFromBody(id, body, version == 2 && rawId == "PIC");
        stored.body = body;
        frame.stored = stored;
        out->append(frame);
    }
    return damage;
}

std::optional<Tag> parseTagFrames(const QByteArray &bytes, QString *error, bool keepOpaque) {
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (bytes.size() < kHeaderSize || !bytes.startsWith("ID3"))
        return fail(QStringLiteral("not an ID3v2 tag"));
    const int version = static_cast<quint8>(bytes[3]);
    if (version < 2 || version > 4)
        return fail(QStringLiteral("ID3v2.%1 tags are not supported").arg(version));
    const quint8 flags = static_cast<quint8>(bytes[5]);
    // In 2.2 bit 0x40 means compression of the whole tag, while from 2.3 on it announces an
    // extended header, so the version has to be tested with it.
    if (version == 2 && (flags & 0x40))
        return fail(QStringLiteral("compressed ID3v2.2 tag")); // no scheme was ever defined
    // The declared size excludes the 10-byte header. If more is declared than is present, the
    // available part is still parsed and the shortage is noted in tag.damage.
    const qsizetype declared = static_cast<qsizetype>(synchsafe(bytes.constData() + 6));
    QByteArray frames =
        bytes.mid(kHeaderSize, qMin<qsizetype>(declared, bytes.size() - kHeaderSize));
    Tag tag;
    tag.majorVersion = version;
    if (frames.size() < declared)
        tag.damage = QStringLiteral("the ID3v2 tag runs past the end of the file");
    // Before version 2.4, unsynchronisation covers the whole tag, frame headers included.
    if (version < 4 && (flags & 0x80))
        frames = resynchronised(frames);

    qsizetype pos = 0;
    if (version >= 3 && (flags & 0x40)) { // extended header
        if (frames.size() < 6)
            return fail(QStringLiteral("truncated ID3v2 extended header"));
        // Version 2.4 counts the size field itself (synchsafe); version 2.3 does not.
        const qsizetype extended =
            version == 4 ? static_cast<qsizetype>(synchsafe(frames.constData()))
                         : 4 + static_cast<qsizetype>(qFromBigEndian<quint32>(frames.constData()));
        // A stored size of 6 becomes 10 bytes in version 2.3 and stays 6 in 2.4. The upper limit
        // keeps the walk from starting outside the tag.
        if (extended < 6 || extended > frames.size())
            return fail(QStringLiteral("bad ID3v2 extended header"));
        pos = extended;
    }
    // In 2.4 the bodies are unsynchronised one by one and frame sizes count the inserted zeros, so
    // the undoing is left to parseFrameList; doing it here would make the sizes wrong.
    const QString damage = parseFrameList(frames, pos, version, version == 4 && (flags & 0x80),
                                          keepOpaque, &tag.frames);
    // A damaged list still gives a tag, so `error` may be set alongside a result and callers have
    // to test the returned optional. tag.damage keeps an earlier message about a truncated tag,
    // which is often the cause.
    if (!damage.isEmpty()) {
        if (tag.damage.isEmpty())
            tag.damage = damage;
        if (error)
            *error = damage;
    }
    return tag;
}

} // namespace id3
