/*
 * Parses a packet once into a hash from Exiv2 key to texts and answers lookups from that hash
 * alone. decode fills it through textsOf, which puts the preferred text first; text() relies on
 * that order.
 */
#include "platform/image/XmpPacket.h"

#include "platform/image/Exiv2Headers.h"

namespace image {

namespace {

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The texts of one datum, the preferred one first.
QStringList textsOf(const Exiv2::Xmpdatum &datum) {
    QStringList texts;
    const Exiv2::Value &value = datum.value();
    if (const auto *alternatives = dynamic_cast<const Exiv2::LangAltValue *>(&value)) {
        // "x-default" is the one a reader shows when it has no language of its own to ask for.
        const auto preferred = alternatives->value_.find("x-default");
        if (preferred != alternatives->value_.end())
            texts << fromUtf8(preferred->second);
        // Without an "x-default" entry `preferred` is the end iterator, so this loop adds every
        // language and the first in the map's order leads.
        for (auto it = alternatives->value_.begin(); it != alternatives->value_.end(); ++it)
            if (it != preferred)
                texts << fromUtf8(it->second);
    } else if (const auto *array = dynamic_cast<const Exiv2::XmpArrayValue *>(&value)) {
        for (long i = 0; i < array->count(); ++i)
            texts << fromUtf8(array->toString(i));
    } else {
        texts << fromUtf8(value.toString());
    }
    return texts;
}

} // namespace

std::optional<XmpPacket> XmpPacket::decode(const QByteArray &text, QString *error) {
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("the sidecar is empty");
        return std::nullopt;
    }
    XmpPacket packet;
    // Kept apart from `read`: the parser reports a bad packet by its return code, while `read`
    // tells whether guarded got through the call.
    int result = 0;
    const bool read = detail::guarded(
        [&] {
            Exiv2::XmpData xmp;
            result = Exiv2::XmpParser::decode(xmp, text.toStdString());
            if (result != 0)
                return;
            for (const Exiv2::Xmpdatum &datum : xmp) {
                // operator[] creates the entry, and appending keeps the texts of data that share a
                // key.
                QStringList &texts = packet.values_[fromUtf8(datum.key())];
                texts += textsOf(datum);
            }
        },
        error);
    if (!read)
        return std::nullopt;
    if (result != 0) {
        if (error)
            *error = result == 3 ? QStringLiteral("not well-formed XMP (the XML or RDF does not "
                                                  "parse)")
                                 : QStringLiteral("the XMP toolkit is not available");
        return std::nullopt;
    }
    return packet;
}

QString XmpPacket::text(const QString &key) const {
    const auto it = values_.constFind(key);
    // A key can be present with no texts, as an empty array leaves it, so first() needs the check.
    return it == values_.constEnd() || it->isEmpty() ? QString() : it->first();
}

QStringList XmpPacket::items(const QString &key) const {
    QStringList out;
    // An unknown key yields an empty list, so the loop does not run.
    for (const QString &item : values_.value(key))
        if (!item.isEmpty())
            out << item;
    return out;
}

} // namespace image
