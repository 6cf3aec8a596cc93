// The platform readers behind import: ID3 tags, the metadata index, audio-file info and the
// media engine's readers of non-ISO files, on media made by the ffmpeg tool.

#include "metadata/wav/WavReading.h"
#include "platform/Log.h"
#include "platform/audio/AudioFile.h"
#include "platform/id3/Id3Tag.h"
#include "platform/index/MetadataIndex.h"
#include "platform/media/FallbackReaders.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::makeClip;
using testsupport::makePicture;

namespace {

// Returns the last match when an identifier occurs more than once, and an empty string when it
// does not occur, so a missing item and an empty one look the same to the caller.
QString valueOf(const media::MetadataItemList &items, const char *identifier) {
    QString value;
    for (const media::MetadataItem &i : items) {
        if (i.identifier() == QLatin1String(identifier))
            value = i.stringValue();
    }
    return value;
}

// A file that cannot be opened gives an empty array, so the failure shows up in the comparison
// that uses the result.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Id3Tag, WritesOneVersion3TagThatOtherReadersRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    // The clip starts with a version 2.4 tag, a genre and an ID3v1 tag. All three are old content
    // that the write below has to remove.
    ASSERT_TRUE(makeClip(path, {QStringLiteral("-id3v2_version"), QStringLiteral("4"),
                                QStringLiteral("-write_id3v1"), QStringLiteral("1"),
                                QStringLiteral("-metadata"), QStringLiteral("genre=Rock")}));
    // ID3v1 occupies the last 128 bytes and starts with "TAG". Without this check, the later one
    // that it is gone would also pass on a file that never had it.
    ASSERT_TRUE(readAll(path).right(128).startsWith("TAG"));
    const QString title = QStringLiteral("Ünïcødé ☃ title");
    QByteArray picture;
    {
        const QString png = dir.filePath(QStringLiteral("cover.png"));
        ASSERT_TRUE(makePicture(png));
        picture = readAll(png);
    }
    QString error;
    // The track frame is given a word in place of a number, and it must come back unchanged: the
    // writer and the reader treat it as plain text.
    ASSERT_TRUE(id3::writeTag(path,
                              {id3::Frame::textFrame("TIT2", title),
                               id3::Frame::textFrame("TRCK", QStringLiteral("Various")),
                               id3::Frame::pictureFrame(picture)},
                              &error))
        << error.toStdString();

    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith(QByteArray("ID3\x03\x00\x00", 6))); // 2.3.0, no unsync
    EXPECT_FALSE(bytes.right(128).startsWith("TAG"));                // ID3v1 gone

    const auto tag = id3::readTag(path, &error);
    ASSERT_TRUE(tag) << error.toStdString();
    EXPECT_EQ(tag->majorVersion, 3);
    // Exactly the three frames just written, in the same order. The genre from the first tag is
    // gone, so the write replaces the tag and does not merge into it.
    ASSERT_EQ(tag->frames.size(), 3);
    EXPECT_EQ(tag->frames[0].text, title);
    EXPECT_EQ(tag->frames[1].text, "Various");
    EXPECT_EQ(tag->frames[2].data, picture);
    // Type 3 is the front cover in ID3. It was not passed above, so pictureFrame sets it.
    EXPECT_EQ(tag->frames[2].pictureType, 3);

    // Only the comparison with an outside reader needs this tool, so the skip comes after the
    // checks that do not.
    if (!testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe missing";
    // Both title and genre are asked for, and the output must be the title line alone. A genre
    // left over from the old tag would add a second line and fail the comparison.
    const auto probe = testsupport::run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("format_tags=title,genre"), QStringLiteral("-of"),
         QStringLiteral("default=nw=1"), path});
    EXPECT_EQ(QString::fromUtf8(probe.out).trimmed(), QStringLiteral("TAG:title=") + title);
}

TEST(Id3Tag, ReadsVersion4TagsAsFfmpegWritesThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v4.mp3"));
    ASSERT_TRUE(makeClip(path, {QStringLiteral("-metadata"), QStringLiteral("title=Tïtle"),
                                QStringLiteral("-metadata"), QStringLiteral("artist=Ärtist"),
                                QStringLiteral("-metadata"), QStringLiteral("track=7")}));
    const auto asset = media::readOtherAsset(path, nullptr);
    ASSERT_TRUE(asset);
    EXPECT_EQ(valueOf(asset->metadata, "id3/TIT2"), "Tïtle");
    EXPECT_EQ(valueOf(asset->metadata, "id3/TPE1"), "Ärtist");
    EXPECT_EQ(valueOf(asset->metadata, "id3/TRCK"), "7");
    EXPECT_NEAR(asset->duration, 1.0, 0.2); // the encoder adds padding
    // first() needs a list that is not empty, so this has to be an assertion that ends the test.
    ASSERT_FALSE(asset->tracks.isEmpty());
    EXPECT_EQ(asset->tracks.first().mediaType, media::MediaType::Audio);
}

TEST(Id3Tag, TruncatedAndHostileTagsFailAlone) {
    // The tag claims 0x20 = 32 bytes. The frame in it claims 0x7f 0x7f, which at seven bits per
    // byte is 127 * 128 + 127 = 16383. The header is still sound, so the tag is returned, just
    // without the frame.
    QByteArray tag("ID3\x04\x00\x00\x00\x00\x00\x20", 10);
    tag += QByteArray("TIT2\x00\x00\x7f\x7f\x00\x00\x03hello", 17); // frame larger than the tag
    const auto parsed = id3::parseTag(tag);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->frames.isEmpty());
    // Size bytes in an ID3v2 header must have their top bit clear. Four bytes of 0xff break that,
    // so no tag is returned at all, unlike the case above, where only the frame is lost.
    EXPECT_FALSE(id3::parseTag(QByteArray("ID3\x03\x00\x00\xff\xff\xff\xff", 10)));
}

TEST(MetadataIndex, AttributesFromTheProbeAndPresentOnlyWhenKnown) {
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("clip.mp4"));
    const QString silent = dir.filePath(QStringLiteral("silent.mp4"));
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(makeClip(movie, {QStringLiteral("-metadata"), QStringLiteral("album=Holiday")}));
    // This clip has a picture source only, so it has no sound track and no album.
    ASSERT_TRUE(testsupport::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"),
                                     QStringLiteral("-i"), QStringLiteral("testsrc=d=1:s=32x24"),
                                     QStringLiteral("-c:v"), QStringLiteral("libx264"), silent}));
    ASSERT_TRUE(makeClip(song, {QStringLiteral("-metadata"), QStringLiteral("date=2017")}));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();

    const auto m = MetadataIndex::attributes(movie);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value(MetadataIndex::Kind).toString(), "MPEG-4 video");
    EXPECT_EQ(m->value(MetadataIndex::PixelWidth).toInt(), 64);
    EXPECT_EQ(m->value(MetadataIndex::PixelHeight).toInt(), 48);
    EXPECT_NEAR(m->value(MetadataIndex::DurationSeconds).toDouble(), 1.0, 0.15);
    EXPECT_EQ(m->value(MetadataIndex::AudioSampleRate).toInt(), 8000);
    EXPECT_EQ(m->value(MetadataIndex::Album).toString(), "Holiday");
    EXPECT_EQ(m->value(MetadataIndex::DisplayName).toString(), "clip.mp4");

    const auto s = MetadataIndex::attributes(silent);
    ASSERT_TRUE(s);
    // Checked with contains because value() on a missing key also converts to 0. Unknown facts
    // have to be absent, so that a reader can tell them from a real zero.
    EXPECT_FALSE(s->contains(MetadataIndex::AudioSampleRate));
    EXPECT_FALSE(s->contains(MetadataIndex::AudioChannelCount));
    EXPECT_FALSE(s->contains(MetadataIndex::AudioBitRate));
    EXPECT_FALSE(s->contains(MetadataIndex::Album));

    const auto a = MetadataIndex::attributes(song);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value(MetadataIndex::Kind).toString(), "MP3 audio");
    EXPECT_EQ(a->value(MetadataIndex::AudioSampleRate).toInt(), 8000);
    EXPECT_EQ(a->value(MetadataIndex::AudioChannelCount).toInt(), 1);
    EXPECT_GT(a->value(MetadataIndex::AudioBitRate).toLongLong(), 0);
    // Only a date was written; the year is stored as a number under its own key.
    EXPECT_EQ(a->value(MetadataIndex::RecordingYear).toInt(), 2017);
    EXPECT_FALSE(a->contains(MetadataIndex::PixelWidth));

    const auto t = MetadataIndex::attributes(text);
    ASSERT_TRUE(t);
    // A file that is no media still has an entry with its kind and its size, the 5 bytes of
    // "hello", but no media facts.
    EXPECT_TRUE(t->contains(MetadataIndex::Kind));
    EXPECT_EQ(t->value(MetadataIndex::FSSize).toLongLong(), 5);
    EXPECT_FALSE(t->contains(MetadataIndex::DurationSeconds));

    // A missing file gives no map at all, which differs from the text file's map without media
    // facts.
    EXPECT_FALSE(MetadataIndex::attributes(dir.filePath(QStringLiteral("missing.mp4"))));

    // Raw AAC states no length: the index measures it from the frame headers.
    const QString raw = dir.filePath(QStringLiteral("raw.aac"));
    ASSERT_TRUE(makeClip(raw));
    const auto r = MetadataIndex::attributes(raw);
    ASSERT_TRUE(r);
    // One second at 8000 Hz is 8000 samples, which fill 8 AAC frames of 1024. With one more frame
    // of encoder delay that is 9 * 1024 / 8000 = 1.152 seconds, so the tolerance must be wider
    // than 0.15.
    EXPECT_NEAR(r->value(MetadataIndex::DurationSeconds).toDouble(), 1.0, 0.2);
    EXPECT_EQ(r->value(MetadataIndex::AudioSampleRate).toInt(), 8000);
    EXPECT_EQ(r->value(MetadataIndex::AudioChannelCount).toInt(), 1);
}

TEST(AudioFile, FlacInfoEntriesAndArtwork) {
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("cover.png"));
    const QString flac = dir.filePath(QStringLiteral("song.flac"));
    ASSERT_TRUE(makePicture(cover));
    // The sound and the picture come from two inputs, and attached_pic makes the picture cover
    // art. The date includes a time so that the year and the full date can be checked separately.
    ASSERT_TRUE(testsupport::ffmpeg({QStringLiteral("-f"),
                                     QStringLiteral("lavfi"),
                                     QStringLiteral("-i"),
                                     QStringLiteral("sine=d=1"),
                                     QStringLiteral("-i"),
                                     cover,
                                     QStringLiteral("-map"),
                                     QStringLiteral("0"),
                                     QStringLiteral("-map"),
                                     QStringLiteral("1"),
                                     QStringLiteral("-c:v"),
                                     QStringLiteral("png"),
                                     QStringLiteral("-disposition:v"),
                                     QStringLiteral("attached_pic"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("track=7"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("title=Flac Title"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("date=2018-03-04T05:06:07"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("composer=Bach"),
                                     flac}));
    const auto file = audio::AudioFile::open(flac);
    ASSERT_TRUE(file);
    const auto info = file->infoDictionary();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("track number"), "7");
    EXPECT_EQ(info->value("title"), "Flac Title");
    EXPECT_EQ(info->value("composer"), "Bach");
    EXPECT_EQ(info->value("recorded date"), "2018-03-04T05:06:07");
    // No year was written; it is the first part of the recorded date.
    EXPECT_EQ(info->value("year"), "2018");
    // The artwork is dereferenced on the next line, so a missing one must end the test here.
    ASSERT_TRUE(file->albumArtwork());
    EXPECT_EQ(*file->albumArtwork(), readAll(cover));

    Log::Capture log;
    // FLAC goes through the WAV reader here, and the record must agree with the dictionary read
    // above.
    const IKImageItemPtr record = metadata::wav::readWavFile(flac);
    EXPECT_EQ(record->trackNumber(), "7");
    EXPECT_EQ(record->fileAlbumArist(), QString());
    EXPECT_EQ(record->fileTitle(), "Flac Title");
    // The date is shown with a space where the tag has a T.
    EXPECT_EQ(record->shootDateStr(), "2018-03-04 05:06:07");
    EXPECT_FALSE(record->fileImage().isNull());
    // The file opens and has a cover, so neither of these two failures may be logged. The ID3
    // message is not checked here.
    EXPECT_FALSE(log.contains(QLatin1String(metadata::wav::PictureFailedMessage)));
    EXPECT_FALSE(log.contains(QLatin1String(metadata::wav::OpenFailedMessage)));
}

TEST(AudioFile, WavWithoutMetadataLogsTheIdAndPictureFailuresOnly) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("plain.wav"));
    // Drops the input's tags and keeps the muxer from writing its own, so the file holds sound and
    // nothing to read as a title.
    ASSERT_TRUE(makeClip(wav, {QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                               QStringLiteral("-fflags"), QStringLiteral("+bitexact")}));
    Log::Capture log;
    const IKImageItemPtr record = metadata::wav::readWavFile(wav);
    // Comparing the whole list fixes the number of messages and their order: the tag is tried
    // before the picture, and no other step may log a failure.
    EXPECT_EQ(log.lines(), QStringList({QLatin1String(metadata::wav::Id3TagFailedMessage),
                                        QLatin1String(metadata::wav::PictureFailedMessage)}));
    EXPECT_EQ(record->fileType(), "WAV audio");
    EXPECT_EQ(record->fileSampleRate(), "8000 Hz");
    EXPECT_EQ(record->fileduratStr(), "1s");
    EXPECT_TRUE(record->fileTitle().isEmpty());

    Log::Capture missing;
    const IKImageItemPtr gone = metadata::wav::readWavFile(dir.filePath("gone.wav"));
    // A file that is not there logs four messages in place of two, and the caller still gets a
    // record that carries the file name, not a null one.
    EXPECT_EQ(missing.lines().size(), 4);
    EXPECT_EQ(gone->fileName(), "gone.wav");
}

TEST(OtherAssets, AiffCafAndOggItems) {
    QTemporaryDir dir;
    const QString aiff = dir.filePath(QStringLiteral("song.aiff"));
    const QString caf = dir.filePath(QStringLiteral("song.caf"));
    const QString ogg = dir.filePath(QStringLiteral("song.ogg"));
    // Artist and author have different values so that the checks show which one ends up as the
    // artist: the author for AIFF, the artist for CAF.
    const QStringList tags{QStringLiteral("-metadata"), QStringLiteral("title=Chunk Title"),
                           QStringLiteral("-metadata"), QStringLiteral("artist=Chunk Artist"),
                           QStringLiteral("-metadata"), QStringLiteral("author=Chunk Author"),
                           QStringLiteral("-metadata"), QStringLiteral("comment=Notes"),
                           QStringLiteral("-metadata"), QStringLiteral("track=7")};
    ASSERT_TRUE(makeClip(aiff, tags));
    ASSERT_TRUE(makeClip(caf, tags));
    ASSERT_TRUE(makeClip(ogg, tags));

    const auto a = media::readOtherAsset(aiff, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(valueOf(a->metadata, "caaf/info-title"), "Chunk Title");
    EXPECT_EQ(valueOf(a->metadata, "caaf/info-artist"), "Chunk Author"); // AUTH chunk
    EXPECT_EQ(valueOf(a->metadata, "caaf/info-comments"), "Notes");
    // The sound is stored as plain samples here, with no encoder padding, so the tolerance can be
    // tighter than the 0.2 used for MP3.
    EXPECT_NEAR(a->duration, 1.0, 0.05);

    const auto c = media::readOtherAsset(caf, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(valueOf(c->metadata, "caaf/info-title"), "Chunk Title");
    EXPECT_EQ(valueOf(c->metadata, "caaf/info-artist"), "Chunk Artist");
    // FFmpeg names the entry after its own tag rather than the format's "track number".
    EXPECT_EQ(valueOf(c->metadata, "caaf/info-track"), "7");
    EXPECT_NEAR(c->duration, 1.0, 0.05);

    const auto o = media::readOtherAsset(ogg, nullptr);
    ASSERT_TRUE(o);
    // The %A9 is the percent-encoded first byte of the iTunes title key. Ogg comments thus come
    // out under the same identifiers as iTunes metadata.
    EXPECT_EQ(valueOf(o->metadata, "itsk/%A9nam"), "Chunk Title");
    EXPECT_EQ(valueOf(o->metadata, "itsk/trkn"), "7");

    QString error;
    // A file that is missing gives no asset, and the reason is written to the string passed in;
    // the calls above pass null because they do not need it.
    EXPECT_FALSE(media::readOtherAsset(dir.filePath(QStringLiteral("none.ogg")), &error));
    EXPECT_FALSE(error.isEmpty());
}

#include "platform/media/AudioChunkReader.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// Most significant byte first, the order of chunk sizes in AIFF and of frame sizes in ID3v2.3: 3
// becomes 00 00 00 03.
QByteArray be32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Takes a signed value because the size of a CAF chunk is signed, which lets the test below write
// a negative one.
QByteArray be64(qint64 value) {
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// QBuffer takes a pointer to an array it may modify and does not copy the data. The local copy
// therefore has to be declared before the buffer, so that it outlives it.
media::MetadataItemList aiffItems(const QByteArray &bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return media::readAiffChunkItems(buffer);
}

// The CAF counterpart of aiffItems, with the same need for a copy that outlives the buffer.
media::MetadataItemList cafItems(const QByteArray &bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return media::readCafChunkItems(buffer);
}

} // namespace

TEST(AudioChunks, HostileSizesEndTheWalkWithoutReadingPastTheEnd) {
    // The form claims 100 bytes although far fewer follow in each case below, so the walk has to
    // end at the real end of the data and not at the claimed one.
    const QByteArray form = QByteArray("FORM") + be32(100) + "AIFF";
    // A good NAME chunk (odd size, padded), then one that claims more bytes than remain.
    const QByteArray good = form + "NAME" + be32(3) + QByteArray("Abc\0", 4);
    EXPECT_EQ(valueOf(aiffItems(good), "caaf/info-title"), "Abc");
    // The second chunk claims about two gigabytes and has 5 bytes. It is dropped, and the title
    // read before it stays.
    const auto truncated = aiffItems(good + "ANNO" + be32(0x7fffffff) + "short");
    ASSERT_EQ(truncated.size(), 1);
    EXPECT_EQ(valueOf(truncated, "caaf/info-title"), "Abc");
    // Four bytes are too few for the 12-byte form header, and the next case is a complete header
    // of another format. Both give an empty list.
    EXPECT_TRUE(aiffItems("FORM").isEmpty());
    EXPECT_TRUE(aiffItems(QByteArray("RIFF") + be32(4) + "WAVE").isEmpty());

    // The file header is the type, version 1 and flags of 0, together 8 bytes; the chunks follow
    // directly.
    const QByteArray caf = QByteArray("caff") + QByteArray("\x00\x01\x00\x00", 4);
    // The info chunk is a count followed by keys and values, each ended by a zero byte. The 24
    // bytes are 6 for "title", 5 for "Song" and 13 for "track number", and the final 7 is left
    // without its zero byte.
    const QByteArray info = be32(2) + QByteArray("title\0Song\0track number\0", 24) + "7";
    const auto items = cafItems(caf + "info" + be64(info.size()) + info);
    EXPECT_EQ(valueOf(items, "caaf/info-title"), "Song");
    EXPECT_EQ(valueOf(items, "caaf/info-track%20number"), "7"); // unterminated last value
    // The entries are the valid ones from above, and only the size is wrong: negative here, beyond
    // the end of the data in the next line. In both cases the chunk is not read, not even in part.
    EXPECT_TRUE(cafItems(caf + "info" + be64(-5) + info).isEmpty());
    EXPECT_TRUE(cafItems(caf + "info" + be64(1000) + info).isEmpty());
    // A count larger than the entries present reads only what is there.
    const QByteArray lying = be32(1000000) + QByteArray("title\0Song\0", 11);
    EXPECT_EQ(cafItems(caf + "info" + be64(lying.size()) + lying).size(), 1);
}

namespace {

// Builds the 10-byte tag header. The size counts what follows the header and is written as four
// groups of seven bits, highest first, so that no size byte has its top bit set: 300 is 2 * 128 +
// 44 and becomes 00 00 02 2c.
QByteArray id3Header(char version, quint32 size, char flags = 0) {
    QByteArray tag("ID3", 3);
    tag.append(version).append('\0').append(flags);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(static_cast<char>((size >> shift) & 0x7f));
    return tag;
}

// Builds a version 2.3 frame: the name, the size of the body as a plain 32-bit number, a status
// byte of 0 and the format byte. Unlike the tag header, this size is not split into groups of
// seven bits. Bit 0x80 of the format byte marks a compressed body.
QByteArray frame23(const char *id, const QByteArray &body, char format = 0) {
    return QByteArray(id, 4) + be32(static_cast<quint32>(body.size())) + QByteArray(1, '\0') +
           QByteArray(1, format) + body;
}

} // namespace

TEST(Id3Tag, OlderVersionsAndCompressedFrames) {
    // Version 2.2: three-letter frames, three-byte sizes, mapped to their version 2.3 names.
    const QByteArray tt2 = QByteArray("TT2\x00\x00\x06\x00Title", 12);
    // The size 0x0a = 10 covers the encoding byte, the three letters of the image format, the
    // picture type 3, the empty description's zero byte and four bytes of data. Version 2.2 names
    // the format with three letters, which the parser has to turn into a MIME type.
    const QByteArray pic = QByteArray("PIC\x00\x00\x0a\x00PNG\x03\x00\x89PNG", 16);
    const auto v22 = id3::parseTag(id3Header(2, tt2.size() + pic.size()) + tt2 + pic);
    ASSERT_TRUE(v22);
    ASSERT_EQ(v22->frames.size(), 2);
    EXPECT_EQ(v22->frames[0].id, "TIT2");
    EXPECT_EQ(v22->frames[0].text, "Title");
    EXPECT_EQ(v22->frames[1].id, "APIC");
    EXPECT_EQ(v22->frames[1].mimeType, "image/png");
    EXPECT_EQ(v22->frames[1].data, QByteArray("\x89PNG"));

    // Version 2.3 with a compressed frame (its body is the size and a zlib stream, which is what
    // qCompress makes) and UTF-16 text with a little-endian byte order mark.
    const QByteArray text = QByteArray("\x01\xff\xfe", 3) + QByteArray("T\0i\0t\0", 6);
    // Only the first frame is compressed, so the second also shows that the parser finds the next
    // frame from the stored size and not from the unpacked one. Its literal is split because A is
    // a hex digit and would be read as part of the escape before it.
    const QByteArray frames =
        frame23("TIT2", qCompress(text), '\x80') + frame23("TPE1", QByteArray("\x00"
                                                                              "Artist",
                                                                              7));
    const auto v23 = id3::parseTag(id3Header(3, frames.size()) + frames);
    ASSERT_TRUE(v23);
    ASSERT_EQ(v23->frames.size(), 2);
    EXPECT_EQ(v23->frames[0].text, "Tit");
    EXPECT_EQ(v23->frames[1].text, "Artist");
}

TEST(Id3Tag, DamagedTagsEndWithoutHangsOrHugeAllocations) {
    // Found by fuzzing id3lib: a compressed frame that claims four gigabytes, one whose zlib
    // stream is damaged, and a text frame with an odd number of UTF-16 bytes.
    const QByteArray huge =
        frame23("TIT2", be32(0xfffffff0) + QByteArray("\x78\x9c\x00", 3), '\x80');
    // Announces 100 unpacked bytes, then gives a valid zlib header followed by data that does not
    // unpack.
    const QByteArray damaged =
        frame23("TIT2", be32(100) + QByteArray("\x78\x9cgarbage", 9), '\x80');
    // After the byte order mark come one whole character and half of another. Read as version 2.3,
    // the piece behind it is a frame that claims 0x1009 = 4105 bytes when 5 are left.
    const QByteArray odd = frame23("TIT2", QByteArray("\x01\xff\xfeT\x00i", 6)) +
                           QByteArray("CDM\x00\x00\x00\x10\x09\x00\x01\x97\xc8\xa9\x01\x90", 15);
    for (const QByteArray &frames : {huge, damaged, odd}) {
        const auto tag = id3::parseTag(id3Header(3, frames.size()) + frames);
        // Damage inside a frame must not make the parser refuse the whole tag.
        ASSERT_TRUE(tag);
        // Dropping the damaged frame and keeping what can be read both pass. The limit of 2 rules
        // out text made from the claimed sizes or from bytes beyond the frame.
        for (const id3::Frame &f : tag->frames)
            EXPECT_LE(f.text.size(), 2);
    }
}
