// clipharbor-cli photo-strip and photo-gps: copies of photos without some of their metadata,
// or with a new position, written into the storage location by the same code the Photos page
// uses. The sources are never changed.

#include "cli/BatchManifest.h"
#include "cli/Command.h"
#include "cli/DevicePhotos.h"
#include "cli/Options.h"

#include "photo/PhotoGps.h"
#include "photo/PhotoStrip.h"
#include "photo/PhotoWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One line per photo: the copy written, or the photo and why it failed.
struct Outcomes {
    // The context is held by reference, so an Outcomes must not outlive it. A null manifest is
    // allowed and means that results are only printed, not recorded.
    explicit Outcomes(cli::Context &c, cli::BatchManifest *m = nullptr) : context(c), manifest(m) {}
    cli::Context &context;
    cli::BatchManifest *manifest; // the batch's record of each photo, when it keeps one
    // Filled only when JSON output is asked for, and printed as one array by finish().
    QJsonArray json;
    // Starts as AllDone and can only move to SomeFailed, so one failed photo decides the exit code
    // however many succeed after it.
    int code = cli::AllDone;

    // Reports one finished photo in up to three places: the manifest, standard output and standard
    // error. The caller has already tried the write; output is the path it aimed at, which is
    // passed on only if r.ok says the copy was made.
    void add(const QString &source, const QString &output, const photo::PhotoWriteResult &r) {
        // A failed photo is recorded with an empty output list, so the manifest does not name a
        // copy that was not written.
        if (manifest)
            manifest->record(source, r.ok ? QStringList{output} : QStringList{},
                             r.ok ? QStringLiteral("completed") : QStringLiteral("failed"),
                             r.error);
        if (context.json) {
            QJsonObject o{{QStringLiteral("source"), source}, {QStringLiteral("ok"), r.ok}};
            if (r.ok)
                o[QStringLiteral("output")] = output;
            else
                o[QStringLiteral("error")] = r.error;
            json.append(o);
        } else if (r.ok) {
            context.out << output << "\n";
        }
        // The error goes to standard error in JSON mode as well, so a person sees it while
        // standard output stays one parseable document.
        if (!r.ok) {
            context.err << "clipharbor-cli: " << source << ": " << r.error << "\n";
            code = cli::SomeFailed;
        }
    }
    // Call it once, after the last add(). In JSON mode nothing reaches standard output before this
    // point, and a batch with no photos left still prints an empty array.
    int finish() {
        if (context.json)
            context.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        // A record that could not be written makes the command fail even when each photo was
        // copied, because the manifest no longer tells the whole story of the run.
        return manifest && manifest->writeFailed() ? cli::SomeFailed : code;
    }
};

// The photos of a batch over files: this shard's share, less what an earlier run completed.
bool openManifest(cli::Context &context, cli::BatchManifest &manifest) {
    // Must succeed before pending() is read. On false the error has already been printed and the
    // caller only has to return SomeFailed.
    QString error;
    if (!manifest.open(&error)) {
        context.err << "clipharbor-cli: " << error << "\n";
        return false;
    }
    cli::reportDoneEarlier(context, manifest);
    return true;
}

bool makeStorage(cli::Context &context) {
    // mkpath also returns true when the folder is already there, so repeated runs into the same
    // location pass.
    if (QDir().mkpath(context.storage))
        return true;
    context.err << "clipharbor-cli: cannot make the storage location " << context.storage << "\n";
    return false;
}

int runStrip(cli::Context &context, const QStringList &givenArguments) {
    // A working copy, because the device options are taken out of the list first and the loop
    // below then reads what is left.
    QStringList arguments = givenArguments;
    bool device = false;
    cli::CameraChoice choice;
    int code = cli::AllDone;
    // False means the command ends here, with the exit code the call left in code.
    if (!cli::takeDeviceOptions(context, u"photo-strip"_qs, arguments, device, choice, code))
        return code;
    const photo::StripCommand *command = nullptr;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--remove" && i + 1 < arguments.size()) {
            // The increment steps onto the value, so the loop does not read it as a path, and
            // arguments[i] in the error below is the refused word. When --remove is repeated, the
            // last one counts.
            command = photo::stripCommandNamed(arguments[++i]);
            if (!command)
                return cli::usageError(
                    context, QStringLiteral("photo-strip: --remove takes exif, gps, exif-gps, "
                                            "iptc or all, not %1")
                                 .arg(arguments[i]));
        } else if (a.startsWith(u"--")) {
            return cli::usageError(context,
                                   QStringLiteral("photo-strip: unknown option %1").arg(a));
        } else {
            paths << a;
        }
    }
    if (!command)
        return cli::usageError(context, QStringLiteral("photo-strip needs --remove WHAT"));
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("photo-strip needs a PATH"));
    // Comes after the checks of --remove and PATH, so a mistake in those does not leave a new
    // folder behind.
    if (!makeStorage(context))
        return cli::SomeFailed;
    // The device branch below keeps no BatchManifest, and sharding and resuming are both worked
    // out by the manifest.
    if (device && (context.shard.count > 1 || context.resume))
        return cli::usageError(context, QStringLiteral("--shard and --resume are for files, not "
                                                       "a camera's photos"));
    // The lambda hands back the output path and error through its pointers and success as its
    // result. It captures this function's locals by reference, so it may only be called while
    // runOnDevice is running.
    if (device)
        // The copy of a camera's photo is named with the command's prefix ("NoGPS_IMG_0001.JPG").
        return cli::runOnDevice(context, choice, paths,
                                [&](const cli::DeviceCopy &copy, QString *output, QString *error) {
                                    *output = copy.outputFor(photo::stripTarget(
                                        context.storage, copy.fileName, *command, true));
                                    const photo::PhotoWriteResult r = photo::writeStrippedPhoto(
                                        copy.localPath, *output, command->removal);
                                    *error = r.error;
                                    return r.ok;
                                });
    cli::BatchManifest manifest(context, paths);
    if (!openManifest(context, manifest))
        return cli::SomeFailed;
    Outcomes outcomes(context, &manifest);
    for (const QString &path : manifest.pending()) {
        // Only the file name goes into the target, so the source's folders are not repeated under
        // the storage location. The last argument is false here and true for a camera's photo,
        // which gets the prefix.
        const QString output =
            photo::stripTarget(context.storage, QFileInfo(path).fileName(), *command, false);
        outcomes.add(path, output, photo::writeStrippedPhoto(path, output, command->removal));
    }
    return outcomes.finish();
}

int runGps(cli::Context &context, const QStringList &givenArguments) {
    QStringList arguments = givenArguments;
    bool device = false;
    cli::CameraChoice choice;
    int code = cli::AllDone;
    if (!cli::takeDeviceOptions(context, u"photo-gps"_qs, arguments, device, choice, code))
        return code;
    photo::GpsTexts texts;
    QStringList paths;
    // Ties each option to the GpsTexts field it fills, so the loop below handles all five with the
    // same code. A new text option needs a row here and a field there.
    const std::pair<const char *, QString photo::GpsTexts::*> options[] = {
        {"--latitude", &photo::GpsTexts::latitude}, {"--longitude", &photo::GpsTexts::longitude},
        {"--altitude", &photo::GpsTexts::altitude}, {"--date", &photo::GpsTexts::dateStamp},
        {"--time", &photo::GpsTexts::timeStamp},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A negative coordinate such as -33.86 does not end up here or among the options, because
        // the option before it has already consumed it as its value.
        if (!a.startsWith(u"--")) {
            paths << a;
            continue;
        }
        bool known = false;
        for (const auto &[name, member] : options) {
            if (a != QLatin1String(name))
                continue;
            // A blank value counts as missing, so an empty shell variable gives an error instead
            // of a field that is silently left out.
            if (i + 1 >= arguments.size() || arguments[i + 1].trimmed().isEmpty())
                return cli::usageError(context,
                                       QStringLiteral("photo-gps: %1 needs a value").arg(a));
            // The reference a still names the option after i has moved on, so the error below can
            // quote it. The names in the table differ, so the rest of the inner loop finds no
            // second match.
            texts.*member = arguments[++i];
            if (QString error; !cli::isTextValue(a, texts.*member, &error))
                return cli::usageError(context, QStringLiteral("photo-gps: %1").arg(error));
            known = true;
        }
        if (!known)
            return cli::usageError(context, QStringLiteral("photo-gps: unknown option %1").arg(a));
    }
    QString error;
    // The texts are parsed together only after the whole line is read, so the order of the options
    // does not matter.
    const auto values = photo::parseGpsTexts(texts, &error);
    if (!values)
        return cli::usageError(context, QStringLiteral("photo-gps: %1").arg(error));
    // Compares presence, not value: --latitude 48.2 alone gives true against false and is refused,
    // while giving both or neither passes.
    if (values->latitude.has_value() != values->longitude.has_value())
        return cli::usageError(context,
                               QStringLiteral("photo-gps: --latitude and --longitude go together"));
    // Longitude need not be tested, because the check above has made sure it is present exactly
    // when latitude is.
    if (!values->latitude && !values->altitude && !values->dateStamp && !values->timeStamp)
        return cli::usageError(context, QStringLiteral("photo-gps: nothing to write"));
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("photo-gps needs a PATH"));
    if (!makeStorage(context))
        return cli::SomeFailed;
    if (device && (context.shard.count > 1 || context.resume))
        return cli::usageError(context, QStringLiteral("--shard and --resume are for files, not "
                                                       "a camera's photos"));
    if (device)
        return cli::runOnDevice(
            context, choice, paths,
            [&](const cli::DeviceCopy &copy, QString *output, QString *error) {
                *output = copy.outputFor(QDir(context.storage).filePath(copy.fileName));
                // The output path has to be set first, because cameraEditSource takes it along
                // with the downloaded copy to choose the file that is edited. The branch for files
                // passes the given path directly.
                const photo::PhotoWriteResult r = photo::writeGpsPhoto(
                    photo::cameraEditSource(copy.localPath, *output), *output, *values);
                *error = r.error;
                return r.ok;
            });
    cli::BatchManifest manifest(context, paths);
    if (!openManifest(context, manifest))
        return cli::SomeFailed;
    Outcomes outcomes(context, &manifest);
    for (const QString &path : manifest.pending()) {
        // With the storage location /out, the photo /trip/day1/a.jpg is written to /out/a.jpg.
        const QString output = QDir(context.storage).filePath(QFileInfo(path).fileName());
        outcomes.add(path, output, photo::writeGpsPhoto(path, output, *values));
    }
    return outcomes.finish();
}

// Nothing calls runStrip by name; it is handed over here as a function pointer while static
// objects are set up. The last field is true for commands that work through a BatchManifest.
const cli::Registration strip{{
    QStringLiteral("photo-strip"),
    QStringLiteral("photo-strip --remove exif|gps|exif-gps|iptc|all [--device [--port P] "
                   "[--model M]] PATH..."),
    QStringLiteral("copies of photos without their EXIF, GPS, IPTC or all metadata"),
    runStrip,
    true,
}};
const cli::Registration gps{{
    QStringLiteral("photo-gps"),
    QStringLiteral("photo-gps [--latitude D --longitude D] [--altitude M] [--date YYYY:MM:DD] "
                   "[--time HH:MM:SS] [--device [--port P] [--model M]] PATH..."),
    QStringLiteral("copies of photos with a new position (degrees, negative south and west), "
                   "altitude and GPS time (UTC)"),
    runGps,
    true,
}};

} // namespace
