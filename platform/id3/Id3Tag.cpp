#include "platform/id3/Id3Tag.h"

#include "platform/id3/Id3File.h"
#include "platform/id3/Id3FrameReader.h"
#include "platform/id3/Id3Version3.h"
#include "platform/id3/Id3Writer.h"

#include <QFile>

#include <QSaveFile>

// Reading goes through our own frame reader (Id3FrameReader.cpp), writing through our own
// ID3v2.3 serialiser (Id3Writer.cpp). id3lib 3.8.3, used before, cannot read version 2.4 tags;
// on damaged tags it allocates what a frame header claims (gigabytes), crashes in its reader of
// compressed frames and loops forever in its UTF-16 text reader; and its frame set has no place
// for chapters, grouping, RVA2 or the owner of PRIV and UFID frames.
namespace id3 {
namespace {

constexpr qint64 kHeaderSize = 10;

} // namespace

Frame Frame::textFrame(const QByteArray &id, const QString &text) {
    Frame frame;
    frame.id = id;
    frame.text = text;
    return frame;
}

Frame Frame::pictureFrame(const QByteArray &pictureBytes, int pictureType) {
    Frame frame;
    frame.id = QByteArrayLiteral("APIC");
    frame.pictureType = pictureType;
    frame.data = pictureBytes;
    return frame;
}

qint64 tagSizeFromHeader(const QByteArray &header) {
    if (header.size() < kHeaderSize || !header.startsWith("ID3"))
        return 0;
    const auto byte = [&header](int i) { return static_cast<quint8>(header[i]); };
    if (byte(3) == 0xff || byte(4) == 0xff)
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (byte(i) & 0x80)
            return 0; // sizes are synchsafe: the top bit of each byte is clear
        size = (size << 7) | byte(i);
    }
    // A footer (ID3v2.4, flag 0x10) adds ten bytes.
    const qint64 footer = (byte(3) == 4 && (byte(5) & 0x10)) ? kHeaderSize : 0;
    return kHeaderSize + size + footer;
}

std::optional<Tag> parseTag(const QByteArray &bytes, QString *error, bool keepOpaque) {
    const qint64 size = tagSizeFromHeader(bytes);
    if (size == 0) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    return parseTagFrames(bytes.left(static_cast<qsizetype>(qMin<qint64>(size, bytes.size()))),
                          error, keepOpaque);
}

std::optional<Tag> readTag(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray header = file.read(kHeaderSize);
    const qint64 size = tagSizeFromHeader(header);
    if (size == 0) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    if (size > kMaxTagBytes || size > file.size()) {
        if (error)
            *error = QStringLiteral("ID3v2 tag larger than the file");
        return std::nullopt;
    }
    file.seek(0);
    return parseTag(file.read(size), error);
}

bool writeTag(const QString &path, const QList<Frame> &frames, QString *error) {
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QString why;
    const std::optional<FileLayout> layout = readFileLayout(file, &why);
    if (!layout)
        return fail(QStringLiteral("%1: %2").arg(path, why));
    const auto converted = framesForVersion3(frames, &why);
    const auto tag = converted ? serializeVersion3(*converted, &why) : std::nullopt;
    if (!tag)
        return fail(QStringLiteral("%1: %2").arg(path, why));
    if (!file.seek(layout->audioStart))
        return fail(file.errorString());
    const QByteArray audio = file.read(layout->audioSize());
    if (audio.size() != layout->audioSize())
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    file.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(*tag) != tag->size() ||
        out.write(audio) != audio.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    return true;
}

} // namespace id3
