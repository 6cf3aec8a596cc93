#include "library/RecordJson.h"

#include "metadata/ReadingTable.h"
#include "tools/DateText.h"

#include <QJsonArray>

namespace library {
namespace {

using TextGetter = const QString &(IKImageItem::*)() const;
struct TextField {
    const char *name;
    TextGetter getter;
};
constexpr TextField kTextFields[] = {
    {"fileName", &IKImageItem::fileName},
    {"filePath", &IKImageItem::filePath},
    {"fileType", &IKImageItem::fileType},
    {"fileSize", &IKImageItem::fileSize},
    {"fileCreateDateStr", &IKImageItem::fileCreateDateStr},
    {"fileduratStr", &IKImageItem::fileduratStr},
    {"fileTitle", &IKImageItem::fileTitle},
    {"fileSubTitle", &IKImageItem::fileSubTitle},
    {"fileArist", &IKImageItem::fileArist},
    {"fileAblumName", &IKImageItem::fileAblumName},
    {"fileAlbumArist", &IKImageItem::fileAlbumArist},
    {"fileComposer", &IKImageItem::fileComposer},
    {"fileLyricist", &IKImageItem::fileLyricist},
    {"fileBand", &IKImageItem::fileBand},
    {"filePublisher", &IKImageItem::filePublisher},
    {"fileCopyright", &IKImageItem::fileCopyright},
    {"fileComments", &IKImageItem::fileComments},
    {"fileDescription", &IKImageItem::fileDescription},
    {"fileKeyWords", &IKImageItem::fileKeyWords},
    {"fileReleasedYear", &IKImageItem::fileReleasedYear},
    {"shootDateStr", &IKImageItem::shootDateStr},
    {"fileMake", &IKImageItem::fileMake},
    {"fileModel", &IKImageItem::fileModel},
    {"fileSoftware", &IKImageItem::fileSoftware},
    {"fileFormat", &IKImageItem::fileFormat},
    {"fileDirector", &IKImageItem::fileDirector},
    {"fileActor", &IKImageItem::fileActor},
    {"fileproducer", &IKImageItem::fileproducer},
    {"fileBitRate", &IKImageItem::fileBitRate},
    {"fileSampleRate", &IKImageItem::fileSampleRate},
    {"fileChannels", &IKImageItem::fileChannels},
    {"latitudeFormat", &IKImageItem::latitudeFormat},
    {"longtitudeFormat", &IKImageItem::longtitudeFormat},
    {"AtitudeFormat", &IKImageItem::AtitudeFormat},
    {"fileImagePath", &IKImageItem::fileImagePath},
    {"hasCopy", &IKImageItem::hasCopy},
};

using DateGetter = const QDateTime &(IKImageItem::*)() const;
struct DateField {
    const char *name;
    DateGetter getter;
};
constexpr DateField kDateFields[] = {
    {"fileCreateDate", &IKImageItem::fileCreateDate},
    {"fileModifyDate", &IKImageItem::fileModifyDate},
    {"shootDate", &IKImageItem::shootDate},
};

using NumberGetter = double (IKImageItem::*)() const;
struct NumberField {
    const char *name;
    NumberGetter getter;
};
constexpr NumberField kNumberFields[] = {
    {"fileduration", &IKImageItem::fileduration},
    {"filelatitude", &IKImageItem::filelatitude},
    {"filelongtitude", &IKImageItem::filelongtitude},
    {"fileAtitude", &IKImageItem::fileAtitude},
};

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
        if (value != 0)
            json.insert(QLatin1String(f.name), value);
    }
    // A position's magnitude is shown whenever its sign is, even at 0.
    const std::pair<const QString &, const char *> kSigned[] = {
        {record.latitudeFormat(), "filelatitude"},
        {record.longtitudeFormat(), "filelongtitude"},
        {record.AtitudeFormat(), "fileAtitude"},
    };
    for (const auto &[sign, name] : kSigned) {
        if (!sign.isEmpty() && !json.contains(QLatin1String(name)))
            json.insert(QLatin1String(name), 0);
    }
    if (record.filePixWidth() != 0)
        json.insert(QStringLiteral("filePixWidth"), record.filePixWidth());
    if (record.filepixHeigh() != 0)
        json.insert(QStringLiteral("filepixHeigh"), record.filepixHeigh());
    if (record.bhasCopy())
        json.insert(QStringLiteral("bhasCopy"), true);
    if (!record.fileImage().isNull()) {
        const QString length = record.fileImage().text(QLatin1String(metadata::ArtworkByteLengthKey));
        json.insert(QStringLiteral("fileImage"),
                    length.isEmpty() ? static_cast<qint64>(record.fileImage().sizeInBytes())
                                     : length.toLongLong());
    }
    if (!record.fileMetaArray().isEmpty()) {
        QJsonArray items;
        for (const media::MetadataItem &item : record.fileMetaArray())
            items.append(QJsonObject{{QStringLiteral("identifier"), item.identifier()},
                                     {QStringLiteral("value"), itemValue(item)}});
        json.insert(QStringLiteral("fileMetaArray"), items);
    }
    return json;
}

} // namespace library
