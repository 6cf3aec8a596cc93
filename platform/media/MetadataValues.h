#pragma once

// Item values in their on-disk forms: "data" boxes with a well-known type and a locale, user-data
// text records and the ISO/3GPP asset boxes; and the language codes they carry.

#include "platform/media/BoxWriter.h"
#include "platform/media/MetadataItem.h"

#include <cstdint>
#include <vector>

namespace media {

// A "data" box value (QuickTime well-known types: 0 raw, 1 UTF-8, 2 UTF-16, 13 JPEG, 14 PNG,
// 21/22 signed/unsigned integers, 23/24 floats, 27 BMP, 65-78 sized integers).
void decodeDataValue(std::uint32_t key, std::uint32_t wellKnownType, QByteArrayView bytes,
                     QVariant *value, QString *dataType);

struct EncodedValue {
    std::uint32_t wellKnownType = 0;
    std::uint16_t country = 0;
    std::uint16_t language = 0;
    QByteArray bytes;
};
// `key` is the iTunes four-byte code (0 elsewhere): track and disc numbers, genre and the flag
// items have binary forms of their own.
bool encodeDataValue(std::uint32_t key, const MetadataItem &item, EncodedValue *value,
                     QString *error);

// QuickTime user data: items of codes starting with 0xA9 are text records, one item per record;
// other codes keep their bytes.
void decodeUserDataItem(std::uint32_t type, QByteArrayView payload, MetadataItemList *items);
bool encodeUserDataItem(std::uint32_t type, const std::vector<MetadataItem> &items, BoxWriter *w,
                        QString *error);

// ISO/3GPP user data boxes (TS 26.244): language-coded strings, keyword lists, the recording year,
// the location (shown as ISO 6709 text) and the date text.
void decodeIsoUserData(std::uint32_t type, QByteArrayView payload, MetadataItem *item);
bool encodeIsoUserData(std::uint32_t type, const MetadataItem &item, BoxWriter *w, QString *error);

// Packed ISO 639-2/T codes (15 bits, three letters) and the BCP 47 tags of the items.
QString languageTag(std::uint16_t packed);
std::uint16_t packedLanguage(const QString &tag); // "und" when the tag names no language
// A data box locale (country, language) as a tag such as "fr-FR"; empty for the default locale.
QString localeTag(std::uint16_t country, std::uint16_t language);
void localeFromTag(const QString &tag, std::uint16_t *country, std::uint16_t *language);

} // namespace media
