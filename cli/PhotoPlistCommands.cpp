// clipharbor-cli photo-export, photo-template and photo-import: photo metadata as property lists
// in the storage location, and copies of photos with the entries of such a list, by the same code
// as the Photos page's list commands. The sources are never changed.

#include "cli/Command.h"
#include "cli/Options.h"

#include "core/DateText.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoPlist.h"
#include "photo/PhotoTable.h"
#include "platform/image/ImageSource.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Shared ending of the export and template commands. Skipped photos and errors go to the error
// stream, so the output stream carries nothing but the path of the written list, plain or as JSON.
int reportExport(cli::Context &context, const photo::ListExport &result) {
    // Reported before the result is tested, so the reasons are seen even when the export as a
    // whole failed.
    for (const auto &[source, reason] : result.skipped)
        context.err << "clipharbor-cli: " << source << ": skipped: " << reason << "\n";
    if (!result.ok) {
        context.err << "clipharbor-cli: " << result.path << ": " << result.error << "\n";
        return cli::SomeFailed;
    }
    if (context.json)
        context.out << QJsonDocument(QJsonObject{{QStringLiteral("output"), result.path}})
                           .toJson(QJsonDocument::Indented);
    else
        context.out << result.path << "\n";
    // A list that was written but left photos out still counts as SomeFailed: with three photos
    // and one skipped, the path is printed and the exit code tells of the gap.
    return result.skipped.isEmpty() ? cli::AllDone : cli::SomeFailed;
}

// Reads its arguments with its own loop instead of parseOptions, so "--group=exif" is not split
// and a bare "--" is refused as unknown. All combinations are checked after the loop, which lets
// options and paths come in any order.
int runExport(cli::Context &context, const QStringList &arguments) {
    std::optional<photo::ListGroup> group;
    bool shown = false;
    bool table = false;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // The bound is part of the condition, so a "--group" at the very end matches neither this
        // branch nor the next ones and is reported as an unknown option.
        if (a == u"--group" && i + 1 < arguments.size()) {
            // The index moves on to the value here, which is why the message below can quote
            // arguments[i].
            group = photo::listGroupNamed(arguments[++i]);
            if (!group)
                return cli::usageError(
                    context, QStringLiteral("photo-export: --group takes tiff, exif, exif-tiff, "
                                            "exif-gps or all, not %1")
                                 .arg(arguments[i]));
        } else if (a == u"--format" && i + 1 < arguments.size()) {
            const QString format = arguments[++i];
            if (format != u"plist" && format != u"csv")
                return cli::usageError(
                    context, QStringLiteral("photo-export: --format takes plist or csv, not %1")
                                 .arg(format));
            // Set anew by each --format, so "--format csv --format plist" ends as a property list.
            table = format == u"csv";
        } else if (a == u"--photo") {
            shown = true;
        } else if (a.startsWith(u"--")) {
            return cli::usageError(context,
                                   QStringLiteral("photo-export: unknown option %1").arg(a));
        } else {
            paths << a;
        }
    }
    // Exactly one of the two must be given. With neither, false equals false; with both, true
    // equals true; either way the usage error is returned.
    if (shown == group.has_value())
        return cli::usageError(context,
                               QStringLiteral("photo-export needs --group WHAT or --photo"));
    // A group takes one or more paths, --photo just one.
    if (paths.isEmpty() || (shown && paths.size() != 1))
        return cli::usageError(context, shown
                                            ? QStringLiteral("photo-export --photo takes one PATH")
                                            : QStringLiteral("photo-export needs a PATH"));
    // A table is built only from a group, so the pair --photo and --format csv is refused rather
    // than ignoring the format.
    if (shown && table)
        return cli::usageError(context,
                               QStringLiteral("photo-export: --format csv takes --group WHAT"));
    if (shown)
        return reportExport(context, photo::exportPhotoProperties(paths.first(), context.storage));
    // Dereferencing `group` is valid from here on: the --photo case has returned, and the earlier
    // check guarantees a group whenever --photo is absent.
    if (table)
        return reportExport(context, photo::exportTable(*group, paths, context.storage));
    return reportExport(context, photo::exportList(*group, paths, context.storage));
}

// Unlike the edit options, the names here include the dashes and are compared with the argument as
// it stands.
struct TemplateOption {
    const char *option;
    const char *key;
};
// Option and key are not always the same word: --title fills "objectName" and --comments fills
// "comment". The keys have to agree with those of photo::templateFields, or a typed text would
// stand beside the photo's value instead of replacing it.
constexpr TemplateOption kTemplateOptions[] = {
    {"--title", "objectName"},       {"--artist", "artist"},       {"--description", "description"},
    {"--copyright", "copyright"},    {"--make", "make"},           {"--model", "model"},
    {"--camera-date", "cameraDate"}, {"--comments", "comment"},    {"--keywords", "keywords"},
    {"--latitude", "latitude"},      {"--longitude", "longitude"}, {"--altitude", "altitude"},
    {"--gps-date", "gpsDate"},       {"--gps-time", "gpsTime"},
};

// The template fields of the photo at `path`, as its detail fields show them.
QVariantMap fieldsOf(const QString &path) {
    // A photo that cannot be opened yields an empty map and no message, so the template then holds
    // the typed texts alone.
    const auto source = image::ImageSource::fromFile(path);
    if (!source)
        return {};
    return photo::templateFields(photo::photoFields(photo::photoFacts(path), source->properties()));
}

// Starts from the fields of the optional photo, lays the typed texts over them, and checks the
// merged result before exporting. Typed values are kept in `given` until the loop ends because the
// photo's path may come after them.
int runTemplate(cli::Context &context, const QStringList &arguments) {
    QVariantMap given;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const TemplateOption *option = nullptr;
        for (const TemplateOption &o : kTemplateOptions)
            if (a == QLatin1String(o.option))
                option = &o;
        // An option at the end without a value falls through to the next branch and is called
        // unknown.
        if (option && i + 1 < arguments.size()) {
            // `a` refers to the list element, not to the index, so it still names the option after
            // the index has moved to the value. The text is stored before it is checked; on a bad
            // one the function returns and `given` is dropped with it.
            given.insert(QString::fromLatin1(option->key), arguments[++i]);
            if (QString invalid; !cli::isTextValue(a, arguments[i], &invalid))
                return cli::usageError(context, QStringLiteral("photo-template: %1").arg(invalid));
        } else if (a.startsWith(u"--")) {
            return cli::usageError(context,
                                   QStringLiteral("photo-template: unknown option %1").arg(a));
        } else {
            paths << a;
        }
    }
    if (paths.size() > 1)
        return cli::usageError(context, QStringLiteral("photo-template takes at most one PATH"));
    QVariantMap fields = paths.isEmpty() ? QVariantMap{} : fieldsOf(paths.first());
    // Inserting under an existing key replaces its value, so a typed text wins over the photo's
    // own.
    for (auto it = given.begin(); it != given.end(); ++it)
        fields.insert(it.key(), it.value());
    // A key that is not in the map reads as an empty text.
    const auto text = [&](const char *key) { return fields.value(QLatin1String(key)).toString(); };
    // A blank date is let through as no date. Since the merged fields are tested, a date that came
    // from the photo is checked like a typed one.
    if (const QString date = text("cameraDate");
        !date.trimmed().isEmpty() && !DateText::read(date.trimmed()))
        return cli::usageError(
            context, QStringLiteral("photo-template: the camera date %1 is no date").arg(date));
    QString error;
    // Called only to learn whether the texts can be read; the fields are exported as text. The
    // order is fixed: latitude, longitude, altitude, date, time.
    if (!photo::parseGpsTexts({text("latitude"), text("longitude"), text("altitude"),
                               text("gpsDate"), text("gpsTime")},
                              &error))
        return cli::usageError(context, QStringLiteral("photo-template: %1").arg(error));
    return reportExport(context, photo::exportTemplate(fields, context.storage));
}

// The first plain argument is the list and the rest are photos, wherever --group stands among
// them.
int runImport(cli::Context &context, const QStringList &arguments) {
    std::optional<photo::ListGroup> group;
    bool isTemplate = false;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--group" && i + 1 < arguments.size()) {
            const QString name = arguments[++i];
            // Both variables are set from each --group, so a later one replaces an earlier one
            // completely.
            isTemplate = name == u"template";
            group = photo::listGroupNamed(name);
            if (!group && !isTemplate)
                return cli::usageError(
                    context, QStringLiteral("photo-import: --group takes tiff, exif, exif-tiff, "
                                            "exif-gps, all or template, not %1")
                                 .arg(name));
        } else if (a.startsWith(u"--")) {
            return cli::usageError(context,
                                   QStringLiteral("photo-import: unknown option %1").arg(a));
        } else {
            paths << a;
        }
    }
    if (!group && !isTemplate)
        return cli::usageError(context, QStringLiteral("photo-import needs --group WHAT"));
    // Two is the least that makes sense: one list and one photo.
    if (paths.size() < 2)
        return cli::usageError(context, QStringLiteral("photo-import needs a LIST and a PATH"));
    // Removes the list from `paths`, leaving only the photos to be passed on.
    const QString list = paths.takeFirst();
    // `group` is dereferenced only when this is not a template, and the check above ensures it has
    // a value then.
    const photo::ListImport result = isTemplate
                                         ? photo::importTemplate(list, paths, context.storage)
                                         : photo::importList(*group, list, paths, context.storage);
    // This error concerns the import as a whole and ends the command; trouble with a single photo
    // arrives in its outcome instead.
    if (!result.error.isEmpty())
        return cli::usageError(context, QStringLiteral("photo-import: %1").arg(result.error));
    int code = cli::AllDone;
    QJsonArray json;
    // Failures are written to the error stream in JSON mode as well, in addition to their entry in
    // the array.
    for (const photo::PhotoOutcome &o : result.outcomes) {
        if (context.json) {
            QJsonObject j{{QStringLiteral("source"), o.source}, {QStringLiteral("ok"), o.ok}};
            // The second key depends on the result: "output" with the new path, or "error" with
            // the reason.
            j[o.ok ? QStringLiteral("output") : QStringLiteral("error")] =
                o.ok ? o.output : o.error;
            json.append(j);
        } else if (o.ok) {
            context.out << o.output << "\n";
        }
        if (!o.ok) {
            context.err << "clipharbor-cli: " << o.source << ": " << o.error << "\n";
            code = cli::SomeFailed;
        }
    }
    // Photos without an entry come as a separate list, so they are added after the outcomes and
    // not in the order of the arguments. Each one makes the exit code SomeFailed.
    for (const QString &source : result.unmatched) {
        if (context.json)
            json.append(QJsonObject{{QStringLiteral("source"), source},
                                    {QStringLiteral("ok"), false},
                                    {QStringLiteral("error"), QStringLiteral("no entry")}});
        context.err << "clipharbor-cli: " << source << ": the list has no entry for "
                    << QFileInfo(source).fileName() << "\n";
        code = cli::SomeFailed;
    }
    if (context.json)
        context.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return code;
}

const cli::Registration exportCommand{{
    QStringLiteral("photo-export"),
    QStringLiteral("photo-export --group tiff|exif|exif-tiff|exif-gps|all [--format plist|csv] "
                   "PATH... | --photo PATH"),
    QStringLiteral("the chosen metadata of photos as a property list keyed by file name (or with "
                   "--format csv a spreadsheet table, one row per photo), or one photo's "
                   "properties, in the storage location"),
    runExport,
}};
// The options shown repeat kTemplateOptions and need the same changes.
const cli::Registration templateCommand{{
    QStringLiteral("photo-template"),
    QStringLiteral("photo-template [--title T --artist T --description T --copyright T --make T "
                   "--model T --camera-date T --comments T --keywords T --latitude D --longitude D "
                   "--altitude M --gps-date D --gps-time T] [PATH]"),
    QStringLiteral("templatefile.plist from a photo's detail fields and the given texts"),
    runTemplate,
}};
const cli::Registration importCommand{{
    QStringLiteral("photo-import"),
    QStringLiteral("photo-import --group tiff|exif|exif-tiff|exif-gps|all|template LIST PATH..."),
    QStringLiteral("copies of photos with the entries of a property list (matched by file name; "
                   "a one-entry list applies to all) or of a template"),
    runImport,
}};

} // namespace
