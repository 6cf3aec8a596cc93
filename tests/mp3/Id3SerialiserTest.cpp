#include "metadata/mp3/Mp3TagEdit.h"
#include "platform/id3/Id3Tag.h"
#include "platform/id3/Id3Writer.h"

#include <gtest/gtest.h>

// The ID3v2.3 serialiser on hand-made tags whose frames no tagger of the test machine writes:
// flags, groups, encryption, ID3v2.4 chapters with UTF-8 sub-frames, an ID3v2.2 picture with a
// broken image format (found by fuzz_id3_writer).
namespace {

QByteArray synchsafe(quint32 n) {
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        out[i] = static_cast<char>(n & 0x7f);
    return out;
}

QByteArray bigEndian(quint32 n, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((n >> (8 * i)) & 0xff));
    return out;
}

QByteArray tag(int version, const QByteArray &frames) {
    return QByteArray("ID3") + char(version) + QByteArray(2, '\0') + synchsafe(frames.size()) +
           frames;
}

QByteArray frame(int version, const QByteArray &id, const QByteArray &body, quint8 status = 0,
                 quint8 format = 0) {
    if (version == 2)
        return id + bigEndian(body.size(), 3) + body;
    return id + (version == 4 ? synchsafe(body.size()) : bigEndian(body.size(), 4)) + char(status) +
           char(format) + body;
}

struct SerialiserCase {
    const char *name;
    QByteArray source;
    QByteArray expectedFrame; // bytes the version 2.3 tag must hold
};

} // namespace

TEST(Id3Serialiser, KeepsFlagsGroupsAndOpaqueFramesAndWritesTheSameTagAgain) {
    const QByteArray utf8Title = frame(4, "TIT2", QByteArray("\x03") + "Kapitel ✓");
    const QByteArray chapterHead = QByteArray("ch1\0", 4) + bigEndian(0, 4) + bigEndian(500, 4) +
                                   bigEndian(0xffffffff, 4) + bigEndian(0xffffffff, 4);
    const SerialiserCase cases[] = {
        // Read only (status 0x20) and grouped (group 7): both kept, in version 2.3 form.
        {"flags v2.3", tag(3, frame(3, "PRIV", QByteArray("\x07owner\0data", 11), 0x20, 0x20)),
         frame(3, "PRIV", QByteArray("\x07owner\0data", 11), 0x20, 0x20)},
        {"flags v2.4", tag(4, frame(4, "PRIV", QByteArray("\x07owner\0data", 11), 0x10, 0x40)),
         frame(3, "PRIV", QByteArray("\x07owner\0data", 11), 0x20, 0x20)},
        // Encrypted (method 0x80): the data as stored.
        {"encrypted v2.4", tag(4, frame(4, "TIT2", QByteArray("\x80secret"), 0, 0x04)),
         frame(3, "TIT2", QByteArray("\x80secret"), 0, 0x40)},
        // A chapter of an ID3v2.4 tag: its sub-frame in version 2.3 form, the text as UTF-16.
        {"chapter v2.4", tag(4, frame(4, "CHAP", chapterHead + utf8Title)),
         frame(3, "CHAP",
               chapterHead +
                   frame(3, "TIT2",
                         QByteArray("\x01") + QByteArray("\xff\xfe"
                                                         "K\0a\0p\0i\0t\0e\0l\0 \0\x13\x27",
                                                         20)))},
        {"picture v2.2", tag(2, frame(2, "PIC", QByteArray("\0\0\0\0\x03\0data", 10))),
         frame(3, "APIC", QByteArray("\0\0\x03\0data", 8))},
    };
    for (const SerialiserCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = id3::parseTag(c.source, nullptr, true);
        ASSERT_TRUE(parsed);
        ASSERT_TRUE(parsed->damage.isEmpty()) << parsed->damage.toStdString();
        QString error;
        const auto edited = metadata::mp3::editedTag(parsed, {}, {}, {}, {}, &error);
        ASSERT_TRUE(edited) << error.toStdString();
        const auto written = id3::serializeVersion3(edited->frames, &error);
        ASSERT_TRUE(written) << error.toStdString();
        EXPECT_TRUE(written->startsWith(QByteArray("ID3\x03\0\0", 6)));
        EXPECT_TRUE(written->contains(c.expectedFrame)) << written->toHex().constData();
        const auto back = id3::parseTag(*written, nullptr, true);
        ASSERT_TRUE(back && back->damage.isEmpty());
        EXPECT_EQ(id3::serializeVersion3(back->frames), written);
    }
}
