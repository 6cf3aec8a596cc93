// clipharbor-cli rename (--custom TEXT | --template TEXT [--date-format FMT] [--replace-invalid])
//                       [--number] [--dry-run] PATH...
// The rename window's run over the given files, in the order given, as if they were the selected
// rows: one "old -> new" line per renamed file, a failure line per file that kept its name.

#include "cli/Command.h"
#include "cli/Options.h"

#include "core/DateText.h"
#include "library/MediaImporter.h"
#include "platform/FileDates.h"
#include "platform/NativePath.h"
#include "tools/BatchRename.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The record the window would list for `path`; a file the media list does not take (by its
// extension) is renamed all the same, by its name and file dates.
IKImageItemPtr recordFor(const QString &path) {
    // A null result from the importer is the signal to fall through to the bare record below, so
    // this function always returns a record and the caller can dereference it without a check.
    if (IKImageItemPtr record = library::importMediaFile(path, library::ImportSource::ChosenFile))
        return record;
    auto record = std::make_shared<IKImageItem>();
    record->setFilePath(path);
    record->setFileName(QFileInfo(path).fileName());
    // The date and its written form are set together from the same value; when no creation date
    // can be had, both stay unset and the record carries just path and name.
    if (const auto created = FileDates::creationDate(path)) {
        record->setFileCreateDate(*created);
        record->setFileCreateDateStr(DateText::write(*created));
    }
    return record;
}

// " (Trip.mov is taken)" after a line whose file does not get its first-choice name.
QString noteOf(const tools::RenameOutcome &outcome) {
    // The brackets belong to the text output alone: the JSON output calls detourNote itself and
    // stores the bare note, even when it is empty.
    const QString note = tools::detourNote(outcome);
    return note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note);
}

// Arguments are parsed and checked as a whole before any path is looked at, so a usage error
// leaves every file as it was. After that, a bad path costs only its own file: it is reported and
// the rest still run.
int runRename(cli::Context &context, const QStringList &arguments) {
    std::optional<QString> custom, nameTemplate, dateFormat;
    bool number = false, dryRun = false, replaceInvalid = false;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Takes the argument after the option by advancing the loop's own index, so the loop does
        // not see it again as a path. It is taken even if it begins with dashes: "--custom
        // --number" makes "--number" the text and does not turn numbering on. A repeated option
        // overwrites the earlier value.
        auto value = [&](std::optional<QString> &slot) {
            if (i + 1 >= arguments.size())
                return false;
            slot = arguments[++i];
            return true;
        };
        if (a == u"--custom" || a == u"--template" || a == u"--date-format") {
            std::optional<QString> &slot = a == u"--custom"     ? custom
                                           : a == u"--template" ? nameTemplate
                                                                : dateFormat;
            if (!value(slot))
                return cli::usageError(context, QStringLiteral("rename: %1 needs a text").arg(a));
            // Here `a` still names the option, although the index has moved on to its value, so
            // the message is about the right one.
            if (QString error; !cli::isTextValue(a, *slot, &error))
                return cli::usageError(context, QStringLiteral("rename: %1").arg(error));
        } else if (a == u"--number") {
            number = true;
        } else if (a == u"--dry-run") {
            dryRun = true;
        } else if (a == u"--replace-invalid") {
            replaceInvalid = true;
        } else if (a == u"--") {
            // Everything after "--" is a path, which is how a file whose name begins with two
            // dashes can be given. A name with a single dash needs no such help, as only "--"
            // marks an option.
            paths += arguments.mid(i + 1);
            break;
        } else if (a.startsWith(u"--")) {
            return cli::usageError(context, QStringLiteral("rename: unknown option %1").arg(a));
        } else {
            paths.append(a);
        }
    }
    // Equal means both or neither were given. Presence is what counts, not content: an empty
    // --custom text passes here and is left to refusalOf below.
    if (custom.has_value() == nameTemplate.has_value())
        return cli::usageError(
            context, QStringLiteral("rename needs either --custom TEXT or --template TEXT"));
    if (custom && (dateFormat || replaceInvalid))
        return cli::usageError(
            context,
            QStringLiteral("rename: --date-format and --replace-invalid go with --template"));
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("rename needs at least one file"));

    tools::RenameRequest request;
    tools::RenameOptions &options = request.options;
    // Exactly one of the two texts is present by now, so testing custom alone settles the mode.
    options.mode = custom ? tools::RenameMode::CustomText : tools::RenameMode::Template;
    options.customText = custom.value_or(QString());
    options.nameTemplate = nameTemplate.value_or(QString());
    options.appendNumber = number;
    options.replaceInvalidCharacters = replaceInvalid;
    if (dateFormat) {
        // Without --date-format the options keep their default form. The list in the error starts
        // at the second title, since mid(1) leaves out the first.
        const auto form = tools::cameraDateFormNamed(*dateFormat);
        if (!form)
            return cli::usageError(
                context, QStringLiteral("rename: unknown date format \"%1\" (one of: %2)")
                             .arg(*dateFormat,
                                  tools::cameraDateFormTitles().mid(1).join(QStringLiteral(", "))));
        options.dateForm = *form;
    }
    if (const auto refusal = tools::refusalOf(options))
        return cli::usageError(context, QStringLiteral("rename: %1").arg(*refusal));
    request.storageLocation = context.storage;
    request.dryRun = dryRun;

    int failures = 0;
    QJsonArray results;
    // Used both for paths turned down before the run and for renames that failed. Its count
    // decides the exit code, so each failure has to pass through here.
    auto reportFailure = [&](const QString &path, const QString &error) {
        ++failures;
        if (context.json)
            results.append(QJsonObject{
                {"source", NativePath::shown(path)}, {"status", "failed"}, {"error", error}});
        else
            context.err << "clipharbor-cli: rename failed: " << NativePath::shown(path) << ": "
                        << error << "\n";
    };
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        // A folder is not expanded into its files but fails as "not a file"; a link whose target
        // is gone counts as "no such file".
        if (!info.isFile()) {
            reportFailure(path, info.exists() ? QStringLiteral("not a file")
                                              : QStringLiteral("no such file"));
            continue;
        }
        // The record gets an absolute path without "." or ".." parts: in /media, "a/../b.mov"
        // becomes "/media/b.mov".
        request.sources.append(
            tools::RenameSource::of(*recordFor(QDir::cleanPath(info.absoluteFilePath()))));
    }

    // All accepted files go in one request, and a dry run takes this same call with only the flag
    // differing. Paths turned down above are already reported, so their lines come before these
    // outcomes whatever the argument order.
    const tools::RenameReport report = tools::renameFiles(request);
    for (const tools::RenameOutcome &outcome : report.outcomes) {
        if (!outcome.succeeded()) {
            reportFailure(outcome.oldPath, outcome.error);
            continue;
        }
        if (context.json)
            results.append(QJsonObject{{"source", NativePath::shown(outcome.oldPath)},
                                       {"output", NativePath::shown(outcome.newPath)},
                                       {"note", tools::detourNote(outcome)},
                                       {"status", dryRun ? "planned" : "renamed"}});
        else
            context.out << NativePath::shown(outcome.oldPath) << " -> "
                        << NativePath::shown(outcome.newPath) << noteOf(outcome) << "\n";
    }
    // Printed once, after the last outcome, so the output is a single array holding successes and
    // failures alike.
    if (context.json)
        context.out << QJsonDocument(results).toJson(QJsonDocument::Indented);
    context.out.flush();
    context.err.flush();
    return failures == 0 ? cli::AllDone : cli::SomeFailed;
}

const cli::Registration registration{{
    QStringLiteral("rename"),
    QStringLiteral("rename (--custom TEXT | --template TEXT [--date-format FMT] "
                   "[--replace-invalid]) [--number] [--dry-run] PATH..."),
    QStringLiteral("rename files in their folders by a custom text or a template of "
                   "metadata tokens ({Title}, {Camera Date} ...); prints old -> new"),
    runRename,
}};

} // namespace
