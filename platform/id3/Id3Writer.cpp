#include "platform/id3/Id3Writer.h"

#include "platform/id3/Id3FrameReader.h"
#include "platform/id3/Id3Version3.h"

#include <QtEndian>

// ID3 tag version 2.3.0 (id3v2.3.0: header 3, frame header 3.3, frames 4) and the chapter and
// table-of-contents addendum (id3v2-chapters-1.0), whose sub-frames take the tag's own frame
// format. ID3v1 (id3.org/ID3v1, with the v1.1 track number).
namespace id3 {
namespace {

constexpr int kHeaderSize = 10;
// ID3v2 sizes are 28-bit synchsafe numbers.
constexpr qsizetype kMaxTagBody = (1 << 28) - 1;

void appendBigEndian32(QByteArray *out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out->append(bytes, 4);
}

QByteArray synchsafeSize(quint32 size) {
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<char>(size & 0x7f);
        size >>= 7;
    }
    return out;
}

bool fitsLatin1(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// UTF-16 with a little-endian byte order mark, as most taggers write it; an empty string gets
// its byte order mark too (readers such as FFmpeg's reject a UTF-16 string without one).
QByteArray utf16WithBom(const QString &text) {
    QByteArray out("\xff\xfe", 2);
    for (const QChar c : text) {
        const quint16 unit = c.unicode();
        out.append(static_cast<char>(unit & 0xff));
        out.append(static_cast<char>(unit >> 8));
    }
    return out;
}

QByteArray encoded(const QString &text, TextEncoding encoding) {
    return encoding == TextEncoding::Latin1 ? text.toLatin1() : utf16WithBom(text);
}

QByteArray terminator(TextEncoding encoding) {
    return encoding == TextEncoding::Latin1 ? QByteArray(1, '\0') : QByteArray(2, '\0');
}

int terminatorWidth(TextEncoding encoding) {
    return (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian) ? 2 : 1;
}

qsizetype findTerminator(const QByteArray &body, qsizetype from, TextEncoding encoding) {
    if (terminatorWidth(encoding) == 1)
        return body.indexOf('\0', from);
    for (qsizetype i = from; i + 1 < body.size(); i += 2) {
        if (body[i] == 0 && body[i + 1] == 0)
            return i;
    }
    return -1;
}

bool hasBom(const QByteArray &bytes) {
    return bytes.size() >= 2 &&
           ((static_cast<quint8>(bytes[0]) == 0xff && static_cast<quint8>(bytes[1]) == 0xfe) ||
            (static_cast<quint8>(bytes[0]) == 0xfe && static_cast<quint8>(bytes[1]) == 0xff));
}

// The layouts of the frames whose strings carry the frame's text encoding, one letter a field:
// E the encoding byte, S an encoded string with its terminator, L a Latin-1 string with its
// terminator, a digit that many fixed bytes, T the rest as encoded strings, R the rest as bytes.
struct FrameLayout {
    const char *id; // a single "T" stands for every text frame but TXXX
    const char *fields;
};
constexpr FrameLayout kLayouts[] = {
    {"TXXX", "EST"},   {"WXXX", "ESR"},       {"COMM", "E3ST"}, {"USLT", "E3ST"},
    {"APIC", "EL1SR"}, {"GEOB", "ELSSR"},     {"USER", "E3T"},  {"IPLS", "ET"},
    {"OWNE", "EL8T"},  {"COMR", "EL8L1SSLR"}, {"T", "ET"},
};

const char *layoutOf(const QByteArray &id) {
    for (const FrameLayout &l : kLayouts)
        if (id == l.id)
            return l.fields;
    return id.startsWith('T') ? "ET" : nullptr;
}

// One field of a body cut up by its layout: raw bytes, or a string in the frame's encoding.
struct Piece {
    bool isText = false;
    QByteArray bytes; // raw bytes, or the string's bytes without terminator
    bool terminated = false;
};

// Cuts `body` up by `layout`; none when it does not fit.
std::optional<QList<Piece>> cut(const QByteArray &body, const char *layout,
                                TextEncoding *encoding) {
    QList<Piece> pieces;
    qsizetype pos = 0;
    for (const char *f = layout; *f; ++f) {
        const char c = *f;
        if (c == 'E') {
            if (pos >= body.size() || static_cast<quint8>(body[pos]) > 3)
                return std::nullopt;
            *encoding = static_cast<TextEncoding>(static_cast<quint8>(body[pos]));
            ++pos;
        } else if (c >= '1' && c <= '9') {
            const int n = c - '0';
            if (body.size() - pos < n)
                return std::nullopt;
            pieces.append({false, body.mid(pos, n), false});
            pos += n;
        } else if (c == 'L') {
            const qsizetype end = body.indexOf('\0', pos);
            if (end < 0)
                return std::nullopt;
            pieces.append({false, body.mid(pos, end + 1 - pos), false});
            pos = end + 1;
        } else if (c == 'S') {
            const qsizetype end = findTerminator(body, pos, *encoding);
            if (end < 0)
                return std::nullopt;
            pieces.append({true, body.mid(pos, end - pos), true});
            pos = end + terminatorWidth(*encoding);
        } else if (c == 'T') {
            while (pos < body.size()) {
                const qsizetype end = findTerminator(body, pos, *encoding);
                const qsizetype stop = end < 0 ? body.size() : end;
                pieces.append({true, body.mid(pos, stop - pos), end >= 0});
                pos = end < 0 ? body.size() : end + terminatorWidth(*encoding);
            }
        } else if (c == 'R') {
            pieces.append({false, body.mid(pos), false});
            pos = body.size();
        }
    }
    if (pos != body.size())
        return std::nullopt;
    return pieces;
}

// The stored body of a frame with its strings in an encoding version 2.3 has: unchanged when
// they are Latin-1, or UTF-16 with byte order marks; else every string rewritten as UTF-16 with
// a byte order mark. A body that does not fit its layout stays as it is.
QByteArray bodyInVersion3Encoding(const QByteArray &id, const QByteArray &body) {
    const char *layout = layoutOf(id);
    if (!layout)
        return body;
    TextEncoding encoding = TextEncoding::Latin1;
    const std::optional<QList<Piece>> pieces = cut(body, layout, &encoding);
    if (!pieces || encoding == TextEncoding::Latin1)
        return body;
    bool fine = encoding == TextEncoding::Utf16;
    for (const Piece &p : *pieces)
        if (p.isText && !hasBom(p.bytes) && (p.terminated || !p.bytes.isEmpty()))
            fine = false;
    if (fine)
        return body;
    QByteArray out(1, static_cast<char>(TextEncoding::Utf16));
    for (const Piece &p : *pieces) {
        if (!p.isText) {
            out += p.bytes;
            continue;
        }
        // Decoded as stored (UTF-16 without a byte order mark reads as big-endian).
        out += utf16WithBom(decodeText(p.bytes, encoding));
        if (p.terminated)
            out += QByteArray(2, '\0');
    }
    return out;
}

// The body of a frame the program made, from its fields.
QByteArray builtBody(const Frame &frame) {
    const bool latin1 = frame.encoding == TextEncoding::Latin1 && fitsLatin1(frame.text) &&
                        fitsLatin1(frame.description);
    const TextEncoding encoding = latin1 ? TextEncoding::Latin1 : TextEncoding::Utf16;
    QByteArray body;
    const auto encodingByte = [&] { body.append(static_cast<char>(encoding)); };
    if (frame.id == "TXXX") {
        encodingByte();
        body += encoded(frame.description, encoding) + terminator(encoding);
        body += encoded(frame.text, encoding);
    } else if (frame.id.startsWith('T')) {
        encodingByte();
        body += encoded(frame.text, encoding);
    } else if (frame.id == "COMM" || frame.id == "USLT") {
        encodingByte();
        QByteArray language = frame.language.left(3);
        if (language.size() != 3)
            language = QByteArrayLiteral("eng");
        body += language;
        body += encoded(frame.description, encoding) + terminator(encoding);
        body += encoded(frame.text, encoding);
    } else if (frame.id == "APIC") {
        encodingByte();
        QByteArray mime = frame.mimeType.toLatin1();
        if (const qsizetype nul = mime.indexOf('\0'); nul >= 0)
            mime.truncate(nul);
        body += mime + QByteArray(1, '\0');
        body.append(static_cast<char>(frame.pictureType));
        body += encoded(frame.description, encoding) + terminator(encoding);
        body += frame.data;
    } else {
        body = frame.data;
    }
    return body;
}

QByteArray frameBytes(const QByteArray &id, const QByteArray &body, quint8 status, quint8 format,
                      const QByteArray &extra) {
    QByteArray out = id;
    appendBigEndian32(&out, static_cast<quint32>(extra.size() + body.size()));
    out.append(static_cast<char>(status));
    out.append(static_cast<char>(format));
    return out + extra + body;
}

std::optional<QByteArray> framesVersion3(const QList<Frame> &frames, int depth, QString *error);

// CHAP and CTOC frames of an ID3v2.4 tag: the fixed part as it is, the sub-frames converted.
std::optional<QByteArray> chapterBody(const Frame &frame, int depth, QString *error) {
    const QByteArray &body = frame.stored.body;
    qsizetype pos = body.indexOf('\0');
    if (pos < 0)
        return body;
    ++pos; // element id
    if (frame.id == "CHAP") {
        pos += 16; // start and end times, start and end offsets
    } else {
        if (pos + 2 > body.size())
            return body;
        const int count = static_cast<quint8>(body[pos + 1]);
        pos += 2; // flags, entry count
        for (int i = 0; i < count && pos < body.size(); ++i) {
            const qsizetype end = body.indexOf('\0', pos);
            if (end < 0)
                return body;
            pos = end + 1;
        }
    }
    if (pos > body.size())
        return body;
    QList<Frame> subFrames;
    if (!parseFrameList(body, pos, frame.stored.version, false, true, &subFrames).isEmpty())
        return body; // sub-frames that do not parse are kept as they are
    const auto converted = framesForVersion3(subFrames, error);
    if (!converted)
        return std::nullopt;
    const auto bytes = framesVersion3(*converted, depth + 1, error);
    if (!bytes)
        return std::nullopt;
    return body.left(pos) + *bytes;
}

std::optional<QByteArray> frameVersion3(const Frame &frame, int depth, QString *error) {
    if (frame.id.size() != 4) {
        if (error)
            *error = QStringLiteral("the frame %1 has no ID3v2.3 form")
                         .arg(QString::fromLatin1(frame.id));
        return std::nullopt;
    }
    const StoredFrame &stored = frame.stored;
    if (!frame.isFromTag())
        return frameBytes(frame.id, builtBody(frame), 0, 0, {});
    quint8 format = 0;
    QByteArray extra;
    if (stored.opaque) {
        if (stored.compressed) {
            format |= 0x80;
            appendBigEndian32(&extra, stored.inflatedSize);
        }
        if (stored.encryptionMethod) {
            format |= 0x40;
            extra.append(static_cast<char>(*stored.encryptionMethod));
        }
    }
    if (stored.group) {
        format |= 0x20;
        extra.append(static_cast<char>(*stored.group));
    }
    if (stored.opaque)
        return frameBytes(frame.id, stored.body, stored.status, format, extra);

    QByteArray body;
    if (stored.version == 2 && stored.id == "PIC") {
        body = builtBody(frame); // the image format becomes a MIME type
    } else if (stored.version == 2 && stored.id == "LNK" && stored.body.size() >= 3) {
        const QByteArray linked = version3IdOf22(stored.body.left(3));
        body = (linked.isEmpty() ? stored.body.left(3) + ' ' : linked) + stored.body.mid(3);
    } else if (stored.version == 4 && (frame.id == "CHAP" || frame.id == "CTOC") && depth < 4) {
        const auto chapter = chapterBody(frame, depth, error);
        if (!chapter)
            return std::nullopt;
        body = *chapter;
    } else {
        body = bodyInVersion3Encoding(frame.id, stored.body);
    }
    return frameBytes(frame.id, body, stored.status, format, extra);
}

std::optional<QByteArray> framesVersion3(const QList<Frame> &frames, int depth, QString *error) {
    QByteArray out;
    for (const Frame &frame : frames) {
        const auto bytes = frameVersion3(frame, depth, error);
        if (!bytes)
            return std::nullopt;
        out += *bytes;
        if (out.size() > kMaxTagBody) {
            if (error)
                *error = QStringLiteral("the frames do not fit into one ID3v2 tag");
            return std::nullopt;
        }
    }
    return out;
}

QString id3v1Text(const QByteArray &field) {
    QByteArray bytes = field;
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLatin1(bytes).trimmed();
}

} // namespace

std::optional<QByteArray> serializeVersion3(const QList<Frame> &frames, QString *error) {
    const auto body = framesVersion3(frames, 0, error);
    if (!body)
        return std::nullopt;
    if (body->isEmpty())
        return QByteArray();
    // "ID3", version 3.0, no flags, the size without the header.
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += synchsafeSize(static_cast<quint32>(body->size()));
    tag.reserve(kHeaderSize + body->size());
    return tag + *body;
}

bool isId3v1Tag(const QByteArray &last128) {
    return last128.size() == 128 && last128.startsWith("TAG");
}

QList<Frame> framesOfId3v1(const QByteArray &tag) {
    QList<Frame> frames;
    if (!isId3v1Tag(tag))
        return frames;
    const auto add = [&frames](const char *id, const QString &text) {
        if (text.isEmpty())
            return;
        Frame frame = Frame::textFrame(QByteArray(id), text);
        frame.encoding = TextEncoding::Latin1;
        if (frame.id == "COMM")
            frame.language = QByteArrayLiteral("eng");
        frames.append(frame);
    };
    add("TIT2", id3v1Text(tag.mid(3, 30)));
    add("TPE1", id3v1Text(tag.mid(33, 30)));
    add("TALB", id3v1Text(tag.mid(63, 30)));
    add("TYER", id3v1Text(tag.mid(93, 4)));
    // ID3v1.1: a zero byte before the comment's last byte makes that byte the track number.
    const bool hasTrack = tag[125] == 0 && tag[126] != 0;
    add("COMM", id3v1Text(tag.mid(97, hasTrack ? 28 : 30)));
    if (hasTrack)
        add("TRCK", QString::number(static_cast<quint8>(tag[126])));
    const int genre = static_cast<quint8>(tag[127]);
    if (genre != 255)
        add("TCON", QStringLiteral("(%1)").arg(genre));
    return frames;
}

} // namespace id3
