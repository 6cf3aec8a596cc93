/*
 * Finds the movie box of an ISO base media file and turns it into duration, creation time, tracks
 * and metadata items. Reading has two steps: readIsoLayout lists the top-level boxes and parses
 * moov into a tree, then readIsoContents works from that tree without touching the source again.
 * readIsoAsset runs both. Separately, looksLikeIsoMedia and containerFamilyOf judge a file by its
 * first bytes, without parsing any boxes.
 */
#include "platform/media/IsoFile.h"

#include "platform/media/MetadataBoxes.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

constexpr std::uint32_t kMoov = fourcc("moov");
constexpr std::uint32_t kMoof = fourcc("moof");
constexpr std::uint32_t kTrak = fourcc("trak");
constexpr std::uint32_t kMdia = fourcc("mdia");
constexpr std::uint32_t kMinf = fourcc("minf");
constexpr std::uint32_t kStbl = fourcc("stbl");

// First boxes of ISO base media files in the wild.
constexpr std::uint32_t kLeadingBoxes[] = {
    fourcc("ftyp"), kMoov,          fourcc("mdat"), fourcc("free"), fourcc("skip"), fourcc("wide"),
    fourcc("pnot"), fourcc("pdin"), fourcc("styp"), fourcc("sidx"), kMoof,
};

// A zero timescale gives 0 seconds instead of a division by zero; 6000 units at 600 per second
// give 10.
double seconds(std::uint64_t units, std::uint32_t timescale) {
    return timescale ? double(units) / double(timescale) : 0.0;
}

// mvhd and mdhd share their first fields: version, flags, times, timescale, duration.
bool readTimescaleAndDuration(QByteArrayView payload, std::uint32_t *timescale,
                              std::uint64_t *duration) {
    BytesReader r(payload);
    const std::uint8_t version = r.u8();
    r.skip(3);
    if (version == 1) {
        // Version 1 stores the creation and modification times as 64-bit numbers, 16 bytes
        // together, and version 0 as 32-bit ones, 8 bytes. The timescale has 32 bits in both.
        r.skip(16);
        *timescale = r.u32();
        *duration = r.u64();
    } else {
        r.skip(8);
        *timescale = r.u32();
        *duration = r.u32();
        if (*duration == 0xffffffffu)
            *duration = 0; // unknown
    }
    // The reads above are not checked one by one; a payload that is too short shows up here, so
    // callers must not use the two outputs after false.
    return r.ok();
}

// The movie header's creation time: seconds since 1904-01-01 UTC; zero is unset.
std::optional<QDateTime> creationTimeOf(QByteArrayView payload) {
    BytesReader r(payload);
    const std::uint8_t version = r.u8();
    r.skip(3);
    const std::uint64_t created = version == 1 ? r.u64() : r.u32();
    // The upper bound is 6,324,480,000 seconds, which ends early in the year 2104. That is more
    // than 32 bits can hold, so it can reject only version 1 values, and it keeps nonsense out of
    // the date arithmetic.
    if (!r.ok() || created == 0 || created > 200ULL * 366 * 24 * 3600)
        return std::nullopt;
    return QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(created));
}

MediaType mediaTypeFor(std::uint32_t handler) {
    switch (handler) {
    case fourcc("vide"):
        return MediaType::Video;
    case fourcc("soun"):
        return MediaType::Audio;
    case fourcc("text"):
        return MediaType::Text;
    case fourcc("sbtl"):
    case fourcc("subt"):
        return MediaType::Subtitle;
    case fourcc("clcp"):
        return MediaType::ClosedCaption;
    case fourcc("meta"):
    case fourcc("mdta"):
        return MediaType::Metadata;
    default:
        return MediaType::Other;
    }
}

// Fills one track from its trak box. A missing or short tkhd is an error, while the boxes under
// mdia are optional: whatever is absent or unreadable there leaves the value from the track
// header, or the field's default, in place.
bool readTrack(const BoxNode &trak, std::uint32_t movieTimescale, AssetTrack *track,
               QString *error) {
    const BoxNode *tkhd = trak.child(fourcc("tkhd"));
    if (!tkhd) {
        if (error)
            *error = QStringLiteral("a track has no track header (tkhd)");
        return false;
    }
    BytesReader r(tkhd->payload);
    const std::uint8_t version = r.u8();
    r.skip(3);
    std::uint64_t headerDuration = 0;
    // Both versions hold two times, the track ID, four reserved bytes and the duration; version 1
    // widens the times and the duration to 64 bits.
    if (version == 1) {
        r.skip(16);
        track->trackID = int(r.u32());
        r.skip(4);
        headerDuration = r.u64();
    } else {
        r.skip(8);
        track->trackID = int(r.u32());
        r.skip(4);
        headerDuration = r.u32();
    }
    r.skip(8 + 2 + 2 + 2 + 2); // reserved, layer, alternate group, volume, reserved
    // The matrix: a b u / c d v / x y w; a, b, c, d, x, y are 16.16 fixed, u, v, w 2.30.
    std::int32_t m[9];
    for (std::int32_t &v : m)
        v = std::int32_t(r.u32());
    // Width and height are 16.16 fixed point: 0x07800000 / 65536 is 1920.
    const double width = std::uint32_t(r.u32()) / 65536.0;
    const double height = std::uint32_t(r.u32()) / 65536.0;
    if (!r.ok()) {
        if (error)
            *error = QStringLiteral("track header (tkhd) too short");
        return false;
    }
    // Takes the six affine entries and leaves out the u, v, w column (m[2], m[5], m[8]). A quarter
    // turn stored as b = 65536, c = -65536 becomes QTransform(0, 1, -1, 0, x, y).
    track->preferredTransform = QTransform(m[0] / 65536.0, m[1] / 65536.0, m[3] / 65536.0,
                                           m[4] / 65536.0, m[6] / 65536.0, m[7] / 65536.0);
    track->naturalSize = QSizeF(width, height);
    // The track header counts in the movie's timescale, not the track's own, which is why the
    // caller passes it in.
    track->duration = seconds(headerDuration, movieTimescale);

    const BoxNode *mdia = trak.child(kMdia);
    if (!mdia)
        return true;
    if (const BoxNode *mdhd = mdia->child(fourcc("mdhd"))) {
        std::uint32_t timescale = 0;
        std::uint64_t duration = 0;
        // The media header is preferred and counts in its own timescale: 300300 units at 30000 per
        // second give 10.01 seconds. A zero in either field keeps the track header's duration.
        if (readTimescaleAndDuration(mdhd->payload, &timescale, &duration) && timescale && duration)
            track->duration = seconds(duration, timescale);
    }
    // Has to run before the sample description is read, because the coded size is taken only once
    // the track is known to be video.
    if (const BoxNode *hdlr = mdia->child(fourcc("hdlr"))) {
        BytesReader h(hdlr->payload);
        h.skip(8);
        const std::uint32_t handler = h.u32();
        if (h.ok())
            track->mediaType = mediaTypeFor(handler);
    }
    const BoxNode *minf = mdia->child(kMinf);
    const BoxNode *stbl = minf ? minf->child(kStbl) : nullptr;
    const BoxNode *stsd = stbl ? stbl->child(fourcc("stsd")) : nullptr;
    if (stsd) {
        BytesReader s(stsd->payload);
        s.skip(4);
        const std::uint32_t count = s.u32();
        const std::uint32_t entrySize = s.u32();
        const std::uint32_t format = s.u32();
        // An entry's size counts its own size and format fields, so less than 8 is malformed. Only
        // the first entry is looked at, even when the count is higher.
        if (s.ok() && count > 0 && entrySize >= 8) {
            track->codec = QString::fromLatin1(fourccBytes(format));
            if (track->mediaType == MediaType::Video) {
                // Visual sample entry: 6 reserved, data reference index, 16 bytes of
                // pre-defined and reserved fields, then the coded width and height.
                s.skip(24);
                const std::uint16_t codedWidth = s.u16();
                const std::uint16_t codedHeight = s.u16();
                // The coded size replaces the track header's size, which may be scaled for
                // display: 1440x1080 video shown at 1920x1080 ends up as 1440x1080. A zero in
                // either dimension keeps the header's size.
                if (s.ok() && codedWidth && codedHeight)
                    track->naturalSize = QSizeF(codedWidth, codedHeight);
            }
        }
    }
    return true;
}

} // namespace

bool isMovieContainer(std::uint32_t type) {
    // Passed to parseBoxTree as the test for which boxes to open. udta and meta are not among
    // them, since readMovieMetadata parses their raw payloads itself.
    return type == kTrak || type == kMdia || type == kMinf || type == kStbl;
}

bool looksLikeIsoMedia(const ByteSource &source) {
    unsigned char header[8];
    if (source.size() < 8 || !source.readAt(0, reinterpret_cast<char *>(header), 8))
        return false;
    // A box starts with a 32-bit size and then its type, both big-endian. The size is not looked
    // at here.
    const std::uint32_t type = (std::uint32_t(header[4]) << 24) | (std::uint32_t(header[5]) << 16) |
                               (std::uint32_t(header[6]) << 8) | header[7];
    for (const std::uint32_t t : kLeadingBoxes) {
        if (t == type)
            return true;
    }
    return false;
}

ContainerFamily containerFamilyOf(const QString &path) {
    const std::unique_ptr<FileByteSource> source = FileByteSource::open(path, nullptr);
    if (!source)
        return ContainerFamily::Unreadable;
    // ISO media is tested first, so the signatures below are compared only for files whose first
    // box type is not a known one.
    if (looksLikeIsoMedia(*source))
        return ContainerFamily::IsoMedia;
    char head[12] = {};
    const std::uint64_t length = std::min<std::uint64_t>(source->size(), sizeof head);
    if (!source->readAt(0, head, length))
        return ContainerFamily::Unreadable;
    // The view ends at the bytes really read, so the zero filler of a short file takes no part in
    // the comparisons.
    const QByteArrayView bytes(head, qsizetype(length));
    if (bytes.startsWith("\x1A\x45\xDF\xA3")) // EBML header
        return ContainerFamily::Matroska;
    char sync = 0;
    // 0x47 is also the letter G, with which a GIF file starts, so one sync byte proves little.
    // Transport stream packets are 188 bytes long, hence the second check at offset 188.
    const bool transportStream = bytes.startsWith("\x47") && source->size() > 188 &&
                                 source->readAt(188, &sync, 1) && sync == 0x47;
    // The program stream signature starts with zero bytes and needs its explicit length, or the
    // view would end at the first zero and match everything. RIFF is shared with WAV and others,
    // so the form type at byte 8 decides.
    if (transportStream || bytes.startsWith("FLV") || bytes.startsWith("OggS") ||
        bytes.startsWith(QByteArrayView("\x00\x00\x01\xBA", 4)) || // MPEG program stream
        bytes.startsWith("\x30\x26\xB2\x75\x8E\x66\xCF\x11") ||    // ASF (WMV, WMA)
        bytes.startsWith("\x06\x0E\x2B\x34") ||                    // MXF (SMPTE key)
        (bytes.startsWith("RIFF") && bytes.sliced(8).startsWith("AVI ")))
        return ContainerFamily::OtherMedia;
    return ContainerFamily::Unknown;
}

bool readIsoLayout(const ByteSource &source, IsoLayout *layout, QString *error) {
    *layout = {};
    if (source.size() == 0) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return false;
    }
    if (!readTopLevelBoxes(source, &layout->topLevel, error))
        return false;
    // Runs through all boxes even after moov is found, because a second moov or a moof may still
    // follow.
    for (int i = 0; i < int(layout->topLevel.size()); ++i) {
        const BoxHeader &box = layout->topLevel[size_t(i)];
        if (box.type == kMoof)
            layout->fragmented = true;
        if (box.type != kMoov)
            continue;
        if (layout->movieIndex >= 0) {
            if (error)
                *error = QStringLiteral("the file has two movie boxes (moov)");
            return false;
        }
        layout->movieIndex = i;
    }
    if (layout->movieIndex < 0) {
        if (error)
            *error = QStringLiteral("the file has no movie box (moov)");
        return false;
    }
    const BoxHeader &moov = layout->topLevel[size_t(layout->movieIndex)];
    // The size comes from the file, so it is checked before a buffer of that size is read.
    if (moov.payloadSize() > kMaxMovieBoxSize) {
        if (error)
            *error =
                QStringLiteral("the movie box (moov) is %1 bytes, more than this program reads")
                    .arg(moov.payloadSize());
        return false;
    }
    bool ok = false;
    const QByteArray payload = source.read(moov.payloadOffset(), moov.payloadSize(), &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("cannot read the movie box (moov)");
        return false;
    }
    return parseBoxTree(kMoov, payload, isMovieContainer, 1, &layout->movie, error);
}

// Needs a layout that readIsoLayout filled successfully. On false the contents may be partly
// filled, so callers should drop them, as readIsoAsset does.
bool readIsoContents(const IsoLayout &layout, AssetContents *contents, QString *error) {
    *contents = {};
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
    const BoxNode *mvhd = layout.movie.child(fourcc("mvhd"));
    if (!mvhd || !readTimescaleAndDuration(mvhd->payload, &timescale, &duration)) {
        if (error)
            *error = QStringLiteral("the movie has no readable movie header (mvhd)");
        return false;
    }
    contents->duration = seconds(duration, timescale);
    contents->creationTime = creationTimeOf(mvhd->payload);
    for (const BoxNode &c : layout.movie.children) {
        if (c.type != kTrak)
            continue;
        AssetTrack track;
        // One unreadable track header fails the whole asset rather than leaving the track out.
        if (!readTrack(c, timescale, &track, error))
            return false;
        contents->tracks.append(track);
    }
    // A zero timescale and the "unknown" duration of a version 0 header end up here too. Tracks of
    // 9.8 and 10 seconds give 10.
    if (contents->duration <= 0) {
        // Fragmented files may leave the movie duration empty: the longest track stands in.
        for (const AssetTrack &t : contents->tracks)
            contents->duration = std::max(contents->duration, t.duration);
    }
    return readMovieMetadata(layout.movie, &contents->metadata, error);
}

std::optional<AssetContents> readIsoAsset(const ByteSource &source, QString *error) {
    IsoLayout layout;
    if (!readIsoLayout(source, &layout, error))
        return std::nullopt;
    AssetContents contents;
    if (!readIsoContents(layout, &contents, error))
        return std::nullopt;
    return contents;
}

} // namespace media
