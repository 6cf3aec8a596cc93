/*
 * Turns a record into a JSON object, mostly by walking tables that pair a JSON key with a pointer
 * to the getter supplying its value. recordToJson runs one loop for each shape of value (texts,
 * dates, numbers, signed positions), then adds what needs handling of its own: pixel sizes, the
 * copy flag, the artwork's length and the metadata items. Empty texts, invalid dates and zero
 * numbers are left out, so a consumer must take a missing key as no value. Keys must differ across
 * all the tables, because a second insert under the same key replaces the first.
 */
#include "library/RecordJson.h"

#include "core/DateText.h"
#include "metadata/ReadingTable.h"

#include <QJsonArray>

namespace library {
namespace {

using TextGetter = const QString &(IKImageItem::*)() const;
// A getter fits this table only if it returns a const reference to a QString; one returning by
// value has another type and does not compile here. The order of rows does not show in the output,
// as QJsonObject keeps its keys sorted.
struct TextField {
    const char *name;
    TextGetter getter;
};
// The record's fields under plain keys (the record's accessors keep their historical names;
// the JSON says what each field holds).
constexpr TextField kTextFields[] = {
    {"name", &IKImageItem::fileName},
    {"location", &IKImageItem::filePath},
    {"kind", &IKImageItem::fileType},
    {"size", &IKImageItem::fileSize},
    {"createdDateText", &IKImageItem::fileCreateDateStr},
    {"durationText", &IKImageItem::fileduratStr},
    {"title", &IKImageItem::fileTitle},
    {"subtitle", &IKImageItem::fileSubTitle},
    {"artist", &IKImageItem::fileArist},
    {"album", &IKImageItem::fileAblumName},
    {"albumArtist", &IKImageItem::fileAlbumArist},
    {"track", &IKImageItem::trackNumber},
    {"disc", &IKImageItem::discNumber},
    {"genre", &IKImageItem::fileGenre},
    {"composer", &IKImageItem::fileComposer},
    {"lyricist", &IKImageItem::fileLyricist},
    {"band", &IKImageItem::fileBand},
    {"publisher", &IKImageItem::filePublisher},
    {"copyright", &IKImageItem::fileCopyright},
    {"comments", &IKImageItem::fileComments},
    {"description", &IKImageItem::fileDescription},
    {"keywords", &IKImageItem::fileKeyWords},
    {"releaseYear", &IKImageItem::fileReleasedYear},
    {"recordDateText", &IKImageItem::shootDateStr},
    {"make", &IKImageItem::fileMake},
    {"model", &IKImageItem::fileModel},
    {"software", &IKImageItem::fileSoftware},
    {"format", &IKImageItem::fileFormat},
    {"director", &IKImageItem::fileDirector},
    {"actor", &IKImageItem::fileActor},
    {"producer", &IKImageItem::fileproducer},
    {"bitRate", &IKImageItem::fileBitRate},
    {"sampleRate", &IKImageItem::fileSampleRate},
    {"channels", &IKImageItem::fileChannels},
    {"artworkPath", &IKImageItem::fileImagePath},
    {"copyNote", &IKImageItem::hasCopy},
};

using DateGetter = const QDateTime &(IKImageItem::*)() const;
// These are the parsed dates. The texts for the created and recorded dates are separate fields
// with keys ending in "DateText", so either can appear without the other.
struct DateField {
    const char *name;
    DateGetter getter;
};
constexpr DateField kDateFields[] = {
    {"createdDate", &IKImageItem::fileCreateDate},
    {"modifiedDate", &IKImageItem::fileModifyDate},
    {"recordDate", &IKImageItem::shootDate},
};

using NumberGetter = double (IKImageItem::*)() const;
struct NumberField {
    const char *name;
    NumberGetter getter;
};
constexpr NumberField kNumberFields[] = {
    {"duration", &IKImageItem::fileduration},
};

// A position's parts as signed numbers: the record holds each as a sign text and a magnitude.
using SignGetter = const QString &(IKImageItem::*)() const;
// Both getters are needed for one JSON number: the magnitude alone would lose south, west or below
// sea level.
struct PositionField {
    const char *name;
    SignGetter sign;
    NumberGetter magnitude;
};
constexpr PositionField kPositionFields[] = {
    {"latitude", &IKImageItem::latitudeFormat, &IKImageItem::filelatitude},
    {"longitude", &IKImageItem::longtitudeFormat, &IKImageItem::filelongtitude},
    {"altitude", &IKImageItem::AtitudeFormat, &IKImageItem::fileAtitude},
};

// Byte arrays and maps are given as an object holding only their data's size, such as {"bytes":
// 2048}, which keeps binary content out of the JSON. Other types become text, so a consumer must
// expect either an object or a string.
QJsonValue itemValue(const media::MetadataItem &item) {
    switch (item.value.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::QVariantMap:
        return QJsonObject{{QStringLiteral("bytes"), item.dataValue().size()}};
    default:
        return item.stringValue();
    }
}

} // namespace

QJsonObject recordToJson(const IKImageItem &record) {
    QJsonObject json;
    for (const TextField &f : kTextFields) {
        const QString &value = (record.*f.getter)();
        if (!value.isEmpty())
            json.insert(QLatin1String(f.name), value);
    }
    for (const DateField &f : kDateFields) {
        const QDateTime &value = (record.*f.getter)();
        if (value.isValid())
            json.insert(QLatin1String(f.name), DateText::write(value));
    }
    for (const NumberField &f : kNumberFields) {
        const double value = (record.*f.getter)();
        // A duration of 0 is not written, so it cannot be told from an unknown one.
        if (value != 0)
            json.insert(QLatin1String(f.name), value);
    }
    // A position is shown whenever its sign or magnitude is, even at 0.
    for (const PositionField &f : kPositionFields) {
        const QString &sign = (record.*f.sign)();
        const double magnitude = (record.*f.magnitude)();
        // Only "-" negates; an empty sign or any other text counts as positive. "-" with 33.5
        // gives -33.5, "+" with 0 gives 0, and an empty sign with 0 writes no key.
        if (!sign.isEmpty() || magnitude != 0)
            json.insert(QLatin1String(f.name), sign == u"-" ? -magnitude : magnitude);
    }
    // Width and height are tested separately, so one may appear without the other.
    if (record.filePixWidth() != 0)
        json.insert(QStringLiteral("width"), record.filePixWidth());
    if (record.filepixHeigh() != 0)
        json.insert(QStringLiteral("height"), record.filepixHeigh());
    // Written only when true; the key never appears with false.
    if (record.bhasCopy())
        json.insert(QStringLiteral("copyFlag"), true);
    if (!record.fileImage().isNull()) {
        // The length noted in the image's text is preferred. Without it the size of the decoded
        // pixels stands in, which can be far larger than the encoded picture: 100 by 100 pixels at
        // 4 bytes each give 40000. A noted text that is not a number gives 0.
        const QString length =
            record.fileImage().text(QLatin1String(metadata::ArtworkByteLengthKey));
        json.insert(QStringLiteral("artworkBytes"),
                    length.isEmpty() ? static_cast<qint64>(record.fileImage().sizeInBytes())
                                     : length.toLongLong());
    }
    if (!record.fileMetaArray().isEmpty()) {
        // An array of pairs, not an object keyed by identifier, so items that share an identifier
        // are all kept, in the record's order.
        QJsonArray items;
        for (const media::MetadataItem &item : record.fileMetaArray())
            items.append(QJsonObject{{QStringLiteral("identifier"), item.identifier()},
                                     {QStringLiteral("value"), itemValue(item)}});
        json.insert(QStringLiteral("items"), items);
    }
    return json;
}

} // namespace library
