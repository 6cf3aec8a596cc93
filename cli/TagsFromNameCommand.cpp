// clipharbor-cli tags-from-name --pattern P [--dry-run] PATH...: fills fields from each file's
// name (tools/TagsFromName) and saves them as the save command does, each file with its own
// values. A name the pattern does not match is listed and nothing is written for it.

#include "cli/Command.h"
#include "cli/MediaRecords.h"

#include "core/MediaKinds.h"
#include "library/MediaImporter.h"
#include "metadata/MetadataEdit.h"
#include "photo/PhotoDates.h"
#include "platform/NativePath.h"
#include "tools/TagsFromName.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using service::kNameDoesNotMatch;

// "Track=03, Artist=Ann, Title=Song", in the pattern's order.
QString fieldsText(const tools::NamePattern &pattern,
                   const QMap<metadata::MetadataField, QString> &fields) {
    QStringList parts;
    // A QMap iterates in the order of its keys, so the loop walks the pattern's own list instead.
    // A field the map lacks prints with nothing after the equals sign, as "Artist=".
    for (metadata::MetadataField field : pattern.fields)
        parts << QStringLiteral("%1=%2").arg(QString::fromUtf8(metadata::factsOf(field).label),
                                             fields.value(field));
    return parts.join(QStringLiteral(", "));
}

// Works in stages: the options and the pattern are checked first, so a usage error returns before
// any record is loaded; then the paths are split into photos and other media; then the values are
// either listed or saved. Both endings count failures the same way, and one failed file is enough
// for SomeFailed.
int run(cli::Context &context, const QStringList &arguments) {
    QString patternText;
    bool dryRun = false;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"--") {
            paths += arguments.mid(i + 1);
            break;
        }
        if (argument == u"--dry-run") {
            dryRun = true;
        } else if (argument == u"--pattern") {
            if (i + 1 >= arguments.size())
                return cli::usageError(context, QStringLiteral("--pattern needs a value"));
            // Stepping i here keeps the value from being read again as a path. The value may
            // itself begin with "--". When the option is given twice, the last one holds.
            patternText = arguments[++i];
        } else if (argument.startsWith(u"--pattern=")) {
            // "--pattern=" is 10 characters long, so "--pattern={Title}" leaves "{Title}".
            patternText = argument.mid(10);
        } else if (argument.startsWith(u"--")) {
            return cli::usageError(context, QStringLiteral("unknown option %1").arg(argument));
        } else {
            paths << argument;
        }
    }
    // An empty value, as in "--pattern=", counts as no pattern at all.
    if (patternText.isEmpty())
        return cli::usageError(context, QStringLiteral("tags-from-name needs --pattern P"));
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("no files given"));
    QString error;
    const std::optional<tools::NamePattern> pattern = tools::parseNamePattern(patternText, &error);
    if (!pattern)
        return cli::usageError(context, error);

    // Photos are filled through the photo editors, audio and video files through their save.
    QStringList photos;
    {
        QStringList media;
        for (const QString &path : library::withFoldersExpanded(paths)) {
            // Both tests must hold for a photo. A picture path that is not a regular file stays
            // with the media paths, so it still goes through the record lookup instead of being
            // dropped here.
            if (MediaKinds::isPicturePath(path) && NativePath::isRegularFile(path))
                photos << QFileInfo(path).absoluteFilePath();
            else
                media << path;
        }
        // From here on `paths` holds only what is not a photo; the photos travel separately to the
        // end of the command.
        paths = media;
    }
    const service::MediaService service = cli::serviceFor(context);
    const QList<IKImageItemPtr> items = service.recordsFor(paths);
    writers::WriteReport refused;
    // The rows are indexes into `items`, so the two must be passed on together. What is turned
    // down here lands in `refused`, whose lines and failure count go into the result of both the
    // dry run and the save.
    const QList<int> rows = cli::mediaRows(items, refused);

    if (dryRun) {
        // Every file's values, or why it has none; nothing is written.
        QJsonArray json;
        // Counting starts from the refused files, so a dry run in which every remaining name
        // matches can still end with SomeFailed.
        int failed = refused.failureCount();
        for (const writers::OutputLine &line : refused.lines()) {
            json.append(
                QJsonObject{{"source", line.source}, {"matched", false}, {"reason", line.reason}});
            if (!context.json)
                context.out << NativePath::shown(line.source) << " failed: " << line.reason << "\n";
        }
        QStringList sources;
        for (int row : rows)
            sources << items[row]->filePath();
        // The listing follows this order, media rows first and photos after them, not the order of
        // the command line.
        sources += photos;
        for (const QString &source : std::as_const(sources)) {
            const auto fields = tools::fieldsFromName(*pattern, source);
            QJsonObject entry{{"source", source}, {"matched", bool(fields)}};
            if (fields) {
                QJsonObject values;
                // The JSON keys are the fields' names, while the text listing uses their labels. A
                // QJsonObject sorts its keys, so the pattern's order shows only in the text.
                for (auto it = fields->cbegin(); it != fields->cend(); ++it)
                    values.insert(QString::fromUtf8(metadata::factsOf(it.key()).name), it.value());
                entry.insert("fields", values);
                if (!context.json)
                    context.out << NativePath::shown(source) << ": "
                                << fieldsText(*pattern, *fields) << "\n";
            } else {
                ++failed;
                entry.insert("reason", QString::fromLatin1(kNameDoesNotMatch));
                if (!context.json)
                    context.out << NativePath::shown(source) << " failed: " << kNameDoesNotMatch
                                << "\n";
            }
            json.append(entry);
        }
        // Text lines go out file by file, but JSON has to be one document, so the array is written
        // once after the loop.
        if (context.json)
            context.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        context.out.flush();
        return failed > 0 ? cli::SomeFailed : cli::AllDone;
    }

    const service::WriteRun written = service.saveFieldsFromNames(items, rows, *pattern);
    // The report's lines and failure count are read only after this wait, so that they include how
    // the exports ended.
    service.waitForExports();
    QList<writers::OutputLine> lines = refused.lines() + written.report->lines();
    int failed = refused.failureCount() + written.report->failureCount();
    for (const photo::PhotoOutcome &o : service.savePhotoFieldsFromNames(photos, *pattern)) {
        // A failed photo gets an empty output and its error as the reason, which gives it the same
        // kind of line as the media files in the shared list.
        lines.append({o.source, o.ok ? o.output : QString(), !o.ok, o.error});
        failed += o.ok ? 0 : 1;
    }
    cli::printLines(context, items, lines);
    context.out.flush();
    return failed > 0 ? cli::SomeFailed : cli::AllDone;
}

// Built during static initialisation, before main looks up the command word. The synopsis is
// longer than 40 characters, so the help prints the summary on a line of its own.
const cli::Registration tagsFromNameCommand{{
    QStringLiteral("tags-from-name"),
    QStringLiteral("tags-from-name --pattern P [--dry-run] PATH..."),
    QStringLiteral("fill fields from each file's name and save them, e.g. --pattern "
                   "\"{Track} - {Artist} - {Title}\" or \"{Album}/{Track} {Title}\"; --dry-run "
                   "lists every file's values and writes nothing"),
    run,
}};

} // namespace
