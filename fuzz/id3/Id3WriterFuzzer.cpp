// The MP3 writer's path on one input taken as a whole file: the tags are found, the front tag
// read, a few fields edited, the ID3v2.3 tag serialised and read back. What the writer would
// refuse is skipped; what it would write must read back whole, with the edits, as version 2.3.
// The input is also tried behind an ID3v2.2, 2.3 and 2.4 header so that the fuzzer reaches the
// frames without finding a valid header first.

#include "metadata/mp3/Mp3TagEdit.h"
#include "platform/id3/ApeTag.h"
#include "platform/id3/Id3File.h"
#include "platform/id3/Id3Writer.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray behindHeader(const QByteArray &frames, char version) {
    QByteArray tag("ID3", 3);
    tag.append(version).append('\0').append('\0');
    const auto size = static_cast<quint32>(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(static_cast<char>((size >> shift) & 0x7f));
    return tag + frames;
}

#define check(condition) checkAt(condition, #condition)
void checkAt(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

void writeAndReadBack(const QByteArray &file, const metadata::mp3::TagEdit &edit) {
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const std::optional<id3::FileLayout> layout = id3::readFileLayout(buffer, &error);
    if (!layout)
        return;
    check(layout->audioStart <= layout->audioEnd && layout->audioEnd <= layout->size);
    std::optional<id3::Tag> front;
    if (layout->frontTagSize > 0) {
        front = id3::parseTag(file.left(layout->frontTagSize), &error, true);
        if (!front || !front->damage.isEmpty())
            return; // refused
    }
    const auto edited =
        metadata::mp3::editedTag(front, {}, layout->id3v1, layout->lyrics, edit, &error);
    if (!edited)
        return;
    const auto tag = id3::serializeVersion3(edited->frames, &error);
    if (!tag)
        return;
    if (tag->isEmpty()) {
        check(edited->frames.isEmpty());
        return;
    }
    const auto back = id3::parseTag(*tag, &error, true);
    check(back && back->damage.isEmpty() && back->majorVersion == 3);
    check(metadata::mp3::missingEdit(back->frames, *edited, edit).isEmpty());
    // Written again, the tag comes out the same.
    const auto again = id3::serializeVersion3(back->frames, &error);
    check(again && again->size() == tag->size());
}

// The input as the items of an APEv2 tag, a footer after them: edited items read back edited.
void editApeItems(const QByteArray &items, quint8 count) {
    QByteArray block = items + QByteArray("APETAGEX\xd0\x07\0\0", 12);
    const quint32 size = static_cast<quint32>(items.size() + 32);
    for (int i = 0; i < 4; ++i)
        block.append(static_cast<char>((size >> (8 * i)) & 0xff));
    block += QByteArray(1, static_cast<char>(count)) + QByteArray(15, '\0');
    const bool hadTitle = id3::apeItemText(block, QStringLiteral("title")).has_value();
    const auto edited = id3::apeWithItems(block, {{QStringLiteral("Title"), QStringLiteral("X ✓")},
                                                  {QStringLiteral("Artist"), QString()}});
    if (!edited)
        return;
    check(!hadTitle || id3::apeItemText(*edited, QStringLiteral("TITLE")) == QStringLiteral("X ✓"));
    check(!id3::apeItemText(*edited, QStringLiteral("artist")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    metadata::mp3::TagEdit edit;
    edit.frames = {{"TIT2", QStringLiteral("Title ✓")},
                   {"COMM", QStringLiteral("Comment")},
                   {"TPE1", QString()},
                   {"TPE2", QStringLiteral("Various")},
                   {"TRCK", size % 2 ? QString() : QStringLiteral("3/12")}};
    edit.cover = metadata::mp3::CoverEdit{QByteArray("\x89PNG", 4), QStringLiteral("image/png")};
    writeAndReadBack(input, edit);
    writeAndReadBack(behindHeader(input, 2), edit);
    writeAndReadBack(behindHeader(input, 3), {});
    writeAndReadBack(behindHeader(input, 4), edit);
    editApeItems(input, size ? data[0] : 0);
    return 0;
}
