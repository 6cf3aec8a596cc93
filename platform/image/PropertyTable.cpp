#include "platform/image/PropertyTable.h"

#include "platform/image/GpsValues.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace image::detail {
namespace {

// Which Exiv2 keys land in which group. A row's prefix is matched against the whole key; the
// maker rows match every sub-directory of the maker note ("Exif.CanonCs.", "Exif.CanonSi." ...).
// `tagPrefix` is the part of the tag name the group's key leaves out ("GPSLatitude" is
// "Latitude" in "{GPS}"). Maker groups are read only.
struct FamilyRow {
    const char *prefix;
    const char *group;
    const char *tagPrefix;
    // False makes familyOf skip the row, so exiv2KeyOf yields no key for any tag of that group.
    bool writable;
};
constexpr FamilyRow kFamilies[] = {
    {"Exif.Image.", "{TIFF}", "", true},           {"Exif.Photo.", "{Exif}", "", true},
    {"Exif.GPSInfo.", "{GPS}", "GPS", true},       {"Iptc.Application2.", "{IPTC}", "", true},
    {"Xmp.aux.", "{ExifAux}", "", true},           {"Exif.Canon", "{MakerCanon}", "", false},
    {"Exif.Nikon", "{MakerNikon}", "", false},     {"Exif.Fujifilm.", "{MakerFuji}", "", false},
    {"Exif.Minolta", "{MakerMinolta}", "", false}, {"Exif.Olympus", "{MakerOlympus}", "", false},
    {"Exif.Pentax", "{MakerPentax}", "", false},   {"Xmp.exif.", "{XMPExif}", "", true},
    {"Xmp.xmp.", "{XMPBasic}", "", true},          {"Xmp.photoshop.", "{XMPPhotoshop}", "", true},
    {"Xmp.iptc.", "{XMPIptcCore}", "", true},      {"Xmp.dc.", "{XMPDC}", "", false},
};

// Keys whose group name is not the tag name (less the family's tag prefix).
struct Rename {
    const char *exiv2Key;
    const char *key;
};
// Searched by either column: placeOf looks up the Exiv2 key, exiv2KeyOf the group's key. Two rows
// of one family must therefore not share a `key`, or writing would reach the first of them alone.
constexpr Rename kRenames[] = {
    {"Exif.GPSInfo.GPSVersionID", "GPSVersion"},
    {"Iptc.Application2.Caption", "Caption/Abstract"},
    {"Iptc.Application2.Byline", "By-line"},
    {"Iptc.Application2.BylineTitle", "By-lineTitle"},
    {"Iptc.Application2.Copyright", "CopyrightNotice"},
    {"Iptc.Application2.ProvinceState", "Province/State"},
    {"Iptc.Application2.CountryName", "Country/PrimaryLocationName"},
    {"Iptc.Application2.CountryCode", "Country/PrimaryLocationCode"},
    {"Iptc.Application2.Writer", "Writer/Editor"},
    {"Iptc.Application2.TransmissionReference", "OriginalTransmissionReference"},
};

// Keys no group shows: pointers to other directories, the maker note as a whole (its maker
// group shows it), and the embedded XMP, IPTC and Photoshop blocks (read on their own).
constexpr const char *kLeftOut[] = {
    "Exif.Image.ExifTag",        "Exif.Image.GPSTag",     "Exif.Photo.InteroperabilityTag",
    "Exif.Photo.MakerNote",      "Exif.Image.XMLPacket",  "Exif.Image.IPTCNAA",
    "Exif.Image.ImageResources", "Exif.MakerNote.Offset", "Exif.MakerNote.ByteOrder",
};

// GPS tags whose three rationals are a position in degrees.
constexpr const char *kPositionTags[] = {
    "Exif.GPSInfo.GPSLatitude",
    "Exif.GPSInfo.GPSLongitude",
    "Exif.GPSInfo.GPSDestLatitude",
    "Exif.GPSInfo.GPSDestLongitude",
};
// Undefined-typed tags holding four ASCII digits of a version ("0231" is 2.3.1).
constexpr const char *kVersionTags[] = {
    "Exif.Photo.ExifVersion",
    "Exif.Photo.FlashpixVersion",
};

bool listed(const std::string &key, const auto &list) {
    // With a std::string on one side, == compares the characters and not the pointers.
    return std::any_of(std::begin(list), std::end(list), [&](const char *k) { return key == k; });
}

bool startsWith(const std::string &text, const char *prefix) {
    // A text shorter than the prefix compares unequal, and an empty one is fine too, since
    // position 0 is valid in any string.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

const FamilyRow *familyOfKey(const std::string &key) {
    for (const FamilyRow &row : kFamilies)
        if (startsWith(key, row.prefix))
            return &row;
    return nullptr;
}

QString withoutPadding(QString t) {
    // ASCII tags are often padded with NULs or blanks to a fixed length. A value of nothing but
    // blanks is what its writer meant (a description of spaces), and stays.
    while (!t.isEmpty() && t.back() == QChar(0))
        t.chop(1);
    if (t.trimmed().isEmpty())
        return t;
    while (!t.isEmpty() && (t.back() == QChar(0) || t.back() == u' '))
        t.chop(1);
    return t;
}

QString text(const std::string &s) {
    return withoutPadding(QString::fromUtf8(s.data(), qsizetype(s.size())));
}

std::optional<double> rationalValue(const Exiv2::Value &value, long i) {
    const Exiv2::Rational r = value.toRational(i);
    // A denominator of 0 has no value as a number; the caller leaves such a component out.
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

gps::Triple triple(const Exiv2::Value &value) {
    // Reads components 0 to 2 without a check of its own: callers first make sure that the value
    // has exactly three.
    gps::Triple t;
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational r = value.toRational(i);
        t[std::size_t(i)] = {std::uint32_t(r.first), std::uint32_t(r.second)};
    }
    return t;
}

// The value of one Exif datum as a group holds it; an invalid variant drops the entry.
QVariant exifVariant(const Exiv2::Exifdatum &datum) {
    const std::string key = datum.key();
    const Exiv2::Value &value = datum.value();
    const long count = value.count();
    // The keys with a meaning of their own come before the switch on the type. By type alone a
    // latitude would turn into a list of three numbers instead of one number of degrees.
    if (listed(key, kPositionTags)) {
        if (count != 3)
            return {};
        const auto degrees = gps::degreesFromRationals(triple(value));
        return degrees ? QVariant(*degrees) : QVariant();
    }
    if (key == "Exif.GPSInfo.GPSTimeStamp") {
        if (count != 3)
            return {};
        const auto stamp = gps::timeStampText(triple(value));
        return stamp ? QVariant(*stamp) : QVariant();
    }
    if (key == "Exif.GPSInfo.GPSVersionID") {
        QStringList parts;
        for (long i = 0; i < count; ++i)
            parts << QString::number(value.toLong(i));
        return parts.join(u'.');
    }
    if (listed(key, kVersionTags)) {
        QString digits;
        // Each component is a character code, so 48, 50, 51, 49 become the digits "0231".
        for (long i = 0; i < count; ++i)
            digits += QChar(char(value.toLong(i)));
        QVariantList parts;
        // "0231": major 2 (the leading zero dropped), minor 3, patch 1.
        if (digits.size() == 4)
            parts = {digits.left(2).toInt(), digits.mid(2, 1).toInt(), digits.mid(3, 1).toInt()};
        // A version that is not four characters long is handed on as the text it holds.
        return parts.isEmpty() ? QVariant(digits) : QVariant(parts);
    }
    if (key == "Exif.Photo.UserComment") {
        // comment() gives the bare text, while toString() would put the "charset=" marker in front
        // of it.
        if (const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&value))
            return text(comment->comment());
        return text(value.toString());
    }

    switch (value.typeId()) {
    case Exiv2::asciiString:
    case Exiv2::string:
        return text(value.toString());
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        QVariantList list;
        for (long i = 0; i < count; ++i)
            if (const auto v = rationalValue(value, i))
                list << *v;
        if (list.isEmpty())
            return {};
        // The test is on the stored count, not on what is left in the list. A tag of four
        // rationals 24/1, 70/1, 0/0, 0/0 gives the list 24, 70, and it would still be a list if a
        // single component remained.
        return count == 1 ? list.first() : QVariant(list);
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
        QVariantList list;
        for (long i = 0; i < count; ++i)
            list << double(value.toFloat(i));
        return count == 1 ? list.first() : QVariant(list);
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::tiffIfd: {
        QVariantList list;
        // All integer types end up as qlonglong, so a reader need not care whether a file stored a
        // tag as short or long.
        for (long i = 0; i < count; ++i)
            list << qlonglong(value.toLong(i));
        if (list.isEmpty())
            return {};
        return count == 1 ? list.first() : QVariant(list);
    }
    default: {
        // Other types, undefined among them, are passed on as raw bytes. The array can start
        // uninitialised because its length is the value's own size and copy fills it. The byte
        // order is fixed, so the bytes don't depend on the file's; exiv2Value reads them back in
        // the same order.
        QByteArray bytes(qsizetype(value.size()), Qt::Uninitialized);
        value.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
        return bytes;
    }
    }
}

void mergeGroups(QVariantMap &properties, const QMap<QString, QVariantMap> &groups) {
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // A group can exist without entries, because addExif creates it before it knows whether
        // the value converts. Skipping it keeps an empty group out of `properties`.
        if (it.value().isEmpty())
            continue;
        // Starts from what an earlier collection put there, or from an empty map. Entries of the
        // new groups replace those of the same key, and the others stay.
        QVariantMap merged = properties.value(it.key()).toMap();
        for (auto e = it.value().cbegin(); e != it.value().cend(); ++e)
            merged.insert(e.key(), e.value());
        properties.insert(it.key(), merged);
    }
}

} // namespace

std::optional<PropertyPlace> placeOf(const std::string &exiv2Key) {
    // Has to come before the family lookup: "Exif.Image.ExifTag", for one, would match the
    // "{TIFF}" row.
    if (listed(exiv2Key, kLeftOut))
        return std::nullopt;
    const FamilyRow *row = familyOfKey(exiv2Key);
    if (!row)
        return std::nullopt;
    // Renames win over dropping the prefix: "GPSVersionID" becomes "GPSVersion", where the general
    // rule below would make it "VersionID".
    for (const Rename &r : kRenames)
        if (exiv2Key == r.exiv2Key)
            return PropertyPlace{QString::fromLatin1(row->group), QString::fromLatin1(r.key)};
    // The tag is what follows the last dot, so "Exif.CanonCs.LensType" gives "LensType" and the
    // sub-directory's name is lost.
    const std::string tag = exiv2Key.substr(exiv2Key.rfind('.') + 1);
    const std::size_t drop = std::strlen(row->tagPrefix);
    // The prefix goes only if something is left after it. The "Xmp.exif." row has no tag prefix,
    // so its "GPSLatitude" keeps the full name.
    const bool prefixed = drop > 0 && tag.size() > drop && startsWith(tag, row->tagPrefix);
    return PropertyPlace{QString::fromLatin1(row->group),
                         QString::fromStdString(prefixed ? tag.substr(drop) : tag)};
}

std::optional<std::string> familyOf(const QString &group) {
    for (const FamilyRow &row : kFamilies)
        if (row.writable && group == QLatin1String(row.group))
            return std::string(row.prefix);
    return std::nullopt;
}

std::optional<std::string> exiv2KeyOf(const QString &group, const QString &key) {
    const auto family = familyOf(group);
    if (!family || key.isEmpty())
        return std::nullopt;
    // The family test keeps a renamed key to its own group: "By-line" is found in "{IPTC}" but not
    // in "{Exif}".
    for (const Rename &r : kRenames)
        if (startsWith(r.exiv2Key, family->c_str()) && key == QLatin1String(r.key))
            return std::string(r.exiv2Key);
    // The prefix is looked up as if it were a key, which leads back to its own row and so to the
    // tag prefix that familyOf does not return.
    const FamilyRow *row = familyOfKey(*family);
    // "Latitude" in "{GPS}" gives "Exif.GPSInfo." + "GPS" + "Latitude".
    std::string candidate = *family + row->tagPrefix + key.toStdString();
    // The key must name a tag Exiv2 knows; the constructors throw for unknown ones.
    QString ignored;
    const bool known = guarded(
        [&] {
            // The probes are built just to see whether their constructors throw; the objects
            // themselves are not used.
            if (startsWith(candidate, "Exif."))
                Exiv2::ExifKey probe(candidate);
            else if (startsWith(candidate, "Iptc."))
                Exiv2::IptcKey probe(candidate);
            else
                Exiv2::XmpKey probe(candidate);
        },
        &ignored);
    // ExifKey accepts any "0x...." tag number; names must round-trip to count as known.
    if (!known || placeOf(candidate).value_or(PropertyPlace{}).key != key)
        return std::nullopt;
    // The round trip also turns down keys that Exiv2 knows but the tables rename or leave out.
    // "Caption" in "{IPTC}" comes back from placeOf as "Caption/Abstract", which differs, so the
    // caller has to use the latter.
    return candidate;
}

void addExif(const Exiv2::ExifData &exif, QVariantMap &properties) {
    QMap<QString, QVariantMap> groups;
    for (const Exiv2::Exifdatum &datum : exif) {
        const auto place = placeOf(datum.key());
        if (!place)
            continue;
        QVariantMap &group = groups[place->group];
        // The main maker directory comes first; its sub-directories do not override it.
        if (group.contains(place->key))
            continue;
        // A value that does not convert leaves the key free, so a later datum of the same place
        // can still fill it.
        const QVariant value = exifVariant(datum);
        if (value.isValid())
            group.insert(place->key, value);
    }
    mergeGroups(properties, groups);
}

// IPTC text is UTF-8 when the coded character set (1:90) says so; files without that record
// carry whatever their writer used, most often Latin-1: text that is not valid UTF-8 is read as
// Latin-1 rather than shown with replacement marks.
QString iptcText(const std::string &bytes, bool declaredUtf8) {
    if (declaredUtf8)
        return text(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArray::fromStdString(bytes));
    if (!utf8.hasError())
        return text(bytes);
    return withoutPadding(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
}

void addIptc(const Exiv2::IptcData &iptc, QVariantMap &properties) {
    QMap<QString, QVariantMap> groups;
    // ESC % G: the datasets are UTF-8.
    const auto charset = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
    const bool declaredUtf8 =
        charset != iptc.end() && charset->toString().find("\x1b%G") != std::string::npos;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        const auto place = placeOf(datum.key());
        if (!place)
            continue;
        QVariantMap &group = groups[place->group];
        const QString value = datum.typeId() == Exiv2::string
                                  ? iptcText(datum.toString(), declaredUtf8)
                                  : text(datum.toString());
        // Repeatable datasets (keywords, contacts ...) are always lists, in file order.
        if (Exiv2::IptcDataSets::dataSetRepeatable(datum.tag(), datum.record())) {
            QVariantList list = group.value(place->key).toList();
            list << value;
            group.insert(place->key, list);
        } else if (!group.contains(place->key)) {
            group.insert(place->key, value);
        }
    }
    mergeGroups(properties, groups);
}

void addXmp(const Exiv2::XmpData &xmp, QVariantMap &properties) {
    QMap<QString, QVariantMap> groups;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const auto place = placeOf(datum.key());
        if (!place)
            continue;
        // Dublin Core: a language alternative shows its default text, a bag or sequence its
        // items. (The other XMP groups keep the text form their writers compare with.)
        const Exiv2::Value &value = datum.value();
        const bool dublinCore = place->group == u"{XMPDC}";
        if (dublinCore && value.typeId() == Exiv2::langAlt) {
            groups[place->group].insert(place->key, text(value.toString(0)));
        } else if (dublinCore &&
                   (value.typeId() == Exiv2::xmpBag || value.typeId() == Exiv2::xmpSeq ||
                    value.typeId() == Exiv2::xmpAlt)) {
            QVariantList items;
            for (long i = 0; i < value.count(); ++i)
                items << text(value.toString(i));
            groups[place->group].insert(place->key, items);
        } else {
            groups[place->group].insert(place->key, text(datum.toString()));
        }
    }
    mergeGroups(properties, groups);
}

namespace {

QString joinedValues(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList)
        return value.toString();
    // Blanks between the items match how Exiv2 takes components apart: the list 8, 8, 8 becomes "8
    // 8 8".
    QStringList parts;
    for (const QVariant &v : value.toList())
        parts << v.toString();
    return parts.join(u' ');
}

// The rational nearest `v` whose terms fit a TIFF (S)RATIONAL: the convergents of its continued
// fraction, so that a value read from a file as a double (1/180, 1651/580) is written back as
// the same fraction, and whole numbers as n/1 across the whole 32-bit range.
std::string rationalText(double v, bool isSigned) {
    if (!isSigned)
        v = std::max(v, 0.0);
    const double limit = isSigned ? 2147483647.0 : 4294967295.0;
    const double low = isSigned ? -2147483648.0 : 0.0;
    if (!std::isfinite(v))
        v = 0;
    v = std::clamp(v, low, limit);
    if (v == std::floor(v))
        return QStringLiteral("%1/1").arg(qlonglong(v)).toStdString();
    const bool negative = v < 0;
    const double x0 = std::fabs(v);
    // h/k: the last convergent; hp/kp the one before.
    double h = std::floor(x0), k = 1, hp = 1, kp = 0;
    double x = x0;
    for (int i = 0; i < 40; ++i) {
        const double frac = x - std::floor(x);
        if (frac < 1e-15 || std::fabs(h / k - x0) <= 1e-15 * x0)
            break;
        x = 1 / frac;
        const double a = std::floor(x);
        const double hn = a * h + hp, kn = a * k + kp;
        if (hn > limit || kn > 4294967295.0 || (isSigned && kn > limit))
            break;
        hp = h;
        kp = k;
        h = hn;
        k = kn;
    }
    return QStringLiteral("%1/%2")
        .arg(qlonglong(negative ? -h : h))
        .arg(qulonglong(k))
        .toStdString();
}

std::string tripleText(const gps::Triple &t) {
    std::string s;
    // Leaves a blank after the last rational; exiv2Value strips it before Exiv2 parses the text.
    for (const gps::Rational &r : t)
        s += std::to_string(r.numerator) + "/" + std::to_string(r.denominator) + " ";
    return s;
}

} // namespace

std::unique_ptr<Exiv2::Value> exiv2Value(const std::string &exiv2Key, const QVariant &value,
                                         QString *error) {
    std::unique_ptr<Exiv2::Value> result;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QString::fromStdString(exiv2Key), why);
        result.reset();
    };
    const bool ok = guarded(
        [&] {
            if (startsWith(exiv2Key, "Iptc.")) {
                const Exiv2::IptcKey key(exiv2Key);
                result.reset(
                    Exiv2::Value::create(Exiv2::IptcDataSets::dataSetType(key.tag(), key.record()))
                        .release());
                if (result->read(value.toString().toStdString()) != 0)
                    fail(QStringLiteral("not a value of this dataset"));
                return;
            }
            if (startsWith(exiv2Key, "Xmp.")) {
                result.reset(Exiv2::Value::create(Exiv2::xmpText).release());
                result->read(value.toString().toStdString());
                return;
            }
            const Exiv2::ExifKey key(exiv2Key);
            const Exiv2::TypeId type = key.defaultTypeId();
            result.reset(Exiv2::Value::create(type).release());
            std::string textValue;
            if (listed(exiv2Key, kPositionTags)) {
                bool isNumber = false;
                const double degrees = value.toDouble(&isNumber);
                if (!isNumber)
                    return fail(QStringLiteral("not a number of degrees"));
                textValue = tripleText(gps::rationalsFromDegrees(degrees));
            } else if (exiv2Key == "Exif.GPSInfo.GPSTimeStamp") {
                const auto t = gps::rationalsFromTimeStamp(value.toString());
                if (!t)
                    return fail(QStringLiteral("not a time of day HH:MM:SS"));
                textValue = tripleText(*t);
            } else if (exiv2Key == "Exif.GPSInfo.GPSVersionID") {
                textValue = value.toString().replace(u'.', u' ').toStdString();
            } else if (listed(exiv2Key, kVersionTags)) {
                QString digits;
                for (const QVariant &part : value.toList())
                    digits += part.toString();
                if (digits.isEmpty())
                    digits = value.toString();
                digits = digits.rightJustified(4, u'0');
                for (QChar c : digits)
                    textValue += std::to_string(c.unicode()) + " ";
            } else if (exiv2Key == "Exif.Photo.UserComment") {
                const QString comment = value.toString();
                bool ascii = std::all_of(comment.cbegin(), comment.cend(),
                                         [](QChar c) { return c.unicode() < 0x80; });
                textValue = (ascii ? "charset=Ascii " : "charset=Unicode ") + comment.toStdString();
            } else if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
                const QVariantList parts = value.typeId() == QMetaType::QVariantList
                                               ? value.toList()
                                               : QVariantList{value};
                for (const QVariant &part : parts) {
                    bool isNumber = false;
                    const double v = part.toDouble(&isNumber);
                    if (!isNumber)
                        return fail(QStringLiteral("not a number"));
                    textValue += rationalText(v, type == Exiv2::signedRational) + " ";
                }
            } else if (value.typeId() == QMetaType::QByteArray && type == Exiv2::undefined) {
                const QByteArray bytes = value.toByteArray();
                result->read(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                             long(bytes.size()), Exiv2::littleEndian);
                return;
            } else {
                textValue = joinedValues(value).toStdString();
            }
            // Exiv2 reads numbers apart by blanks and fails on a blank at the end; a text keeps
            // its blanks (a description of spaces is one).
            const bool isText =
                type == Exiv2::asciiString || type == Exiv2::string || type == Exiv2::comment;
            while (!isText && !textValue.empty() && textValue.back() == ' ')
                textValue.pop_back();
            if (result->read(textValue) != 0)
                fail(QStringLiteral("not a value of this tag"));
        },
        error);
    if (!ok)
        result.reset();
    return result;
}

} // namespace image::detail
