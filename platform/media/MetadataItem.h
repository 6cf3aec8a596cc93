#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace media {

// The key spaces of metadata items, as the program names them.
namespace KeySpace {
inline constexpr const char *Common = "comn";
inline constexpr const char *QuickTimeUserData = "udta";
inline constexpr const char *ISOUserData = "uiso";
inline constexpr const char *QuickTimeMetadata = "mdta";
inline constexpr const char *iTunes = "itsk";
inline constexpr const char *ID3 = "org.id3";
inline constexpr const char *AudioFile = "caaf";
inline constexpr const char *Icy = "icy";
} // namespace KeySpace

// One metadata item of a media file: where it lives (key space and key), its value and how the
// value is typed. Values are text (QString), bytes (QByteArray), numbers, or a dictionary
// (QVariantMap) whose "data" entry holds the bytes (pictures with their MIME type, for example).
struct MetadataItem {
    QString keySpace;
    // The key's own bytes: a four-byte code such as 0xA9 'n' 'a' 'm', a reverse-DNS key such as
    // "com.apple.quicktime.creationdate", an ID3 frame identifier, or a common key ("title").
    QByteArray key;
    QVariant value;
    // "com.apple.metadata.datatype.UTF-8", "com.apple.metadata.datatype.raw-data", ...; empty
    // where the container does not type its values.
    QString dataType;
    // BCP 47 tag such as "en" or "fr-FR"; empty when the item names no language.
    QString extendedLanguageTag;
    // The content description of an ID3 comment or lyrics frame ("iTunNORM", "Notiz"); empty for
    // the plain comment a tagger shows.
    QString description;

    // "itsk/%A9nam", "mdta/com.apple.quicktime.creationdate", "common/title", "id3/TIT2".
    QString identifier() const;
    // The value as text: text as it is, numbers in decimal, empty for bytes and dictionaries.
    QString stringValue() const;
    // The value's bytes: bytes as they are, a dictionary's "data", text as UTF-8.
    QByteArray dataValue() const;

    // The item named by `identifier` with `value` (empty item when the identifier is malformed).
    static MetadataItem fromIdentifier(const QString &identifier, const QVariant &value);
    // Builds the identifier text of a key space and key (the key's bytes outside letters,
    // digits, "." and "-" written as "%" and two upper-case hex digits).
    static QString identifierFor(const QString &keySpace, const QByteArray &key);
    // Splits an identifier into key space and key; false when it is not one.
    static bool parseIdentifier(const QString &identifier, QString *keySpace, QByteArray *key);

    friend bool operator==(const MetadataItem &, const MetadataItem &) = default;
};

using MetadataItemList = QList<MetadataItem>;

} // namespace media
