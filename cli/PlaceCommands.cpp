// clipharbor-cli geotag, export-gpx and place-names: positions for photos and videos from track
// logs, the files' positions as GPX, and place names looked up offline.

#include "cli/Command.h"
#include "cli/MediaRecords.h"

#include "core/MediaKinds.h"
#include "places/PlaceIndex.h"
#include "places/TrackLog.h"
#include "places/TrackMatch.h"
#include "platform/NativePath.h"
#include "service/PlaceTagging.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// The files given, a folder standing for the photos and videos under it (in name order).
QStringList expandPaths(const QStringList &paths) {
    // Arguments keep their order on the command line and only the contents of a folder are sorted.
    // Given b.jpg and a folder d with c.jpg and a.mp4, the result is b.jpg, d/a.mp4, d/c.jpg.
    QStringList files;
    for (const QString &path : paths) {
        // A path that is not a folder is passed on without a look at its kind, even when nothing
        // exists there, so that the later steps can report on it by name.
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        QStringList found;
        // The filter does not ask for hidden files, so those are left out, and by default the
        // iterator does not follow links to folders.
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Classifying by name keeps the walk through a large folder cheap. Files of other
            // kinds are dropped without a message, since the user did not name them one by one.
            const auto kind = MediaKinds::classify(file, MediaKinds::Look::NameOnly);
            if (kind.isPicture() || kind.isVideo())
                found << file;
        }
        // QDirIterator promises no order, so without the sort the output could differ from one
        // machine to the next.
        found.sort();
        files += found;
    }
    return files;
}

// "--name VALUE" or "--name=VALUE"; false with a usage error when the value is missing.
bool takeValue(const QStringList &arguments, qsizetype &i, QString *value) {
    // With the two-word form i is moved onto the value, so the caller's own ++i goes past it. With
    // the = form i stays where it is.
    const QString &argument = arguments[i];
    // The split is at the first =, so a value may contain more of them: --true-time=a.jpg=TIME
    // gives a.jpg=TIME. An = with nothing after it yields an empty value and still returns true,
    // which leaves it to the caller to refuse.
    if (const qsizetype eq = argument.indexOf(u'='); eq > 0) {
        *value = argument.mid(eq + 1);
        return true;
    }
    // On this path neither i nor the value has been changed.
    if (i + 1 >= arguments.size())
        return false;
    *value = arguments[++i];
    return true;
}

QString optionName(const QString &argument) {
    // Gives the same name for both ways of writing an option: --zone=+02:00 and --zone both become
    // --zone. Text without an = comes back whole.
    const qsizetype eq = argument.indexOf(u'=');
    return eq > 0 ? argument.left(eq) : argument;
}

QString positionText(double latitude, double longitude) {
    // Fixed notation with six decimals, so small values do not turn into exponents. Six places of
    // latitude are about a tenth of a metre.
    return QStringLiteral("%1, %2").arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6);
}

QJsonObject rowJson(const service::GeotagRow &row) {
    // The placed flag decides which keys follow: the position and its quality, or the reason. A
    // reader of the JSON should test it before asking for a latitude.
    const places::Placement &p = row.placement;
    QJsonObject o{{u"source"_qs, NativePath::shown(row.file.path)},
                  {u"time"_qs, row.timeUsed()},
                  {u"timeSource"_qs, row.file.timeSource},
                  {u"placed"_qs, p.placed}};
    if (p.placed) {
        o.insert(u"latitude"_qs, p.latitude);
        o.insert(u"longitude"_qs, p.longitude);
        // The key is left out when there is no altitude, so that a missing height cannot be
        // mistaken for sea level.
        if (p.altitude)
            o.insert(u"altitude"_qs, *p.altitude);
        o.insert(u"interpolated"_qs, p.interpolated);
        // The cast comes before the division to keep the fraction: 1500 ms gives 1.5 seconds.
        o.insert(u"gapSeconds"_qs, double(p.gapMs) / 1000);
        // Rounds to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
        o.insert(u"nearestMetres"_qs, std::round(p.nearestMetres * 10) / 10);
    } else {
        o.insert(u"reason"_qs, p.reason);
    }
    return o;
}

// One line a file: name, time used (and where it came from), the position, its altitude, the
// time to the nearest log point and the distance to it; or why the file gets no position.
QString rowText(const service::GeotagRow &row) {
    // Columns are separated by tabs. A placed file has six of them, while one without a position
    // ends after the third, which holds the reason.
    const places::Placement &p = row.placement;
    const QString name = NativePath::shown(row.file.path);
    // A dash stands in for an unknown time, so the columns after it keep their places.
    const QString time = row.file.time
                             ? QStringLiteral("%1 (%2)").arg(row.timeUsed(), row.file.timeSource)
                             : QStringLiteral("-");
    if (!p.placed)
        return QStringLiteral("%1\t%2\tnot placed: %3").arg(name, time, p.reason);
    return QStringLiteral("%1\t%2\t%3\t%4\t%5 s\t%6 m")
        .arg(name, time, positionText(p.latitude, p.longitude),
             p.altitude ? QStringLiteral("%1 m").arg(*p.altitude, 0, 'f', 1) : QStringLiteral("-"))
        .arg(double(p.gapMs) / 1000)
        .arg(p.nearestMetres, 0, 'f', 1);
}

void printOutcomes(cli::Context &context, const QList<service::PlaceOutcome> &lines) {
    for (const auto &line : lines) {
        // A line without an output path is shown under its source, so there is always a file to
        // name.
        const QString shown = NativePath::shown(line.output.isEmpty() ? line.source : line.output);
        // Failure is tested first, so a failed write is marked as such even when its output path
        // is set. A line with neither a failure nor an output has only its reason to show.
        if (line.failed)
            context.out << shown << " failed: " << line.reason << "\n";
        else if (line.output.isEmpty())
            context.out << shown << ": " << line.reason << "\n";
        else
            context.out << shown << "\n";
    }
}

bool anyFailed(const QList<service::PlaceOutcome> &lines) {
    // False for an empty list, which the dry runs rely on: they write nothing and must not count
    // as failed for it.
    return std::any_of(lines.begin(), lines.end(), [](const auto &l) { return l.failed; });
}

int runGeotag(cli::Context &context, const QStringList &arguments) {
    // The work goes in stages: read the options, settle the clock offset, read the logs, plan a
    // position for each file, then write. Everything up to the plan can stop the command before a
    // copy is made.
    QStringList tracks, paths;
    places::MatchOptions options;
    bool dryRun = false;
    QString trueTime;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Everything after a bare -- is taken as a path, which is how a file whose own name begins
        // with two dashes can be given.
        if (argument == u"--") {
            paths += arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(u"--")) {
            paths << argument;
            continue;
        }
        const QString name = optionName(argument);
        if (name == u"--dry-run") {
            dryRun = true;
            continue;
        }
        QString value;
        // The name is checked before a value is asked for, so a mistyped option at the end of the
        // line is called unknown and not short of a value. It also lets the last else below stand
        // for --true-time alone.
        if (name != u"--track" && name != u"--offset" && name != u"--zone" &&
            name != u"--max-gap" && name != u"--true-time")
            return cli::usageError(context, QStringLiteral("geotag: unknown option %1").arg(name));
        if (!takeValue(arguments, i, &value))
            return cli::usageError(context, QStringLiteral("geotag: %1 needs a value").arg(name));
        if (name == u"--track") {
            // The tracks add up when the option is repeated; for the other options the last value
            // wins.
            tracks << value;
        } else if (name == u"--offset") {
            const auto offset = places::parseOffset(value);
            if (!offset)
                return cli::usageError(
                    context, QStringLiteral("geotag: --offset takes ±H:MM:SS, not %1").arg(value));
            options.offsetMs = *offset;
        } else if (name == u"--zone") {
            const auto zone = places::parseZone(value);
            if (!zone)
                return cli::usageError(
                    context, QStringLiteral("geotag: --zone takes ±HH:MM, not %1").arg(value));
            options.zoneSeconds = zone;
        } else if (name == u"--max-gap") {
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            // Written as !(seconds >= 0) so that NaN is refused too, since each comparison with it
            // is false. The upper limit also stops infinity and keeps the product below at 1e10 or
            // less, well within a qint64.
            if (!ok || !(seconds >= 0) || seconds > 1e7)
                return cli::usageError(
                    context, QStringLiteral("geotag: --max-gap takes seconds, not %1").arg(value));
            // Stored in milliseconds, with any smaller fraction cut off: 1.5 becomes 1500.
            options.maxGapMs = qint64(seconds * 1000);
        } else {
            trueTime = value;
        }
    }
    if (tracks.isEmpty())
        return cli::usageError(context, QStringLiteral("geotag needs --track FILE"));
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("geotag needs a PATH"));
    // Worked out after the loop so that --zone counts wherever it stands on the line. The result
    // replaces an offset given with --offset.
    if (!trueTime.isEmpty()) {
        // FILE=TIME: the true moment one file was taken (a photo of the logger's clock).
        const qsizetype eq = trueTime.lastIndexOf(u'=');
        // The split is at the last =, because a file name may contain one: a=b.jpg=TIME means the
        // file a=b.jpg. With eq > 0 an empty file name is refused along with an unreadable time.
        const auto moment = eq > 0 ? places::fileTimeFromText(trueTime.mid(eq + 1)) : std::nullopt;
        if (!moment)
            return cli::usageError(
                context,
                QStringLiteral("geotag: --true-time takes FILE=YYYY-MM-DDTHH:MM:SS±HH:MM"));
        places::MatchOptions zoneOnly = options;
        const qint64 utc = places::utcOf(*moment, zoneOnly);
        QString error;
        const auto offset = service::offsetFromTrueTime(
            trueTime.left(eq), QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC), options, &error);
        if (!offset)
            return cli::usageError(context, QStringLiteral("geotag: --true-time: %1").arg(error));
        options.offsetMs = *offset;
    }

    QString error;
    // All logs are read before the media files are looked at, and a failure here ends the command
    // with nothing written.
    const auto log = service::readTrackLogs(tracks, &error);
    if (!log)
        return cli::usageError(context, QStringLiteral("geotag: %1").arg(error));
    // The same plan feeds the preview and the real run, so --dry-run shows the positions that a
    // run with the same input would write.
    const QList<service::GeotagRow> rows = service::planGeotag(expandPaths(paths), *log, options);
    // True when there are no rows, so a folder without photos or videos does not make the command
    // fail.
    const bool allPlaced =
        std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.placement.placed; });

    QList<service::PlaceOutcome> written;
    // In a dry run the list stays empty, and the JSON below leaves out the written key entirely,
    // so a reader can tell a preview from a run that wrote nothing.
    if (!dryRun)
        written = service::writeGeotag(cli::serviceFor(context), rows);

    if (context.json) {
        QJsonArray files;
        for (const auto &row : rows)
            files.append(rowJson(row));
        QJsonObject document{{u"trackPoints"_qs, qint64(log->points.size())},
                             {u"offset"_qs, places::offsetText(options.offsetMs)},
                             {u"files"_qs, files}};
        if (!dryRun)
            document.insert(u"written"_qs, cli::linesToJson(written));
        context.out << QJsonDocument(document).toJson(QJsonDocument::Indented);
    } else if (dryRun) {
        for (const auto &row : rows)
            context.out << rowText(row) << "\n";
    } else {
        printOutcomes(context, written);
    }
    context.out.flush();
    // One file without a position is enough for SomeFailed, in a dry run too, so a script can use
    // the preview to test whether the logs cover its photos.
    return allPlaced && !anyFailed(written) ? cli::AllDone : cli::SomeFailed;
}

int runExportGpx(cli::Context &context, const QStringList &arguments) {
    QString output;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The name is compared with any =VALUE cut off, so both spellings of --output arrive here
        // and takeValue sorts them out.
        if (optionName(arguments[i]) == u"--output") {
            if (!takeValue(arguments, i, &output))
                return cli::usageError(context,
                                       QStringLiteral("export-gpx: --output needs a value"));
        } else if (arguments[i].startsWith(u"--")) {
            return cli::usageError(
                context, QStringLiteral("export-gpx: unknown option %1").arg(arguments[i]));
        } else {
            paths << arguments[i];
        }
    }
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("export-gpx needs a PATH"));
    QStringList skipped, trackErrors;
    // One call covers all the files and gives one GPX document. Files without a position and
    // tracks that could not be read come back in the two lists, to be reported after the write.
    const QByteArray gpx = service::exportGpx(expandPaths(paths), &skipped, &trackErrors);
    // The default is filled in only after the loop, so an empty --output= falls back to it as
    // well.
    if (output.isEmpty())
        output = QDir(context.storage).filePath(u"Positions.gpx"_qs);
    // The result is not looked at here: if the folder cannot be made, opening the file below fails
    // and is reported there.
    QDir().mkpath(QFileInfo(output).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(). The && chain reaches
    // commit() only after the full size was written, so a failed export leaves an earlier file at
    // that path as it was.
    QSaveFile file(output);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(gpx) == gpx.size() && file.commit();
    if (context.json) {
        QJsonArray without;
        for (const QString &path : skipped)
            without.append(NativePath::shown(path));
        context.out << QJsonDocument(
                           QJsonObject{{u"output"_qs, NativePath::shown(output)},
                                       {u"failed"_qs, !ok},
                                       {u"reason"_qs, ok ? QString() : file.errorString()},
                                       {u"withoutPosition"_qs, without}})
                           .toJson(QJsonDocument::Indented);
    } else {
        for (const QString &path : skipped)
            context.out << NativePath::shown(path) << ": no position\n";
        for (const QString &problem : trackErrors)
            context.out << problem << " (its recorded track was left out)\n";
        if (ok)
            context.out << NativePath::shown(output) << "\n";
        else
            context.out << NativePath::shown(output) << " failed: " << file.errorString() << "\n";
    }
    context.out.flush();
    // Only the write decides the exit code. Files without a position are listed but do not count
    // as failures, unlike in geotag.
    return ok ? cli::AllDone : cli::SomeFailed;
}

int runPlaceNames(cli::Context &context, const QStringList &arguments) {
    bool overwrite = false, dryRun = false;
    double radius = places::kDefaultPlaceRadiusKm;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString name = optionName(arguments[i]);
        if (name == u"--overwrite") {
            overwrite = true;
        } else if (name == u"--dry-run") {
            dryRun = true;
        } else if (name == u"--radius") {
            QString value;
            // Starts false so that a missing value and one that is not a number end in the same
            // error below.
            bool ok = false;
            if (takeValue(arguments, i, &value))
                radius = value.toDouble(&ok);
            // Zero, negative numbers and NaN fail the first comparison; 20000 itself is still
            // accepted.
            if (!ok || !(radius > 0) || radius > 20000)
                return cli::usageError(context,
                                       QStringLiteral("place-names: --radius takes kilometres"));
        } else if (arguments[i].startsWith(u"--")) {
            return cli::usageError(context,
                                   QStringLiteral("place-names: unknown option %1").arg(name));
        } else {
            paths << arguments[i];
        }
    }
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("place-names needs a PATH"));
    QString error;
    // Fetched after the arguments are checked, so a wrong command line does not wait for the place
    // data. Failure gives SomeFailed and not a usage error, because the command line was right.
    const places::PlaceIndex *index = places::PlaceIndex::shared(&error);
    if (!index) {
        context.err << "clipharbor-cli: " << error << "\n";
        return cli::SomeFailed;
    }
    const auto rows = service::planPlaceNames(expandPaths(paths), *index, radius);
    QList<service::PlaceOutcome> written;
    // The overwrite flag matters only for writing, so --dry-run prints the same lines with it or
    // without it.
    if (!dryRun)
        written = service::writePlaceNames(cli::serviceFor(context), rows, overwrite);
    if (context.json) {
        QJsonArray files;
        for (const auto &row : rows) {
            QJsonObject o{{u"source"_qs, NativePath::shown(row.file.path)}};
            // Either the place or the reason is present for a row, never both.
            if (row.place) {
                o.insert(u"city"_qs, row.place->city);
                o.insert(u"region"_qs, row.place->region);
                o.insert(u"country"_qs, row.place->country);
                o.insert(u"countryCode"_qs, row.place->countryCode);
                // Rounds to two decimals: 3.14159 becomes 314.159, then 314, then 3.14.
                o.insert(u"distanceKm"_qs, std::round(row.place->distanceKm * 100) / 100);
            } else {
                o.insert(u"reason"_qs, row.reason);
            }
            files.append(o);
        }
        QJsonObject document{{u"files"_qs, files}};
        if (!dryRun)
            document.insert(u"written"_qs, cli::linesToJson(written));
        context.out << QJsonDocument(document).toJson(QJsonDocument::Indented);
    } else if (dryRun) {
        for (const auto &row : rows)
            context.out << NativePath::shown(row.file.path) << "\t"
                        << (row.place ? service::placeText(*row.place) : row.reason) << "\n";
    } else {
        printOutcomes(context, written);
    }
    context.out.flush();
    // As in geotag, a file for which no place was found makes the exit code SomeFailed, and an
    // empty list counts as done.
    const bool allNamed =
        std::all_of(rows.begin(), rows.end(), [](const auto &r) { return bool(r.place); });
    return allNamed && !anyFailed(written) ? cli::AllDone : cli::SomeFailed;
}

// The last field that photo-strip sets to true is left out by this command and the two after it,
// which work on their paths directly and keep no BatchManifest.
const cli::Registration geotag{{
    QStringLiteral("geotag"),
    QStringLiteral("geotag --track FILE [--track FILE...] [--offset ±H:MM:SS] [--zone ±HH:MM] "
                   "[--true-time FILE=TIME] [--max-gap S] [--dry-run] PATH..."),
    QStringLiteral("copies of photos and videos with the positions of GPX, KML or NMEA track "
                   "logs at the times they were taken (--dry-run prints the preview)"),
    runGeotag,
}};

const cli::Registration exportGpx{{
    QStringLiteral("export-gpx"),
    QStringLiteral("export-gpx [--output FILE] PATH..."),
    QStringLiteral("the positions of photos and videos as waypoints of a GPX file "
                   "(Positions.gpx in the storage location)"),
    runExportGpx,
}};

const cli::Registration placeNames{{
    QStringLiteral("place-names"),
    QStringLiteral("place-names [--overwrite] [--radius KM] [--dry-run] PATH..."),
    QStringLiteral("copies of photos and videos with the city, region and country of their "
                   "positions, looked up offline"),
    runPlaceNames,
}};

} // namespace
