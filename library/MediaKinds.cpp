/*
 * Sorts file names into raw photos, pictures, videos and audio by suffix alone, and turns byte
 * counts and durations into display text. A path check takes the suffix, looks it up in a constant
 * table and counts an index of 0 or more as a match; the file's bytes are not read. The same video
 * and audio tables supply the wildcard patterns, so an added extension reaches both the checks and
 * the patterns. Nothing here keeps changing state, so calls may come in any order.
 */
#include "library/MediaKinds.h"

#include <QFileInfo>

#include <array>

namespace MediaKinds {
namespace {

// 9 entries, as stored.
constexpr std::array<const char *, 9> kRawPhotos = {
    "DNG", "CR2", "MOS", "3FR", "RW2", "RAW", "MRW", "RAF", "ORF",
};

// CDR and DCR stand twice; the raw-photo list is contained in it.
// 142 entries, as stored.
constexpr std::array<const char *, 142> kPictures = {
    "HEIC", "HEIF", "3DM", "3DMF", "3DS", "3FR", "ABM", "AFX", "AI", "ANI", "ART", "ARW", "BLD",
    "BLEND", "BMP", "BOO", "BR5", "CDR", "CDR", "CDT", "CGM", "CIFF", "CLP", "CMX", "CONT", "CPT",
    "CR2", "CRW", "CUR", "CVX", "DCM", "DCR", "DCR", "DIB", "DNG", "DRW", "DS4", "DSC", "DT2",
    "DWF", "DWG", "EMF", "EMZ", "ERF", "FH8", "FLC", "FOV", "FPF", "FPX", "FUJI", "FXG", "GIF",
    "HDP", "HPI", "ICNS", "ICO", "IDML", "IFF", "IMG", "INX", "IPX", "ISD", "ITC2", "IV", "JP2",
    "JPEG", "JPG", "JPX", "K25", "KDC", "LBM", "MA", "MAX", "MB", "MDI", "MDL", "MDX", "MINO",
    "MNG", "MOS", "MRW", "MSP", "NCR", "NEF", "OBJ", "ORF", "PAL", "PAT", "PBM", "PCS", "PCT",
    "PCX", "PEF", "PGM", "PIC", "PICT", "PICTCLIPPING", "PNG", "PPM", "PSD", "PSP", "PSPIMGE",
    "PTX", "PXN", "QXD", "RAF", "RAS", "RAW", "RELS", "RGB", "RLE", "RTD", "RW2", "SCT", "SHP",
    "SKF", "SKP", "SR2", "SRF", "STP", "SVG", "SVGZ", "TEX", "TGA", "THM", "TIF", "TIFF", "VWX",
    "WB1", "WBC", "WBD", "WBMP", "WBZ", "WEBP", "WMF", "WP", "WPG", "X3F", "XBM", "XCF", "XPM",
    "XPS",
};

// 56 entries, as stored.
constexpr std::array<const char *, 56> kVideos = {
    "HEVC", "3G2", "3GP", "ANM", "ASF", "ASX", "AVI", "AVS", "CLK", "CPI", "DIVX", "DMSM", "DREAM",
    "DVDMEDIA", "DVM", "DVR-MS", "DXR", "F4V", "FBR", "FLA", "FLV", "HDMOV", "M2P", "M2TS", "M4P",
    "M4V", "MKV", "MOD", "MOI", "MOV", "MP4", "MPE", "MPEG", "MPG", "MXF", "OGM", "PSH", "QT",
    "QTM", "RCPROJECT", "RM", "RMVB", "SCM", "SMIL", "SMJPEG", "SRT", "STX", "SWF", "TIX", "TS",
    "VOB", "VRO", "WMV", "WTV", "XVID", "YUV",
};

// 42 entries, as stored.
constexpr std::array<const char *, 42> kAudio = {
    "OPUS", "AMR", "RAM", "RFL", "RMI", "RNS", "RPS", "SIB", "SND", "VPM", "WAV", "WMA", "AA3",
    "AAC", "AC3", "AFC", "AIF", "AIFF", "AM", "AT3", "AU", "AUD", "CAF", "CDA", "CPF", "DMSA",
    "DMSE", "DSS", "EMP", "EMX", "FLAC", "KPI", "M3D", "M4A", "M4B", "M4R", "MID", "MIDI", "MP3",
    "OGG", "OMF", "PTF",
};

// Gives the position of the first match, ignoring case, or -1. CDR stands at 17 and 18 in the
// picture list and gives 17. Reordering a table changes the numbers returned.
template <std::size_t N>
int indexIn(const std::array<const char *, N> &list, const QString &extension) {
    if (extension.isEmpty())
        return -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (extension.compare(QLatin1String(list[i]), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Only the text after the last dot counts: "a.b.MP3" gives "MP3", and a name without a dot gives
// an empty string, which matches no list.
QString extensionOf(const QString &path) { return QFileInfo(path).suffix(); }

} // namespace

// Takes the extension without its dot: "dng" gives 0, ".dng" gives -1. As 0 is a match, results
// must be compared with 0, not used as true or false.
int GetImageType(const QString &extension) { return indexIn(kRawPhotos, extension); }
int GetDragImageType(const QString &extension) { return indexIn(kPictures, extension); }
int GetViedoType(const QString &extension) { return indexIn(kVideos, extension); }
int GetAudioType(const QString &extension) { return indexIn(kAudio, extension); }

bool isAudioPath(const QString &path) { return GetAudioType(extensionOf(path)) >= 0; }
bool isVideoPath(const QString &path) { return GetViedoType(extensionOf(path)) >= 0; }
bool isPicturePath(const QString &path) { return GetDragImageType(extensionOf(path)) >= 0; }

QString size_to_unit(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t from;
        int divisions;
        const char *name;
    };
    // Must stay in descending order, because the first threshold not above the size wins.
    // 1,500,000 skips TB and GB, is divided by 1000 twice and prints as "1.50 MB".
    static constexpr Unit kUnits[] = {
        {1000000000000ULL, 4, "TB"}, {1000000000ULL, 3, "GB"}, {1000000ULL, 2, "MB"}, {1000ULL, 1, "KB"}};
    for (const Unit &unit : kUnits) {
        if (bytes < unit.from)
            continue;
        float value = static_cast<float>(bytes);
        for (int i = 0; i < unit.divisions; ++i)
            value /= 1000.0f;
        return QString::asprintf("%.2f %s", static_cast<double>(value), unit.name);
    }
    // Only sizes below 1000 get here, so the narrowing to int loses nothing.
    return QString::asprintf("%d bytes", static_cast<int>(bytes));
}

// Reads text such as "1.50 MB" back to 1,500,000. Number and unit must be parted by a space:
// "12MB" is no number and gives 0.
std::uint64_t sizeFormString(const QString &text) {
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return 0;
    struct Factor {
        const char *unit;
        double factor;
    };
    static constexpr Factor kFactors[] = {
        {"bytes", 1.0}, {"KB", 1e3}, {"MB", 1e6}, {"GB", 1e9}, {"TB", 1e12}};
    // Stays 1 for a missing or unknown unit. Units match by exact case, so "5 kb" gives 5.
    double factor = 1.0;
    if (parts.size() > 1) {
        for (const Factor &f : kFactors) {
            if (parts[1] == QLatin1String(f.unit))
                factor = f.factor;
        }
    }
    const double value = parts[0].toDouble() * factor;
    // Written as a negation so that NaN gives 0 too, like zero and negative numbers.
    if (!(value > 0))
        return 0;
    // As a double this limit is 2^64, the first value that no longer fits; converting it or
    // anything larger would be undefined.
    if (value >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

// Parts are not zero-padded: 3725 gives "1h:2m:5s" and 60 gives "1m:0s". A negative value takes
// the seconds branch.
QString getMediaDuration(int seconds) {
    if (seconds < 60)
        return QString::asprintf("%ds", seconds);
    if (seconds < 3600)
        return QString::asprintf("%dm:%ds", seconds / 60, seconds % 60);
    return QString::asprintf("%dh:%dm:%ds", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

namespace {
// Keeps the table's order and drops repeats, turning "MP3" into "*.mp3".
template <std::size_t N>
QStringList patternsOf(const std::array<const char *, N> &list) {
    QStringList patterns;
    for (const char *extension : list) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(extension).toLower();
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
