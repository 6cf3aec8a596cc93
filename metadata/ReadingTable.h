#pragma once

#include "core/DateText.h"
#include "platform/media/MetadataItem.h"

#include <QImage>

#include <array>
#include <span>

class IKImageItem;

// The engine behind the readers' identifier tables: each container's reader lists rows of
// identifiers and the record field they fill; an item takes the first row that names its
// identifier, and a later item for the same field overwrites an earlier one.
namespace metadata {

enum class Target {
    Album,
    Artist,
    Id3Picture,   // "id3/APIC": bytes, or a dictionary's "data"
    CoverPicture, // "itsk/covr": the value's bytes
    Title,
    Location,
    Make,
    Model,
    Publisher,
    Copyright,
    Keywords,
    Description,
    Director,
    Actor,
    Producer,
    ReleasedYear,
    ShootDate,
    Comments,
    SubTitle,
    Band,
    Lyricist,
    Composer,
    AlbumArtist,
    TrackNumber,
    DiscNumber,
    Genre, // a numbered ID3v1 genre ("(17)", "17", an MPEG-4 gnre index) by its name
};

struct ReadingRow {
    Target target;
    std::array<const char *, 4> identifiers; // unused slots are null
};

struct ReadingOptions {
    // The video import cuts a fractional seconds piece to two characters.
    DateText::FractionalSeconds seconds = DateText::FractionalSeconds::Keep;
    // Identifiers of the table that this reading leaves out.
    std::span<const char *const> excludedIdentifiers;
};

// Fills `record` from `items` in their order by `rows`. Items whose value does not fit their
// row (an empty location, a picture that is no picture) are skipped one by one.
void readItems(std::span<const ReadingRow> rows, const media::MetadataItemList &items,
               IKImageItem &record, ReadingOptions options = {});

// The value of an item as a record's text: text as it is, numbers in decimal, bytes as UTF-8
// text (the keywords the video writer stores as bytes), and the binary iTunes track and disc
// numbers as their first number.
QString itemText(const media::MetadataItem &item);

// A picture from encoded bytes; null when they are none. The image remembers the byte length
// of its source under the text key ArtworkByteLengthKey.
QImage artworkImage(const QByteArray &bytes);
inline constexpr const char *ArtworkByteLengthKey = "clipharbor.artwork.bytes";

} // namespace metadata
