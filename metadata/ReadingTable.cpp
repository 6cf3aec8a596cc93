/*
 * Maps the metadata items of a media file onto a record, driven by a table that the caller
 * supplies. readItems finds the row for each item's identifier, and the row's target decides how
 * the value is decoded: as a picture, position, date, genre or plain text. Items are taken in list
 * order, so for a plain text target the last matching item wins, except that an ID3 comment is
 * taken from the first suitable frame. Values that cannot be decoded come back as empty texts or
 * null images.
 */
#include "metadata/ReadingTable.h"

#include "core/IKImageItem.h"
#include "metadata/Location.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

namespace metadata {
namespace {

// The result points into the caller's table and is null when no row applies. The first matching
// row wins.
const ReadingRow *rowFor(std::span<const ReadingRow> rows, const QString &identifier,
                         std::span<const char *const> excluded) {
    // Exclusions are tested first, so an excluded identifier is ignored even when the table lists
    // it.
    for (const char *name : excluded) {
        if (identifier == QLatin1String(name))
            return nullptr;
    }
    for (const ReadingRow &row : rows) {
        // A row may have unused identifier slots, which are null and must be skipped before the
        // comparison.
        for (const char *name : row.identifiers) {
            if (name && identifier == QLatin1String(name))
                return &row;
        }
    }
    return nullptr;
}

// The picture arrives either as plain bytes or as a map with the bytes under "data". Any other
// shape gives no bytes, which setPicture treats as no picture.
QByteArray id3PictureBytes(const media::MetadataItem &item) {
    if (item.keySpace == QLatin1String(media::KeySpace::iTunes))
        return item.dataValue();
    switch (item.value.typeId()) {
    case QMetaType::QByteArray:
        return item.value.toByteArray();
    case QMetaType::QVariantMap: {
        const QVariant data = item.value.toMap().value(QStringLiteral("data"));
        return data.typeId() == QMetaType::QByteArray ? data.toByteArray() : QByteArray();
    }
    default:
        return {};
    }
}

// ID3v1's numbered genres, with Winamp's additions (80 to 125), by number.
constexpr const char *kGenres[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
};

// A number outside the table gives an empty text, which callers use to tell that there is no such
// genre.
QString genreNumbered(int number) {
    return number >= 0 && number < int(std::size(kGenres)) ? QString::fromLatin1(kGenres[number])
                                                           : QString();
}

// A genre as its name: an MPEG-4 "gnre" item counts from 1, an ID3 TCON "(17)" or "17" is
// ID3v1's genre 17, "(17)Rock" keeps its own text; any other text as it is.
QString genreText(const media::MetadataItem &item) {
    if (item.keySpace == QLatin1String(media::KeySpace::iTunes) && item.key == "gnre") {
        if (item.value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = item.value.toByteArray();
            // The bytes 00 12 are 18, less 1 is 17, "Rock". A stored 0 becomes -1 and so gives no
            // name.
            return bytes.size() >= 2 ? genreNumbered(qFromBigEndian<quint16>(bytes.constData()) - 1)
                                     : QString();
        }
        bool ok = false;
        const int number = item.value.toInt(&ok);
        return ok ? genreNumbered(number - 1) : QString();
    }
    const QString text = itemText(item);
    static const QRegularExpression numbered(QStringLiteral("^\\((\\d+)\\)(.*)$"));
    if (const QRegularExpressionMatch m = numbered.match(text); m.hasMatch()) {
        // Text after the parentheses takes precedence over the number: "(17)Rock" gives "Rock"
        // from its own text, "(17)" gives it from the table, and "(200)" has neither and stays as
        // written.
        const QString own = m.captured(2).trimmed();
        const QString name = genreNumbered(m.captured(1).toInt());
        return !own.isEmpty() ? own : !name.isEmpty() ? name : text;
    }
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    // Only a text made up entirely of digits is looked up, so "80s" stays as it is; a number
    // without a genre, such as "200", is kept as well.
    if (number.match(text).hasMatch()) {
        const QString name = genreNumbered(text.toInt());
        return name.isEmpty() ? text : name;
    }
    return text;
}

// Bytes that do not decode leave the picture already in the record, so a broken later item cannot
// erase a good earlier one.
void setPicture(IKImageItem &record, const QByteArray &bytes) {
    const QImage image = artworkImage(bytes);
    if (!image.isNull())
        record.setFileImage(image);
}

void setText(IKImageItem &record, Target target, const QString &text) {
    switch (target) {
    case Target::Album:
        record.setFileAblumName(text);
        break;
    case Target::Artist:
        record.setFileArist(text);
        break;
    case Target::Title:
        record.setFileTitle(text);
        break;
    case Target::Make:
        record.setFileMake(text);
        break;
    case Target::Model:
        record.setFileModel(text);
        break;
    case Target::Publisher:
        record.setFilePublisher(text);
        break;
    case Target::Copyright:
        record.setFileCopyright(text);
        break;
    case Target::Keywords:
        record.setFileKeyWords(text);
        break;
    case Target::Description:
        record.setFileDescription(text);
        break;
    case Target::Director:
        record.setFileDirector(text);
        break;
    case Target::Actor:
        record.setFileActor(text);
        break;
    case Target::Producer:
        record.setFileproducer(text);
        break;
    case Target::ReleasedYear:
        record.setFileReleasedYear(text);
        break;
    case Target::Comments:
        record.setFileComments(text);
        break;
    case Target::SubTitle:
        record.setFileSubTitle(text);
        break;
    case Target::Band:
        record.setFileBand(text);
        break;
    case Target::Lyricist:
        record.setFileLyricist(text);
        break;
    case Target::Composer:
        record.setFileComposer(text);
        break;
    case Target::AlbumArtist:
        record.setFileAlbumArist(text);
        break;
    case Target::TrackNumber:
        record.setTrackNumber(text);
        break;
    case Target::DiscNumber:
        record.setDiscNumber(text);
        break;
    case Target::Genre:
        record.setFileGenre(text);
        break;
    // readItems handles these itself, since they need more than one text setter. They are listed
    // instead of a default so that a compiler can warn when a new target has no case.
    case Target::Id3Picture:
    case Target::CoverPicture:
    case Target::Location:
    case Target::ShootDate:
        break;
    }
}

} // namespace

// Values that are not raw bytes use the item's own text. Raw bytes are a number pair or UTF-8, and
// come back empty when they are neither.
QString itemText(const media::MetadataItem &item) {
    if (item.value.typeId() != QMetaType::QByteArray)
        return item.stringValue();
    // For the number pairs below only the number is kept: 00 00 00 03 00 0C, track 3 of 12, gives
    // "3". Fewer than four bytes cannot hold it and fall through to the text decoding.
    const QByteArray bytes = item.value.toByteArray();
    // trkn and disk: u16 0, u16 number, u16 total (, u16 0).
    if (item.keySpace == QLatin1String(media::KeySpace::iTunes) &&
        (item.key == "trkn" || item.key == "disk") && bytes.size() >= 4)
        return QString::number(qFromBigEndian<quint16>(bytes.constData() + 2));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The error state is known only after the decoding above has run, so this check must follow
    // it.
    if (utf8.hasError())
        return {};
    // Valid UTF-8 is not proof of text: the bytes 00 01 decode without error, but their control
    // characters give them away.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r')
            return {}; // binary data, not text
    }
    return text;
}

QImage artworkImage(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    QImage image = QImage::fromData(bytes);
    // The size of the encoded picture cannot be worked out from the decoded pixels, so it travels
    // with the image as a text entry.
    if (!image.isNull())
        image.setText(QLatin1String(ArtworkByteLengthKey), QString::number(bytes.size()));
    return image;
}

// Fields that no item maps to keep what the record held before, so facts filled in earlier
// survive.
void readItems(std::span<const ReadingRow> rows, const media::MetadataItemList &items,
               IKImageItem &record, ReadingOptions options) {
    bool seenId3Comment = false;
    for (const media::MetadataItem &item : items) {
        const ReadingRow *row = rowFor(rows, item.identifier(), options.excludedIdentifiers);
        if (!row)
            continue;
        // The comment of an ID3 tag is its first COMM frame without description, the one a save
        // edits; described ones ("iTunNORM", "Notiz") and further languages are other frames.
        if (item.keySpace == QLatin1String(media::KeySpace::ID3) && item.key == "COMM") {
            // A described frame is skipped before the flag is set, so it does not use up the place
            // of the plain comment that may follow it.
            if (!item.description.isEmpty() || seenId3Comment)
                continue;
            seenId3Comment = true;
        }
        switch (row->target) {
        case Target::Id3Picture:
            setPicture(record, id3PictureBytes(item));
            break;
        case Target::CoverPicture:
            setPicture(record, item.dataValue());
            break;
        case Target::Location: {
            // A position without an altitude, or a text without signs, leaves the matching fields
            // of the record untouched.
            const QString text = itemText(item);
            if (!text.isEmpty())
                Location::apply(Location::parse(text), record);
            break;
        }
        case Target::ShootDate: {
            const QString text = itemText(item);
            if (text.isEmpty())
                break;
            // The text is stored even when no date could be read from it, so the record can have a
            // date text without a date.
            const DateText::MetadataDate date = DateText::readMetadataDate(text, options.seconds);
            record.setShootDateStr(date.text);
            if (date.date)
                record.setShootDate(*date.date);
            break;
        }
        case Target::Genre:
            setText(record, row->target, genreText(item));
            break;
        // Every remaining target is a plain text. An item whose bytes are not text sets its field
        // to empty here.
        default:
            setText(record, row->target, itemText(item));
            break;
        }
    }
}

} // namespace metadata
