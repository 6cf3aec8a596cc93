/*
 * Feeds fixed extensions, numbers and hand-built byte strings to the media kind functions, and
 * sets fields on a media item record, then compares what comes back. The extension lists answer
 * with an index, or -1 for no entry, so some tests pin an exact position and others only ask for
 * membership. Content recognition takes the first bytes of a file and, where these are an ID3 tag,
 * the bytes that follow the tag. The tests share no changing state: each record is built inside
 * the test that uses it.
 */
#include "core/MediaKinds.h"
#include "core/IKImageItem.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace MediaKinds;

namespace {

// The length is passed because the samples hold zero bytes: a QByteArray made from the bare
// pointer would end at the first one, leaving a sample that starts with \0 empty. It must match
// the literal, since that many bytes are copied whatever they are.
QByteArray b(const char *text, int length) {
    return QByteArray(text, length);
}

} // namespace

TEST(ExtensionLists, IgnoreLetterCase) {
    for (const char *ext : {"mp4", "Mp4", "MP4"})
        EXPECT_GE(videoExtensionIndex(QString::fromLatin1(ext)), 0) << ext;
    EXPECT_GE(videoExtensionIndex(QStringLiteral("dvr-ms")), 0);
    // Exact positions are pinned here, so an entry put into the audio list ahead of mp3 breaks
    // this test.
    EXPECT_EQ(audioExtensionIndex(QStringLiteral("mp3")), 38);
    EXPECT_EQ(audioExtensionIndex(QStringLiteral("opus")), 0);
}

TEST(ExtensionLists, MissingExtensionIsInNoList) {
    // An empty string stands for a missing extension and must match no entry, so that a path
    // without a dot, such as README below, is not taken for media.
    EXPECT_EQ(videoExtensionIndex({}), -1);
    EXPECT_EQ(audioExtensionIndex({}), -1);
    EXPECT_FALSE(isVideoPath(QStringLiteral("/tmp/README")));
    EXPECT_FALSE(isAudioPath(QStringLiteral("/tmp/notes.txt")));
    EXPECT_TRUE(isVideoPath(QStringLiteral("/tmp/clip.MOV")));
}

TEST(ExtensionLists, FirstEntryWinsAndRawPhotosArePictures) {
    // CDR stands twice in the picture list: the first index is returned.
    EXPECT_EQ(pictureExtensionIndex(QStringLiteral("cdr")), 17);
    // A raw photo extension belongs in both lists: raw is a further mark on a picture, not a kind
    // beside it. The jpg check shows that the reverse does not hold.
    for (const char *raw : {"DNG", "CR2", "MOS", "3FR", "RW2", "RAW", "MRW", "RAF", "ORF"}) {
        EXPECT_GE(rawPhotoExtensionIndex(QString::fromLatin1(raw)), 0) << raw;
        EXPECT_GE(pictureExtensionIndex(QString::fromLatin1(raw)), 0) << raw;
    }
    EXPECT_EQ(rawPhotoExtensionIndex(QStringLiteral("jpg")), -1);
}

TEST(ExtensionLists, VideoAudioAndPictureListsShareNoEntry) {
    for (const char *ext : {"mp4", "mov", "wav", "mp3", "png", "jpg", "mxf", "flac"}) {
        const QString e = QString::fromLatin1(ext);
        // Each comparison counts as 0 or 1, so the sum is the number of lists that hold the
        // extension: 0 would mean it is missing, 2 that its kind is ambiguous.
        const int lists = (videoExtensionIndex(e) >= 0) + (audioExtensionIndex(e) >= 0) +
                          (pictureExtensionIndex(e) >= 0);
        EXPECT_EQ(lists, 1) << ext;
    }
}

struct SizeCase {
    std::uint64_t bytes;
    const char *text;
};
// The unit is chosen from the byte count before rounding, so 999999 is still in KB: 999.999 rounds
// to "1000.00 KB" and not to "1.00 MB".
constexpr SizeCase kSizes[] = {
    {0, "0 bytes"},          {999, "999 bytes"},         {1000, "1.00 KB"},
    {999999, "1000.00 KB"},  {1000000, "1.00 MB"},       {999999999, "1000.00 MB"},
    {1000000000, "1.00 GB"}, {1000000000000, "1.00 TB"}, {1500, "1.50 KB"},
};

TEST(SizeText, UsesDecimalUnits) {
    for (const auto &c : kSizes)
        EXPECT_EQ(formatSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(SizeText, ParsesBackToBytes) {
    struct ParseCase {
        const char *text;
        std::uint64_t bytes;
    };
    // These texts hold their value exactly in two decimals. Others lose bytes on the way: 999999
    // is shown as "1000.00 KB", which no longer tells it from 1000000. An empty text counts as 0.
    constexpr ParseCase kParses[] = {
        {"999 bytes", 999},      {"1.50 KB", 1500},          {"1.50 MB", 1500000}, {"", 0},
        {"2.00 GB", 2000000000}, {"1.00 TB", 1000000000000},
    };
    for (const auto &c : kParses)
        EXPECT_EQ(sizeFromText(QString::fromLatin1(c.text)), c.bytes) << c.text;
    // Sizes sort by their value in bytes, not by the number shown.
    EXPECT_LT(sizeFromText(QStringLiteral("999 bytes")), sizeFromText(QStringLiteral("1.50 KB")));
}

TEST(DurationText, BoundariesOfEachForm) {
    struct DurationCase {
        int seconds;
        const char *text;
    };
    // Minutes appear from 60 seconds and hours from 3600, and once a larger unit is shown the
    // smaller ones stay, even at zero and without padding: 3661 is 3600 + 60 + 1, so "1h:1m:1s".
    constexpr DurationCase kDurations[] = {
        {0, "0s"},          {59, "59s"},        {60, "1m:0s"},      {3599, "59m:59s"},
        {3600, "1h:0m:0s"}, {3661, "1h:1m:1s"}, {3723, "1h:2m:3s"},
    };
    for (const auto &c : kDurations)
        EXPECT_EQ(formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(DurationText, TheWindowReadsLengthsAsAClock) {
    struct DurationCase {
        int seconds;
        const char *text;
    };
    // Minutes are always shown, but padded only behind an hour: 90 is "1:30", while 3723 = 3600 +
    // 2 * 60 + 3 is "1:02:03".
    constexpr DurationCase kDurations[] = {
        {0, "0:00"},       {5, "0:05"},       {90, "1:30"},        {3599, "59:59"},
        {3600, "1:00:00"}, {3723, "1:02:03"}, {36000, "10:00:00"},
    };
    for (const auto &c : kDurations)
        EXPECT_EQ(clockDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // A record without a length shows none rather than "0:00".
    EXPECT_TRUE(shownDuration(QString(), 0).isEmpty());
    // The result has the clock form and not that of the recorded text, and the 0.4 seconds are
    // left out.
    EXPECT_EQ(shownDuration(QStringLiteral("1m:30s"), 90.4), QStringLiteral("1:30"));
}

TEST(MediaItemRecord, NewRecordIsAnImage) {
    IKImageItem item;
    EXPECT_EQ(item.fileType(), QStringLiteral("Image"));
    EXPECT_EQ(item.imageRepresentationType(),
              ImageRepresentationType::IKImageBrowserPathRepresentationType);
    EXPECT_TRUE(item.fileMetaArray().isEmpty());
    EXPECT_EQ(item.fileduration(), 0);
    EXPECT_FALSE(item.bhasCopy());
    // The representation type follows the file type with no further call: "Movie" gives the
    // QuickTime one, and a more precise name such as "MPEG-4 video" gives Quick Look.
    item.setFileType(QStringLiteral("Movie"));
    EXPECT_EQ(item.imageRepresentationType(),
              ImageRepresentationType::IKImageBrowserQTMoviePathRepresentationType);
    item.setFileType(QStringLiteral("MPEG-4 video"));
    EXPECT_EQ(item.imageRepresentationType(),
              ImageRepresentationType::IKImageBrowserQuickLookPathRepresentationType);
}

TEST(MediaItemRecord, BrowserQueriesFollowPathAndName) {
    IKImageItem item;
    item.setFilePath(QStringLiteral("/a/b/clip.mov"));
    item.setFileName(QStringLiteral("clip.mov"));
    // The path serves as identity and as representation, so two records with the same path have
    // the same UID.
    EXPECT_EQ(item.imageUID(), QStringLiteral("/a/b/clip.mov"));
    EXPECT_EQ(item.imageRepresentation(), QStringLiteral("/a/b/clip.mov"));
    EXPECT_EQ(item.imageTitle(), QStringLiteral("clip.mov"));
}

TEST(ContentSniff, NamesWhatTheBytesAre) {
    struct Case {
        QByteArray head;
        // Stays empty where the head holds no ID3 tag, and in the row where nothing follows the
        // tag.
        QByteArray afterId3;
        MediaKinds::Content content;
    };
    // An ID3 tag alone decides nothing: the same ten-byte head gives Mp3, Flac or Adts by what
    // follows it, and Unknown when nothing does. RIFF and FORM are likewise settled by the four
    // letters at offset 8. Some literals are split because a hex escape takes every hex digit
    // after it: \x18 would swallow the f of ftyp.
    const Case kCases[] = {
        {b("\0\0\0\x18"
           "ftypM4A \0\0\0\0",
           16),
         {},
         MediaKinds::Content::Mpeg4},
        {b("\0\0\0\x14"
           "ftypqt  ",
           12),
         {},
         MediaKinds::Content::Mpeg4},
        {b("\0\0\0\x08"
           "wide\0\0\0\x10mdat",
           16),
         {},
         MediaKinds::Content::Mpeg4},
        {b("ID3\x03\0\0\0\0\0\x10", 10), b("\xFF\xFB\x90\x64", 4), MediaKinds::Content::Mp3},
        {b("ID3\x03\0\0\0\0\0\x10", 10), b("fLaC", 4), MediaKinds::Content::Flac},
        {b("ID3\x03\0\0\0\0\0\x10", 10), b("\xFF\xF1\x50\x80", 4), MediaKinds::Content::Adts},
        {b("ID3\x03\0\0\0\0\0\x10", 10), {}, MediaKinds::Content::Unknown},
        {b("\xFF\xFB\x90\x64", 4), {}, MediaKinds::Content::Mp3},
        {b("\xFF\xF1\x50\x80", 4), {}, MediaKinds::Content::Adts},
        {b("RIFF\x24\0\0\0WAVEfmt ", 16), {}, MediaKinds::Content::Wave},
        {b("RIFF\x24\0\0\0AVI LIST", 16), {}, MediaKinds::Content::Avi},
        {b("FORM\0\0\0\x20"
           "AIFF",
           12),
         {},
         MediaKinds::Content::Aiff},
        {b("FORM\0\0\0\x20"
           "AIFC",
           12),
         {},
         MediaKinds::Content::Aiff},
        {b("fLaC\0\0\0\x22", 8), {}, MediaKinds::Content::Flac},
        {b("OggS\0\x02", 6), {}, MediaKinds::Content::Ogg},
        {b("\x1A\x45\xDF\xA3\x01", 5), {}, MediaKinds::Content::Matroska},
        {b("\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01", 12), {}, MediaKinds::Content::Mxf},
        {b("caff\0\x01", 6), {}, MediaKinds::Content::Caf},
        {b("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), {}, MediaKinds::Content::Asf},
        {b("\0\0\x01\xBA\x44", 5), {}, MediaKinds::Content::MpegProgramStream},
        {b("just some text", 14), {}, MediaKinds::Content::Unknown},
        {{}, {}, MediaKinds::Content::Unknown},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(MediaKinds::classifyBytes(c.head, c.afterId3), c.content)
            << c.head.toHex().constData();

    // A transport stream is recognised by a 0x47 at the start of its 188-byte packets, here at
    // offsets 0, 188 and 376; the rest of the 565 bytes is zero.
    QByteArray transport(188 * 3 + 1, '\0');
    for (int i = 0; i < 3; ++i)
        transport[188 * i] = 0x47;
    EXPECT_EQ(MediaKinds::classifyBytes(transport), MediaKinds::Content::MpegTransportStream);

    // Only recognised content can contradict an extension. Unknown content fits any name tried
    // here, so a format the sniffer does not know is not taken for mislabelled.
    EXPECT_TRUE(MediaKinds::contentFitsExtension(MediaKinds::Content::Mpeg4, "M4A"));
    EXPECT_FALSE(MediaKinds::contentFitsExtension(MediaKinds::Content::Mpeg4, "wav"));
    EXPECT_TRUE(MediaKinds::contentFitsExtension(MediaKinds::Content::Unknown, "wav"));
}
