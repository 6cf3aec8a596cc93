#include "metadata/ItemEdit.h"

#include "metadata/m4a/M4aWriting.h"

#include <optional>

namespace metadata {
namespace {

using F = MetadataField;

QString coordinateText(double magnitude, const QString &sign) {
    if (magnitude == 0)
        return QString();
    return QString::asprintf("%lf", sign == u"-" ? -magnitude : magnitude);
}

constexpr MetadataField kLocation[] = {F::Latitude, F::Longitude, F::Altitude};

bool isLocation(MetadataField field) {
    return field == F::Latitude || field == F::Longitude || field == F::Altitude;
}

// The field before `field` in the table that `container` keeps in the same place, if any. The
// position's numbers share one place but are written whole, each its own.
std::optional<MetadataField> sharedPlaceHolder(MetadataField field, Container container) {
    const char *place = identifierIn(field, container);
    if (!place || isLocation(field))
        return std::nullopt;
    for (const FieldFacts &f : fieldTable()) {
        if (f.field == field)
            return std::nullopt;
        const char *other = f.identifiers[static_cast<int>(container)];
        if (other && qstrcmp(other, place) == 0)
            return f.field;
    }
    return std::nullopt;
}

} // namespace

QString ownText(const IKImageItem &item, MetadataField field) {
    switch (field) {
    case F::Title:
        return item.fileTitle();
    case F::Subtitle:
        return item.fileSubTitle();
    case F::Artist:
        return item.fileArist();
    case F::Album:
        return item.fileAblumName();
    case F::AlbumArtist:
        return item.fileAlbumArist();
    case F::Track:
        return item.trackNumber();
    case F::DiscNumber:
        return item.discNumber();
    case F::Composer:
        return item.fileComposer();
    case F::Genre:
        return item.fileGenre();
    case F::Director:
        return item.fileDirector();
    case F::Actor:
        return item.fileActor();
    case F::Producer:
        return item.fileproducer();
    case F::RecordingDate:
        return item.shootDateStr();
    case F::ReleaseYear:
        return item.fileReleasedYear();
    case F::Publisher:
        return item.filePublisher();
    case F::Copyright:
        return item.fileCopyright();
    case F::Keywords:
        return item.fileKeyWords();
    case F::Description:
        return item.fileDescription();
    case F::Band:
        return item.fileBand();
    case F::Comments:
        return item.fileComments();
    case F::Lyrics:
        return item.fileLyricist();
    case F::Latitude:
        return coordinateText(item.filelatitude(), item.latitudeFormat());
    case F::Longitude:
        return coordinateText(item.filelongtitude(), item.longtitudeFormat());
    case F::Altitude:
        return coordinateText(item.fileAtitude(), item.AtitudeFormat());
    }
    return QString();
}

bool holdsLocation(const MetadataEdit &edit) {
    for (MetadataField f : kLocation)
        if (edit.fields.contains(f))
            return true;
    return false;
}

MetadataEdit editForItem(const IKImageItem &item, const MetadataEdit &edit, Container container,
                         QStringList *notHeld) {
    QStringList lacking = fieldsNotHeld(edit, container);
    MetadataEdit own;
    own.artwork = edit.artwork;
    own.createdDate = edit.createdDate;
    // Only the video form keeps a place name (the QuickTime location name key).
    if (container == Container::Video)
        own.locationName = edit.locationName;
    bool locationTyped = false;
    for (auto it = edit.fields.cbegin(); it != edit.fields.cend(); ++it) {
        if (!identifierIn(it.key(), container))
            continue;
        // Two fields the container keeps in one place (ID3's TPE2 holds the album artist and
        // the band) cannot take two texts: the first in the table is written, the other
        // reported.
        if (const auto first = sharedPlaceHolder(it.key(), container);
            first && edit.fields.contains(*first) && edit.fields.value(*first) != it.value()) {
            lacking << u"separate "_qs + QString::fromUtf8(factsOf(it.key()).label).toLower();
            continue;
        }
        if (it.key() == F::Latitude || it.key() == F::Longitude || it.key() == F::Altitude) {
            locationTyped = locationTyped || it.value() != ownText(item, it.key());
            continue;
        }
        // An MPEG-4 track-number item holds numbers only.
        if (it.key() == F::Track && container == Container::Mpeg4Audio && !it.value().isEmpty() &&
            !writers::isTrackNumberText(it.value())) {
            lacking << QStringLiteral("non-numeric track");
            continue;
        }
        if (it.value() != ownText(item, it.key()))
            own.fields.insert(it.key(), it.value());
    }
    // A position is written whole: the typed texts, and the file's own for the rest.
    if (locationTyped)
        for (MetadataField f : kLocation)
            own.fields.insert(f, edit.fields.value(f, ownText(item, f)));
    if (edit.artwork && container == Container::Mxf)
        lacking << QStringLiteral("artwork");
    if (notHeld)
        *notHeld = lacking;
    return own;
}

} // namespace metadata
