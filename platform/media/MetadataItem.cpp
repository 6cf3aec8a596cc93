/*
 * Converts between an item's identifier text and its pair of key space and key bytes, and gives an
 * item's value as text or as bytes. identifierFor and parseIdentifier work as a pair: the first
 * swaps the key space for its prefix and escapes the key, the second undoes both, so a change to
 * the prefix table or to the escaping has to suit both directions. No state is kept between calls.
 */
#include "platform/media/MetadataItem.h"

namespace media {
namespace {

struct Prefix {
    const char *keySpace;
    const char *prefix;
};
// Key spaces whose identifier prefix differs from the key space's own name.
constexpr Prefix kPrefixes[] = {
    {KeySpace::Common, "common"},
    {KeySpace::ID3, "id3"},
};

QString prefixFor(const QString &keySpace) {
    for (const Prefix &p : kPrefixes) {
        if (keySpace == QLatin1String(p.keySpace))
            return QLatin1String(p.prefix);
    }
    return keySpace;
}

QString keySpaceFor(const QString &prefix) {
    for (const Prefix &p : kPrefixes) {
        if (prefix == QLatin1String(p.prefix))
            return QLatin1String(p.keySpace);
    }
    return prefix;
}

// The escape sign has to stay out of this set: a key byte '%' is written as %25, so
// parseIdentifier can take each '%' as the start of an escape.
bool keptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString MetadataItem::identifierFor(const QString &keySpace, const QByteArray &key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out = prefixFor(keySpace);
    out.append(u'/');
    for (const char c : key) {
        if (keptAsIs(c)) {
            out.append(QLatin1Char(c));
        } else {
            // Where char is signed, 0xA9 is negative and would index before kHex; as an unsigned
            // byte it gives 'A' and '9'.
            const auto byte = static_cast<unsigned char>(c);
            out.append(u'%');
            out.append(QLatin1Char(kHex[byte >> 4]));
            out.append(QLatin1Char(kHex[byte & 0x0f]));
        }
    }
    return out;
}

bool MetadataItem::parseIdentifier(const QString &identifier, QString *keySpace, QByteArray *key) {
    const qsizetype slash = identifier.indexOf(u'/');
    // The first slash splits the text. An empty prefix is refused, an empty key is not.
    if (slash <= 0)
        return false;
    QByteArray bytes;
    const QStringView rest = QStringView(identifier).mid(slash + 1);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == u'%') {
            // An escape cut short by the end of the text counts as a bad digit, so "itsk/%A" is
            // refused.
            const int high = i + 1 < rest.size() ? hexValue(rest[i + 1]) : -1;
            const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            bytes.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c.unicode() < 0x80) {
            bytes.append(static_cast<char>(c.unicode()));
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    // Written only once the whole text has parsed, so a failed call leaves both outputs untouched;
    // either may be null.
    if (keySpace)
        *keySpace = keySpaceFor(identifier.left(slash));
    if (key)
        *key = bytes;
    return true;
}

MetadataItem MetadataItem::fromIdentifier(const QString &identifier, const QVariant &value) {
    MetadataItem item;
    if (!parseIdentifier(identifier, &item.keySpace, &item.key))
        return {};
    item.value = value;
    return item;
}

QString MetadataItem::identifier() const {
    return identifierFor(keySpace, key);
}

QString MetadataItem::stringValue() const {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
    case QMetaType::QVariantMap:
        return {};
    default:
        return value.canConvert<QString>() ? value.toString() : QString();
    }
}

QByteArray MetadataItem::dataValue() const {
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QVariantMap:
        // A dictionary without that entry gives empty bytes.
        return value.toMap().value(QStringLiteral("data")).toByteArray();
    case QMetaType::QString:
        return value.toString().toUtf8();
    default:
        return {};
    }
}

} // namespace media
