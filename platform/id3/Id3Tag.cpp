#include "platform/id3/Id3Tag.h"

#include "platform/id3/Id3v24Reader.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <id3/field.h>
#include <id3/tag.h>

#include <memory>
#include <vector>

// ID3v2 tags through id3lib 3.8.3. Two of its traps shape this file:
//  - UTF-16 text. Whatever byte order mark a frame carries, id3lib hands its text back as
//    big-endian code units in host memory (0x5400 for 'T' here), and when given host-order text
//    it writes a little-endian byte order mark before big-endian units. So every code unit is
//    swapped on the way in and on the way out.
//  - ID3_Field::Get(unicode_t*, size_t) reads past its buffer, and the raw UTF-16 text is not
//    always closed by a whole zero unit; the raw getters are read within the field's size.
namespace id3 {
namespace {

constexpr qint64 kHeaderSize = 10;
// A tag larger than this is refused rather than read into memory.
constexpr qint64 kMaxTagSize = 64 * 1024 * 1024;

// id3lib hands out frame iterators to be deleted by the caller, but their base class has no
// virtual destructor. The object behind it holds only two list positions, which need no
// destruction, so its storage is released without the (sized, hence mismatched) delete.
struct IteratorDeleter {
    void operator()(ID3_Tag::ConstIterator *iterator) const {
        ::operator delete(static_cast<void *>(iterator));
    }
};

// `bytes` is the field's size: the raw text is not always terminated by a whole zero unit.
QString fromId3Unicode(const unicode_t *units, size_t bytes) {
    QString text;
    if (!units)
        return text;
    for (size_t i = 0; i < bytes / 2 && units[i]; ++i)
        text.append(QChar(qFromBigEndian<quint16>(units[i])));
    return text;
}

std::vector<unicode_t> toId3Unicode(const QString &text) {
    std::vector<unicode_t> units;
    units.reserve(static_cast<size_t>(text.size()) + 1);
    for (const QChar c : text)
        units.push_back(qToBigEndian<quint16>(c.unicode()));
    units.push_back(0);
    return units;
}

QString fieldText(const ID3_Field *field) {
    if (!field)
        return {};
    switch (field->GetEncoding()) {
    case ID3TE_UTF16:
    case ID3TE_UTF16BE:
        return fromId3Unicode(field->GetRawUnicodeText(), field->Size());
    default: {
        const char *raw = field->GetRawText();
        return raw ? QString::fromLatin1(raw) : QString();
    }
    }
}

Frame frameFromId3lib(const ID3_Frame &source) {
    Frame frame;
    const char *textId = source.GetTextID();
    frame.id = QByteArray(textId ? textId : "");
    if (const ID3_Field *encoding = source.GetField(ID3FN_TEXTENC))
        frame.encoding = static_cast<TextEncoding>(encoding->Get() & 3);
    else
        frame.encoding = TextEncoding::Latin1;
    if (const ID3_Field *text = source.GetField(ID3FN_TEXT))
        frame.text = fieldText(text);
    if (const ID3_Field *description = source.GetField(ID3FN_DESCRIPTION))
        frame.description = fieldText(description);
    if (const ID3_Field *language = source.GetField(ID3FN_LANGUAGE)) {
        const char *raw = language->GetRawText();
        frame.language = QByteArray(raw ? raw : "");
    }
    if (const ID3_Field *mime = source.GetField(ID3FN_MIMETYPE)) {
        const char *raw = mime->GetRawText();
        frame.mimeType = raw ? QString::fromLatin1(raw) : QString();
    }
    if (const ID3_Field *type = source.GetField(ID3FN_PICTURETYPE))
        frame.pictureType = static_cast<int>(type->Get());
    if (const ID3_Field *data = source.GetField(ID3FN_DATA)) {
        const uchar *bytes = data->GetRawBinary();
        if (bytes)
            frame.data = QByteArray(reinterpret_cast<const char *>(bytes),
                                    static_cast<qsizetype>(data->Size()));
    }
    // Frames id3lib does not know (ID3FID_NOFRAME) carry no ID; their bytes are of no use to
    // the program, so they stay out.
    return frame;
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

std::optional<Tag> parseWithId3lib(const QByteArray &bytes, int majorVersion, QString *error) {
    ID3_Tag tag;
    if (tag.Parse(reinterpret_cast<const uchar *>(bytes.constData()),
                  static_cast<size_t>(bytes.size())) == 0) {
        if (error)
            *error = QStringLiteral("unreadable ID3v2 tag");
        return std::nullopt;
    }
    Tag result;
    result.majorVersion = majorVersion;
    const ID3_Tag &constTag = tag;
    std::unique_ptr<ID3_Tag::ConstIterator, IteratorDeleter> iterator(constTag.CreateIterator());
    while (const ID3_Frame *frame = iterator->GetNext()) {
        Frame converted = frameFromId3lib(*frame);
        if (!converted.id.isEmpty())
            result.frames.append(std::move(converted));
    }
    return result;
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
    const int majorVersion = static_cast<quint8>(bytes[3]);
    const QByteArray tagBytes = bytes.left(static_cast<qsizetype>(qMin<qint64>(size, bytes.size())));
    if (majorVersion == 4)
        return parseVersion4Tag(tagBytes, error);
    if (majorVersion == 2 || majorVersion == 3)
        return parseWithId3lib(tagBytes, majorVersion, error);
    if (error)
        *error = QStringLiteral("ID3v2.%1 tags are not supported").arg(majorVersion);
    return std::nullopt;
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
        // Attached rather than added: AddFrame copies the frame, and id3lib's copy deletes one
        // of its own iterators through the wrong type. The tag owns the frame from here on.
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
