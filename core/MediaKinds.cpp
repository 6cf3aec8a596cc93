/*
 * Works out what a media file is from the extension in its name and from signatures in its first
 * bytes, and turns sizes and durations into display text. classify takes the category from the
 * extension lists; for an audio or video name it can also have contentOf read the head of the file
 * and classifyBytes match it. That result is held against kContentRows, and a kind that does not
 * carry the extension yields a mislabelling sentence. Unknown content never contradicts a name.
 * Order matters twice: categories are tried audio, video, picture, and the weakest signatures are
 * tried last. Nothing is kept between calls.
 */
#include "core/MediaKinds.h"

#include "platform/NativePath.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <unistd.h>

namespace MediaKinds {
namespace {

// 9 entries, as stored.
constexpr std::array<const char *, 9> kRawPhotos = {
    "DNG", "CR2", "MOS", "3FR", "RW2", "RAW", "MRW", "RAF", "ORF",
};

// CDR and DCR stand twice; the raw-photo list is contained in it.
// 142 entries, as stored.
constexpr std::array<const char *, 142> kPictures = {
    "HEIC", "HEIF", "3DM",     "3DMF", "3DS", "3FR",  "ABM", "AFX",  "AI",           "ANI",  "ART",
    "ARW",  "BLD",  "BLEND",   "BMP",  "BOO", "BR5",  "CDR", "CDR",  "CDT",          "CGM",  "CIFF",
    "CLP",  "CMX",  "CONT",    "CPT",  "CR2", "CRW",  "CUR", "CVX",  "DCM",          "DCR",  "DCR",
    "DIB",  "DNG",  "DRW",     "DS4",  "DSC", "DT2",  "DWF", "DWG",  "EMF",          "EMZ",  "ERF",
    "FH8",  "FLC",  "FOV",     "FPF",  "FPX", "FUJI", "FXG", "GIF",  "HDP",          "HPI",  "ICNS",
    "ICO",  "IDML", "IFF",     "IMG",  "INX", "IPX",  "ISD", "ITC2", "IV",           "JP2",  "JPEG",
    "JPG",  "JPX",  "K25",     "KDC",  "LBM", "MA",   "MAX", "MB",   "MDI",          "MDL",  "MDX",
    "MINO", "MNG",  "MOS",     "MRW",  "MSP", "NCR",  "NEF", "OBJ",  "ORF",          "PAL",  "PAT",
    "PBM",  "PCS",  "PCT",     "PCX",  "PEF", "PGM",  "PIC", "PICT", "PICTCLIPPING", "PNG",  "PPM",
    "PSD",  "PSP",  "PSPIMGE", "PTX",  "PXN", "QXD",  "RAF", "RAS",  "RAW",          "RELS", "RGB",
    "RLE",  "RTD",  "RW2",     "SCT",  "SHP", "SKF",  "SKP", "SR2",  "SRF",          "STP",  "SVG",
    "SVGZ", "TEX",  "TGA",     "THM",  "TIF", "TIFF", "VWX", "WB1",  "WBC",          "WBD",  "WBMP",
    "WBZ",  "WEBP", "WMF",     "WP",   "WPG", "X3F",  "XBM", "XCF",  "XPM",          "XPS",
};

// 56 entries, as stored.
constexpr std::array<const char *, 56> kVideos = {
    "HEVC", "3G2",   "3GP",   "ANM",      "ASF",    "ASX",    "AVI", "AVS", "CLK", "CPI",
    "DIVX", "DMSM",  "DREAM", "DVDMEDIA", "DVM",    "DVR-MS", "DXR", "F4V", "FBR", "FLA",
    "FLV",  "HDMOV", "M2P",   "M2TS",     "M4P",    "M4V",    "MKV", "MOD", "MOI", "MOV",
    "MP4",  "MPE",   "MPEG",  "MPG",      "MXF",    "OGM",    "PSH", "QT",  "QTM", "RCPROJECT",
    "RM",   "RMVB",  "SCM",   "SMIL",     "SMJPEG", "SRT",    "STX", "SWF", "TIX", "TS",
    "VOB",  "VRO",   "WMV",   "WTV",      "XVID",   "YUV",
};

// 42 entries, as stored.
constexpr std::array<const char *, 42> kAudio = {
    "OPUS", "AMR", "RAM", "RFL",  "RMI",  "RNS", "RPS",  "SIB", "SND",  "VPM", "WAV",
    "WMA",  "AA3", "AAC", "AC3",  "AFC",  "AIF", "AIFF", "AM",  "AT3",  "AU",  "AUD",
    "CAF",  "CDA", "CPF", "DMSA", "DMSE", "DSS", "EMP",  "EMX", "FLAC", "KPI", "M3D",
    "M4A",  "M4B", "M4R", "MID",  "MIDI", "MP3", "OGG",  "OMF", "PTF",
};

// Linear search that returns the first match, so for an extension listed twice only the lower
// index comes back: "cdr" in kPictures gives 17, never 18.
template <std::size_t N>
int indexIn(const std::array<const char *, N> &list, const QString &extension) {
    // A name without a suffix belongs to no list.
    if (extension.isEmpty())
        return -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (extension.compare(QLatin1String(list[i]), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Takes what follows the last dot, without the dot and in the letter case of the name; the lookups
// ignore case.
QString extensionOf(const QString &path) {
    return QFileInfo(path).suffix();
}

} // namespace

// An index has meaning only within its own list: "dng" is 0 here but 34 in pictureExtensionIndex.
int rawPhotoExtensionIndex(const QString &extension) {
    return indexIn(kRawPhotos, extension);
}
int pictureExtensionIndex(const QString &extension) {
    return indexIn(kPictures, extension);
}
int videoExtensionIndex(const QString &extension) {
    return indexIn(kVideos, extension);
}
int audioExtensionIndex(const QString &extension) {
    return indexIn(kAudio, extension);
}

// The three path tests each ask one list alone; the ranking between lists is made in categoryOf.
bool isAudioPath(const QString &path) {
    return audioExtensionIndex(extensionOf(path)) >= 0;
}
bool isVideoPath(const QString &path) {
    return videoExtensionIndex(extensionOf(path)) >= 0;
}
bool isPicturePath(const QString &path) {
    return pictureExtensionIndex(extensionOf(path)) >= 0;
}

namespace {

// Ties a content kind to its display name and to the extensions it may carry. Lookups stop at the
// first row of a kind, so a kind's extensions must all stand on one row.
struct ContentRow {
    Content content;
    const char *name;
    // The extensions files of this kind carry, lower case.
    std::array<const char *, 16> extensions; // unused slots are null
};

// "mpeg" is on the MPEG-4 row too: the file-type rule writes MPEG-4 files under that name.
const ContentRow kContentRows[] = {
    {Content::Mpeg4,
     "an MPEG-4 file",
     {"mp4", "m4v", "m4a", "m4b", "m4r", "m4p", "mov", "qt", "qtm", "hdmov", "3gp", "3g2", "f4v",
      "mpeg"}},
    {Content::Mp3, "an MP3 file", {"mp3", "mp2", "mpa"}},
    {Content::Adts, "an AAC file", {"aac"}},
    {Content::Wave, "a WAV file", {"wav", "bwf"}},
    {Content::Avi, "an AVI file", {"avi", "divx", "xvid"}},
    {Content::Aiff, "an AIFF file", {"aif", "aiff", "aifc"}},
    {Content::Flac, "a FLAC file", {"flac"}},
    {Content::Ogg, "an Ogg file", {"ogg", "oga", "ogv", "ogm", "opus", "spx"}},
    {Content::Matroska, "a Matroska file", {"mkv", "mka", "mk3d", "webm"}},
    {Content::Mxf, "an MXF file", {"mxf"}},
    {Content::Caf, "a CAF file", {"caf"}},
    {Content::Asf, "an ASF file", {"asf", "wma", "wmv", "dvr-ms"}},
    {Content::Flv, "an FLV file", {"flv"}},
    {Content::MpegTransportStream, "an MPEG transport stream", {"ts", "m2ts", "mts", "tp", "trp"}},
    {Content::MpegProgramStream,
     "an MPEG program stream",
     {"mpg", "mpeg", "mpe", "m2p", "vob", "mod", "vro"}},
    {Content::Au, "an AU file", {"au", "snd"}},
    {Content::Amr, "an AMR file", {"amr"}},
    {Content::Ac3, "an AC-3 file", {"ac3"}},
};

// The caller must make sure that four bytes exist from `at`. The quint8 casts keep bytes of 0x80
// and above from being sign-extended into the higher ones. Bytes 00 00 00 18 give 24.
quint32 be32(const QByteArray &b, qsizetype at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
           quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
}

// False when the buffer is too short, so callers can probe any offset without a size check. The
// length is passed explicitly because some signatures contain zero bytes, where a C string would
// end.
bool at(const QByteArray &b, qsizetype offset, const char *text, qsizetype length) {
    return b.size() >= offset + length && b.mid(offset, length) == QByteArray(text, length);
}

// The size of a leading ID3v2 tag, header (and footer) included; 0 when there is none.
qint64 id3TagSize(const QByteArray &b) {
    if (b.size() < 10 || !at(b, 0, "ID3", 3))
        return 0;
    // The four size bytes carry seven bits each. A set top bit means this is no valid tag size,
    // and ruling it out also keeps the plain char conversions below non-negative.
    for (int i = 6; i < 10; ++i)
        if (quint8(b[i]) & 0x80)
            return 0;
    // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257. With the 10-byte header the tag takes 267
    // bytes, or 277 when the footer flag is set.
    const qint64 size = qint64(b[6]) << 21 | qint64(b[7]) << 14 | qint64(b[8]) << 7 | qint64(b[9]);
    return 10 + size + ((quint8(b[5]) & 0x10) ? 10 : 0);
}

// An MPEG audio frame header (layer I, II or III) or an ADTS header at the start of `b`.
Content frameSyncKind(const QByteArray &b) {
    // The sync pattern is eleven set bits: the whole first byte and the top three bits of the
    // second.
    if (b.size() < 4 || quint8(b[0]) != 0xFF || (quint8(b[1]) & 0xE0) != 0xE0)
        return Content::Unknown;
    const int version = (quint8(b[1]) >> 3) & 3;
    const int layer = (quint8(b[1]) >> 1) & 3;
    // Layer 0 is reserved in MPEG audio, but ADTS headers carry it. The mask ignores the version
    // and protection bits, so F0, F1, F8 and F9 pass as second byte.
    if (layer == 0)
        return (quint8(b[1]) & 0xF6) == 0xF0 ? Content::Adts : Content::Unknown;
    const int bitrate = quint8(b[2]) >> 4;
    const int rate = (quint8(b[2]) >> 2) & 3;
    // Reserved values rule out chance matches. FF FB 90 has version 3, layer 1, bitrate 9 and rate
    // 0 and passes; a run of FF bytes has bitrate 15 and fails.
    if (version == 1 || bitrate == 15 || rate == 3)
        return Content::Unknown;
    return Content::Mp3;
}

// ISO base media: a first box of a known type with a plausible size.
bool looksIso(const QByteArray &b) {
    if (b.size() < 8)
        return false;
    static const char *const kFirstBoxes[] = {"ftyp", "moov", "mdat", "wide",
                                              "free", "skip", "pnot", "junk"};
    // A size of 1 announces a 64-bit size after the type, and 0 means the box runs to the end of
    // the file, accepted here only for moov and mdat. Sizes 2 to 7 could not even hold the 8-byte
    // box header, so they are refused.
    const quint32 size = be32(b, 0);
    for (const char *type : kFirstBoxes)
        if (at(b, 4, type, 4))
            return size == 1 || size >= 8 || (size == 0 && type[0] == 'm');
    return false;
}

} // namespace

// The first matching signature wins. `afterId3` counts only when the head starts with an ID3 tag;
// without it such a file is Unknown.
Content classifyBytes(const QByteArray &b, const QByteArray &afterId3) {
    if (looksIso(b))
        return Content::Mpeg4;
    if (at(b, 0, "ID3", 3)) {
        // Other kinds carry ID3 tags in front too: look at what follows the tag.
        if (at(afterId3, 0, "fLaC", 4))
            return Content::Flac;
        const Content frames = frameSyncKind(afterId3);
        return frames == Content::Unknown ? Content::Unknown : frames;
    }
    // Bytes 4 to 7 hold the chunk size and are skipped; the form type at 8 decides. Other RIFF
    // forms end here as Unknown and do not reach the weaker tests.
    if (at(b, 0, "RIFF", 4) && b.size() >= 12) {
        if (at(b, 8, "WAVE", 4))
            return Content::Wave;
        if (at(b, 8, "AVI ", 4))
            return Content::Avi;
        return Content::Unknown;
    }
    if (at(b, 0, "RF64", 4) && at(b, 8, "WAVE", 4))
        return Content::Wave;
    if (at(b, 0, "FORM", 4) && (at(b, 8, "AIFF", 4) || at(b, 8, "AIFC", 4)))
        return Content::Aiff;
    if (at(b, 0, "fLaC", 4))
        return Content::Flac;
    if (at(b, 0, "OggS", 4))
        return Content::Ogg;
    if (at(b, 0, "\x1A\x45\xDF\xA3", 4))
        return Content::Matroska;
    if (at(b, 0, "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02", 11))
        return Content::Mxf;
    if (at(b, 0, "caff", 4))
        return Content::Caf;
    if (at(b, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8))
        return Content::Asf;
    if (at(b, 0, "FLV\x01", 4))
        return Content::Flv;
    if (at(b, 0, ".snd", 4))
        return Content::Au;
    if (at(b, 0, "#!AMR", 5))
        return Content::Amr;
    if (at(b, 0, "\x00\x00\x01\xBA", 4))
        return Content::MpegProgramStream;
    // Transport streams: the sync byte at every packet, 188 bytes apart (192 with the time code
    // of M2TS).
    for (const qsizetype packet : {188, 192}) {
        // One 0x47 is just the letter G, so three in step are required: at 0, 188 and 376, or at
        // 4, 196 and 388 after the 4-byte time code. That takes 377 or 389 bytes, which the
        // 1024-byte head read by contentOf can supply.
        const qsizetype first = packet == 192 ? 4 : 0;
        if (b.size() >= first + 2 * packet + 1 && b[first] == 0x47 && b[first + packet] == 0x47 &&
            b[first + 2 * packet] == 0x47)
            return Content::MpegTransportStream;
    }
    // Two bytes are little evidence, so this test comes after the longer signatures, and the
    // eleven-bit frame sync comes last.
    if (at(b, 0, "\x0B\x77", 2))
        return Content::Ac3;
    return frameSyncKind(b);
}

Content contentOf(const QString &path) {
    QString error;
    const int fd = NativePath::openRegularForReading(path, &error);
    // A file that cannot be opened is Unknown, so it is never reported as mislabelled; the error
    // text is dropped.
    if (fd < 0)
        return Content::Unknown;
    QByteArray head(1024, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    // A failed read leaves an empty head, which matches no signature; a short file is judged by
    // the bytes it has.
    head.resize(n > 0 ? qsizetype(n) : 0);
    QByteArray afterId3;
    // A tag can be far longer than the head, for example with a cover picture in it, so the bytes
    // behind it are read at their own offset. Sixteen are enough, as the tests on them need four.
    // A tag size past the end of the file gives an empty buffer and thus Unknown.
    if (const qint64 tag = id3TagSize(head)) {
        afterId3.resize(16);
        const ssize_t m = ::pread(fd, afterId3.data(), size_t(afterId3.size()), off_t(tag));
        afterId3.resize(m > 0 ? qsizetype(m) : 0);
    }
    ::close(fd);
    return classifyBytes(head, afterId3);
}

QString contentName(Content content) {
    for (const ContentRow &row : kContentRows)
        if (row.content == content)
            return QLatin1String(row.name);
    // Unknown has no row in the table and ends here.
    return QStringLiteral("a file of unknown kind");
}

bool contentFitsExtension(Content content, const QString &extension) {
    if (content == Content::Unknown)
        return true;
    for (const ContentRow &row : kContentRows) {
        if (row.content != content)
            continue;
        // Unused slots must be skipped: a null entry would compare equal to an empty extension,
        // and a file without one would then seem to fit.
        for (const char *e : row.extensions)
            if (e && extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
                return true;
        // The row of the kind has the last word, so an empty extension does not fit any known
        // content.
        return false;
    }
    return true;
}

namespace {

QString reasonIfMislabelled(const QString &path, Content content) {
    const QString extension = extensionOf(path);
    if (contentFitsExtension(content, extension))
        return {};
    const QString name = QFileInfo(NativePath::shown(path)).fileName();
    // The arguments are filled in by one call, so a "%2" inside a file name stays as it is. An MP3
    // called "song" reads "song is an MP3 file without an extension".
    return extension.isEmpty()
               ? QStringLiteral("%1 is %2 without an extension").arg(name, contentName(content))
               : QStringLiteral("%1 is %2 named .%3").arg(name, contentName(content), extension);
}

// The first list that holds the extension decides, so the order of these tests is the ranking.
Category categoryOf(const QString &extension) {
    if (audioExtensionIndex(extension) >= 0)
        return Category::Audio;
    if (videoExtensionIndex(extension) >= 0)
        return Category::Video;
    if (pictureExtensionIndex(extension) >= 0)
        return Category::Picture;
    return Category::Other;
}

} // namespace

QString mislabelledReason(const QString &path) {
    return reasonIfMislabelled(path, contentOf(path));
}

FileKind classify(const QString &path, Look look) {
    FileKind kind;
    kind.category = categoryOf(extensionOf(path));
    // Picture and unlisted names are settled by the extension alone: the file is not opened, and
    // the content stays Unknown.
    if (look == Look::NameAndContent && kind.isAudioOrVideo()) {
        kind.content = contentOf(path);
        // Passes on the content just read; mislabelledReason would open the file a second time.
        kind.mislabelled = reasonIfMislabelled(path, kind.content);
    }
    return kind;
}

QString formatSize(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t from;
        int divisions;
        const char *name;
    };
    // Largest unit first, since the loop takes the first one whose threshold the size reaches.
    static constexpr Unit kUnits[] = {{1000000000000ULL, 4, "TB"},
                                      {1000000000ULL, 3, "GB"},
                                      {1000000ULL, 2, "MB"},
                                      {1000ULL, 1, "KB"}};
    for (const Unit &unit : kUnits) {
        if (bytes < unit.from)
            continue;
        // The unit is chosen before rounding, so 999999 stays in KB and prints as "1000.00 KB".
        float value = static_cast<float>(bytes);
        for (int i = 0; i < unit.divisions; ++i)
            value /= 1000.0f;
        return QString::asprintf("%.2f %s", static_cast<double>(value), unit.name);
    }
    // Only sizes below 1000 get here, so the cast to int cannot overflow.
    return QString::asprintf("%d bytes", static_cast<int>(bytes));
}

// Recovers only what the text shows: 1254 bytes are formatted as "1.25 KB" and come back as 1250.
std::uint64_t sizeFromText(const QString &text) {
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return 0;
    struct Factor {
        const char *unit;
        double factor;
    };
    static constexpr Factor kFactors[] = {
        {"bytes", 1.0}, {"KB", 1e3}, {"MB", 1e6}, {"GB", 1e9}, {"TB", 1e12}};
    // A number without a unit, or with one not in the table, counts as bytes. Units are matched
    // with exact letter case.
    double factor = 1.0;
    if (parts.size() > 1) {
        for (const Factor &f : kFactors) {
            if (parts[1] == QLatin1String(f.unit))
                factor = f.factor;
        }
    }
    const double value = parts[0].toDouble() * factor;
    // Written as a negation so that NaN also gives 0, along with negative numbers and text that
    // does not parse.
    if (!(value > 0))
        return 0;
    // As a double this limit is 2^64. Converting such a value to the integer type would be
    // undefined, so it is capped first.
    if (value >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

// The parts are not zero-padded: 3605 gives "1h:0m:5s". A negative count takes the first branch,
// so -5 gives "-5s".
QString formatDuration(int seconds) {
    if (seconds < 60)
        return QString::asprintf("%ds", seconds);
    if (seconds < 3600)
        return QString::asprintf("%dm:%ds", seconds / 60, seconds % 60);
    return QString::asprintf("%dh:%dm:%ds", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

QString clockDuration(int seconds) {
    // Negative lengths read as "0:00"; formatDuration keeps their sign.
    seconds = std::max(seconds, 0);
    // Minutes are padded only once there are hours: 3599 gives "59:59" and 3600 gives "1:00:00".
    if (seconds < 3600)
        return QString::asprintf("%d:%02d", seconds / 60, seconds % 60);
    return QString::asprintf("%d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

QString shownDuration(const QString &durationText, double seconds) {
    // The text only tells whether there is a length; the reading comes from `seconds`, cut to
    // whole seconds, so 89.9 shows "1:29".
    return durationText.isEmpty() ? QString() : clockDuration(static_cast<int>(seconds));
}

namespace {
template <std::size_t N> QStringList patternsOf(const std::array<const char *, N> &list) {
    QStringList patterns;
    for (const char *extension : list) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(extension).toLower();
        // Keeps the list order and drops repeats, so an extension stored twice gives one pattern.
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    return patterns;
}
} // namespace

QStringList videoPatterns() {
    return patternsOf(kVideos);
}

QStringList audioPatterns() {
    return patternsOf(kAudio);
}

} // namespace MediaKinds
