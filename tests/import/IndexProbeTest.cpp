// The index's own probes (ISO base media, WAV, AIFF, FLAC, MP3) against libavformat's: for each
// kind of file the two must give the same attributes, so that a record does not change with the
// reader that made it.

#include "tests/support/TestSupport.h"

#include "platform/index/AudioIndexProbe.h"
#include "platform/index/IsoIndexProbe.h"
#include "platform/index/MetadataIndex.h"
#include "platform/media/Asset.h"
#include "platform/media/FfmpegModule.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Cuts at spaces and drops empty pieces; there is no quoting, so a single argument can't contain a
// space. That is why the tests append file paths as list elements of their own instead of writing
// them into the text.
QStringList split(const char *text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// The name is also the output file's name: its extension tells ffmpeg which container to write and
// tells the test below which of the two probes to call.
struct ProbeCase {
    const char *name;
    const char *arguments; // ffmpeg's, before the output name
    bool ownProbe;         // false: a codec the index leaves to libavformat
};

// The rows marked false pair a container the index can read with a codec its probes must decline:
// MP3 or PCM in an ISO file, ADPCM in a WAV file. Album, date and creation time are set on some
// rows so that text attributes are compared as well as numbers.
const ProbeCase kCases[] = {
    {"clip.mp4",
     "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=8000 -t 1 -c:v libx264 "
     "-c:a aac "
     "-metadata album=Holiday -metadata date=2017",
     true},
    {"clip.mov",
     "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=8000 -t 1 -c:v libx264 "
     "-c:a aac "
     "-metadata creation_time=2019-05-12T08:20:30Z",
     true},
    {"video-only.mp4",
     "-f lavfi -i testsrc=size=96x64:rate=10 -t 1.3 -c:v libx264 -metadata "
     "creation_time=2020-01-02T03:04:05Z",
     true},
    {"song.m4a",
     "-f lavfi -i sine=sample_rate=44100 -t 2 -c:a aac -metadata album=A -metadata date=2011-03-04",
     true},
    {"lossless.m4a", "-f lavfi -i sine=sample_rate=44100 -t 2 -ac 2 -c:a alac", true},
    {"flac.mp4", "-f lavfi -i sine=sample_rate=96000 -t 1 -c:a flac -strict -2", true},
    {"surround.m4v",
     "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=48000 -t 2 -c:v libx264 "
     "-c:a aac -ac 6",
     true},
    {"mp3.mp4", "-f lavfi -i sine=sample_rate=44100 -t 1 -c:a libmp3lame", false},
    {"pcm.mov", "-f lavfi -i sine=sample_rate=44100 -t 1 -c:a pcm_s16le", false},
    {"tone.wav",
     "-f lavfi -i sine=sample_rate=44100 -t 1.5 -metadata album=Tapes -metadata date=1999-01-02",
     true},
    {"stereo24.wav", "-f lavfi -i sine=sample_rate=96000 -t 0.7 -ac 2 -c:a pcm_s24le", true},
    {"float.wav", "-f lavfi -i sine=sample_rate=48000 -t 1 -ac 6 -c:a pcm_f32le", true},
    {"unsigned8.wav", "-f lavfi -i sine=sample_rate=8000 -t 1 -c:a pcm_u8", true},
    {"adpcm.wav", "-f lavfi -i sine=sample_rate=22050 -t 1 -c:a adpcm_ms", false},
    {"tone.aiff", "-f lavfi -i sine=sample_rate=44100 -t 1.2 -ac 2", true},
    {"deep.aiff", "-f lavfi -i sine=sample_rate=48000 -t 0.6 -c:a pcm_s24be", true},
    {"song.flac",
     "-f lavfi -i sine=sample_rate=44100 -t 2 -metadata album=Lossless -metadata date=2003", true},
    {"hires.flac", "-f lavfi -i sine=sample_rate=192000 -t 0.5 -ac 2 -sample_fmt s32", true},
    // MP3: constant bit rate with an Info header, without one (-write_xing 0), variable bit
    // rate with a Xing header and without, with ID3v2 tags of both versions and with ID3v1.
    {"cbr.mp3",
     "-f lavfi -i sine=sample_rate=44100 -t 1.3 -c:a libmp3lame -b:a 128k -metadata album=Radio "
     "-metadata date=2004",
     true},
    {"no-info.mp3",
     "-f lavfi -i sine=sample_rate=48000 -t 1.1 -ac 2 -c:a libmp3lame -b:a 192k -write_xing 0",
     true},
    {"vbr.mp3", "-f lavfi -i sine=sample_rate=44100 -t 2.2 -ac 2 -c:a libmp3lame -q:a 4", true},
    {"vbr-no-xing.mp3",
     "-f lavfi -i sine=sample_rate=48000 -t 1.6 -c:a libmp3lame -q:a 2 -write_xing 0", true},
    {"id3v23.mp3",
     "-f lavfi -i sine=sample_rate=44100 -t 1 -c:a libmp3lame -id3v2_version 3 -metadata album=Old "
     "-metadata date=1987",
     true},
    {"id3v1.mp3",
     "-f lavfi -i sine=sample_rate=32000 -t 1 -c:a libmp3lame -id3v2_version 0 -write_id3v1 1 "
     "-metadata album=Tape -metadata date=1979",
     true},
    {"both-tags.mp3",
     "-f lavfi -i sine=sample_rate=44100 -t 1 -ac 2 -c:a libmp3lame -write_id3v1 1 -metadata "
     "album=Both -metadata date=2012-05",
     true},
    {"bare.mp3",
     "-f lavfi -i sine=sample_rate=22050 -t 1.4 -c:a libmp3lame -b:a 32k -id3v2_version 0 "
     "-write_xing 0",
     true},
    {"mpeg2.mp3", "-f lavfi -i sine=sample_rate=24000 -t 1 -c:a libmp3lame -q:a 5 -id3v2_version 0",
     true},
};

} // namespace

// For each row, ffmpeg encodes a file, the index's probe reads it into one map and the module
// reads it into another. Where the index's probe accepts the file, the maps must have the same
// keys and equal values.
TEST(IndexProbes, GivesWhatLibavformatGives) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg missing";
    const media::ffmpeg::ModuleTable *module = media::ffmpeg::module();
    // A missing ffmpeg tool skips the test, but a missing module fails it: the pointer is
    // dereferenced in the loop below.
    ASSERT_NE(module, nullptr);
    QTemporaryDir dir;
    for (const ProbeCase &c : kCases) {
        const QString path = QDir(dir.path()).filePath(QLatin1String(c.name));
        // The path goes last because ffmpeg applies options to the output that follows them.
        ASSERT_TRUE(testsupport::ffmpeg(split(c.arguments) << path)) << c.name;
        QVariantMap own;
        const QString suffix = QFileInfo(QLatin1String(c.name)).suffix();
        // Whatever is not one of these four suffixes goes to the ISO probe: here mp4, mov, m4a and
        // m4v. A new row with another audio suffix, such as "aif", must be added here or it
        // reaches the wrong probe.
        const bool iso =
            suffix != u"wav" && suffix != u"flac" && suffix != u"aiff" && suffix != u"mp3";
        // The result is compared with the row's expectation rather than just required to be true,
        // so a probe that starts accepting mp3.mp4 fails here too.
        ASSERT_EQ(iso ? MetadataIndex::probeIsoAttributes(own, path)
                      : MetadataIndex::probeAudioAttributes(own, path),
                  c.ownProbe)
            << c.name;
        // A probe that declines must also leave the map empty; attributes gathered before it gave
        // up count as a failure.
        if (!c.ownProbe) {
            EXPECT_TRUE(own.isEmpty()) << c.name;
            continue;
        }
        QVariantMap probed;
        module->probeIndexAttributes(probed, path, QFileInfo(path).size());
        // QMap returns its keys sorted, so the order of insertion plays no part. This also catches
        // an attribute that only the index's probe gives, which the loop over the module's values
        // would pass by.
        EXPECT_EQ(own.keys(), probed.keys()) << c.name;
        for (auto it = probed.cbegin(); it != probed.cend(); ++it) {
            // The type of the module's value picks the comparison: doubles may differ by 1e-6,
            // since the two readers can round differently, and other types must be equal.
            if (it.value().typeId() == QMetaType::Double)
                EXPECT_NEAR(own.value(it.key()).toDouble(), it.value().toDouble(), 1e-6)
                    << c.name << " " << it.key().toStdString();
            else
                EXPECT_EQ(own.value(it.key()), it.value())
                    << c.name << " " << it.key().toStdString() << ": "
                    << own.value(it.key()).toString().toStdString() << " against "
                    << it.value().toString().toStdString();
        }
    }
}

TEST(IndexProbes, LeavesOtherAndBrokenFilesToLibavformat) {
    QTemporaryDir dir;
    const QString text = QDir(dir.path()).filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Read as a box header, the first eight bytes would be a box of type "a mo" with a size of
    // 0x6e6f7420 bytes, far more than the 18 in the file.
    file.write("not a movie at all");
    file.close();
    QVariantMap attributes;
    EXPECT_FALSE(MetadataIndex::probeIsoAttributes(attributes, text));
    // An ftyp box and a movie box that runs past the end of the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The ftyp box is 0x10 = 16 bytes long and complete; the moov header claims 0x1000 = 4096
    // bytes but is the last thing in the file. The length 24 must be given because the data holds
    // zero bytes, at which a plain C string would end. The literal is broken before "ftyp" because
    // the f would otherwise be taken as another digit of \x10.
    file.write(QByteArray("\x00\x00\x00\x10"
                          "ftypisom\x00\x00\x02\x00"
                          "\x00\x00\x10\x00moov",
                          24));
    file.close();
    EXPECT_FALSE(MetadataIndex::probeIsoAttributes(attributes, text));
    // A WAV file whose data chunk runs past the end, and a FLAC file cut in its STREAMINFO.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The fmt chunk is a valid one: PCM, one channel, 0xac44 = 44100 Hz, 16 bits. The data chunk
    // claims 0x1000 = 4096 bytes and two follow. As above, "data" starts a new literal so that its
    // d and a are not read as hex digits.
    file.write(
        QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00"
                   "\x88\x58\x01\x00\x02\x00\x10\x00"
                   "data\x00\x10\x00\x00\x00\x00",
                   46));
    file.close();
    EXPECT_FALSE(MetadataIndex::probeAudioAttributes(attributes, text));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 0x80 marks the last metadata block, of type STREAMINFO, and 0x22 gives its length as 34
    // bytes, of which two are there.
    file.write(QByteArray("fLaC\x80\x00\x00\x22\x10\x00", 10));
    file.close();
    EXPECT_FALSE(MetadataIndex::probeAudioAttributes(attributes, text));
    // An ID3v2 tag with no audio after it, and a frame sync no second frame confirms.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The tag header gives a size of 0x10 = 16, which the zero bytes fill exactly. The audio would
    // have to start at byte 26, where the x's begin.
    file.write(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, '\0') +
               QByteArray(300, 'x'));
    file.close();
    EXPECT_FALSE(MetadataIndex::probeAudioAttributes(attributes, text));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header describes an MPEG-1 Layer III frame of 128 kbit/s at 44.1 kHz, which is 144 *
    // 128000 / 44100 = 417 bytes long. The file has 604 bytes, so the place of the next header
    // exists, but it holds 0x55 instead of a sync.
    file.write(QByteArray("\xff\xfb\x90\x64", 4) + QByteArray(600, '\x55'));
    file.close();
    EXPECT_FALSE(MetadataIndex::probeAudioAttributes(attributes, text));
    // The same map went through all six calls without being cleared, so this one check covers them
    // all.
    EXPECT_TRUE(attributes.isEmpty());
}

// MP3 files with an ID3v2 tag and a Xing or Info frame count open without the FFmpeg module:
// their track and length must be what its probe gives, with a cover picture too.
TEST(IndexProbes, Mp3AssetsGiveWhatLibavformatGives) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg missing";
    const media::ffmpeg::ModuleTable *module = media::ffmpeg::module();
    ASSERT_NE(module, nullptr);
    QTemporaryDir dir;
    const QString cover = QDir(dir.path()).filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(
        testsupport::ffmpeg(split("-f lavfi -i color=red:size=16x16 -frames:v 1") << cover));
    // Holds a ready list, unlike ProbeCase: the cover's path is known only at run time and could
    // contain spaces, which split() would cut.
    struct Mp3Case {
        const char *name;
        QStringList arguments;
    };
    const Mp3Case cases[] = {
        {"cbr.mp3", split("-f lavfi -i sine=sample_rate=44100 -t 1.3 -c:a libmp3lame -b:a 128k "
                          "-metadata title=T")},
        {"vbr.mp3", split("-f lavfi -i sine=sample_rate=48000 -t 2.1 -ac 2 -c:a libmp3lame -q:a 4 "
                          "-id3v2_version 3")},
        {"cover.mp3",
         split("-f lavfi -i sine=sample_rate=44100:duration=1")
             << QStringLiteral("-i") << cover
             << split(
                    "-map 0 -map 1 -c:a libmp3lame -c:v png -id3v2_version 3 -metadata album=Art")},
    };
    for (const Mp3Case &c : cases) {
        const QString path = QDir(dir.path()).filePath(QLatin1String(c.name));
        // The list is copied because the case is const and << appends in place.
        ASSERT_TRUE(testsupport::ffmpeg(QStringList(c.arguments) << path)) << c.name;
        QString error;
        const auto asset = media::Asset::open(path, &error);
        ASSERT_TRUE(asset) << c.name << ": " << error.toStdString();
        const media::ffmpeg::AssetProbe probed = module->probeAsset(path);
        ASSERT_TRUE(probed.isMedia) << c.name;
        EXPECT_NEAR(asset->duration(), probed.contents.duration, 1e-6) << c.name;
        // The loop indexes both lists by position, so a difference in size has to stop the test
        // here. For cover.mp3 this also requires both sides to treat the picture alike when
        // counting tracks.
        ASSERT_EQ(asset->tracks().size(), probed.contents.tracks.size()) << c.name;
        for (qsizetype i = 0; i < asset->tracks().size(); ++i) {
            const media::AssetTrack &own = asset->tracks()[i], &theirs = probed.contents.tracks[i];
            EXPECT_EQ(own.trackID, theirs.trackID) << c.name;
            EXPECT_EQ(own.mediaType, theirs.mediaType) << c.name;
            EXPECT_EQ(own.codec, theirs.codec) << c.name;
            EXPECT_NEAR(own.duration, theirs.duration, 1e-6) << c.name;
        }
        EXPECT_FALSE(asset->metadata().isEmpty()) << c.name;
    }
}

namespace {

// "fLaC", one STREAMINFO block (the last) at 44.1 kHz stereo claiming `samples`, then `audio`
// bytes of frames.
QByteArray flacClaiming(std::uint64_t samples, int audio) {
    // The last four bytes are the block header: 0x80 for "last block, STREAMINFO", then the length
    // 0x22 = 34, which must match the size of info below. The 8 keeps the zero bytes in the array.
    QByteArray bytes("fLaC\x80\x00\x00\x22", 8);
    QByteArray info(34, '\0');
    info[0] = 0x10; // minimum block size 4096
    info[2] = 0x10; // maximum block size 4096
    // 20 bits of sample rate, 3 of channels - 1, 5 of bits per sample - 1, 36 of samples.
    const std::uint64_t packed = (std::uint64_t(44100) << 44) | (std::uint64_t(1) << 41) |
                                 (std::uint64_t(15) << 36) | (samples & 0xfffffffffULL);
    // Stores the value with its highest byte first, in bytes 10 to 17: i = 0 shifts by 56, i = 7
    // by 0. The mask above keeps a count of more than 36 bits from spilling into the bits per
    // sample.
    for (int i = 0; i < 8; ++i)
        info[10 + i] = char((packed >> (56 - 8 * i)) & 0xff);
    bytes += info;
    // Filler without a frame sync: the amount of data counts here, not its content.
    bytes += QByteArray(audio, '\x5a');
    return bytes;
}

} // namespace

TEST(IndexProbes, AFlacSampleCountItsBytesCannotHoldIsNoLength) {
    struct Case {
        const char *name;
        std::uint64_t samples;
        int audio;
        bool hasLength;
    };
    // Eight hours are 1,270,080,000 samples. In 18 bytes that is about 70 million samples a byte
    // and is refused; in 200,000 bytes it is about 6,350 and is accepted, as are the 2,450 a byte
    // of the second row. FLAC packs silence very tightly, so a limit near ordinary compression
    // ratios would break the last two rows.
    constexpr Case kCases[] = {
        {"8 hours in 18 bytes", 44100ull * 3600 * 8, 18, false},
        {"a second in 18 bytes", 44100, 18, true},
        {"8 hours in 200 KB", 44100ull * 3600 * 8, 200000, true},
    };
    QTemporaryDir dir;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("claim.flac"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(flacClaiming(c.samples, c.audio));
        // Closing writes out QFile's buffer; the path is read again by name just below.
        file.close();
        const auto attributes = MetadataIndex::attributes(path);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->contains(QLatin1String(MetadataIndex::DurationSeconds)), c.hasLength);
        // A count that is not believed costs the record its duration alone: the sample rate from
        // the same block must still be there.
        EXPECT_EQ(attributes->value(QLatin1String(MetadataIndex::AudioSampleRate)).toInt(), 44100);
    }
}
