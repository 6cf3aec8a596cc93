/*
 * Reads a few descriptive facts out of JPEG, PNG, GIF and EPS bytes held in memory, without
 * decoding any picture. The JPEG, PNG and GIF functions first test the signature, then hop from
 * block to block by the lengths stored in the data and collect named values in a map. They read
 * numbers through a small bounds-checked view whose result is empty where the bytes run out, so a
 * truncated file ends the walk and values gathered before that point can still be returned. The
 * EPS function instead finds the PostScript part and scans its leading comment lines. No state is
 * kept between calls.
 */
#include "platform/image/ContainerGroups.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

namespace image::detail {
namespace {

// A checked view of the bytes: every read says whether the bytes were there.
class Bytes {
public:
    explicit Bytes(const QByteArray &data) : data_(data) {}
    qsizetype size() const { return data_.size(); }
    std::optional<std::uint8_t> u8(qsizetype at) const {
        if (at < 0 || at >= data_.size())
            return std::nullopt;
        return std::uint8_t(data_[at]);
    }
    // Both bytes must be present, else the result is empty. The value is returned 32 bits wide so
    // that be32 can shift it left by 16 without losing bits.
    std::optional<std::uint32_t> be16(qsizetype at) const {
        const auto a = u8(at), b = u8(at + 1);
        if (!a || !b)
            return std::nullopt;
        return std::uint32_t(*a) << 8 | *b;
    }
    std::optional<std::uint32_t> le16(qsizetype at) const {
        const auto a = u8(at), b = u8(at + 1);
        if (!a || !b)
            return std::nullopt;
        return std::uint32_t(*b) << 8 | *a;
    }
    std::optional<std::uint32_t> be32(qsizetype at) const {
        const auto hi = be16(at), lo = be16(at + 2);
        if (!hi || !lo)
            return std::nullopt;
        return *hi << 16 | *lo;
    }
    // Clips at the end of the data, so a slice may be shorter than asked; comparing it with a
    // fixed string then simply fails.
    QByteArray slice(qsizetype at, qsizetype length) const { return data_.mid(at, length); }

private:
    // A reference, not a copy: the array must outlive the view.
    const QByteArray &data_;
};

} // namespace

QVariantMap jfifGroup(const QByteArray &jpeg) {
    QVariantMap group;
    const Bytes b(jpeg);
    // An empty optional compares unequal to any value, so input under two bytes leaves here too.
    if (b.be16(0) != 0xFFD8u)
        return group;
    qsizetype at = 2;
    // Kept apart from the group because the frame header that reveals progressive coding normally
    // comes after the JFIF segment.
    bool sawJfif = false, progressive = false;
    // Markers up to the start of scan; each segment's length includes its two length bytes.
    for (int segments = 0; segments < 512; ++segments) {
        if (b.u8(at) != 0xFF)
            break;
        const auto marker = b.u8(at + 1);
        if (!marker)
            break;
        // Moves one byte only, so the second 0xFF is tried again as the start of a marker. Each
        // fill byte uses up one of the 512 turns.
        if (*marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // End of image, or start of scan, after which come coded data that cannot be walked by
        // segment lengths.
        if (*marker == 0xD9 || *marker == 0xDA)
            break;
        const auto length = b.be16(at + 2);
        // Once this passes, the whole segment lies inside the data. Together with the minimum
        // length of 16 below, which leaves 14 body bytes, that is why the reads up to body + 11
        // are dereferenced unchecked.
        if (!length || *length < 2 || at + 2 + qsizetype(*length) > b.size())
            break;
        const qsizetype body = at + 4;
        if (*marker == 0xE0 && *length >= 16 && b.slice(body, 5) == QByteArray("JFIF\0", 5)) {
            sawJfif = true;
            // Major and minor are the two version bytes with a zero between them: bytes 01 02 give
            // (1, 0, 2).
            group.insert(QStringLiteral("JFIFVersion"),
                         QVariantList{int(*b.u8(body + 5)), 0, int(*b.u8(body + 6))});
            group.insert(QStringLiteral("DensityUnit"), int(*b.u8(body + 7)));
            group.insert(QStringLiteral("XDensity"), int(*b.be16(body + 8)));
            group.insert(QStringLiteral("YDensity"), int(*b.be16(body + 10)));
        }
        // The start-of-frame markers of the progressive coding modes.
        if (*marker == 0xC2 || *marker == 0xC6 || *marker == 0xCA || *marker == 0xCE)
            progressive = true;
        at += 2 + qsizetype(*length);
    }
    // Without a JFIF segment the result is empty, even when a progressive frame was found.
    if (!sawJfif)
        return {};
    group.insert(QStringLiteral("IsProgressive"), progressive);
    return group;
}

namespace {

// The PNG text keywords the group shows, under their group names.
struct TextKeyword {
    const char *keyword;
    const char *key;
};
constexpr TextKeyword kTextKeywords[] = {
    {"Title", "Title"},
    {"Author", "Author"},
    {"Description", "Description"},
    {"Copyright", "Copyright"},
    {"Creation Time", "CreationTime"},
    {"Software", "Software"},
    {"Disclaimer", "Disclaimer"},
    {"Warning", "Warning"},
    {"Source", "Source"},
    {"Comment", "Comment"},
};

// The match is exact, case included, and unlisted keywords are dropped. A repeated keyword
// replaces the earlier text.
void addText(QVariantMap &group, const QByteArray &keyword, const QString &text) {
    for (const TextKeyword &k : kTextKeywords)
        if (keyword == k.keyword)
            group.insert(QString::fromLatin1(k.key), text);
}

} // namespace

QVariantMap pngGroup(const QByteArray &png) {
    QVariantMap group;
    const Bytes b(png);
    if (png.left(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return group;
    qsizetype at = 8;
    for (int chunks = 0; chunks < 100000; ++chunks) {
        const auto length = b.be32(at);
        // The 12 bytes are the length field, type and CRC around the data. The subtraction is
        // signed, so with fewer than 12 bytes left it goes negative and even a zero length is
        // refused.
        if (!length || qsizetype(*length) > b.size() - at - 12)
            break;
        const QByteArray type = b.slice(at + 4, 4);
        const qsizetype body = at + 8;
        const QByteArray data = b.slice(body, qsizetype(*length));
        const Bytes d(data);
        if (type == "IHDR" && data.size() >= 13) {
            group.insert(QStringLiteral("InterlaceType"), int(*d.u8(12)));
        } else if (type == "gAMA" && data.size() >= 4) {
            // The chunk stores gamma times 100000: 45455 gives 0.45455.
            group.insert(QStringLiteral("Gamma"), double(*d.be32(0)) / 100000.0);
        } else if (type == "pHYs" && data.size() >= 9 && *d.u8(8) == 1) {
            // Unit 1 is the metre; with another unit the numbers are no density per metre, and the
            // chunk adds nothing.
            group.insert(QStringLiteral("XPixelsPerMeter"), qlonglong(*d.be32(0)));
            group.insert(QStringLiteral("YPixelsPerMeter"), qlonglong(*d.be32(4)));
        } else if (type == "sRGB" && data.size() >= 1) {
            group.insert(QStringLiteral("sRGBIntent"), int(*d.u8(0)));
        } else if (type == "tEXt") {
            const qsizetype nul = data.indexOf('\0');
            if (nul > 0)
                addText(group, data.left(nul), QString::fromLatin1(data.mid(nul + 1)));
        } else if (type == "iTXt") {
            // keyword NUL, compression flag, method, language NUL, translated keyword NUL, text;
            // compressed texts are left out.
            const qsizetype nul = data.indexOf('\0');
            // The size test ensures that the flag and method bytes exist before the flag is read.
            if (nul > 0 && data.size() > nul + 2 && data[nul + 1] == 0) {
                const qsizetype language = data.indexOf('\0', nul + 3);
                // The guard matters: searching from language + 1 with language at -1 would start
                // at 0 and find the keyword's own NUL.
                const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
                if (translated >= 0)
                    addText(group, data.left(nul), QString::fromUtf8(data.mid(translated + 1)));
            }
        } else if (type == "IEND") {
            break;
        }
        // Steps over the data and the four CRC bytes, which are not verified.
        at = body + qsizetype(*length) + 4;
    }
    return group;
}

// GIF87a/89a: header, logical screen descriptor, optional global colour table, then blocks:
// extensions (0x21 label, sub-blocks), images (0x2c descriptor, optional local table, LZW
// sub-blocks) and the trailer (0x3b).
QVariantMap gifGroup(const QByteArray &gif) {
    QVariantMap group;
    const Bytes b(gif);
    if (!gif.startsWith("GIF87a") && !gif.startsWith("GIF89a"))
        return group;
    const auto packed = b.u8(10);
    if (!packed)
        return group;
    const bool globalTable = *packed & 0x80;
    group.insert(QStringLiteral("HasGlobalColorMap"), globalTable);
    // The header and screen descriptor take 13 bytes. The low three bits n mean 2^(n+1) colours of
    // three bytes: n = 7 gives 256 colours, 768 bytes, and a first block at 781.
    qsizetype at = 13 + (globalTable ? 3 * (qsizetype(1) << ((*packed & 7) + 1)) : 0);
    // Skips a run of sub-blocks from `at`; -1 when the bytes end first.
    const auto skipSubBlocks = [&b](qsizetype from) -> qsizetype {
        for (int blocks = 0; blocks < 1 << 24; ++blocks) {
            const auto size = b.u8(from);
            if (!size)
                return -1;
            // Advances before testing for the zero-size terminator, so the returned offset is just
            // past it. For 03 a b c 00 at 20, it moves to 24, then returns 25.
            from += 1 + *size;
            if (*size == 0)
                return from;
        }
        return -1;
    };
    int frames = 0;
    bool delaySeen = false;
    // The test for at > 0 also ends the walk when skipSubBlocks returned -1.
    while (at > 0 && at < b.size()) {
        const auto introducer = b.u8(at);
        if (!introducer || *introducer == 0x3b)
            break;
        if (*introducer == 0x21) {
            const auto label = b.u8(at + 1);
            if (!label)
                break;
            // Only the first delay that can be read is reported; later frames may have others.
            if (*label == 0xf9 && !delaySeen) {
                // Graphic control: block size 4, packed, delay in hundredths, transparent index.
                if (const auto delay = b.le16(at + 4)) {
                    const double seconds = double(*delay) / 100.0;
                    group.insert(QStringLiteral("UnclampedDelayTime"), seconds);
                    // Viewers play a delay under 0.02 s at 0.1 s.
                    group.insert(QStringLiteral("DelayTime"), seconds < 0.02 ? 0.1 : seconds);
                    delaySeen = true;
                }
            } else if (*label == 0xff && b.u8(at + 2) == 11 &&
                       (b.slice(at + 3, 11) == "NETSCAPE2.0" ||
                        b.slice(at + 3, 11) == "ANIMEXTS1.0")) {
                // Looping: sub-block of 3 bytes, id 1, loop count (0 forever).
                if (b.u8(at + 14) == 3 && b.u8(at + 15) == 1)
                    if (const auto loops = b.le16(at + 16))
                        group.insert(QStringLiteral("LoopCount"), int(*loops));
            }
            // The sub-blocks start after introducer and label, whatever the label, so unknown
            // extensions are skipped the same way.
            at = skipSubBlocks(at + 2);
        } else if (*introducer == 0x2c) {
            // Counted before its data is skipped, so an image cut off by the end of the file still
            // counts.
            ++frames;
            const auto local = b.u8(at + 9);
            if (!local)
                break;
            // The descriptor is 10 bytes with its introducer, the last one holding the flags; the
            // local table is sized like the global one.
            at += 10 + ((*local & 0x80) ? 3 * (qsizetype(1) << ((*local & 7) + 1)) : 0);
            at = skipSubBlocks(at + 1); // the LZW minimum code size, then the data
        } else {
            break;
        }
    }
    group.insert(QStringLiteral("FrameCount"), frames);
    return group;
}

EpsFacts epsFacts(const QByteArray &eps) {
    EpsFacts facts;
    QByteArray ps = eps;
    // A DOS EPS: C5 D0 D3 C6, then the PostScript part's offset and length (little endian).
    if (eps.size() >= 30 && eps.startsWith("\xC5\xD0\xD3\xC6")) {
        // Little-endian read without a bounds check; the 30-byte minimum above covers the offsets
        // used. The cast to an unsigned byte stops sign extension from setting the higher bits.
        const auto u32 = [&](qsizetype at) {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= std::uint32_t(std::uint8_t(eps[at + i])) << (8 * i);
            return v;
        };
        const std::uint32_t offset = u32(4), length = u32(8);
        // Offset is tested first so that the subtraction cannot wrap, and no sum of offset and
        // length is formed that could overflow.
        if (offset >= std::uint32_t(eps.size()) || length > std::uint32_t(eps.size()) - offset)
            return facts;
        ps = eps.mid(offset, length);
    }
    if (!ps.startsWith("%!PS"))
        return facts;
    // The header comments come first; a bounded look is enough.
    const QList<QByteArray> lines = ps.left(65536).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        // While no width is set, later lines are still tried, so "(atend)", which splits into one
        // part, does not block a numeric box further on.
        if (line.startsWith("%%BoundingBox:") && facts.width == 0) {
            const QList<QByteArray> parts = line.mid(14).simplified().split(' ');
            if (parts.size() != 4)
                continue;
            bool ok[4];
            const double box[4] = {parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]),
                                   parts[2].toDouble(&ok[2]), parts[3].toDouble(&ok[3])};
            // The box is lower-left then upper-right corner: "10 20 110 70" gives 100 by 50.
            const double w = box[2] - box[0], h = box[3] - box[1];
            // The upper limits keep the rounded values within int and also turn away infinities.
            if (ok[0] && ok[1] && ok[2] && ok[3] && w > 0 && h > 0 && w < 1e6 && h < 1e6) {
                facts.width = int(std::lround(w));
                facts.height = int(std::lround(h));
            }
        } else if (line.startsWith("%%Title:") && facts.title.isEmpty()) {
            QString title = QString::fromLatin1(line.mid(8)).trimmed();
            // Strips the parentheses of a PostScript string; escapes inside it stay as written.
            if (title.startsWith(u'(') && title.endsWith(u')'))
                title = title.mid(1, title.size() - 2);
            facts.title = title;
        } else if (line.startsWith("%%EndComments")) {
            break;
        }
    }
    return facts;
}

} // namespace image::detail
