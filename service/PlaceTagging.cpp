/*
 * Puts photos and videos on a GPS track, names the places they were taken at, and exports their
 * positions and recorded tracks as GPX. Tagging takes two steps: planGeotag or planPlaceNames
 * reads each file through readPlacedFile and decides without writing, then writeGeotag or
 * writePlaceNames carries out the rows it is given. Photos are written here, one copy each in the
 * storage location, while videos are gathered and saved together through MediaService, whose
 * exports are awaited. Parallel steps give each index its own preallocated slot, so the results
 * need no lock. Both write functions return their lines in row order.
 */
#include "service/PlaceTagging.h"

#include "core/MediaKinds.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoWriter.h"
#include "places/GpxWriter.h"
#include "places/VideoTracks.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"
#include "platform/media/Asset.h"
#include "platform/media/TimedMetadata.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace service {
namespace {

// The identifier a video record's metadata array is searched for, to learn which place name the
// video already carries.
constexpr const char *kLocationNameKey = "mdta/com.apple.quicktime.location.name";
const QString kStoppedReason = QStringLiteral("not written: the run was stopped");

std::optional<double> number(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Runs work(0) ... work(count - 1) on up to eight threads (the calling one among them): photos
// are read and written one per thread, each on its own file.
template <class Work> void inParallel(qsizetype count, const Work &work) {
    image::initialize(); // idempotent; before any worker touches the image layer
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // 1. Three files on a 16-core machine give min(3, 8) = 3 threads; no files give 0, and the
    // loop below ends at once.
    const qsizetype threads =
        std::min<qsizetype>(count, std::clamp(int(std::thread::hardware_concurrency()), 1, 8));
    // The shared counter hands each index to exactly one thread, so a slow file holds up one
    // worker while the others take the rest. Work that writes to slot i alone therefore needs no
    // lock.
    std::atomic<qsizetype> next = 0;
    const auto run = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is the first worker.
    for (qsizetype t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    // The workers hold references to this function's locals and to the caller's, so they must end
    // before it returns. It also means every slot is filled once inParallel is done.
    for (std::thread &thread : pool)
        thread.join();
}

// The lines in the order of `paths` (the video writer reports its files by their absolute
// paths, as their exports end).
QList<PlaceOutcome> inGivenOrder(const QStringList &paths, const QList<PlaceOutcome> &lines) {
    // Keyed by absolute path so that a relative path given by the caller meets the absolute one a
    // video report carries.
    QHash<QString, QList<PlaceOutcome>> bySource;
    for (const PlaceOutcome &line : lines)
        bySource[QFileInfo(line.source).absoluteFilePath()].append(line);
    QList<PlaceOutcome> ordered;
    // take() removes the lines it returns, so a path given twice gets all its lines at the first
    // place and none at the second, instead of each line twice.
    for (const QString &path : paths)
        ordered += bySource.take(QFileInfo(path).absoluteFilePath());
    // Lines whose source matches none of the paths are kept at the end, in the hash's unspecified
    // order, so that no outcome is lost.
    for (const auto &rest : std::as_const(bySource))
        ordered += rest;
    return ordered;
}

// Fills in the error, or whatever time and position the photo holds. A missing date or position is
// no error here; the callers decide whether they can do without it.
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
        // The zone is set when the photo states one that parses; otherwise the time keeps what
        // fileTimeFromText gave it, and utcOf settles it with the match options.
        if (const auto zone = places::parseZone(exif.value(u"OffsetTimeOriginal"_qs).toString()))
            time->zoneSeconds = zone;
        // The fraction of the second, which bursts and action cameras fill.
        const QString subSeconds = exif.value(u"SubSecTimeOriginal"_qs).toString().trimmed();
        // The digits are a decimal fraction, not a count of milliseconds: "5" becomes 0.5 and adds
        // 500 ms, "05" adds 50 ms, and "123456" rounds to 123 ms. Anything but one to nine digits
        // is ignored, leaving whole seconds.
        if (!subSeconds.isEmpty() && subSeconds.size() <= 9 &&
            std::all_of(subSeconds.begin(), subSeconds.end(), [](QChar c) { return c.isDigit(); }))
            time->wallClock = time->wallClock.addMSecs(
                qint64(std::lround((u"0."_qs + subSeconds).toDouble() * 1000)));
        file.time = time;
        file.timeSource = QStringLiteral("original date");
    }
    const photo::GpsTexts gps = photo::gpsTextsOf(source->properties());
    const auto lat = number(gps.latitude), lon = number(gps.longitude);
    // Latitude and longitude count as a pair, while the altitude may be missing. The point's own
    // time stays empty; exportGpx fills it in from the file's time.
    if (lat && lon) {
        places::TrackPoint point{*lat, *lon, number(gps.altitude), std::nullopt};
        file.position = point;
    }
}

// Reads the video through the same record the import makes, and opens the asset besides for the
// header's own creation time.
void readVideo(const QString &path, PlacedFile &file) {
    const QList<IKImageItemPtr> records = MediaService::recordsFor({path});
    if (records.isEmpty() || !records.front()) {
        file.error = QStringLiteral("cannot be read");
        return;
    }
    const IKImageItem &item = *records.front();
    // What cameras set: the movie header's creation time, in UTC. The record shows it as its
    // record date when the file has no date item; read that way it is the same instant, not a
    // wall-clock time of the camera's zone.
    const auto asset = media::Asset::open(path);
    const std::optional<QDateTime> header =
        asset && asset->creationTime() ? std::optional(*asset->creationTime()) : std::nullopt;
    // The two dates may differ by one second and still count as the same one, which absorbs a
    // fraction lost in either.
    const bool fromHeader = header && item.shootDate().isValid() &&
                            std::abs(item.shootDate().secsTo(*header)) <= 1;
    // A date item of the video's own comes first and the movie header second. With neither, the
    // time stays empty and readPlacedFile falls back to the file's creation date.
    if (auto time = places::fileTimeFromText(item.shootDateStr()); time && !fromHeader) {
        file.time = time;
        file.timeSource = QStringLiteral("record date");
    } else if (header) {
        file.time = places::fileTimeFromInstant(*header);
        file.timeSource = QStringLiteral("movie header");
    }
    // The texts, not the numbers, tell whether the record has a position, since 0 is a valid
    // latitude and longitude.
    if (!item.latitudeFormat().isEmpty() && !item.longtitudeFormat().isEmpty()) {
        places::TrackPoint point{item.signedLatitude(), item.signedLongitude(),
                                 std::nullopt, std::nullopt};
        if (!item.AtitudeFormat().isEmpty())
            point.altitude = item.signedAltitude();
        file.position = point;
    }
}

// The photo copies' names in the storage location: the photo's own name, and a free one
// ("IMG_0001 2.JPG") when an earlier photo of the run took it (two cards' IMG_0001.JPG) or, with
// earlier results kept, when a file of that name is there.
class PhotoOutputs {
public:
    // Holds the names taken during one run, so a run uses a single instance. It has no lock and
    // must be called from one thread at a time.
    explicit PhotoOutputs(const MediaService &service)
        : folder_(service.context().storageLocation),
          keepEarlier_(service.context().keepEarlierResults) {}
    // Reserves the name it returns, even if the write that follows fails. With "IMG_0001.JPG"
    // taken, the loop tries "IMG_0001 2.JPG", then "IMG_0001 3.JPG"; "a.b.jpg" becomes "a.b
    // 2.jpg", as only the last suffix is split off.
    QString next(const QString &source) {
        const QFileInfo info(source);
        const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        QString name = info.fileName();
        // Names are compared case-folded because "img_1.jpg" and "IMG_1.JPG" are one file on a
        // case-insensitive file system. Unless earlier results are kept, a file already on disk
        // does not make its name taken.
        for (int n = 2; taken_.contains(name.toCaseFolded()) ||
                        (keepEarlier_ && QFileInfo::exists(QDir(folder_).filePath(name)));
             ++n)
            name = QStringLiteral("%1 %2%3").arg(info.completeBaseName()).arg(n).arg(suffix);
        taken_.insert(name.toCaseFolded());
        return QDir(folder_).filePath(name);
    }

private:
    QString folder_;
    bool keepEarlier_;
    QSet<QString> taken_;
};

// Returns true when the folder exists or could be made. Otherwise every source gets a failed line,
// and the callers return those lines without writing anything.
bool makeStorage(const MediaService &service, QList<PlaceOutcome> &lines,
                 const QList<QString> &sources) {
    if (QDir().mkpath(service.context().storageLocation))
        return true;
    for (const QString &source : sources)
        lines.append({source,
                      {},
                      true,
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
    // saveEdits puts one edit into all the rows it gets, so each video with its own values needs
    // its own call and its own report.
    for (int i = 0; i < items.size(); ++i)
        runs.append(service.saveEdits(items, {i}, edits[i]));
    // Must come before the reports are read: a video's line is added when its export ends, so
    // reading earlier would miss it.
    service.waitForExports();
    for (const WriteRun &run : runs)
        lines += run.report->lines();
    return lines;
}

} // namespace

// The common first step of every plan and of the GPX export. A file with an error has a reason to
// show; one without may still lack a time or a position, so callers test both.
PlacedFile readPlacedFile(const QString &path) {
    PlacedFile file;
    file.path = path;
    const QFileInfo info(path);
    if (!info.isFile()) {
        file.error = QStringLiteral("no such file");
        return file;
    }
    // The kind is judged by the name alone; a file that turns out unreadable gets its error from
    // the reader below.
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
    // The last resort for a date, since a copied file may have a newer creation date than its
    // content. A file that already failed is not dated, so its error stays the only result.
    if (!file.time && file.error.isEmpty()) {
        if (const auto created = FileDates::creationDate(path); created && created->isValid()) {
            file.time = places::fileTimeFromInstant(*created);
            file.timeSource = QStringLiteral("file created");
        }
    }
    return file;
}

// The moment the file was matched at, in UTC, or empty text when it has no date. Milliseconds
// appear only when there are some: "2024-05-01T10:00:00Z", but "2024-05-01T10:00:00.250Z".
QString GeotagRow::timeUsed() const {
    if (!file.time)
        return {};
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(placement.utcMs, Qt::UTC);
    return moment.toString(moment.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

// Writes nothing: each row gets either a placement on the track or the reason it has none, so the
// rows can be shown before writeGeotag gets them.
QList<GeotagRow> planGeotag(const QStringList &paths, const places::TrackLog &log,
                            const places::MatchOptions &options) {
    // Made at full size before the threads start, because growing the list while they write into
    // it would move the rows.
    QList<GeotagRow> rows(paths.size());
    inParallel(paths.size(), [&](qsizetype i) {
        GeotagRow &row = rows[i];
        row.file = readPlacedFile(paths[i]);
        if (!row.file.error.isEmpty())
            row.placement.reason = row.file.error;
        else if (!row.file.time)
            row.placement.reason = QStringLiteral("has no date to place it by");
        else
            row.placement =
                places::placeOnTrack(log, places::utcOf(*row.file.time, options), options.maxGapMs);
    });
    return rows;
}

// Works out the clock correction from one file whose true time is known. If its own time comes to
// 10:00:00 UTC and the true time is 10:02:30 UTC, the result is 150000 ms; a clock running ahead
// gives a negative number.
std::optional<qint64> offsetFromTrueTime(const QString &path, const QDateTime &trueTime,
                                         const places::MatchOptions &options, QString *error) {
    const PlacedFile file = readPlacedFile(path);
    if (!file.error.isEmpty() || !file.time) {
        *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                              file.error.isEmpty() ? QStringLiteral("has no date")
                                                                   : file.error);
        return std::nullopt;
    }
    // Any offset already in the options is cleared, so that the result is the whole correction and
    // not the remainder after an earlier one. The other options still apply.
    places::MatchOptions noOffset = options;
    noOffset.offsetMs = 0;
    return trueTime.toMSecsSinceEpoch() - places::utcOf(*file.time, noOffset);
}

// `stop` may be null. It is asked before each file, so a photo being written is finished, and the
// files not yet begun get a line saying so.
QList<PlaceOutcome> writeGeotag(const MediaService &service, const QList<GeotagRow> &rows,
                                const std::atomic_bool *stop) {
    const auto stopped = [stop] { return stop && stop->load(); };
    QList<PlaceOutcome> lines;
    QStringList videos;
    QList<metadata::MetadataEdit> videoEdits;
    QStringList placed;
    for (const GeotagRow &row : rows)
        if (row.placement.placed)
            placed << row.file.path;
    // The folder is made only when something will be written into it.
    if (!placed.isEmpty() && !makeStorage(service, lines, placed))
        return lines;
    // The photos first, in parallel, each into its own copy.
    QList<std::optional<PlaceOutcome>> photoLines(rows.size());
    // The names are chosen before the threads start: PhotoOutputs is not made for concurrent use,
    // and going in row order makes it predictable which of two equal names gets the number.
    QStringList outputs;
    PhotoOutputs names(service);
    for (const GeotagRow &row : rows)
        outputs << (row.placement.placed && row.file.kind == PlaceFileKind::Photo
                        ? names.next(row.file.path)
                        : QString());
    inParallel(rows.size(), [&](qsizetype i) {
        const GeotagRow &row = rows[i];
        const places::Placement &p = row.placement;
        if (!p.placed || row.file.kind != PlaceFileKind::Photo)
            return;
        if (stopped()) {
            photoLines[i] = PlaceOutcome{row.file.path, {}, true, kStoppedReason};
            return;
        }
        // The GPS date and time stamps are in UTC by the EXIF standard, so the matched moment is
        // written and not the camera's wall-clock time.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(p.utcMs, Qt::UTC);
        photo::GpsValues values;
        values.latitude = p.latitude;
        values.longitude = p.longitude;
        values.altitude = p.altitude;
        values.dateStamp = moment.toString(u"yyyy:MM:dd"_qs);
        values.timeStamp = moment.toString(u"HH:mm:ss"_qs);
        const QString &output = outputs[i];
        const photo::PhotoWriteResult result = photo::writeGpsPhoto(row.file.path, output, values);
        photoLines[i] = PlaceOutcome{row.file.path, output, !result.ok, result.error};
    });
    // A second pass on one thread, as it appends to shared lists. A placed row without a photo
    // line is a video, because the parallel pass left a line for every placed photo.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const GeotagRow &row = rows[i];
        const places::Placement &p = row.placement;
        if (!p.placed) {
            lines.append({row.file.path, {}, true, QStringLiteral("not placed: %1").arg(p.reason)});
            continue;
        }
        if (photoLines[i]) {
            lines.append(*photoLines[i]);
        } else if (stopped()) {
            // The last point at which a stop spares a video; those gathered here are all saved by
            // saveVideos.
            lines.append({row.file.path, {}, true, kStoppedReason});
        } else {
            metadata::MetadataEdit edit;
            using F = metadata::MetadataField;
            // Fixed notation, since the default format would write 0.00001 as "1e-05". Six
            // decimals are about 0.1 m on the ground.
            edit.fields.insert(F::Latitude, QString::number(p.latitude, 'f', 6));
            edit.fields.insert(F::Longitude, QString::number(p.longitude, 'f', 6));
            if (p.altitude)
                edit.fields.insert(F::Altitude, QString::number(*p.altitude, 'f', 1));
            videos << row.file.path;
            videoEdits << edit;
        }
    }
    QStringList order;
    for (const GeotagRow &row : rows)
        order << row.file.path;
    // The photos are already written when the videos are saved, and the lines are then put back
    // into the order of the rows.
    return inGivenOrder(order, lines + saveVideos(service, videos, videoEdits));
}

// The GPS track a camera stored in the video itself. nullopt with an empty error means no such
// track was found, and readTrackLogs words its message by that difference.
std::optional<places::NamedTrack> recordedTrackOf(const QString &path, QString *error) {
    // Cleared first because the camm loop below takes any text in it as a failure of the current
    // sample.
    error->clear();
    const auto track = media::readTimedMetadata(path, {"gpmd", "camm"}, error);
    if (!track)
        return std::nullopt;
    places::NamedTrack named;
    named.name = QFileInfo(path).fileName();
    // camm positions are timed from the movie's start, which its header dates.
    qint64 movieStart = 0;
    // Only camm needs the start; the gpmd reader is given just the sample's bytes and duration.
    if (track->format == "camm")
        if (const auto asset = media::Asset::open(path); asset && asset->creationTime())
            movieStart = asset->creationTime()->toMSecsSinceEpoch();
    for (const media::TimedSample &sample : track->samples) {
        if (track->format == "gpmd") {
            // One gpmd sample can hold many points, so they are appended as a block.
            const auto points = places::readGpmfSample(sample.bytes, sample.durationMs, error);
            if (!points)
                return std::nullopt;
            named.points.insert(named.points.end(), points->begin(), points->end());
        } else {
            // The sample's start is added to the movie's: a header at 1700000000000 ms and a
            // sample at 2500 ms give 1700000002500. An empty result without an error is a sample
            // that holds no position and is passed over, so the error must be tested first.
            const auto point =
                places::readCammSample(sample.bytes, movieStart + sample.startMs, error);
            if (!error->isEmpty())
                return std::nullopt;
            if (point)
                named.points.push_back(*point);
        }
    }
    return named;
}

// All or nothing: the first log that cannot be read ends the call with its error, so files are not
// matched against a track with a part left out.
std::optional<places::TrackLog> readTrackLogs(const QStringList &paths, QString *error) {
    std::vector<places::TrackLog> logs;
    for (const QString &path : paths) {
        if (MediaKinds::classify(path, MediaKinds::Look::NameOnly).isVideo()) {
            // Kept apart from the caller's error so that an empty text can be told from a failure
            // and get its own message.
            QString why;
            const auto track = recordedTrackOf(path, &why);
            if (!track || track->points.empty()) {
                *error =
                    why.isEmpty()
                        ? QStringLiteral("%1 records no GPS track").arg(QFileInfo(path).fileName())
                        : QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why);
                return std::nullopt;
            }
            places::TrackLog log;
            log.points = track->points;
            log.sources = {path};
            logs.push_back(std::move(log));
            continue;
        }
        auto log = places::readTrackFile(path, error);
        if (!log)
            return std::nullopt;
        logs.push_back(std::move(*log));
    }
    return places::mergeLogs(logs, error);
}

// `skipped` must be given, while `trackErrors` may be null. A video can add both a waypoint, from
// its position, and a track.
QByteArray exportGpx(const QStringList &paths, QStringList *skipped, QStringList *trackErrors) {
    QList<PlacedFile> files(paths.size());
    QList<std::optional<places::NamedTrack>> tracks(paths.size());
    QStringList errors(paths.size());
    inParallel(paths.size(), [&](qsizetype i) {
        files[i] = readPlacedFile(paths[i]);
        // Each thread writes into its own error slot; the texts are gathered afterwards on one
        // thread, in the order of the paths.
        if (files[i].kind == PlaceFileKind::Video)
            tracks[i] = recordedTrackOf(paths[i], &errors[i]);
    });
    std::vector<places::Waypoint> waypoints;
    std::vector<places::NamedTrack> recorded;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const PlacedFile &file = files[i];
        const QString &path = file.path;
        if (!errors[i].isEmpty() && trackErrors)
            trackErrors->append(
                QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), errors[i]));
        const bool hasTrack = tracks[i] && !tracks[i]->points.empty();
        if (hasTrack)
            recorded.push_back(*tracks[i]);
        // A file counts as skipped when it adds nothing at all. A video without a position but
        // with a recorded track is therefore not listed.
        if (!file.position) {
            if (!hasTrack)
                skipped->append(path);
            continue;
        }
        places::TrackPoint point = *file.position;
        // Default match options are used, as the export takes none from its caller.
        if (file.time)
            point.time = places::utcOf(*file.time, {});
        waypoints.push_back({QFileInfo(path).fileName(), point});
    }
    // In order of time; a waypoint without one counts as 0, the start of 1970, and so comes before
    // the dated ones of later years.
    std::sort(waypoints.begin(), waypoints.end(), [](const auto &a, const auto &b) {
        return a.point.time.value_or(0) < b.point.time.value_or(0);
    });
    return places::writeGpx(waypoints, recorded);
}

// Writes nothing. The last condition assigns and tests at once: the nearest place within the
// radius stays in the row, and a reason is set only when there is none.
QList<PlaceNameRow> planPlaceNames(const QStringList &paths, const places::PlaceIndex &index,
                                   double radiusKm) {
    QList<PlaceNameRow> rows(paths.size());
    inParallel(paths.size(), [&](qsizetype i) {
        PlaceNameRow &row = rows[i];
        row.file = readPlacedFile(paths[i]);
        if (!row.file.error.isEmpty())
            row.reason = row.file.error;
        else if (!row.file.position)
            row.reason = QStringLiteral("has no position");
        else if (!(row.place = index.nearest(row.file.position->latitude,
                                             row.file.position->longitude, radiusKm)))
            row.reason = QStringLiteral("no place within %1 km").arg(radiusKm);
    });
    return rows;
}

// The single text a video carries as its place: "Lyon, Auvergne-Rhône-Alpes, France", or "Monaco,
// Monaco" when the region is empty, without a doubled comma.
QString placeText(const places::PlaceName &place) {
    QStringList parts{place.city};
    if (!place.region.isEmpty())
        parts << place.region;
    parts << place.country;
    return parts.join(u", "_qs);
}

// Photos are written one after another on the calling thread, and videos together at the end. A
// file that already has its names gets a line that is not a failure, and no copy is made of it.
QList<PlaceOutcome> writePlaceNames(const MediaService &service, const QList<PlaceNameRow> &rows,
                                    bool overwrite, const std::atomic_bool *stop) {
    QList<PlaceOutcome> lines;
    QStringList videos;
    QList<metadata::MetadataEdit> videoEdits;
    QStringList named;
    for (const PlaceNameRow &row : rows)
        if (row.place)
            named << row.file.path;
    if (!named.isEmpty() && !makeStorage(service, lines, named))
        return lines;
    PhotoOutputs outputs(service);
    for (const PlaceNameRow &row : rows) {
        if (!row.place) {
            lines.append({row.file.path, {}, true, row.reason});
            continue;
        }
        if (stop && stop->load()) {
            lines.append({row.file.path, {}, true, kStoppedReason});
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
                const QString own = source->properties().value(group).toMap().value(key).toString();
                // Each name is judged by itself. An empty value does not erase what the photo
                // holds, and without overwriting, a photo with a city but no country keeps its
                // city and gains the country.
                if (n.value.isEmpty() || own == n.value || (!own.isEmpty() && !overwrite))
                    continue;
                // value() returns a copy of the group, so the entry is added to what earlier names
                // put there and the whole group is stored back.
                QVariantMap entries = edit.value(group).toMap();
                entries.insert(key, n.value);
                edit.insert(group, entries);
            }
            if (edit.isEmpty()) {
                lines.append({row.file.path,
                              {},
                              false,
                              QStringLiteral("kept: the photo already names its place")});
                continue;
            }
            // The name is taken only once there is something to write, so photos that are kept do
            // not use up a name.
            const QString output = outputs.next(row.file.path);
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
            // A video holds one text, so it is compared and replaced as a whole, unlike a photo's
            // separate names.
            if (own == text || (!own.isEmpty() && !overwrite)) {
                lines.append({row.file.path,
                              {},
                              false,
                              QStringLiteral("kept: the video already names its place")});
                continue;
            }
            metadata::MetadataEdit edit;
            edit.locationName = text;
            videos << row.file.path;
            videoEdits << edit;
        }
    }
    QStringList order;
    for (const PlaceNameRow &row : rows)
        order << row.file.path;
    return inGivenOrder(order, lines + saveVideos(service, videos, videoEdits));
}

} // namespace service
