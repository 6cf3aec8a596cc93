#include "platform/index/IsoIndexProbe.h"

#include "platform/index/MetadataIndex.h"
#include "platform/media/BoxReader.h"
#include "platform/media/ByteSource.h"
#include "platform/media/IsoFile.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cstring>
#include <optional>

// ISO/IEC 14496-12 (movie, media and handler headers, sample descriptions and sizes), 14496-14
// (esds) and 14496-3 (AudioSpecificConfig); the QuickTime File Format for sound description
// versions 1 and 2. Where the headers leave a choice, the values are those libavformat's MOV
// demuxer takes, so that a record does not change with the reader.
namespace MetadataIndex {
namespace {

using media::BoxNode;
using media::BytesReader;
using media::ChildBox;
using media::fourcc;

constexpr std::uint64_t kSecondsFrom1904To1970 = 2082844800ull;

// The header fields the index needs from mvhd or mdhd (the same layout).
struct TimeHeader {
    std::uint64_t creation = 0;
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
};

std::optional<TimeHeader> timeHeader(const BoxNode *box) {
    if (!box)
        return std::nullopt;
    BytesReader r(box->payload);
    TimeHeader h;
    const std::uint8_t version = r.u8();
    r.skip(3);
    if (version == 1) {
        h.creation = r.u64();
        r.skip(8);
        h.timescale = r.u32();
        h.duration = r.u64();
    } else {
        h.creation = r.u32();
        r.skip(4);
        h.timescale = r.u32();
        h.duration = r.u32();
        if (h.duration == 0xffffffffu)
            h.duration = 0; // unknown
    }
    if (!r.ok())
        return std::nullopt;
    return h;
}

// a * b / c rounded to nearest, without overflowing for the sizes of real files.
std::int64_t rescale(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    if (c == 0)
        return 0;
    const unsigned __int128 product = (unsigned __int128)a * b + c / 2;
    return std::int64_t(product / c);
}

struct AudioFacts {
    qint64 sampleRate = 0;
    int channels = 0;
};

// MPEG-4 audio's sampling frequency table and channel configurations (14496-3, 1.6.3.3-4).
constexpr qint64 kAacRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                  22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kAacChannels[15] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 0, 8};

class BitReader {
public:
    explicit BitReader(QByteArrayView bytes) : bytes_(bytes) {}
    std::uint32_t bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= bytes_.size() * 8) {
                failed_ = true;
                return 0;
            }
            const int bit = (std::uint8_t(bytes_[position_ / 8]) >> (7 - position_ % 8)) & 1;
            value = (value << 1) | std::uint32_t(bit);
            ++position_;
        }
        return value;
    }
    bool ok() const { return !failed_; }

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
    bool failed_ = false;
};

std::optional<qint64> aacRate(BitReader &b) {
    const std::uint32_t index = b.bits(4);
    if (index == 15)
        return qint64(b.bits(24));
    if (index < 13)
        return kAacRates[index];
    return std::nullopt;
}

// The rate and channels an AudioSpecificConfig states; SBR signalled explicitly gives the output
// rate.
std::optional<AudioFacts> audioSpecificConfig(QByteArrayView bytes) {
    BitReader b(bytes);
    auto objectType = [&b] {
        const std::uint32_t t = b.bits(5);
        return t == 31 ? 32 + b.bits(6) : t;
    };
    std::uint32_t type = objectType();
    const std::optional<qint64> rate = aacRate(b);
    const std::uint32_t channelConfig = b.bits(4);
    if (!b.ok() || !rate)
        return std::nullopt;
    AudioFacts facts;
    facts.sampleRate = *rate;
    facts.channels = channelConfig < 15 ? kAacChannels[channelConfig] : 0;
    if (type == 5 || type == 29) {
        const std::optional<qint64> extended = aacRate(b);
        if (!b.ok() || !extended)
            return std::nullopt;
        if (type == 29 && channelConfig == 1)
            facts.channels = 2; // parametric stereo
        facts.sampleRate = *extended;
    }
    return facts;
}

// The descriptors of an esds box: the object type and the decoder-specific information.
struct EsDescriptor {
    std::uint8_t objectType = 0;
    QByteArrayView decoderSpecific;
};

bool descriptor(BytesReader &r, std::uint8_t *tag, qsizetype *length) {
    *tag = r.u8();
    qsizetype size = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = r.u8();
        size = (size << 7) | (c & 0x7f);
        if (!(c & 0x80))
            break;
    }
    *length = size;
    return r.ok() && size <= r.remaining();
}

std::optional<EsDescriptor> esDescriptor(QByteArrayView payload) {
    BytesReader r(payload);
    r.skip(4); // version and flags
    std::uint8_t tag = 0;
    qsizetype length = 0;
    if (!descriptor(r, &tag, &length) || tag != 3)
        return std::nullopt;
    r.skip(2); // ES_ID
    const std::uint8_t flags = r.u8();
    if (flags & 0x80)
        r.skip(2); // dependsOn_ES_ID
    if (flags & 0x40)
        r.skip(r.u8()); // URL
    if (flags & 0x20)
        r.skip(2); // OCR_ES_Id
    if (!descriptor(r, &tag, &length) || tag != 4)
        return std::nullopt;
    EsDescriptor es;
    es.objectType = r.u8();
    r.skip(12); // stream type, buffer size, maximum and average bit rates
    if (r.ok() && r.remaining() > 0 && descriptor(r, &tag, &length) && tag == 5)
        es.decoderSpecific = r.take(length);
    if (!r.ok())
        return std::nullopt;
    return es;
}

// The first child of type `type` among `boxes`, looking one level into QuickTime's 'wave'.
std::optional<QByteArrayView> findChild(QByteArrayView boxes, std::uint32_t type) {
    std::vector<ChildBox> children;
    QString error;
    if (!media::readChildBoxes(boxes, &children, &error))
        return std::nullopt;
    for (const ChildBox &c : children) {
        if (c.type == type)
            return c.payload;
        if (c.type == fourcc("wave"))
            if (const auto inner = findChild(c.payload, type))
                return inner;
    }
    return std::nullopt;
}

// The first sample description of an audio track: its rate and channels, or none when its
// codec is one the index leaves to libavformat.
std::optional<AudioFacts> audioEntry(QByteArrayView stsd) {
    BytesReader r(stsd);
    r.skip(4); // version and flags
    if (r.u32() == 0)
        return std::nullopt;
    const std::uint32_t size = r.u32();
    const std::uint32_t format = r.u32();
    if (!r.ok() || size < 8 || qsizetype(size - 8) > r.remaining())
        return std::nullopt;
    const QByteArrayView entry = r.take(size - 8);
    BytesReader e(entry);
    e.skip(8); // reserved, data reference index
    const std::uint16_t version = e.u16();
    e.skip(6); // revision, vendor
    AudioFacts facts;
    facts.channels = e.u16();
    e.skip(6); // sample size, compression id, packet size
    facts.sampleRate = e.u32() >> 16;
    if (version == 1) {
        e.skip(16);
    } else if (version == 2) {
        e.skip(4); // size of the structure
        std::uint64_t bits = e.u64();
        double rate = 0;
        std::memcpy(&rate, &bits, sizeof rate);
        // A rate that is no number of samples a second (NaN, negative, past any real rate)
        // states none.
        facts.sampleRate = rate >= 1 && rate <= 1e7 ? qint64(rate) : 0;
        facts.channels = int(e.u32());
        e.skip(20);
    } else if (version != 0) {
        return std::nullopt;
    }
    if (!e.ok())
        return std::nullopt;
    const QByteArrayView extensions = e.rest();

    if (format == fourcc("mp4a")) {
        const auto esds = findChild(extensions, fourcc("esds"));
        if (!esds)
            return facts;
        const auto es = esDescriptor(*esds);
        if (!es)
            return std::nullopt;
        // AAC (14496-3 and the three 13818-7 profiles); other object types go to libavformat.
        if (es->objectType != 0x40 && !(es->objectType >= 0x66 && es->objectType <= 0x68))
            return std::nullopt;
        if (!es->decoderSpecific.isEmpty()) {
            const auto config = audioSpecificConfig(es->decoderSpecific);
            if (!config)
                return std::nullopt;
            if (config->channels > 0)
                facts.channels = config->channels;
            facts.sampleRate = config->sampleRate;
        }
        return facts;
    }
    if (format == fourcc("alac")) {
        // ALACSpecificConfig: ... numChannels at 9, sampleRate at 20.
        const auto alac = findChild(extensions, fourcc("alac"));
        if (alac && alac->size() == 28) {
            facts.channels = std::uint8_t((*alac)[4 + 9]);
            BytesReader c(alac->sliced(4 + 20));
            facts.sampleRate = c.u32();
        }
        return facts;
    }
    if (format == fourcc("fLaC")) {
        // The STREAMINFO block: the rate in 20 bits from byte 10, then 3 bits channels - 1.
        const auto dfla = findChild(extensions, fourcc("dfLa"));
        if (dfla && dfla->size() >= 8 + 18) {
            const auto *b = reinterpret_cast<const std::uint8_t *>(dfla->data()) + 8;
            const qint64 rate = (qint64(b[10]) << 12) | (qint64(b[11]) << 4) | (b[12] >> 4);
            if (rate > 0) {
                facts.sampleRate = rate;
                facts.channels = ((b[12] >> 1) & 0x07) + 1;
            }
        }
        return facts;
    }
    return std::nullopt;
}

// The coded picture size of a video track's first sample description.
std::optional<std::pair<int, int>> videoEntry(QByteArrayView stsd) {
    BytesReader r(stsd);
    r.skip(4);
    if (r.u32() == 0)
        return std::nullopt;
    r.skip(8);  // size, format
    r.skip(24); // reserved, data reference index, version, revision, vendor, qualities
    const int width = r.u16();
    const int height = r.u16();
    if (!r.ok())
        return std::nullopt;
    return std::make_pair(width, height);
}

// The bytes of a track's samples, from its sample size box.
std::optional<std::uint64_t> sampleBytes(const BoxNode *stsz) {
    if (!stsz)
        return std::nullopt;
    BytesReader r(stsz->payload);
    r.skip(4);
    const std::uint32_t constant = r.u32();
    const std::uint32_t count = r.u32();
    if (!r.ok())
        return std::nullopt;
    if (constant != 0)
        return std::uint64_t(constant) * count;
    if (qsizetype(count) > r.remaining() / 4)
        return std::nullopt;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        total += r.u32();
    return total;
}

// libavformat's stream length: the media header's duration, cut to where a single edit ends.
std::uint64_t trackDuration(const BoxNode &trak, const TimeHeader &media,
                            std::uint32_t movieTimescale) {
    std::uint64_t duration = media.duration;
    const BoxNode *edts = trak.child(fourcc("edts"));
    const BoxNode *elst = edts ? edts->child(fourcc("elst")) : nullptr;
    if (!elst || movieTimescale == 0)
        return duration;
    BytesReader r(elst->payload);
    const std::uint8_t version = r.u8();
    r.skip(3);
    const std::uint32_t count = r.u32();
    std::uint64_t end = 0;
    bool found = false;
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::uint64_t segment = version == 1 ? r.u64() : r.u32();
        const std::int64_t mediaTime = version == 1 ? std::int64_t(r.u64()) : std::int32_t(r.u32());
        r.skip(4); // rate
        if (mediaTime < 0)
            continue; // an empty edit
        end = std::uint64_t(mediaTime) +
              std::uint64_t(rescale(segment, media.timescale, movieTimescale));
        found = true;
    }
    if (!r.ok() || !found || end == 0)
        return duration;
    return std::min(duration, end);
}

std::optional<QDateTime> creationDate(std::uint64_t seconds) {
    if (seconds == 0)
        return std::nullopt;
    if (seconds >= kSecondsFrom1904To1970)
        seconds -= kSecondsFrom1904To1970;
    const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    // 1970 and before is an unset field, not a creation date.
    if (!date.isValid() || date.date().year() <= 1970)
        return std::nullopt;
    return date;
}

struct Track {
    std::uint32_t handler = 0;
    const BoxNode *trak = nullptr;
    const BoxNode *stbl = nullptr;
    TimeHeader media;
};

} // namespace

bool probeIsoAttributes(QVariantMap &attributes, const QString &path) {
    QString error;
    const std::unique_ptr<media::FileByteSource> source = media::FileByteSource::open(path, &error);
    return source && probeIsoAttributes(attributes, *source);
}

bool probeIsoAttributes(QVariantMap &attributes, const media::ByteSource &source) {
    QString error;
    if (!media::looksLikeIsoMedia(source))
        return false;
    media::IsoLayout layout;
    if (!media::readIsoLayout(source, &layout, &error) || layout.fragmented)
        return false;
    media::AssetContents contents;
    if (!media::readIsoContents(layout, &contents, &error))
        return false;
    const auto movieHeader = timeHeader(layout.movie.child(fourcc("mvhd")));
    if (!movieHeader)
        return false;

    std::vector<Track> tracks;
    for (const BoxNode &trak : layout.movie.children) {
        if (trak.type != fourcc("trak"))
            continue;
        const BoxNode *mdia = trak.child(fourcc("mdia"));
        const BoxNode *hdlr = mdia ? mdia->child(fourcc("hdlr")) : nullptr;
        const BoxNode *minf = mdia ? mdia->child(fourcc("minf")) : nullptr;
        const BoxNode *stbl = minf ? minf->child(fourcc("stbl")) : nullptr;
        const auto media = mdia ? timeHeader(mdia->child(fourcc("mdhd"))) : std::nullopt;
        if (!hdlr || !stbl || !media)
            continue;
        BytesReader h(hdlr->payload);
        h.skip(8);
        const std::uint32_t handler = h.u32();
        if (h.ok())
            tracks.push_back({handler, &trak, stbl, *media});
    }
    const Track *audio = nullptr;
    const Track *video = nullptr;
    for (const Track &t : tracks) {
        if (t.handler == fourcc("soun") && !audio)
            audio = &t;
        else if (t.handler == fourcc("vide") && !video)
            video = &t;
    }

    QVariantMap found;
    std::int64_t audioBitRate = 0;
    if (audio) {
        const BoxNode *stsd = audio->stbl->child(fourcc("stsd"));
        const auto facts = stsd ? audioEntry(stsd->payload) : std::nullopt;
        if (!facts)
            return false; // a codec the index leaves to libavformat
        const auto bytes = sampleBytes(audio->stbl->child(fourcc("stsz")));
        if (!bytes)
            return false;
        const std::uint64_t duration =
            trackDuration(*audio->trak, audio->media, movieHeader->timescale);
        // Truncated, as libavformat divides.
        if (duration > 0)
            audioBitRate =
                std::int64_t((unsigned __int128)*bytes * 8 * audio->media.timescale / duration);
        if (audioBitRate > 0)
            found.insert(QLatin1String(AudioBitRate), qint64(audioBitRate));
        if (facts->sampleRate > 0)
            found.insert(QLatin1String(AudioSampleRate), facts->sampleRate);
        if (facts->channels > 0)
            found.insert(QLatin1String(AudioChannelCount), facts->channels);
    }
    if (video) {
        const BoxNode *stsd = video->stbl->child(fourcc("stsd"));
        if (const auto size = stsd ? videoEntry(stsd->payload) : std::nullopt;
            size && size->first > 0 && size->second > 0) {
            found.insert(QLatin1String(PixelWidth), size->first);
            found.insert(QLatin1String(PixelHeight), size->second);
        }
    }
    // A movie without an audio or a video track is no media to the index.
    if (!audio && !video)
        return true;

    double seconds = 0;
    if (movieHeader->timescale > 0 && movieHeader->duration > 0)
        seconds = double(rescale(movieHeader->duration, 1000000, movieHeader->timescale)) / 1e6;
    for (const Track &t : tracks) {
        if (seconds > 0)
            break;
        if (t.media.timescale > 0)
            seconds =
                std::max(seconds, double(trackDuration(*t.trak, t.media, movieHeader->timescale)) /
                                      double(t.media.timescale));
    }
    if (seconds > 0)
        found.insert(QLatin1String(DurationSeconds), seconds);

    // The container's album and dates; of items with the same meaning the last in the file wins.
    QString album, date, year;
    for (const media::MetadataItem &item : contents.metadata) {
        const QString id = item.identifier();
        if (id == u"itsk/%A9alb" || id == u"udta/%A9alb" || id == u"uiso/albm")
            album = item.stringValue().trimmed();
        else if (id == u"itsk/%A9day" || id == u"udta/%A9day")
            date = item.stringValue().trimmed();
        else if (id == u"uiso/yrrc")
            year = item.stringValue().trimmed();
    }
    if (!album.isEmpty())
        found.insert(QLatin1String(Album), album);
    static const QRegularExpression leadingYear(QStringLiteral("^([0-9]{4})"));
    for (const QString &text : {date, year}) {
        const QRegularExpressionMatch m = leadingYear.match(text);
        if (m.hasMatch()) {
            found.insert(QLatin1String(RecordingYear), m.captured(1).toInt());
            break;
        }
    }
    // The movie's creation time, else the first track's that has one.
    std::optional<QDateTime> created;
    if (movieHeader->creation != 0)
        created = creationDate(movieHeader->creation);
    for (const Track &t : tracks) {
        if (movieHeader->creation != 0 || created)
            break;
        if (t.media.creation != 0)
            created = creationDate(t.media.creation);
        if (t.media.creation != 0)
            break;
    }
    if (created)
        found.insert(QLatin1String(ContentCreationDate), *created);

    for (auto it = found.cbegin(); it != found.cend(); ++it)
        attributes.insert(it.key(), it.value());
    return true;
}

} // namespace MetadataIndex
