/*
 * Turns the text stored in AIFF and CAF audio files into metadata items. Both readers check the
 * file header, then walk the chunks from the front, seeking from one chunk's start to the next, so
 * the device must be seekable. AIFF text chunks, CAF info pairs and the text frames of an embedded
 * ID3 tag all go through infoItem and come out in the same form. A chunk that does not fit the
 * bytes left ends the walk; the items found up to there are returned and no error is reported.
 */
#include "platform/media/AudioChunkReader.h"

#include <algorithm>

#include "platform/id3/Id3Tag.h"

#include <QStringDecoder>
#include <QtEndian>

// AIFF: "Audio Interchange File Format", Apple 1989 (FORM chunk, text chunks NAME, AUTH,
// "(c) ", ANNO), and the "ID3 " chunk that iTunes and FFmpeg add. CAF: Apple's "Core Audio
// Format Specification" (caff header, 64-bit chunk sizes, the 'info' chunk of key/value pairs).
namespace media {
namespace {

constexpr qint64 kMaxTextChunk = 1 << 20; // larger text chunks are skipped
// Higher than the text limit (16 MiB against 1 MiB) because a tag can carry pictures.
constexpr qint64 kMaxId3Chunk = 16 << 20;
// Bounds the work on a file made of very many tiny or empty chunks; chunks after the 4096th are
// not looked at.
constexpr int kMaxChunks = 4096;

MetadataItem infoItem(const QString &entry, const QString &text) {
    MetadataItem item;
    item.keySpace = QLatin1String(KeySpace::AudioFile);
    // The entry is kept as it is: "track number" gives the key "info-track number", with the space
    // not yet percent-encoded.
    item.key = "info-" + entry.toUtf8();
    item.value = text;
    return item;
}

// Tries UTF-8 first and takes the bytes as Latin-1 when they are not valid UTF-8: E9 74 E9 fails
// as UTF-8 and becomes "été". Trailing NULs go first, as they would otherwise stay in the text as
// characters.
QString chunkText(QByteArray bytes) {
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The info entries that the text frames of an ID3 tag stand for.
struct FrameEntry {
    const char *frame;
    const char *entry;
};
// TDRC and TRDA share an entry, so a tag with both gives two "recorded date" items; duplicates are
// not removed here.
constexpr FrameEntry kFrameEntries[] = {
    {"TIT2", "title"},     {"TIT3", "subtitle"},      {"TPE1", "artist"},
    {"TALB", "album"},     {"TRCK", "track number"},  {"TCOM", "composer"},
    {"TYER", "year"},      {"TDRC", "recorded date"}, {"TRDA", "recorded date"},
    {"TCOP", "copyright"}, {"COMM", "comments"},      {"TEXT", "lyricist"},
    {"TCON", "genre"},
};

MetadataItem id3Item(const id3::Frame &frame) {
    MetadataItem item;
    item.keySpace = QLatin1String(KeySpace::ID3);
    item.key = frame.id;
    if (frame.id == "APIC") {
        QVariantMap picture;
        picture.insert(QStringLiteral("data"), frame.data);
        picture.insert(QStringLiteral("MIMEtype"), frame.mimeType);
        picture.insert(QStringLiteral("picturetype"), frame.pictureType);
        picture.insert(QStringLiteral("info"), frame.description);
        item.value = picture;
    } else if (frame.id.startsWith('T') || frame.id == "COMM" || frame.id == "USLT") {
        item.value = frame.text;
        if (!frame.language.isEmpty())
            item.extendedLanguageTag = QString::fromLatin1(frame.language);
        // Comments and lyrics keep their description, which can tell apart several such frames in
        // one tag.
        if (frame.id == "COMM" || frame.id == "USLT")
            item.description = frame.description;
    } else {
        item.value = frame.data;
    }
    return item;
}

MetadataItemList itemsOfId3Chunk(const QByteArray &bytes) {
    MetadataItemList items;
    const std::optional<id3::Tag> tag = id3::parseTag(bytes);
    if (!tag)
        return items;
    // The release year as TagLib writes it into an ID3v2.4 chunk, which has no year frame of
    // its own (TDRC is the recording date): a TXXX frame described "YEAR".
    const auto isYearText = [](const id3::Frame &frame) {
        return frame.id == "TXXX" && frame.description.compare(u"YEAR", Qt::CaseInsensitive) == 0 &&
               !frame.text.isEmpty();
    };
    // A tag with a year of its own keeps it; only a tag without one shows the recording's year.
    const bool ownYear = std::any_of(tag->frames.begin(), tag->frames.end(), [&](const auto &f) {
        return isYearText(f) || (f.id == "TYER" && !f.text.isEmpty());
    });
    // A frame gives its own ID3 item first, then the info entries it stands for. TDRC "2004-05-01"
    // in a tag without a year gives "recorded date" 2004-05-01 and "year" 2004; with a TYER of
    // "1999" beside it, the one year entry is 1999.
    for (const id3::Frame &frame : tag->frames) {
        items.append(id3Item(frame));
        if (isYearText(frame))
            items.append(infoItem(QStringLiteral("year"), frame.text));
        for (const FrameEntry &e : kFrameEntries) {
            if (frame.id != e.frame || frame.text.isEmpty())
                continue;
            items.append(infoItem(QLatin1String(e.entry), frame.text));
            if (frame.id == "TDRC" && frame.text.size() >= 4 && !ownYear)
                items.append(infoItem(QStringLiteral("year"), frame.text.left(4)));
        }
    }
    return items;
}

struct AiffText {
    const char *chunk;
    const char *entry;
};
constexpr AiffText kAiffTexts[] = {
    {"NAME", "title"},
    {"AUTH", "artist"},
    {"(c) ", "copyright"},
    {"ANNO", "comments"},
};

// Reads `size` bytes when that many remain; skips the chunk otherwise.
std::optional<QByteArray> readBody(QIODevice &device, qint64 size, qint64 limit) {
    // The position stays put here; both readers seek from the chunk's start afterwards, so they do
    // not depend on where this function leaves the device.
    if (size < 0 || size > device.size() - device.pos())
        return std::nullopt;
    if (size > limit) {
        device.seek(device.pos() + size);
        return std::nullopt;
    }
    QByteArray body = device.read(size);
    if (body.size() != size)
        return std::nullopt;
    return body;
}

} // namespace

// Needs 12 bytes: "FORM", a 4-byte size that is not checked here, and the form type at offset 8.
bool looksLikeAiff(const QByteArray &head) {
    return head.size() >= 12 && head.startsWith("FORM") &&
           (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC");
}

bool looksLikeCaf(const QByteArray &head) {
    return head.size() >= 8 && head.startsWith("caff");
}

MetadataItem id3FrameItem(const id3::Frame &frame) {
    return id3Item(frame);
}

MetadataItemList readAiffChunkItems(QIODevice &device) {
    MetadataItemList items;
    // Reading these 12 bytes also leaves the device at the first chunk.
    if (!device.seek(0) || !looksLikeAiff(device.read(12)))
        return items;
    for (int count = 0; count < kMaxChunks; ++count) {
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            break;
        const QByteArray id = header.left(4);
        // Widened from unsigned 32 bits, so a size above 2 GiB stays positive and adding the pad
        // byte cannot overflow.
        const qint64 size = qFromBigEndian<quint32>(header.constData() + 4);
        // An odd-sized body is followed by a pad byte that its size does not count: a size of 5
        // moves the walk on by 6. Without this the next header would be read one byte early.
        const qint64 padded = size + (size & 1);
        const qint64 start = device.pos();
        if (size > device.size() - start)
            break; // a chunk that runs past the end ends the walk
        bool handled = false;
        for (const AiffText &t : kAiffTexts) {
            if (id != t.chunk)
                continue;
            handled = true;
            if (const auto body = readBody(device, size, kMaxTextChunk)) {
                const QString text = chunkText(*body);
                if (!text.isEmpty())
                    items.append(infoItem(QLatin1String(t.entry), text));
            }
        }
        if (!handled && (id == "ID3 " || id == "id3 ")) {
            if (const auto body = readBody(device, size, kMaxId3Chunk))
                items.append(itemsOfId3Chunk(*body));
        }
        // Counted from the chunk's start, so it makes no difference how much of the body was read.
        if (!device.seek(start + padded))
            break;
    }
    return items;
}

MetadataItemList readCafChunkItems(QIODevice &device) {
    MetadataItemList items;
    if (!device.seek(0) || !looksLikeCaf(device.read(8)))
        return items;
    for (int count = 0; count < kMaxChunks; ++count) {
        const QByteArray header = device.read(12);
        if (header.size() < 12)
            break;
        const QByteArray type = header.left(4);
        const qint64 size = qFromBigEndian<qint64>(header.constData() + 4);
        const qint64 start = device.pos();
        if (size < 0 || size > device.size() - start)
            break; // the audio data chunk may run to the end (-1): nothing follows it
        if (type == "info") {
            const auto body = readBody(device, size, kMaxTextChunk);
            if (body && body->size() >= 4) {
                const quint32 entries = qFromBigEndian<quint32>(body->constData());
                qsizetype pos = 4;
                // The count comes from the file, so the position is tested as well; a count that
                // is too large stops at the end of the body.
                for (quint32 i = 0; i < entries && pos < body->size(); ++i) {
                    const qsizetype keyEnd = body->indexOf('\0', pos);
                    if (keyEnd < 0)
                        break;
                    const qsizetype valueEnd = body->indexOf('\0', keyEnd + 1);
                    // The last value may lack its NUL and then runs to the end of the body. For
                    // "title", NUL, "Song", NUL after the count, pos is 4, keyEnd 9 and valueEnd
                    // 14, and the next pair would start at 15.
                    const qsizetype stop = valueEnd < 0 ? body->size() : valueEnd;
                    const QString key = QString::fromUtf8(body->mid(pos, keyEnd - pos));
                    const QString value =
                        QString::fromUtf8(body->mid(keyEnd + 1, stop - keyEnd - 1));
                    if (!key.isEmpty())
                        items.append(infoItem(key, value));
                    pos = stop + 1;
                }
            }
        }
        // CAF chunks have no pad byte, so the size is added as it is, unlike in AIFF.
        if (!device.seek(start + size))
            break;
    }
    return items;
}

} // namespace media
