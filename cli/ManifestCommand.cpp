// clipharbor-cli manifest merge [--output FILE] [MANIFEST...]: the whole of a batch that ran in
// shards (or was resumed), from the manifests its runs wrote into the storage location. Without
// manifests named, every batch of the storage location's manifest folder is reported.

#include "cli/BatchManifest.h"
#include "cli/Command.h"
#include "cli/Options.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <map>

namespace {

// One batch: the last word on each input over all of its manifests.
struct MergedBatch {
    // An input is added only when merge first stores an entry for it, so each input stands here
    // once and has an entry to look up.
    QStringList order; // inputs in the order first seen
    // The entry that stands for each input so far; replacing it leaves the input's place in the
    // order alone.
    QHash<QString, QJsonObject> entries;
    // Sets of paths, so that a manifest naming an input twice counts once; a size above one marks
    // the input as overlapping.
    QHash<QString, QSet<QString>> manifestsOf; // the manifests that name each input
};

// "compress-0123456789abcdef" of "compress-0123456789abcdef.shard-2-of-4.jsonl".
QString batchOf(const QString &fileName) {
    // The first dot ends the name, so every shard of a batch gets the same key. The folder plays
    // no part: manifests of one batch from two folders are merged.
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

// A completed entry stands over a failed or skipped one from another shard or an earlier run;
// otherwise the entry read last does.
void merge(MergedBatch &batch, const QString &manifest, const QJsonObject &entry) {
    // A line that is not valid JSON arrives as an empty object, so blank and broken lines yield an
    // empty input and leave before they touch the batch.
    const QString input = entry.value(u"input").toString();
    if (input.isEmpty())
        return;
    // Noted before the choice below, so that a manifest whose entry loses still counts.
    batch.manifestsOf[input].insert(manifest);
    const auto existing = batch.entries.constFind(input);
    if (existing == batch.entries.constEnd()) {
        batch.order << input;
        batch.entries.insert(input, entry);
        return;
    }
    // Completed followed by failed stays completed; failed followed by skipped becomes skipped; of
    // two completed entries the later one is kept.
    const bool wasCompleted = existing->value(u"status").toString() == u"completed";
    const bool isCompleted = entry.value(u"status").toString() == u"completed";
    if (isCompleted || !wasCompleted)
        batch.entries.insert(input, entry);
}

int runMerge(cli::Context &context, const QStringList &arguments) {
    std::map<QString, QString> options;
    QStringList manifests;
    QString error;
    // Naming no manifest is allowed here, though parseOptions reports it as an error. The
    // exception compares the exact error text, so rewording that message there would turn the
    // default form into a usage error.
    if (!cli::parseOptions(arguments, {u"output"_qs}, {}, options, manifests, &error) &&
        !(manifests.isEmpty() && error == u"no PATH given"))
        return cli::usageError(context, QStringLiteral("manifest merge: %1").arg(error));
    if (manifests.isEmpty()) {
        // Sorted by name, because merge lets the later entry win among equals and the result must
        // not depend on the file system's order.
        const QDir folder(QDir(context.storage).filePath(QLatin1String(cli::kManifestFolder)));
        for (const QString &name : folder.entryList({u"*.jsonl"_qs}, QDir::Files, QDir::Name))
            manifests << folder.filePath(name);
        if (manifests.isEmpty())
            return cli::usageError(context, QStringLiteral("manifest merge: no manifests in %1")
                                                .arg(NativePath::shown(folder.path())));
    }

    // An ordered map, so the batches are reported and written by name, whatever the order of the
    // manifests given.
    std::map<QString, MergedBatch> batches;
    for (const QString &path : manifests) {
        QFile file(path);
        // One unreadable manifest ends the command before anything is reported or written, so a
        // merge never silently lacks a shard.
        if (!file.open(QIODevice::ReadOnly))
            return cli::usageError(
                context,
                QStringLiteral("manifest merge: cannot read %1").arg(NativePath::shown(path)));
        // The first manifest of a batch creates it, so an empty manifest is still reported, with 0
        // inputs.
        MergedBatch &batch = batches[batchOf(QFileInfo(path).fileName())];
        // The half line a killed run may have left at the end is no entry.
        while (!file.atEnd())
            merge(batch, path, QJsonDocument::fromJson(file.readLine()).object());
    }

    // The total over all batches, which decides the exit status; failures below starts again for
    // each batch.
    int failed = 0;
    QJsonArray report;
    // The entries of all batches together, as --output writes them into a single file.
    QByteArray lines;
    for (const auto &[name, batch] : batches) {
        int completed = 0;
        int failures = 0;
        int skipped = 0;
        int overlapping = 0;
        QJsonArray entries;
        QStringList failedLines;
        for (const QString &input : batch.order) {
            const QJsonObject entry = batch.entries.value(input);
            const QString status = entry.value(u"status").toString();
            if (batch.manifestsOf.value(input).size() > 1)
                ++overlapping;
            if (status == u"completed")
                ++completed;
            else if (status == u"skipped")
                ++skipped;
            else {
                // Any status other than completed or skipped lands here, a missing one included,
                // so the three counts add up to the batch's inputs.
                ++failures;
                failedLines << QStringLiteral("failed: %1: %2")
                                   .arg(NativePath::shown(input),
                                        entry.value(u"reason").toString());
            }
            entries.append(entry);
            // Compact JSON holds no line break, so each entry is one line, the form the reading
            // loop above takes.
            lines += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        }
        failed += failures;
        if (context.json) {
            report.append(QJsonObject{{u"batch"_qs, name},
                                      {u"inputs"_qs, int(batch.order.size())},
                                      {u"completed"_qs, completed},
                                      {u"failed"_qs, failures},
                                      {u"skipped"_qs, skipped},
                                      {u"in_several_manifests"_qs, overlapping},
                                      {u"entries"_qs, entries}});
            continue;
        }
        context.out << name << ": " << batch.order.size() << " inputs, " << completed
                    << " completed, " << failures << " failed, " << skipped << " skipped";
        if (overlapping > 0)
            context.out << ", " << overlapping << " in several manifests";
        context.out << "\n";
        for (const QString &line : failedLines)
            context.out << "  " << line << "\n";
    }
    if (const auto output = options.find(u"output"_qs); output != options.end()) {
        // QSaveFile replaces the target only at commit, so a failed write leaves an earlier file
        // as it was. The output may even be one of the manifests, as they are all read by now.
        QSaveFile file(output->second);
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() ||
            !file.commit()) {
            context.err << "clipharbor-cli: cannot write " << NativePath::shown(output->second)
                        << "\n";
            return cli::SomeFailed;
        }
    }
    if (context.json)
        context.out << QJsonDocument(report).toJson(QJsonDocument::Indented);
    context.out.flush();
    // Skipped inputs do not count against the exit status.
    return failed > 0 ? cli::SomeFailed : cli::AllDone;
}

int runManifest(cli::Context &context, const QStringList &arguments) {
    // value(0) gives an empty string for an empty list, so a bare "manifest" gets the usage error
    // instead of an access out of range.
    if (arguments.value(0) != u"merge")
        return cli::usageError(context, QStringLiteral("manifest needs merge"));
    return runMerge(context, arguments.mid(1));
}

const cli::Registration manifestCommand{{
    QStringLiteral("manifest"),
    QStringLiteral("manifest merge [--output FILE] [MANIFEST...]"),
    QStringLiteral("report a batch from the manifests of all its shards and runs (by default every "
                   "batch of the storage location); --output writes the merged manifest"),
    runManifest,
}};

} // namespace
