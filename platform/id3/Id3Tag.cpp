#include "platform/id3/Id3Tag.h"

#include "platform/id3/Id3FrameReader.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <id3/field.h>
#include <id3/tag.h>

#include <memory>
#include <vector>

// Reading goes through our own frame reader (Id3FrameReader.cpp): id3lib 3.8.3 cannot read
// version 2.4 tags, and on damaged tags it allocates what a frame header claims (gigabytes),
// crashes in its reader of compressed frames and loops forever in its UTF-16 text reader.
// Writing builds the frames with id3lib, whose traps shape the rest of this file:
//  - UTF-16 text. Given host-order text, id3lib writes a little-endian byte order mark before
//    big-endian code units, so every other reader shows garbage; each code unit is swapped
//    before it is handed over.
//  - ID3_Tag::AddFrame copies the frame, and the copy deletes one of id3lib's own iterators
//    through the wrong type; frames are attached instead.
namespace id3 {
namespace {

constexpr qint64 kHeaderSize = 10;
// A tag larger than this is refused rather than read into memory.
constexpr qint64 kMaxTagSize = 64 * 1024 * 1024;

std::vector<unicode_t> toId3Unicode(const QString &text) {
    std::vector<unicode_t> units;
    units.reserve(static_cast<size_t>(text.size()) + 1);
    for (const QChar c : text)
        units.push_back(qToBigEndian<quint16>(c.unicode()));
    units.push_back(0);
    return units;
}

// id3lib's frame numbers by their four-character identifiers, built once.
const QHash<QByteArray, ID3_FrameID> &frameIds() {
    static const QHash<QByteArray, ID3_FrameID> ids = [] {
        QHash<QByteArray, ID3_FrameID> map;
        ID3_FrameInfo info;
        for (int id = 1; id < ID3FID_LASTFRAMEID; ++id) {
            const char *name = info.LongName(static_cast<ID3_FrameID>(id));
            if (name && *name)
                map.insert(QByteArray(name), static_cast<ID3_FrameID>(id));
        }
        return map;
    }();
    return ids;
}

void setTextField(ID3_Frame &frame, ID3_FieldID id, const QString &text, TextEncoding encoding) {
    ID3_Field *field = frame.GetField(id);
    if (!field)
        return;
    if (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian) {
        field->SetEncoding(ID3TE_UTF16);
        const std::vector<unicode_t> units = toId3Unicode(text);
        field->Set(units.data());
    } else {
        field->SetEncoding(ID3TE_ISO8859_1);
        field->Set(text.toLatin1().constData());
    }
}

bool fillId3libFrame(ID3_Frame &target, const Frame &frame, QString *error) {
    const auto id = frameIds().constFind(frame.id);
    if (id == frameIds().constEnd()) {
        if (error)
            *error = QStringLiteral("unknown ID3 frame %1").arg(QString::fromLatin1(frame.id));
        return false;
    }
    target.SetID(id.value());
    // Only the two encodings that ID3v2.3 knows are written.
    const TextEncoding encoding =
        frame.encoding == TextEncoding::Latin1 ? TextEncoding::Latin1 : TextEncoding::Utf16;
    if (ID3_Field *textEncoding = target.GetField(ID3FN_TEXTENC))
        textEncoding->Set(static_cast<uint32>(encoding));
    if (target.Contains(ID3FN_TEXT))
        setTextField(target, ID3FN_TEXT, frame.text, encoding);
    if (target.Contains(ID3FN_DESCRIPTION) && !frame.description.isEmpty())
        setTextField(target, ID3FN_DESCRIPTION, frame.description, encoding);
    if (ID3_Field *language = target.GetField(ID3FN_LANGUAGE); language && !frame.language.isEmpty())
        language->Set(frame.language.constData());
    if (ID3_Field *mime = target.GetField(ID3FN_MIMETYPE))
        mime->Set(frame.mimeType.toLatin1().constData());
    if (ID3_Field *pictureType = target.GetField(ID3FN_PICTURETYPE))
        pictureType->Set(static_cast<uint32>(frame.pictureType));
    if (ID3_Field *data = target.GetField(ID3FN_DATA); data && !frame.data.isEmpty())
        data->Set(reinterpret_cast<const uchar *>(frame.data.constData()),
                  static_cast<size_t>(frame.data.size()));
    return true;
}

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

std::optional<Tag> parseTag(const QByteArray &bytes, QString *error) {
    const qint64 size = tagSizeFromHeader(bytes);
    if (size == 0) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    return parseTagFrames(bytes.left(static_cast<qsizetype>(qMin<qint64>(size, bytes.size()))), error);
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
    if (size > kMaxTagSize || size > file.size()) {
        if (error)
            *error = QStringLiteral("ID3v2 tag larger than the file");
        return std::nullopt;
    }
    file.seek(0);
    return parseTag(file.read(size), error);
}

bool writeTag(const QString &path, const QList<Frame> &frames, QString *error) {
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("no such file: %1").arg(path);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    ID3_Tag tag;
    tag.Link(name.constData(), ID3TT_ALL);
    tag.Strip(ID3TT_ALL);
    tag.Clear();
    for (const Frame &frame : frames) {
        auto id3Frame = std::make_unique<ID3_Frame>(ID3FID_NOFRAME);
        if (!fillId3libFrame(*id3Frame, frame, error))
            return false;
        // The tag owns the frame from here on.
        tag.AttachFrame(id3Frame.release());
    }
    tag.SetPadding(false);
    tag.SetUnsync(false);
    if (frames.isEmpty())
        return true;
    if ((tag.Update(ID3TT_ID3V2) & ID3TT_ID3V2) == 0) {
        if (error)
            *error = QStringLiteral("could not write the ID3v2 tag of %1").arg(path);
        return false;
    }
    return true;
}

} // namespace id3
