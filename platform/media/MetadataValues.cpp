/*
 * Translates between the bytes stored in metadata boxes and the values of MetadataItem, with a
 * decoder and an encoder for each of three forms: typed data values, QuickTime user data and ISO
 * user data. A decoder does not fail: a payload that does not fit its expected layout becomes a
 * raw byte value, which the two user data encoders write back unchanged. Encoders return false
 * with a message when a value cannot be stored under its key. All three forms share the language
 * packing and the big-endian helpers, and the constant tables are the only common data, so calls
 * do not depend on one another.
 */
#include "platform/media/MetadataValues.h"

#include "platform/media/Identifiers.h"
#include "platform/media/MetadataBoxes.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <limits>

namespace media {
namespace {

constexpr std::uint32_t kTrkn = fourcc("trkn");
constexpr std::uint32_t kDisk = fourcc("disk");
constexpr std::uint32_t kCovr = fourcc("covr");
constexpr std::uint32_t kGnre = fourcc("gnre");
constexpr std::uint32_t kTmpo = fourcc("tmpo");
constexpr std::uint32_t kLoci = fourcc("loci");
constexpr std::uint32_t kKywd = fourcc("kywd");
constexpr std::uint32_t kYrrc = fourcc("yrrc");
constexpr std::uint32_t kDate = fourcc("date");

// iTunes items stored as one-byte integers (compilation, gapless, HD, media kind, rating, podcast).
constexpr std::uint32_t kByteFlags[] = {fourcc("cpil"), fourcc("pgap"), fourcc("hdvd"),
                                        fourcc("stik"), fourcc("rtng"), fourcc("pcst")};

struct TypeName {
    std::uint32_t type;
    const char *name;
};
// Searched in both directions. typeName goes from number to name, and encodeDataValue from name to
// number, where the first match wins: 1 and 2 must stay ahead of 4 and 5, which have the same
// names, so that text is written as 1 or 2. Types 21 and 22 are left out because their name
// depends on the length of the value.
constexpr TypeName kTypeNames[] = {
    {0, kCMMetadataBaseDataType_RawData},  {1, kCMMetadataBaseDataType_UTF8},
    {2, kCMMetadataBaseDataType_UTF16},    {4, kCMMetadataBaseDataType_UTF8},
    {5, kCMMetadataBaseDataType_UTF16},    {13, kCMMetadataBaseDataType_JPEG},
    {14, kCMMetadataBaseDataType_PNG},     {27, kCMMetadataBaseDataType_BMP},
    {23, kCMMetadataBaseDataType_Float32}, {24, kCMMetadataBaseDataType_Float64},
    {65, kCMMetadataBaseDataType_SInt8},   {66, kCMMetadataBaseDataType_SInt16},
    {67, kCMMetadataBaseDataType_SInt32},  {74, kCMMetadataBaseDataType_SInt64},
    {75, kCMMetadataBaseDataType_UInt8},   {76, kCMMetadataBaseDataType_UInt16},
    {77, kCMMetadataBaseDataType_UInt32},  {78, kCMMetadataBaseDataType_UInt64},
};

QString typeName(std::uint32_t type) {
    for (const TypeName &t : kTypeNames) {
        if (t.type == type)
            return QLatin1String(t.name);
    }
    // A number without an entry is reported as raw data, 21 and 22 included until decodeDataValue
    // has looked at the length.
    return QLatin1String(kCMMetadataBaseDataType_RawData);
}

// Two- and three-letter codes of the languages files commonly name; others keep three letters.
struct LanguagePair {
    const char *bcp47;
    // Must be three lower-case letters, as packedLanguage puts each letter into five bits by
    // subtracting 0x60.
    const char *iso639;
};
constexpr LanguagePair kLanguages[] = {
    {"en", "eng"}, {"fr", "fra"}, {"de", "deu"}, {"es", "spa"}, {"it", "ita"}, {"ja", "jpn"},
    {"zh", "zho"}, {"ko", "kor"}, {"pt", "por"}, {"ru", "rus"}, {"nl", "nld"}, {"sv", "swe"},
    {"da", "dan"}, {"fi", "fin"}, {"no", "nor"}, {"pl", "pol"}, {"tr", "tur"}, {"ar", "ara"},
};

bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// A byte order mark selects UTF-16 and is cut off before decoding; text without one is read as
// UTF-8. Typed data values do not come through here, since their type number names the encoding.
QString decodeText(QByteArrayView bytes) {
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFE && std::uint8_t(bytes[1]) == 0xFF) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16BE);
        return decoder(bytes.sliced(2));
    }
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xFE) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16LE);
        return decoder(bytes.sliced(2));
    }
    return QString::fromUtf8(bytes);
}

// Reads 1 to 8 big-endian bytes as two's complement; callers check the size, because an empty view
// would shift by -1. FF FE gives 0xFFFE with 16 bits, the top bit is set, and filling the bits
// above with ones makes it -2.
std::int64_t signedValue(QByteArrayView b) {
    std::uint64_t v = 0;
    for (const char c : b)
        v = (v << 8) | std::uint8_t(c);
    const int bits = int(b.size()) * 8;
    // Eight bytes already fill the result, and a shift by 64 would be undefined.
    if (bits < 64 && (v >> (bits - 1)) & 1)
        v |= ~0ull << bits;
    return std::int64_t(v);
}

std::uint64_t unsignedValue(QByteArrayView b) {
    std::uint64_t v = 0;
    for (const char c : b)
        v = (v << 8) | std::uint8_t(c);
    return v;
}

// Keeps the low `width` bytes, filled from the last one backwards: 300 in two bytes is 01 2C. A
// negative number cast to unsigned keeps its two's complement form, which signedValue reads back.
QByteArray bigEndian(std::uint64_t v, int width) {
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xff);
    return out;
}

bool isByteFlag(std::uint32_t key) {
    for (const std::uint32_t k : kByteFlags) {
        if (k == key)
            return true;
    }
    return false;
}

// 0 for bytes that are no picture this program names.
std::uint32_t imageType(const QByteArray &bytes) {
    // The numbers returned are the ones kTypeNames gives to JPEG, PNG and BMP, so encodeDataValue
    // can store them directly as the well-known type.
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return 13;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return 14;
    if (bytes.startsWith("BM"))
        return 27;
    return 0;
}

// Rounds to the nearest 1/65536 and clamps at the ends, since converting a double outside the
// 32-bit range is undefined: 40000 would scale to 2621440000 and becomes 2147483647 instead.
std::int32_t fixed16(double v) {
    const double scaled = std::round(v * 65536.0);
    if (scaled >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(scaled);
}

// A 16.16 fixed-point coordinate as text that reads back to the very same number: the usual
// ISO 6709 precision where that is enough, more digits where it is not, so that rewriting a 3GPP
// location never moves it.
QString fixedText(std::int32_t fixed, int width, int precision) {
    const double v = fixed / 65536.0;
    for (int digits : {precision, 6}) {
        // The width grows with the digits so that the integer part keeps its zero padding. With
        // width 8 and precision 4, 2446577 gives "+37.3318", which scales back to 2446577. The
        // value 1 gives "+00.0000", which reads back as 0, so the second round writes
        // "+00.000015", which rounds to 1 again.
        const QString text = QString::asprintf("%+0*.*f", width + digits - precision, digits, v);
        if (fixed16(text.toDouble()) == fixed)
            return text;
    }
    return QString::asprintf("%+.8f", v);
}

// The widths count sign and decimal point: two integer digits for latitude, three for longitude
// and altitude.
QString lociText(std::int32_t latitude, std::int32_t longitude, std::int32_t altitude) {
    return fixedText(latitude, 8, 4) + fixedText(longitude, 9, 4) + fixedText(altitude, 8, 3) +
           u'/';
}

// Bytes and dictionaries, for which stringValue is empty, are read as UTF-8 here, so the user data
// encoders can also write text that was handed over as bytes.
QString itemText(const MetadataItem &item) {
    if (item.value.typeId() == QMetaType::QByteArray ||
        item.value.typeId() == QMetaType::QVariantMap)
        return QString::fromUtf8(item.dataValue());
    return item.stringValue();
}

} // namespace

QString languageTag(std::uint16_t packed) {
    // Values below 0x400 are Macintosh language codes, not packed letters, and 0x7FFF means
    // unspecified; both give an empty tag.
    if (packed < 0x400 || packed == 0x7FFF)
        return {};
    // Three letters of five bits each, 'a' being 1: 0x15C7 splits into 5, 14 and 7, which is "eng"
    // and is returned as "en". Five bits reach beyond 'z', hence the check that follows.
    char code[4] = {char(((packed >> 10) & 0x1f) + 0x60), char(((packed >> 5) & 0x1f) + 0x60),
                    char((packed & 0x1f) + 0x60), 0};
    for (const char c : QByteArrayView(code, 3)) {
        if (c < 'a' || c > 'z')
            return {};
    }
    for (const LanguagePair &p : kLanguages) {
        if (std::strcmp(p.iso639, code) == 0)
            return QLatin1String(p.bcp47);
    }
    return QLatin1String(code);
}

// Only the part before the first hyphen counts, in any case, and two-letter codes are widened
// through the table: "fr-FR" becomes "fra". A code that does not end up with three letters, an
// empty tag among them, is packed as "und", 0x55C4.
std::uint16_t packedLanguage(const QString &tag) {
    QByteArray code = tag.section(u'-', 0, 0).toLower().toLatin1();
    for (const LanguagePair &p : kLanguages) {
        if (code == p.bcp47)
            code = p.iso639;
    }
    if (code.size() != 3)
        code = "und";
    for (const char c : code) {
        if (c < 'a' || c > 'z')
            code = "und";
    }
    // The inverse of languageTag: "eng" is 5, 14 and 7, so 5 << 10 | 14 << 5 | 7 gives 0x15C7.
    return std::uint16_t(((code[0] - 0x60) << 10) | ((code[1] - 0x60) << 5) | (code[2] - 0x60));
}

QString localeTag(std::uint16_t country, std::uint16_t language) {
    QString tag = languageTag(language);
    const char c1 = char(country >> 8), c2 = char(country & 0xff);
    // The country is two ASCII capitals in one number, 0x5553 for US. It is added only to a known
    // language, since a region cannot stand alone in a tag; a country of 0 fails the letter test
    // and adds nothing.
    if (!tag.isEmpty() && isUpperLetter(c1) && isUpperLetter(c2))
        tag += u'-' + QString(QLatin1Char(c1)) + QLatin1Char(c2);
    return tag;
}

void localeFromTag(const QString &tag, std::uint16_t *country, std::uint16_t *language) {
    *country = 0;
    *language = 0;
    // An empty tag leaves both at 0, whereas packedLanguage alone would turn it into "und".
    if (tag.isEmpty())
        return;
    *language = packedLanguage(tag);
    const QString region = tag.section(u'-', 1, 1);
    // Only a two-letter second part is a country: "fr-FR" gives 0x4652, while the script in
    // "zh-Hant" leaves the country at 0.
    if (region.size() == 2) {
        const QByteArray r = region.toUpper().toLatin1();
        if (isUpperLetter(r[0]) && isUpperLetter(r[1]))
            *country = std::uint16_t((std::uint8_t(r[0]) << 8) | std::uint8_t(r[1]));
    }
}

void decodeDataValue(std::uint32_t key, std::uint32_t type, QByteArrayView bytes, QVariant *value,
                     QString *dataType) {
    *dataType = typeName(type);
    // This comes before the switch because these pairs are stored as type 0 or 21 and would
    // otherwise end as raw bytes or one large integer. The bytes 00 00 00 03 00 0C 00 00 give
    // "3/12"; with a total of 0 the text is just "3".
    if ((key == kTrkn || key == kDisk) && (type == 0 || type == 21) && bytes.size() >= 6) {
        // Track and disc numbers: u16 0, u16 number, u16 total (and u16 0 for tracks).
        BytesReader r(bytes);
        r.skip(2);
        const std::uint16_t number = r.u16();
        const std::uint16_t total = r.u16();
        *value = total ? QStringLiteral("%1/%2").arg(number).arg(total) : QString::number(number);
        return;
    }
    switch (type) {
    case 1:
    case 4:
        *value = QString::fromUtf8(bytes);
        return;
    case 2:
    case 5: {
        auto decoder = QStringDecoder(QStringDecoder::Utf16BE);
        *value = QString(decoder(bytes));
        return;
    }
    case 21:
    case 65:
    case 66:
    case 67:
    case 74:
        if (bytes.size() >= 1 && bytes.size() <= 8) {
            *value = qlonglong(signedValue(bytes));
            // Type 21 has no fixed width, so the length picks the name: 1 byte is SInt8, 2 are
            // SInt16, 3 or 4 are SInt32 and 5 to 8 are SInt64. Lengths outside 1 to 8 leave the
            // switch and become raw bytes.
            if (type == 21)
                *dataType = typeName(bytes.size() == 1   ? 65
                                     : bytes.size() == 2 ? 66
                                     : bytes.size() <= 4 ? 67
                                                         : 74);
            return;
        }
        break;
    case 22:
    case 75:
    case 76:
    case 77:
    case 78:
        if (bytes.size() >= 1 && bytes.size() <= 8) {
            *value = qulonglong(unsignedValue(bytes));
            // The same choice by length as for type 21, with the unsigned names.
            if (type == 22)
                *dataType = typeName(bytes.size() == 1   ? 75
                                     : bytes.size() == 2 ? 76
                                     : bytes.size() <= 4 ? 77
                                                         : 78);
            return;
        }
        break;
    case 23:
        if (bytes.size() == 4) {
            const std::uint32_t bits = std::uint32_t(unsignedValue(bytes));
            float f;
            // Copies the bit pattern, as a cast would convert the integer's value instead. The
            // result is held as a double although the data type still says Float32.
            std::memcpy(&f, &bits, 4);
            *value = double(f);
            return;
        }
        break;
    case 24:
        if (bytes.size() == 8) {
            const std::uint64_t bits = unsignedValue(bytes);
            double d;
            std::memcpy(&d, &bits, 8);
            *value = d;
            return;
        }
        break;
    default:
        break;
    }
    *value = bytes.toByteArray();
    // Pictures keep their type name because their value is meant to be bytes. Anything else that
    // gets here is unknown or has a length its type does not allow, such as a Float32 of 3 bytes,
    // and must not keep a name that its value does not match.
    if (type != 13 && type != 14 && type != 27)
        *dataType = QLatin1String(kCMMetadataBaseDataType_RawData);
}

bool encodeDataValue(std::uint32_t key, const MetadataItem &item, EncodedValue *out,
                     QString *error) {
    *out = {};
    localeFromTag(item.extendedLanguageTag, &out->country, &out->language);
    const QVariant &v = item.value;
    const int id = v.typeId();
    const bool isText = id == QMetaType::QString;
    const bool isBytes = id == QMetaType::QByteArray || id == QMetaType::QVariantMap;
    const bool isInteger =
        id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
        id == QMetaType::ULongLong || id == QMetaType::Bool || id == QMetaType::Short ||
        id == QMetaType::UShort || id == QMetaType::Char || id == QMetaType::UChar;

    // Accepts "3", "3/12" and "3 of 12" with blanks around the parts, the forms decodeDataValue
    // returns among them. "3/12" becomes 00 00 00 03 00 0C, followed by two more zero bytes for a
    // track; a missing total is written as 0.
    if ((key == kTrkn || key == kDisk) && (isText || isInteger)) {
        static const QRegularExpression form(
            QStringLiteral("^\\s*(\\d+)\\s*(?:(?:/|of)\\s*(\\d+))?\\s*$"));
        const QRegularExpressionMatch m = form.match(v.toString());
        const uint number = m.hasMatch() ? m.captured(1).toUInt() : 0;
        const uint total = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toUInt() : 0;
        if (m.hasMatch() && number <= 0xffff && total <= 0xffff) {
            out->wellKnownType = 0;
            out->bytes = bigEndian(0, 2) + bigEndian(number, 2) + bigEndian(total, 2);
            if (key == kTrkn)
                out->bytes += bigEndian(0, 2);
            return true;
        }
        // Text that is no number is written as it was given.
        out->wellKnownType = 1;
        out->bytes = v.toString().toUtf8();
        return true;
    }
    // Numeric text is taken like a number, so "1" and 1 both give one byte for a flag key. Text
    // that is no number drops through to the plain text branch below.
    if ((isByteFlag(key) || key == kTmpo || key == kGnre) && (isText || isInteger)) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok) {
            const int width = isByteFlag(key) ? 1 : 2;
            out->wellKnownType = key == kGnre ? 0 : 21;
            out->bytes = bigEndian(std::uint64_t(n), width);
            return true;
        }
    }
    if (isText) {
        // Writes the UTF-16 code units high byte first and without a byte order mark, which is how
        // decodeDataValue reads type 2.
        if (item.dataType == QLatin1String(kCMMetadataBaseDataType_UTF16)) {
            out->wellKnownType = 2;
            const QString text = v.toString();
            for (const QChar c : text)
                out->bytes += bigEndian(c.unicode(), 2);
        } else {
            out->wellKnownType = 1;
            out->bytes = v.toString().toUtf8();
        }
        return true;
    }
    if (isBytes) {
        out->bytes = item.dataValue();
        bool typed = false;
        // The item's own type name decides first; an empty name matches nothing and leaves the
        // choice to the content.
        for (const TypeName &t : kTypeNames) {
            if (!item.dataType.isEmpty() && item.dataType == QLatin1String(t.name)) {
                out->wellKnownType = t.type;
                typed = true;
                break;
            }
        }
        const std::uint32_t picture = imageType(out->bytes);
        // The signature decides for untyped bytes and for bytes called raw that are a known
        // picture: JPEG data without a type goes out as 13. Other untyped bytes get 0.
        if (!typed || (out->wellKnownType == 0 && picture))
            out->wellKnownType = picture;
        if (key == kCovr && out->wellKnownType == 0) {
            // Cover art must be JPEG, PNG or BMP to be shown; other pictures (TIFF) become PNG.
            QImage image;
            // When the bytes cannot be loaded or saved as an image, they are written as they are
            // with type 0.
            if (image.loadFromData(out->bytes)) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (image.save(&buffer, "PNG")) {
                    out->bytes = png;
                    out->wellKnownType = 14;
                }
            }
        }
        return true;
    }
    if (isInteger) {
        const qlonglong n = v.toLongLong();
        // Four bytes where the value fits and eight otherwise, as type 21 carries its width in its
        // length: -2 is FF FF FF FE and comes back as -2, while 5000000000 needs all eight.
        const bool small = n >= std::numeric_limits<std::int32_t>::min() &&
                           n <= std::numeric_limits<std::int32_t>::max();
        out->wellKnownType = 21;
        out->bytes = bigEndian(std::uint64_t(n), small ? 4 : 8);
        return true;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        // Float values are widened to double, which is exact, so a value read as Float32 is
        // written as Float64.
        const double d = v.toDouble();
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        out->wellKnownType = 24;
        out->bytes = bigEndian(bits, 8);
        return true;
    }
    if (error)
        *error = QStringLiteral("%1: a value of type %2 cannot be written")
                     .arg(item.identifier(), QLatin1String(v.typeName() ? v.typeName() : "none"));
    return false;
}

void decodeUserDataItem(std::uint32_t type, QByteArrayView payload, MetadataItemList *items) {
    MetadataItem base;
    base.keySpace = QLatin1String(KeySpace::QuickTimeUserData);
    base.key = fourccBytes(type);
    if ((type >> 24) == 0xA9) {
        // International text: records of u16 length, u16 language, text. The length counts the
        // text only in most files, the text and the four header bytes in Apple's description:
        // take the reading under which the records fill the box exactly.
        for (const int extra : {0, 4}) {
            BytesReader r(payload);
            // Records are gathered apart from `items`, so a reading that breaks off halfway leaves
            // nothing behind before the next one is tried.
            MetadataItemList records;
            bool fits = !payload.isEmpty();
            while (fits && !r.atEnd()) {
                // For "Hello" a length of 5 fits at once. A length of 9 runs past the end in the
                // first round and gives 5 in the second, after the four header bytes are
                // subtracted. A length below `extra` turns negative and ends the attempt.
                const int length = int(r.u16()) - extra;
                const std::uint16_t language = r.u16();
                const QByteArrayView text = length >= 0 ? r.take(length) : QByteArrayView();
                if (!r.ok() || length < 0) {
                    fits = false;
                    break;
                }
                MetadataItem item = base;
                item.value = decodeText(text);
                item.dataType = QLatin1String(kCMMetadataBaseDataType_UTF8);
                // Below 0x400 the language is a Macintosh code; 0 is English.
                item.extendedLanguageTag =
                    language == 0 ? QStringLiteral("en") : languageTag(language);
                records.append(item);
            }
            if (fits) {
                items->append(records);
                return;
            }
        }
    }
    // Reached by codes without the 0xA9 prefix and by text boxes that are empty or fit neither
    // reading; the whole payload is kept as one item.
    base.value = payload.toByteArray();
    base.dataType = QLatin1String(kCMMetadataBaseDataType_RawData);
    items->append(base);
}

// Text codes put all items into a single box as consecutive records, one per language for
// instance, so the caller has to pass the items of one code together. Other codes get a box per
// item. The failure return lies between begin and end, so after false the writer's content is
// incomplete.
bool encodeUserDataItem(std::uint32_t type, const std::vector<MetadataItem> &items, BoxWriter *w,
                        QString *error) {
    if ((type >> 24) == 0xA9) {
        w->begin(type);
        for (const MetadataItem &item : items) {
            if (item.value.typeId() == QMetaType::QByteArray) {
                w->bytes(item.value.toByteArray()); // kept as read
                continue;
            }
            const QByteArray text = itemText(item).toUtf8();
            // The length field has 16 bits and counts UTF-8 bytes, not characters, so the limit is
            // tested after the conversion.
            if (text.size() > 0xffff) {
                if (error)
                    *error = QStringLiteral("%1: user data text is limited to 65535 bytes")
                                 .arg(item.identifier());
                return false;
            }
            w->u16(std::uint16_t(text.size())); // the text length, as most readers take it
            w->u16(packedLanguage(item.extendedLanguageTag));
            w->bytes(text);
        }
        w->end();
        return true;
    }
    for (const MetadataItem &item : items) {
        w->begin(type);
        w->bytes(item.dataValue());
        w->end();
    }
    return true;
}

void decodeIsoUserData(std::uint32_t type, QByteArrayView payload, MetadataItem *item) {
    item->dataType = QLatin1String(kCMMetadataBaseDataType_UTF8);
    BytesReader r(payload);
    // A bare date starts with a digit, whereas the boxed form starts with four zero bytes of
    // version and flags. This has to be tested before the reader takes those bytes.
    if (type == kDate && !payload.startsWith(QByteArrayView("\0\0\0\0", 4))) {
        item->value = decodeText(payload); // the bare date text ExifTool writes
        return;
    }
    const std::uint32_t versionAndFlags = r.u32();
    if (type == kYrrc) {
        const std::uint16_t year = r.u16();
        if (r.ok() && versionAndFlags == 0) {
            item->value = QString::number(year);
            return;
        }
    } else {
        // The language takes the low 15 bits; the top one is padding.
        const std::uint16_t language = r.u16() & 0x7fff;
        if (r.ok() && versionAndFlags == 0) {
            item->extendedLanguageTag = languageTag(language);
            if (type == kKywd) {
                const int count = r.u8();
                QStringList words;
                for (int i = 0; i < count && r.ok(); ++i) {
                    // Each word is preceded by its size in bytes, which may include a closing NUL;
                    // that is cut off so it does not end up in the joined text.
                    QByteArrayView word = r.take(r.u8());
                    if (word.endsWith('\0'))
                        word.chop(1);
                    words.append(decodeText(word));
                }
                if (r.ok()) {
                    item->value = words.join(u',');
                    return;
                }
            } else if (type == kLoci) {
                r.cString(); // place name
                r.u8();      // role
                // Longitude is stored ahead of latitude, while lociText takes latitude first;
                // swapping either order would move the place.
                const auto longitude = std::int32_t(r.u32());
                const auto latitude = std::int32_t(r.u32());
                const auto altitude = std::int32_t(r.u32());
                if (r.ok()) {
                    item->value = lociText(latitude, longitude, altitude);
                    return;
                }
            } else {
                QByteArrayView text = r.rest();
                // The string ends at its NUL (UTF-16 strings end in two).
                if (text.startsWith("\xFE\xFF")) {
                    // Only an odd length shows a stray single NUL: FE FF 00 41 00 loses its last
                    // byte. In FE FF 01 00 the last zero belongs to the character U+0100 and has
                    // to stay.
                    while (text.endsWith('\0') && text.size() % 2)
                        text.chop(1);
                    if (text.endsWith(QByteArrayView("\0\0", 2)))
                        text.chop(2);
                } else {
                    const qsizetype nul = text.indexOf('\0');
                    if (nul >= 0)
                        text = text.first(nul);
                }
                item->value = decodeText(text);
                return;
            }
        }
    }
    // Unknown versions and payloads that are too short end here. The tag may already have been set
    // from the language field, and is cleared because that field is part of the raw bytes.
    item->value = payload.toByteArray();
    item->dataType = QLatin1String(kCMMetadataBaseDataType_RawData);
    item->extendedLanguageTag.clear();
}

bool encodeIsoUserData(std::uint32_t type, const MetadataItem &item, BoxWriter *w, QString *error) {
    // The counterpart of the fallback in decodeIsoUserData: such a value is the entire payload,
    // version and language included, so no header may be put in front of it.
    if (item.value.typeId() == QMetaType::QByteArray &&
        item.dataType == QLatin1String(kCMMetadataBaseDataType_RawData)) {
        w->box(type, item.value.toByteArray()); // kept as read
        return true;
    }
    const QString text = itemText(item);
    const std::uint16_t language = packedLanguage(item.extendedLanguageTag);
    // Written as bare text without version or language, the form that decodeIsoUserData recognises
    // by its non-zero start.
    if (type == kDate) {
        w->box(type, text.toUtf8());
        return true;
    }
    w->begin(type);
    w->fullBoxHeader(0, 0);
    if (type == kYrrc) {
        bool ok = false;
        // The first four characters are the year, so a full date such as "2011-05-03" is stored as
        // 2011. This box has no language field. A false return here, as in the branches below,
        // leaves the box begun but not ended.
        const uint year = text.left(4).toUInt(&ok);
        if (!ok || year > 0xffff) {
            if (error)
                *error = QStringLiteral("%1: \"%2\" is not a year").arg(item.identifier(), text);
            return false;
        }
        w->u16(std::uint16_t(year));
    } else if (type == kKywd) {
        const QStringList words = text.split(u',');
        // The count is a single byte. Commas separate the words in both directions, and an empty
        // text still gives one empty word.
        if (words.size() > 255) {
            if (error)
                *error = QStringLiteral("%1: more than 255 keywords").arg(item.identifier());
            return false;
        }
        w->u16(language);
        w->u8(std::uint8_t(words.size()));
        for (const QString &word : words) {
            // At most 254 bytes, because the size byte has to hold the closing NUL as well.
            const QByteArray bytes = word.toUtf8().left(254);
            w->u8(std::uint8_t(bytes.size() + 1)); // the size counts the NUL
            w->bytes(bytes);
            w->u8(0);
        }
    } else if (type == kLoci) {
        double latitude = 0, longitude = 0, altitude = 0;
        if (!parseIso6709(text, &latitude, &longitude, &altitude)) {
            if (error)
                *error = QStringLiteral("%1: \"%2\" is not an ISO 6709 location")
                             .arg(item.identifier(), text);
            return false;
        }
        w->u16(language);
        w->u8(0); // place name, empty
        w->u8(0); // role: shooting location
        // Longitude goes first, as decodeIsoUserData expects. For "+37.3318-122.0312+010.000/" the
        // three numbers are -7997437, 2446577 and 655360.
        w->u32(std::uint32_t(fixed16(longitude)));
        w->u32(std::uint32_t(fixed16(latitude)));
        w->u32(std::uint32_t(fixed16(altitude)));
        w->bytes("earth");
        w->u8(0);
        w->u8(0); // notes, empty
    } else {
        // The remaining boxes share one layout of language, UTF-8 text and a closing NUL, at which
        // the decoder stops.
        w->u16(language);
        w->bytes(text.toUtf8());
        w->u8(0);
    }
    w->end();
    return true;
}

} // namespace media
