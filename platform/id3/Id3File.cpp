/*
 * Works out where the audio of an MP3 lies by peeling tags off both ends of the file. From the
 * front it moves audioStart past stacked ID3v2 tags; from the back it moves `end` inwards over
 * ID3v1, APE and Lyrics3 tags until none is recognised or the round limit is reached. The front
 * must be done first, because audioStart bounds how far back a tag at the end may reach. Content
 * is kept only for ID3v1 and the lyrics; the APE tag is given as a position.
 */
#include "platform/id3/Id3File.h"

#include "platform/id3/Id3Tag.h"

#include <QtEndian>

// ID3v2 (id3v2.4.0-structure 3.1, 3.4), ID3v1 (id3.org/ID3v1), Lyrics3 v1 and v2
// (id3.org/Lyrics3, id3.org/Lyrics3v2) and APE tags (wiki.hydrogenaud.io "APE_Tags_Header").
namespace id3 {
namespace {

constexpr int kId3v1Size = 128;
constexpr int kApeFooterSize = 32;
constexpr int kMaxStackedTags = 8;
// Lyrics3 v1 holds at most 5100 bytes of lyrics between its markers.
constexpr int kMaxLyrics3v1 = 5100 + 11 + 9;

// An offset before the start of the file gives an empty array, so the tag checks below can probe
// near the start and simply not match.
QByteArray readAt(QIODevice &file, qint64 at, qint64 size) {
    if (at < 0 || size <= 0 || !file.seek(at))
        return {};
    return file.read(size);
}

// The lyrics ("LYR" field) of a Lyrics3 v2 tag: fields of a three-letter id, a five-digit size
// and the data, after "LYRICSBEGIN".
QString lyricsOfVersion2(const QByteArray &block) {
    qsizetype pos = 11;
    const qsizetype end = block.size() - 15; // the six-digit size and "LYRICS200"
    while (pos + 8 <= end) {
        const QByteArray id = block.mid(pos, 3);
        bool ok = false;
        const int size = block.mid(pos + 3, 5).toInt(&ok);
        if (!ok || size < 0 || size > end - pos - 8)
            break;
        if (id == "LYR")
            return QString::fromLatin1(block.mid(pos + 8, size)).trimmed();
        pos += 8 + size;
    }
    return {};
}

} // namespace

std::optional<FileLayout> readFileLayout(QIODevice &file, QString *error) {
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    FileLayout layout;
    layout.size = file.size();
    for (int i = 0; i < kMaxStackedTags; ++i) {
        const qint64 tagSize = tagSizeFromHeader(readAt(file, layout.audioStart, 10));
        if (tagSize == 0)
            break;
        if (tagSize > layout.size - layout.audioStart)
            return fail(QStringLiteral("its ID3v2 tag claims %1 bytes, but only %2 follow")
                            .arg(tagSize)
                            .arg(layout.size - layout.audioStart));
        if (i == 0)
            layout.frontTagSize = tagSize;
        layout.audioStart += tagSize;
    }

    qint64 end = layout.size;
    if (end - layout.audioStart >= kId3v1Size) {
        const QByteArray last = readAt(file, end - kId3v1Size, kId3v1Size);
        if (last.startsWith("TAG")) {
            layout.id3v1 = last;
            end -= kId3v1Size;
        }
    }
    // The other tags at the end, in whichever order they were added.
    for (int round = 0; round < 6; ++round) {
        const qint64 room = end - layout.audioStart;
        const QByteArray footer = readAt(file, end - kApeFooterSize, kApeFooterSize);
        if (room >= kApeFooterSize && footer.startsWith("APETAGEX")) {
            const qint64 size = qFromLittleEndian<quint32>(footer.constData() + 12);
            const quint32 flags = qFromLittleEndian<quint32>(footer.constData() + 20);
            // The size field leaves out the header, so a tag whose size says 72 takes up 104 bytes
            // when flag bit 31 announces one.
            const qint64 whole = size + ((flags & 0x80000000u) ? kApeFooterSize : 0);
            if (size < kApeFooterSize || whole > room)
                return fail(QStringLiteral("its APE tag claims %1 bytes, but only %2 are there")
                                .arg(whole)
                                .arg(room));
            // FileLayout has room for one APE tag only, so a second cannot be described and is
            // refused.
            if (layout.apeStart >= 0)
                return fail(QStringLiteral("it holds two APE tags"));
            end -= whole;
            layout.apeStart = end;
            layout.apeSize = whole;
            continue;
        }
        // A second ID3v1 tag, as some taggers appended one without looking for the first.
        if (room >= kId3v1Size && !layout.id3v1.isEmpty() &&
            readAt(file, end - kId3v1Size, 3) == "TAG") {
            // The copy is left out of the audio, but layout.id3v1 keeps the one found at the very
            // end.
            end -= kId3v1Size;
            continue;
        }
        const QByteArray marker = readAt(file, end - 9, 9);
        if (room >= 15 + 11 && marker == "LYRICS200") {
            bool ok = false;
            const qint64 size = readAt(file, end - 15, 6).toLongLong(&ok);
            // The stored size counts from "LYRICSBEGIN" up to the size field, leaving out the six
            // digits and the nine-letter marker. An empty tag says 11 and takes up 26 bytes.
            const qint64 whole = size + 15;
            if (!ok || size < 11 || whole > room || readAt(file, end - whole, 11) != "LYRICSBEGIN")
                return fail(QStringLiteral("its Lyrics3 tag is damaged"));
            if (layout.lyrics.isEmpty())
                layout.lyrics = lyricsOfVersion2(readAt(file, end - whole, whole));
            layout.hasLyrics3 = true;
            end -= whole;
            continue;
        }
        if (room >= 20 && marker == "LYRICSEND") {
            const qint64 span = qMin<qint64>(kMaxLyrics3v1, room);
            const QByteArray block = readAt(file, end - span, span);
            // Version 1 stores no size, so the start is searched for within the longest allowed
            // span, nearest to the end first. If the block has 3000 bytes and the marker stands at
            // 2000, the tag takes up the last 1000.
            const qsizetype begin = block.lastIndexOf("LYRICSBEGIN");
            if (begin < 0)
                return fail(QStringLiteral("its Lyrics3 tag is damaged"));
            if (layout.lyrics.isEmpty())
                layout.lyrics =
                    QString::fromLatin1(block.mid(begin + 11, block.size() - 9 - begin - 11))
                        .trimmed();
            layout.hasLyrics3 = true;
            end -= span - begin;
            continue;
        }
        break;
    }
    layout.audioEnd = end;
    return layout;
}

} // namespace id3
