#include "metadata/mp3/Mp3Reading.h"
#include "platform/ffmpeg/AudioFrameHeaders.h"
#include "platform/id3/Id3Tag.h"
#include "platform/index/MetadataIndex.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The reading side of MP3 files: the length the index gives variable bit rate files, and texts
// without their NUL padding.
namespace {

struct LengthCase {
    const char *name;
    QStringList encoder; // ffmpeg options after the input
    double seconds;      // the source's length; MP3 adds the encoder's delay and padding
};

} // namespace

TEST(Mp3Index, VariableBitRateLengthFromFrameCountOrFrames) {
    if (!testsupport::haveTool(u"ffmpeg"_qs))
        GTEST_SKIP() << "needs ffmpeg";
    QTemporaryDir dir;
    // Noise that falls silent: the frames' bit rates vary widely, so that the first frame's rate
    // says nothing about the length.
    const LengthCase cases[] = {
        {"xing.mp3", {u"-q:a"_qs, u"9"_qs}, 3.0},
        {"no-header.mp3", {u"-q:a"_qs, u"9"_qs, u"-write_xing"_qs, u"0"_qs}, 3.0},
        {"cbr.mp3", {u"-b:a"_qs, u"64k"_qs, u"-write_xing"_qs, u"0"_qs}, 3.0},
        {"mpeg2.mp3", {u"-ar"_qs, u"22050"_qs, u"-q:a"_qs, u"5"_qs}, 3.0},
    };
    for (const LengthCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::ffmpeg(QStringList{u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                                    u"anoisesrc=d=1.5:a=0.5,apad=pad_dur=1.5"_qs,
                                                    u"-c:a"_qs, u"libmp3lame"_qs} +
                                        c.encoder + QStringList{path}));
        const auto attributes = MetadataIndex::attributes(path);
        ASSERT_TRUE(attributes);
        const double seconds =
            attributes->value(QLatin1String(MetadataIndex::DurationSeconds)).toDouble();
        EXPECT_NEAR(seconds, c.seconds, 0.1);
    }
}

TEST(Mp3FrameHeaders, XingAndVbriFrameCounts) {
    // An MPEG-1 layer III frame header, 128 kbit/s, 44.1 kHz, stereo: 417 bytes a frame.
    const QByteArray header("\xff\xfb\x90\x00", 4);
    QByteArray xing = header + QByteArray(32, '\0') + "Xing" + QByteArray("\x00\x00\x00\x01", 4) +
                      QByteArray("\x00\x00\x01\x00", 4); // 256 frames
    xing.resize(417, '\0');
    xing += header;
    auto parsed = media::ffmpeg::firstMpegAudioHeader(xing);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->frameCount, 256);
    EXPECT_NEAR(parsed->duration(), 256 * 1152 / 44100.0, 1e-9);

    QByteArray vbri = header + QByteArray(32, '\0') + "VBRI" + QByteArray(10, '\0') +
                      QByteArray("\x00\x00\x00\x64", 4); // 100 frames
    vbri.resize(417, '\0');
    parsed = media::ffmpeg::firstMpegAudioHeader(vbri + header);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->frameCount, 100);

    // A sync pattern that the next frame does not confirm is skipped.
    parsed = media::ffmpeg::firstMpegAudioHeader(QByteArray("\xff\xfb\x90\x00zz", 6) +
                                                 QByteArray(417, 'x') + xing);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->offset, 6 + 417);
}

TEST(Mp3Index, AFrameCountTheFileCannotHoldIsNoLength) {
    // A 128 kbit/s frame whose VBRI header claims 4,283,039,743 frames (27 years of sound) and a
    // thousand bytes, in a file of 58 bytes; behind an ID3v2 tag and without one.
    const QByteArray header("\xff\xfb\x90\x00", 4);
    QByteArray frame = header + QByteArray(32, '\0') + "VBRI" +
                       QByteArray("\x00\x01\x00\x00\x00\x4b\x00\x00\x03\xe8", 10) +
                       QByteArray("\xff\x4a\x5b\xff", 4);
    frame.resize(58, '\0');
    const QByteArray tag = QByteArray("ID3\x04\x00\x00\x00\x00\x00\x10", 10) +
                           QByteArray("TIT2\x00\x00\x00\x06\x00\x00\x03Hello", 16);
    QTemporaryDir dir;
    for (const QByteArray &bytes : {frame, tag + frame}) {
        SCOPED_TRACE(bytes.size());
        const QString path = QDir(dir.path()).filePath(u"claim.mp3"_qs);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const auto parsed = media::ffmpeg::firstMpegAudioHeader(frame);
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(media::ffmpeg::frameCountFits(*parsed, frame.size()));
        if (const auto attributes = MetadataIndex::attributes(path)) {
            EXPECT_LT(attributes->value(QLatin1String(MetadataIndex::DurationSeconds)).toDouble(),
                      1.0);
            EXPECT_NE(attributes->value(QLatin1String(MetadataIndex::AudioBitRate)), QVariant(0));
        }
        const IKImageItemPtr record = metadata::mp3::readMp3File(path);
        EXPECT_LT(record->fileduration(), 1.0);
        EXPECT_NE(record->fileBitRate(), u"0 bps");
    }
}

TEST(Mp3Index, AnInfoFrameCountOfFourBillionInAFewKilobytesIsNoLength) {
    if (!testsupport::haveTool(u"ffmpeg"_qs))
        GTEST_SKIP() << "needs ffmpeg";
    // An encoder's file whose Info header then says 0xffffffff frames (what the record fuzz
    // target found: 85,899 hours in 2 KB), behind a version 2.4 tag.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"info.mp3"_qs);
    ASSERT_TRUE(testsupport::ffmpeg(
        {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=duration=0.5:sample_rate=8000"_qs, u"-c:a"_qs,
         u"libmp3lame"_qs, u"-id3v2_version"_qs, u"4"_qs, u"-metadata"_qs, u"title=T"_qs, path}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray encoded = file.readAll();
    file.close();
    qsizetype tag = encoded.indexOf("Info");
    if (tag < 0)
        tag = encoded.indexOf("Xing");
    ASSERT_GT(tag, 0);
    ASSERT_TRUE(quint8(encoded[tag + 7]) & 1); // the frame count is there
    // 0xffffffff, which libavformat also refuses, and a count it takes (96 hours in 1.3 KB).
    for (const QByteArray &count : {QByteArray(4, '\xff'), QByteArray("\x49\x44\x33\x04", 4)}) {
        SCOPED_TRACE(count.toHex().constData());
        QByteArray bytes = encoded;
        bytes.replace(tag + 8, 4, count);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const auto attributes = MetadataIndex::attributes(path);
        ASSERT_TRUE(attributes);
        EXPECT_LT(attributes->value(QLatin1String(MetadataIndex::DurationSeconds)).toDouble(), 5.0);
        EXPECT_LT(metadata::mp3::readMp3File(path)->fileduration(), 5.0);
    }
}

TEST(Id3Texts, TrailingNulPaddingIsNoPartOfTheText) {
    const auto frame = [](const QByteArray &id, const QByteArray &body) {
        QByteArray out = id + QByteArray(3, '\0');
        out.append(static_cast<char>(body.size()));
        out += QByteArray(2, '\0');
        return out + body;
    };
    const QByteArray frames = frame("TIT2", QByteArray("\x00Title\x00\x00\x00", 9)) +
                              // UTF-16 of odd length: one NUL byte after the last code unit.
                              frame("TPE1", QByteArray("\x01\xff\xfe"
                                                       "A\x00"
                                                       "b\x00"
                                                       "\x00",
                                                       8)) +
                              frame("COMM", QByteArray("\x00"
                                                       "eng"
                                                       "\x00"
                                                       "Note\x00\x00",
                                                       11));
    const QByteArray tag =
        QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9) + char(frames.size()) + frames;
    const auto parsed = id3::parseTag(tag);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->frames.size(), 3);
    EXPECT_EQ(parsed->frames[0].text, u"Title");
    EXPECT_EQ(parsed->frames[1].text, u"Ab");
    EXPECT_EQ(parsed->frames[2].text, u"Note");
}
