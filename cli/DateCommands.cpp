// clipharbor-cli change-date, copy and date-from-name: the media list's Dates and Metadata menu
// commands without a window, over the same code. Every result is a copy in the storage location;
// a bad value is a usage error and nothing is written.

#include "cli/Command.h"
#include "cli/MediaRecords.h"
#include "cli/Options.h"

#include "core/DateText.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"
#include "tools/FileNameDate.h"
#include "tools/media/MediaDates.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>

namespace {

// Runs a media command over the files given as if they were the selected rows, waits for every
// export and prints one line per file.
int runOverFiles(cli::Context &context, const QStringList &paths,
                 const std::function<void(const tools::MediaBatch &)> &command) {
    // Comes before the command starts its exports; its counterpart is syncResults below, called
    // once they have all ended.
    cli::deferSyncs(context);
    tools::MediaBatch batch;
    const service::MediaService service = cli::serviceFor(context);
    batch.items = service.recordsFor(paths);
    batch.context = service.writerContext();
    batch.selectedRows = cli::mediaRows(batch.items, *batch.context.report);
    command(batch);
    // Exports can still be running when the command returns, so the report is read only after this
    // wait. Read earlier, it could lack lines, and a failure could be missing from the exit code.
    batch.context.exporter->waitForAll();
    QList<writers::OutputLine> lines = batch.context.report->lines();
    cli::syncResults(lines);
    cli::printLines(context, batch.items, lines);
    context.out.flush();
    // The exit code rests on the report's lines alone: one failed line among ten gives SomeFailed.
    return std::any_of(lines.begin(), lines.end(), [](const auto &line) { return line.failed; })
               ? cli::SomeFailed
               : cli::AllDone;
}

// Reads one amount of a date shift. An option that was not given counts as success and leaves
// *value as it was; false means the option was there but its text is not a whole number from 0 up
// to the largest int.
bool readAmount(const std::map<QString, QString> &options, const char *name, int *value) {
    const auto it = options.find(QString::fromLatin1(name));
    if (it == options.end())
        return true;
    bool ok = false;
    *value = it->second.trimmed().toInt(&ok);
    // toInt clears ok for text that is no number and for one beyond int, so "1.5" and "3000000000"
    // are refused by it, and "-2" by the second test. The direction of a shift comes from --add or
    // --subtract, not from a sign.
    return ok && *value >= 0;
}

// Gathers the options into one DateChange, checked in full before runOverFiles is called. The
// change is either a date to set, with an optional step, or a shift by amounts; options that
// belong to the other form are refused rather than ignored.
int runChangeDate(cli::Context &context, const QStringList &arguments) {
    static const char *const kAmounts[] = {"years", "months",  "days",
                                           "hours", "minutes", "seconds"};
    QStringList withValue{u"set"_qs, u"step"_qs, u"unit"_qs};
    for (const char *a : kAmounts)
        withValue << QString::fromLatin1(a);
    std::map<QString, QString> options;
    QStringList paths;
    QString error;
    if (!cli::parseOptions(arguments, withValue, {u"add"_qs, u"subtract"_qs}, options, paths,
                           &error))
        return cli::usageError(context, QStringLiteral("change-date: %1").arg(error));
    const bool set = options.contains(u"set"_qs);
    const bool add = options.contains(u"add"_qs);
    const bool subtract = options.contains(u"subtract"_qs);
    // Counts the forms given: none makes 0, --set with --add makes 2, and both are refused.
    if (int(set) + int(add) + int(subtract) != 1)
        return cli::usageError(context,
                               QStringLiteral("change-date needs one of --set, --add, --subtract"));
    tools::DateChange change;
    if (set) {
        const QString text = options[u"set"_qs].trimmed();
        change.setDate = DateText::read(text);
        if (!change.setDate)
            return cli::usageError(
                context,
                QStringLiteral("change-date: %1 is no date (YYYY:MM:DD HH:MM:SS)").arg(text));
        if (options.contains(u"step"_qs)) {
            bool ok = false;
            const qint64 count = options[u"step"_qs].trimmed().toLongLong(&ok);
            const QString unit = options.contains(u"unit"_qs) ? options[u"unit"_qs] : u"second"_qs;
            // The unit has to match exactly, so "minutes" or "Hour" ends at 0 seconds, which the
            // check below takes as an unknown unit.
            const qint64 unitSeconds = unit == u"second"   ? 1
                                       : unit == u"minute" ? 60
                                       : unit == u"hour"   ? 3600
                                                           : 0;
            if (!ok || unitSeconds == 0)
                return cli::usageError(context, QStringLiteral("change-date: --step N takes "
                                                               "--unit second|minute|hour"));
            // "--step 5 --unit minute" gives 5 * 60 = 300 seconds. A negative N passes, since only
            // the parse and the unit are checked.
            change.stepSeconds = count * unitSeconds;
        } else if (options.contains(u"unit"_qs)) {
            return cli::usageError(context, QStringLiteral("change-date: --unit needs --step"));
        }
        for (const char *a : kAmounts)
            if (options.contains(QString::fromLatin1(a)))
                return cli::usageError(
                    context, QStringLiteral("change-date: --%1 goes with --add or --subtract")
                                 .arg(QLatin1String(a)));
    } else {
        if (options.contains(u"step"_qs) || options.contains(u"unit"_qs))
            return cli::usageError(context, QStringLiteral("change-date: --step goes with --set"));
        tools::DateShift &s = change.shift;
        s.add = add;
        // Paired with kAmounts by index, so both must keep one order: entry 2 is days in each. A
        // new amount needs its name there, its pointer here and a higher loop limit.
        int *const amounts[] = {&s.years, &s.months, &s.days, &s.hours, &s.minutes, &s.seconds};
        for (int i = 0; i < 6; ++i)
            if (!readAmount(options, kAmounts[i], amounts[i]))
                return cli::usageError(context,
                                       QStringLiteral("change-date: --%1 takes a whole number of "
                                                      "0 or more")
                                           .arg(QLatin1String(kAmounts[i])));
    }
    // The reference to change stays valid for the exports because runOverFiles waits for them
    // before it returns.
    return runOverFiles(context, paths, [&change](const tools::MediaBatch &batch) {
        tools::changeMediaDates(batch, change);
    });
}

// Ties a word of the copy command to the function that does the work. A new kind needs a row in
// kCopies, and its word in the usage text of runCopy and in the synopsis of copyCommand.
struct CopyKind {
    const char *name;
    int (*run)(const tools::MediaBatch &);
};
constexpr CopyKind kCopies[] = {
    {"title-to-name", tools::copyTitleToFileName},
    {"name-to-title", tools::copyFileNameToTitle},
    {"camera-date-to-file-dates", tools::copyCameraDateToFileDates},
    {"created-date-to-camera-date", tools::copyCreatedDateToCameraDate},
};

// The kind must be the first argument. It is matched exactly and cut off before the rest is
// parsed, or it would be left among the paths.
int runCopy(cli::Context &context, const QStringList &arguments) {
    const QString usage = QStringLiteral("copy needs title-to-name|name-to-title|"
                                         "camera-date-to-file-dates|created-date-to-camera-date");
    if (arguments.isEmpty())
        return cli::usageError(context, usage);
    const CopyKind *chosen = nullptr;
    for (const CopyKind &c : kCopies)
        if (arguments.first() == QLatin1String(c.name))
            chosen = &c;
    if (!chosen)
        return cli::usageError(context, usage);
    std::map<QString, QString> options;
    QStringList paths;
    QString error;
    if (!cli::parseOptions(arguments.mid(1), {}, {}, options, paths, &error))
        return cli::usageError(context, QStringLiteral("copy: %1").arg(error));
    // The int that run returns is dropped here; the exit code comes from the report's lines in
    // runOverFiles.
    return runOverFiles(context, paths,
                        [chosen](const tools::MediaBatch &batch) { chosen->run(batch); });
}

// The dry run: what each name gives, nothing written.
int printNameDates(cli::Context &context, const QStringList &paths) {
    QJsonArray array;
    bool allFound = true;
    for (const QString &path : paths) {
        // Only the last part of the path counts and the file is not opened: "Trip/a.mov" is tried
        // as "a.mov".
        const QString name = QFileInfo(path).fileName();
        const tools::NameDate found = tools::dateFromFileName(name);
        const QString date = found.date ? DateText::write(*found.date) : QString();
        // One name without a date is enough for SomeFailed, but the loop goes on so that every
        // name is still printed.
        allFound = allFound && found.date;
        // JSON objects are gathered for one array after the loop, with null for a missing date.
        // Plain text goes out at once, with a message in the date's place so that each line keeps
        // three fields.
        if (context.json)
            array.append(QJsonObject{{u"name"_qs, NativePath::shown(name)},
                                     {u"cleaned"_qs, found.cleaned},
                                     {u"date"_qs, found.date ? QJsonValue(date) : QJsonValue()}});
        else
            context.out << NativePath::shown(name) << "\t" << found.cleaned << "\t"
                        << (found.date ? date : u"no date in file name"_qs) << "\n";
    }
    if (context.json)
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    context.out.flush();
    return allFound ? cli::AllDone : cli::SomeFailed;
}

int runDateFromName(cli::Context &context, const QStringList &arguments) {
    std::map<QString, QString> options;
    QStringList paths;
    QString error;
    if (!cli::parseOptions(arguments, {}, {u"dry-run"_qs}, options, paths, &error))
        return cli::usageError(context, QStringLiteral("date-from-name: %1").arg(error));
    // Returns before runOverFiles, the step that sets up the service and starts exports.
    if (options.contains(u"dry-run"_qs))
        return printNameDates(context, paths);
    return runOverFiles(context, paths, [](const tools::MediaBatch &batch) {
        tools::setDatesFromFileNames(batch);
    });
}

// Constructing this object at start-up is what adds the command to the registry. batch is left out
// and stays false, here and in the two registrations below, so these commands do not take --shard
// or --resume.
const cli::Registration changeDateCommand{{
    QStringLiteral("change-date"),
    QStringLiteral(
        "change-date (--set DATE [--step N --unit second|minute|hour] | --add|--subtract "
        "[--years N --months N --days N --hours N --minutes N --seconds N]) PATH..."),
    QStringLiteral("copies of media files with a new camera (recorded) date and file dates: one "
                   "date set, optionally in steps, or each file's own date shifted"),
    runChangeDate,
}};

const cli::Registration copyCommand{{
    QStringLiteral("copy"),
    QStringLiteral("copy title-to-name|name-to-title|camera-date-to-file-dates|"
                   "created-date-to-camera-date PATH..."),
    QStringLiteral("copies of media files with the title, the file name or a date copied into "
                   "another place"),
    runCopy,
}};

const cli::Registration dateFromNameCommand{{
    QStringLiteral("date-from-name"),
    QStringLiteral("date-from-name [--dry-run] PATH..."),
    QStringLiteral("copies of media files dated by the date their file name spells; --dry-run "
                   "prints name, cleaned name and date"),
    runDateFromName,
}};

} // namespace
