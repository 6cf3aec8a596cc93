#include "service/PlaceTagging.h"

#include "core/MediaKinds.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoWriter.h"
#include "places/GpxWriter.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"
#include "platform/media/Asset.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace service {
namespace {

constexpr const char *kLocationNameKey = "mdta/com.apple.quicktime.location.name";

std::optional<double> number(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

bool samePath(const QString &a, const QString &b) {
    return a == b || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

double signedOf(double magnitude, const QString &sign) {
    return sign == u"-" ? -std::fabs(magnitude) : std::fabs(magnitude);
}

void readPhoto(const QString &path, PlacedFile &file) {
    QString error;
    const auto source = image::ImageSource::fromFile(path, &error);
    if (!source) {
        file.error = error.isEmpty() ? QStringLiteral("not a picture that can be read") : error;
        return;
    }
    const QVariantMap exif = source->properties().value(u"{Exif}"_qs).toMap();
    const QString original = exif.value(u"DateTimeOriginal"_qs).toString();
    if (auto time = places::fileTimeFromText(original)) {
        if (const auto zone = places::parseZone(exif.value(u"OffsetTimeOriginal"_qs).toString()))
            time->zoneSeconds = zone;
        file.time = time;
        file.timeSource = QStringLiteral("original date");
    }
    const photo::GpsTexts gps = photo::gpsTextsOf(source->properties());
    const auto lat = number(gps.latitude), lon = number(gps.longitude);
    if (lat && lon) {
        places::TrackPoint point{*lat, *lon, number(gps.altitude), std::nullopt};
        file.position = point;
    }
}

void readVideo(const QString &path, PlacedFile &file) {
    const QList<IKImageItemPtr> records = MediaService::recordsFor({path});
    if (records.isEmpty() || !records.front()) {
        file.error = QStringLiteral("cannot be read");
        return;
    }
    const IKImageItem &item = *records.front();
    if (auto time = places::fileTimeFromText(item.shootDateStr())) {
        file.time = time;
        file.timeSource = QStringLiteral("record date");
    } else if (const auto asset = media::Asset::open(path); asset && asset->creationTime()) {
        // What cameras set: the movie header's creation time, in UTC.
        file.time = places::fileTimeFromInstant(*asset->creationTime());
        file.timeSource = QStringLiteral("movie header");
    }
    if (!item.latitudeFormat().isEmpty() && !item.longtitudeFormat().isEmpty()) {
        places::TrackPoint point{signedOf(item.filelatitude(), item.latitudeFormat()),
                                 signedOf(item.filelongtitude(), item.longtitudeFormat()),
                                 std::nullopt, std::nullopt};
        if (!item.AtitudeFormat().isEmpty())
            point.altitude = signedOf(item.fileAtitude(), item.AtitudeFormat());
        file.position = point;
    }
}

QString storagePathFor(const MediaService &service, const QString &path) {
    return QDir(service.context().storageLocation).filePath(QFileInfo(path).fileName());
}

bool makeStorage(const MediaService &service, QList<PlaceOutcome> &lines,
                 const QList<QString> &sources) {
    if (QDir().mkpath(service.context().storageLocation))
        return true;
    for (const QString &source : sources)
        lines.append({source, {}, true,
                      QStringLiteral("cannot make the storage location %1")
                          .arg(service.context().storageLocation)});
    return false;
}

// Saves one edit into each of the videos `paths` through the video writer, waiting for the
// exports; one line per video.
QList<PlaceOutcome> saveVideos(const MediaService &service, const QStringList &paths,
                               const QList<metadata::MetadataEdit> &edits) {
    QList<PlaceOutcome> lines;
    if (paths.isEmpty())
        return lines;
    const QList<IKImageItemPtr> items = MediaService::recordsFor(paths);
    QList<WriteRun> runs;
    for (int i = 0; i < items.size(); ++i)
        runs.append(service.saveEdits(items, {i}, edits[i]));
    service.waitForExports();
    for (const WriteRun &run : runs)
        lines += run.report->lines();
    return lines;
}

} // namespace

PlacedFile readPlacedFile(const QString &path) {
    PlacedFile file;
    file.path = path;
    const QFileInfo info(path);
    if (!info.isFile()) {
        file.error = QStringLiteral("no such file");
        return file;
    }
    const MediaKinds::FileKind kind = MediaKinds::classify(path, MediaKinds::Look::NameOnly);
    if (kind.isPicture()) {
        file.kind = PlaceFileKind::Photo;
        readPhoto(path, file);
    } else if (kind.isVideo()) {
        file.kind = PlaceFileKind::Video;
        readVideo(path, file);
    } else {
        file.error = QStringLiteral("not a photo or a video");
        return file;
    }
    if (!file.time && file.error.isEmpty()) {
        if (const auto created = FileDates::creationDate(path); created && created->isValid()) {
            file.time = places::fileTimeFromInstant(*created);
            file.timeSource = QStringLiteral("file created");
        }
    }
    return file;
}

QString GeotagRow::timeUsed() const {
    if (!file.time)
        return {};
    return QDateTime::fromMSecsSinceEpoch(placement.utcMs, Qt::UTC).toString(Qt::ISODate);
}

QList<GeotagRow> planGeotag(const QStringList &paths, const places::TrackLog &log,
                            const places::MatchOptions &options) {
    QList<GeotagRow> rows;
    for (const QString &path : paths) {
        GeotagRow row;
        row.file = readPlacedFile(path);
        if (!row.file.error.isEmpty())
            row.placement.reason = row.file.error;
        else if (!row.file.time)
            row.placement.reason = QStringLiteral("has no date to place it by");
        else
            row.placement =
                places::placeOnTrack(log, places::utcOf(*row.file.time, options), options.maxGapMs);
        rows.append(row);
    }
    return rows;
}

std::optional<qint64> offsetFromTrueTime(const QString &path, const QDateTime &trueTime,
                                         const places::MatchOptions &options, QString *error) {
    const PlacedFile file = readPlacedFile(path);
    if (!file.error.isEmpty() || !file.time) {
        *error = QStringLiteral("%1: %2")
                     .arg(QFileInfo(path).fileName(),
                          file.error.isEmpty() ? QStringLiteral("has no date") : file.error);
        return std::nullopt;
    }
    places::MatchOptions noOffset = options;
    noOffset.offsetMs = 0;
    return trueTime.toMSecsSinceEpoch() - places::utcOf(*file.time, noOffset);
}

QList<PlaceOutcome> writeGeotag(const MediaService &service, const QList<GeotagRow> &rows) {
    QList<PlaceOutcome> lines;
    QStringList videos;
    QList<metadata::MetadataEdit> videoEdits;
    QStringList placed;
    for (const GeotagRow &row : rows)
        if (row.placement.placed)
            placed << row.file.path;
    if (!placed.isEmpty() && !makeStorage(service, lines, placed))
        return lines;
    for (const GeotagRow &row : rows) {
        const places::Placement &p = row.placement;
        if (!p.placed) {
            lines.append({row.file.path, {}, true, QStringLiteral("not placed: %1").arg(p.reason)});
            continue;
        }
        if (row.file.kind == PlaceFileKind::Photo) {
            const QDateTime moment = QDateTime::fromMSecsSinceEpoch(p.utcMs, Qt::UTC);
            photo::GpsValues values;
            values.latitude = p.latitude;
            values.longitude = p.longitude;
            values.altitude = p.altitude;
            values.dateStamp = moment.toString(u"yyyy:MM:dd"_qs);
            values.timeStamp = moment.toString(u"HH:mm:ss"_qs);
            const QString output = storagePathFor(service, row.file.path);
            const photo::PhotoWriteResult result =
                photo::writeGpsPhoto(row.file.path, output, values);
            lines.append({row.file.path, output, !result.ok, result.error});
        } else {
            metadata::MetadataEdit edit;
            using F = metadata::MetadataField;
            edit.fields.insert(F::Latitude, QString::number(p.latitude, 'f', 6));
            edit.fields.insert(F::Longitude, QString::number(p.longitude, 'f', 6));
            if (p.altitude)
                edit.fields.insert(F::Altitude, QString::number(*p.altitude, 'f', 1));
            videos << row.file.path;
            videoEdits << edit;
        }
    }
    const QList<PlaceOutcome> videoLines = saveVideos(service, videos, videoEdits);
    // In the order given.
    QList<PlaceOutcome> ordered;
    for (const GeotagRow &row : rows) {
        for (const QList<PlaceOutcome> *list : {&std::as_const(lines), &videoLines})
            for (const PlaceOutcome &line : *list)
                if (samePath(line.source, row.file.path))
                    ordered.append(line);
    }
    return ordered;
}

QByteArray exportGpx(const QStringList &paths, QStringList *skipped) {
    std::vector<places::Waypoint> waypoints;
    for (const QString &path : paths) {
        const PlacedFile file = readPlacedFile(path);
        if (!file.position) {
            skipped->append(path);
            continue;
        }
        places::TrackPoint point = *file.position;
        if (file.time)
            point.time = places::utcOf(*file.time, {});
        waypoints.push_back({QFileInfo(path).fileName(), point});
    }
    std::sort(waypoints.begin(), waypoints.end(), [](const auto &a, const auto &b) {
        return a.point.time.value_or(0) < b.point.time.value_or(0);
    });
    return places::writeGpx(waypoints, {});
}

QList<PlaceNameRow> planPlaceNames(const QStringList &paths, const places::PlaceIndex &index,
                                   double radiusKm) {
    QList<PlaceNameRow> rows;
    for (const QString &path : paths) {
        PlaceNameRow row;
        row.file = readPlacedFile(path);
        if (!row.file.error.isEmpty())
            row.reason = row.file.error;
        else if (!row.file.position)
            row.reason = QStringLiteral("has no position");
        else if (!(row.place = index.nearest(row.file.position->latitude,
                                             row.file.position->longitude, radiusKm)))
            row.reason = QStringLiteral("no place within %1 km").arg(radiusKm);
        rows.append(row);
    }
    return rows;
}

QString placeText(const places::PlaceName &place) {
    QStringList parts{place.city};
    if (!place.region.isEmpty())
        parts << place.region;
    parts << place.country;
    return parts.join(u", "_qs);
}

QList<PlaceOutcome> writePlaceNames(const MediaService &service, const QList<PlaceNameRow> &rows,
                                    bool overwrite) {
    QList<PlaceOutcome> lines;
    QStringList videos;
    QList<metadata::MetadataEdit> videoEdits;
    QStringList named;
    for (const PlaceNameRow &row : rows)
        if (row.place)
            named << row.file.path;
    if (!named.isEmpty() && !makeStorage(service, lines, named))
        return lines;
    for (const PlaceNameRow &row : rows) {
        if (!row.place) {
            lines.append({row.file.path, {}, true, row.reason});
            continue;
        }
        const places::PlaceName &place = *row.place;
        if (row.file.kind == PlaceFileKind::Photo) {
            QString error;
            const auto source = image::ImageSource::fromFile(row.file.path, &error);
            if (!source) {
                lines.append({row.file.path, {}, true, error});
                continue;
            }
            // Each name in IPTC and in its XMP copy; a name the photo holds stays unless
            // overwriting.
            const struct {
                const char *group, *key;
                QString value;
            } names[] = {
                {"{IPTC}", "City", place.city},
                {"{IPTC}", "Province/State", place.region},
                {"{IPTC}", "Country/PrimaryLocationName", place.country},
                {"{IPTC}", "Country/PrimaryLocationCode", place.countryCode},
                {"{XMPPhotoshop}", "City", place.city},
                {"{XMPPhotoshop}", "State", place.region},
                {"{XMPPhotoshop}", "Country", place.country},
                {"{XMPIptcCore}", "CountryCode", place.countryCode},
            };
            QVariantMap edit;
            for (const auto &n : names) {
                const QString group = QLatin1String(n.group), key = QLatin1String(n.key);
                const QString own =
                    source->properties().value(group).toMap().value(key).toString();
                if (n.value.isEmpty() || own == n.value || (!own.isEmpty() && !overwrite))
                    continue;
                QVariantMap entries = edit.value(group).toMap();
                entries.insert(key, n.value);
                edit.insert(group, entries);
            }
            if (edit.isEmpty()) {
                lines.append({row.file.path, {}, false,
                              QStringLiteral("kept: the photo already names its place")});
                continue;
            }
            const QString output = storagePathFor(service, row.file.path);
            const photo::PhotoWriteResult result =
                photo::writeEditedPhoto(row.file.path, output, edit);
            lines.append({row.file.path, output, !result.ok, result.error});
        } else {
            const QList<IKImageItemPtr> records = MediaService::recordsFor({row.file.path});
            QString own;
            if (!records.isEmpty() && records.front())
                for (const auto &item : records.front()->fileMetaArray())
                    if (item.identifier() == QLatin1String(kLocationNameKey))
                        own = item.value.toString();
            const QString text = placeText(place);
            if (own == text || (!own.isEmpty() && !overwrite)) {
                lines.append({row.file.path, {}, false,
                              QStringLiteral("kept: the video already names its place")});
                continue;
            }
            metadata::MetadataEdit edit;
            edit.locationName = text;
            videos << row.file.path;
            videoEdits << edit;
        }
    }
    const QList<PlaceOutcome> videoLines = saveVideos(service, videos, videoEdits);
    QList<PlaceOutcome> ordered;
    for (const PlaceNameRow &row : rows)
        for (const QList<PlaceOutcome> *list : {&std::as_const(lines), &videoLines})
            for (const PlaceOutcome &line : *list)
                if (samePath(line.source, row.file.path))
                    ordered.append(line);
    return ordered;
}

} // namespace service
