/*
 * Turns a photo's file facts and property groups into display texts, and ties each text to its
 * outlet, plain name and label in one table. photoFacts reads the file system first; photoFields
 * then takes those facts with the property map and fills a PhotoFields value, trying a second
 * group where the first left certain fields empty. Callers that walk the table reach a field
 * through its member pointer. No state is kept between calls.
 */
#include "photo/PhotoFields.h"

#include "core/DateText.h"
#include "core/MediaKinds.h"
#include "photo/PropertyTree.h"
#include "platform/FileDates.h"
#include "platform/image/GpsValues.h"

#include <QFileInfo>

namespace photo {
namespace {

// The second column doubles as the key of the template values in PhotoPlist.cpp, so a name changed
// here must change there too. The position has no row, since the member pointers reach QString
// members only.
constexpr PhotoFieldRow kRows[] = {
    {"photoNamelab", "name", "Name", &PhotoFields::name},
    {"photoCreateDatelab", "created", "Created", &PhotoFields::createdDate},
    {"photoFileSizelab", "size", "Size", &PhotoFields::fileSize},
    {"photoImageSizelab", "dimensions", "Dimensions", &PhotoFields::imageSize},
    {"artistlab", "artist", "Artist", &PhotoFields::artist},
    {"imageDescrilab", "description", "Description", &PhotoFields::imageDescription},
    {"copyrightlab", "copyright", "Copyright", &PhotoFields::copyright},
    {"cameraMakelab", "make", "Camera make", &PhotoFields::cameraMake},
    {"cameraModelab", "model", "Camera model", &PhotoFields::cameraModel},
    {"cameraDatelab", "cameraDate", "Camera date", &PhotoFields::cameraDate},
    {"commentslab", "comment", "Comment", &PhotoFields::comments},
    {"gpsDatelab", "gpsDate", "GPS date", &PhotoFields::gpsDate},
    {"gpsTimelab", "gpsTime", "GPS time", &PhotoFields::gpsTime},
    {"gpsAitlab", "altitude", "Altitude", &PhotoFields::gpsAltitude},
    {"gpsLatilab", "latitude", "Latitude", &PhotoFields::gpsLatitude},
    {"gpsLongtlab", "longitude", "Longitude", &PhotoFields::gpsLongitude},
    {"keywordslab", "keywords", "Keywords", &PhotoFields::keywords},
    {"titlelab", "objectName", "Title", &PhotoFields::title},
};

// A missing key gives an empty text without asking valueText; the fallbacks in photoFields test
// for that emptiness.
QString textOf(const QVariantMap &group, const char *key) {
    const QVariant value = group.value(QLatin1String(key));
    return value.isValid() ? valueText(value) : QString();
}

// None stands for both a missing key and a value that does not read as a number, so an absent
// altitude is not taken for 0 metres.
std::optional<double> numberOf(const QVariantMap &group, const char *key) {
    const QVariant value = group.value(QLatin1String(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

QString numberText(double value) {
    return valueText(QVariant(value));
}

} // namespace

std::span<const PhotoFieldRow> photoFieldRows() {
    return kRows;
}

// Compares member pointers, not names, so a new row counts as editable until its member is listed
// here. templateKeys makes the same test and has to stay in step.
bool isEditablePhotoField(const PhotoFieldRow &row) {
    return row.member != &PhotoFields::name && row.member != &PhotoFields::createdDate &&
           row.member != &PhotoFields::fileSize && row.member != &PhotoFields::imageSize;
}

PhotoFacts photoFacts(const QString &path) {
    const QFileInfo info(path);
    // A file that does not exist gets size 0, which photoFields shows as an empty size, just as it
    // does for a file of no bytes.
    return {info.fileName(), FileDates::creationDate(path), info.exists() ? info.size() : 0};
}

PhotoFields photoFields(const PhotoFacts &facts, const QVariantMap &properties) {
    PhotoFields f;
    f.name = facts.fileName;
    // The form the media table and the panes show.
    if (facts.created)
        f.createdDate = DateText::shownText(*facts.created);
    if (facts.size > 0)
        f.fileSize = QStringLiteral("%1 (%2 bytes)")
                         .arg(MediaKinds::formatSize(std::uint64_t(facts.size)))
                         .arg(facts.size);
    const QVariant width = properties.value(QStringLiteral("PixelWidth"));
    const QVariant height = properties.value(QStringLiteral("PixelHeight"));
    // One side alone gives no dimensions, so a half text such as "4000 x " cannot appear.
    if (width.isValid() && height.isValid())
        f.imageSize = QStringLiteral("%1 x %2").arg(valueText(width), valueText(height));

    const QVariantMap tiff = properties.value(QStringLiteral("{TIFF}")).toMap();
    const bool hasExif = properties.contains(QStringLiteral("{Exif}"));
    const QVariantMap exif = properties.value(QStringLiteral("{Exif}")).toMap();
    f.artist = textOf(tiff, "Artist");
    f.imageDescription = textOf(tiff, "ImageDescription");
    f.copyright = textOf(tiff, "Copyright");
    f.cameraMake = textOf(tiff, "Make");
    f.cameraModel = textOf(tiff, "Model");
    // A photo without a camera make (a scan, a phone's lens module) names the lens instead.
    if (f.cameraMake.isEmpty() && hasExif) {
        f.cameraMake = textOf(exif, "LensMake");
        const QString lensModel = textOf(exif, "LensModel");
        // The lens model replaces the TIFF model only when there is one: with Model "X1" and no
        // LensModel, "X1" stays.
        if (!lensModel.isEmpty())
            f.cameraModel = lensModel;
    }
    f.cameraDate = textOf(exif, "DateTimeDigitized");
    f.comments = textOf(exif, "UserComment");

    const QVariantMap gpsGroup = properties.value(QStringLiteral("{GPS}")).toMap();
    f.gpsDate = textOf(gpsGroup, "DateStamp");
    f.gpsTime = textOf(gpsGroup, "TimeStamp");
    if (const auto altitude = numberOf(gpsGroup, "Altitude")) {
        // A missing reference is passed on as none rather than as 0, which keeps the two cases
        // apart for signedAltitude.
        const auto reference = numberOf(gpsGroup, "AltitudeRef");
        f.gpsAltitude = numberText(image::gps::signedAltitude(
            *altitude, reference ? std::optional<int>(int(*reference)) : std::nullopt));
    }
    const auto latitude = numberOf(gpsGroup, "Latitude");
    const auto longitude = numberOf(gpsGroup, "Longitude");
    // The signed numbers are kept beside their texts, so the position is built from them and no
    // text has to be parsed back.
    std::optional<double> signedLatitude, signedLongitude;
    if (latitude) {
        signedLatitude = image::gps::signedLatitude(*latitude, textOf(gpsGroup, "LatitudeRef"));
        f.gpsLatitude = numberText(*signedLatitude);
    }
    if (longitude) {
        signedLongitude = image::gps::signedLongitude(*longitude, textOf(gpsGroup, "LongitudeRef"));
        f.gpsLongitude = numberText(*signedLongitude);
    }
    // A GPS group with only a time or an altitude places no pin (not at 0, 0).
    if (signedLatitude && signedLongitude)
        f.position = QPointF(*signedLatitude, *signedLongitude);

    const QVariantMap iptc = properties.value(QStringLiteral("{IPTC}")).toMap();
    f.keywords = textOf(iptc, "Keywords");
    f.title = textOf(iptc, "ObjectName");
    // Editors that write only XMP keep the title and description in Dublin Core.
    const QVariantMap dc = properties.value(QStringLiteral("{XMPDC}")).toMap();
    // The IPTC title wins; the Dublin Core one is used only when that is missing or empty.
    if (f.title.isEmpty())
        f.title = textOf(dc, "title");
    if (f.imageDescription.isEmpty())
        f.imageDescription = textOf(dc, "description");
    return f;
}

} // namespace photo
