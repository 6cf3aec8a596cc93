// clipharbor-cli export-metadata, export-artwork and reload-metadata: the metadata list
// ("metadata.plist", one entry per file keyed by its name without extension), the artwork
// pictures ("clip.mp4.jpg") and the reload of a list into copies of the files, by the same code
// as the window's export and reload commands. The sources are never changed.

#include "cli/Command.h"
#include "cli/MediaRecords.h"
#include "cli/Options.h"

#include "library/MediaImporter.h"
#include "metadata/lists/ArtworkExport.h"
#include "metadata/lists/MetadataList.h"
#include "metadata/lists/MetadataReload.h"
#include "metadata/lists/MetadataTable.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

QJsonObject refusalJson(const QString &source, const QString &reason) {
    return QJsonObject{{QStringLiteral("source"), NativePath::shown(source)},
                       {QStringLiteral("reason"), reason}};
}

// Files that are missing or not ordinary files; each is reported and left out.
QStringList missingFiles(const QStringList &paths) {
    QStringList missing;
    for (const QString &path : paths)
        if (!NativePath::isRegularFile(path))
            missing << path;
    return missing;
}

// Meant for paths that already failed isRegularFile: whatever is neither a folder nor a special
// file is taken to be missing. The folder's reason holds because the commands expand folders
// first, so one still in the list gave no files.
QString missingReason(const QString &path) {
    if (QFileInfo(path).isDir())
        return QStringLiteral("a folder without audio or video files");
    const QString kind = NativePath::specialFileKind(path);
    return kind.isEmpty() ? QStringLiteral("no such file") : kind + u", not an ordinary file"_qs;
}

// The table of the files at `paths` (a folder: the media files in it, to any depth, as the
// import finds them), each read on the import's readers and written as its row as soon as it is
// in, in the order given, then dropped: memory stays flat for any number of files. Files given
// that do not read are added to `failed`.
metadatalist::ListExport exportTable(const QStringList &paths, const QString &storage,
                                     const std::optional<QStringList> &fields,
                                     QList<metadatalist::Refusal> &failed) {
    QStringList media;
    // The files named one by one, in the same absolute spelling as in media. The skipped callback
    // looks them up by string, so both must be built the same way.
    QSet<QString> given;
    QList<metadatalist::Refusal> notMedia;
    bool folders = false;
    for (const QString &path : paths) {
        const QString absolute = NativePath::isStandIn(path)
                                     ? path
                                     : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (QFileInfo(path).isDir()) {
            folders = true;
            media << absolute;
        } else if (metadatalist::entryKindOf(path) == metadatalist::EntryKind::None) {
            // Keeps the path as the caller gave it, since it is only reported and never goes to
            // the import.
            notMedia.append({path, QStringLiteral("not an audio or video file")});
        } else {
            media << absolute;
            given.insert(absolute);
        }
    }
    // A folder may hold files of either kind: its table has the columns of both.
    const QList<metadatalist::EntryKind> kinds =
        folders ? QList{metadatalist::EntryKind::Audio, metadatalist::EntryKind::Video}
                : metadatalist::kindsOf(media);
    // The columns are fixed before the first record is read, because rows are written as they
    // arrive. That is why the kinds come from the paths and not from the records.
    metadatalist::TableExport table(storage, metadatalist::tableColumns(kinds, fields), false);
    // The callbacks hold references to locals of this function, so the target must not be used
    // after it returns.
    library::ImportTarget target;
    target.append = [&table](const QList<IKImageItemPtr> &records) {
        for (const IKImageItemPtr &record : records)
            table.add(*record);
    };
    target.setFolderImport = [](bool, const QString &) {};
    target.loadImported = [] {};
    // The other files a folder holds are passed over, as the import passes them over.
    target.skipped = [&failed, &given](const QString &path) {
        // A file named by the caller has to be accounted for, while one merely found in a folder
        // is passed over silently.
        if (given.contains(path))
            failed.append({path, QStringLiteral("it does not read as an audio or video file")});
    };
    // The table is finished right after this call, so every record must have been handed over by
    // the time it returns.
    service::MediaService::importPaths(media, target);
    metadatalist::ListExport result = table.finish();
    // Files turned away before the import come ahead of those the table itself refused.
    result.notMedia = notMedia + result.notMedia;
    return result;
}

int runExportMetadata(cli::Context &context, const QStringList &arguments) {
    std::optional<QStringList> fields;
    QStringList paths;
    std::map<QString, QString> options;
    QString error;
    if (!cli::parseOptions(arguments, {u"fields"_qs, u"format"_qs}, {}, options, paths, &error))
        return cli::usageError(context, u"export-metadata: "_qs + error);
    // Looked up with count first, as operator[] alone would add an empty format to the options
    // instead of leaving the default.
    const QString format = options.count(u"format"_qs) ? options[u"format"_qs] : u"plist"_qs;
    if (format != u"plist" && format != u"csv")
        return cli::usageError(
            context,
            QStringLiteral("export-metadata: --format takes plist or csv, not %1").arg(format));
    if (const auto given = options.find(u"fields"_qs); given != options.end()) {
        QString unknown;
        // No value means that a name was not recognised, and unknown then holds it for the
        // message. The check comes before any file is read, so a mistyped field costs nothing.
        fields = metadatalist::checkedKeys(given->second.split(u','), &unknown);
        if (!fields)
            return cli::usageError(
                context, QStringLiteral("export-metadata: unknown field \"%1\"; the fields "
                                        "are: %2")
                             .arg(unknown, metadatalist::exportKeys().join(u", "_qs)));
        // An empty list is not the same as no list: fields left unset exports the files' metadata
        // without a selection, so a --fields that names nothing is refused rather than passed on.
        if (fields->isEmpty())
            return cli::usageError(context,
                                   QStringLiteral("export-metadata: --fields names no field"));
    }
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("export-metadata needs a PATH"));
    // Expanded before the check for missing files, which would otherwise report every folder
    // given.
    paths = library::withFoldersExpanded(paths);
    const QStringList missing = missingFiles(paths);
    // Only ordinary files go on to be read; opening a FIFO, for one, could block the command. The
    // order given is kept.
    QStringList present;
    for (const QString &path : paths)
        if (!missing.contains(path))
            present << path;

    // Filled in three steps: the missing files here, files that do not read inside exportTable,
    // and the export's own refusals after it.
    QList<metadatalist::Refusal> failed;
    for (const QString &path : missing)
        failed.append({path, missingReason(path)});
    // The table is written record by record as files are read, while the property list is made
    // from all records at once. Both give a ListExport, so everything below serves either format.
    const metadatalist::ListExport result =
        format == u"csv"
            ? exportTable(present, context.storage, fields, failed)
            : metadatalist::exportList(cli::recordsFor(present), context.storage, fields, false);
    // Files of no media kind and collisions count as failures and change the exit status; the
    // skipped ones are reported but do not.
    failed += result.notMedia;
    failed += result.collisions;
    const QList<metadatalist::Refusal> &skipped = result.skipped;

    if (context.json) {
        QJsonArray failures, skips;
        for (const auto &f : failed)
            failures.append(refusalJson(f.source, f.reason));
        for (const auto &s : skipped)
            skips.append(refusalJson(s.source, s.reason));
        // The output path is given even when the export failed; the error key, present only then,
        // tells the two apart.
        QJsonObject json{{QStringLiteral("output"), NativePath::shown(result.path)},
                         {QStringLiteral("entries"), result.entries},
                         {QStringLiteral("failed"), failures},
                         {QStringLiteral("skipped"), skips}};
        if (!result.ok)
            json[QStringLiteral("error")] = result.error;
        context.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    } else {
        // Complaints go to the error stream, so that the standard output carries nothing but the
        // path of the written list and can be used by a script.
        for (const auto &f : failed)
            context.err << "clipharbor-cli: " << NativePath::shown(f.source) << ": " << f.reason
                        << "\n";
        for (const auto &s : skipped)
            context.err << "clipharbor-cli: " << NativePath::shown(s.source)
                        << ": skipped: " << s.reason << "\n";
        if (result.ok)
            context.out << NativePath::shown(result.path) << "\n";
        else
            context.err << "clipharbor-cli: " << NativePath::shown(result.path) << ": "
                        << result.error << "\n";
    }
    // A written list is not enough for AllDone: with three files of which one is missing, the list
    // is made from the other two and the command still returns SomeFailed.
    return !result.ok || !failed.isEmpty() ? cli::SomeFailed : cli::AllDone;
}

int runExportArtwork(cli::Context &context, const QStringList &arguments) {
    QStringList paths;
    std::map<QString, QString> options;
    QString error;
    if (!cli::parseOptions(arguments, {}, {}, options, paths, &error))
        return cli::usageError(context, u"export-artwork: "_qs + error);
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("export-artwork needs a PATH"));
    // As in the metadata export, folders become their files first, and only ordinary files are
    // handed on for reading.
    paths = library::withFoldersExpanded(paths);
    const QStringList missing = missingFiles(paths);
    QStringList present;
    for (const QString &path : paths)
        if (!missing.contains(path))
            present << path;
    const metadatalist::ArtworkExport result =
        metadatalist::exportArtwork(cli::recordsFor(present), context.storage, false, nullptr);
    // The missing files come first, followed by those the export itself could not handle.
    QList<metadatalist::Refusal> failed;
    for (const QString &path : missing)
        failed.append({path, missingReason(path)});
    failed += result.failures;

    if (context.json) {
        QJsonArray written, failures, without;
        for (const auto &w : result.written)
            written.append(QJsonObject{{QStringLiteral("source"), NativePath::shown(w.source)},
                                       {QStringLiteral("output"), NativePath::shown(w.output)}});
        for (const auto &f : failed)
            failures.append(refusalJson(f.source, f.reason));
        // Having no artwork is an outcome of its own, kept apart from the failures.
        for (const QString &s : result.withoutArtwork)
            without.append(NativePath::shown(s));
        context.out << QJsonDocument(QJsonObject{{QStringLiteral("written"), written},
                                                 {QStringLiteral("failed"), failures},
                                                 {QStringLiteral("withoutArtwork"), without}})
                           .toJson(QJsonDocument::Indented);
    } else {
        // Grouped by outcome, not in the order given. Failures go to the standard output here,
        // beside the results and the closing count.
        for (const auto &w : result.written)
            context.out << NativePath::shown(w.output) << "\n";
        for (const QString &s : result.withoutArtwork)
            context.out << NativePath::shown(s) << " skipped: no artwork\n";
        for (const auto &f : failed)
            context.out << NativePath::shown(f.source) << " failed: " << f.reason << "\n";
        context.out << "artwork: " << result.written.size() << " written, "
                    << result.withoutArtwork.size() << " without artwork, " << failed.size()
                    << " failed\n";
    }
    // Files without artwork leave the status at AllDone.
    return failed.isEmpty() ? cli::AllDone : cli::SomeFailed;
}

int runReload(cli::Context &context, const QStringList &arguments) {
    QStringList paths;
    std::map<QString, QString> options;
    QString error;
    if (!cli::parseOptions(arguments, {}, {}, options, paths, &error))
        return cli::usageError(context, u"reload-metadata: "_qs + error);
    // Counted before folders are expanded: one argument for the list and at least one for the
    // files.
    if (paths.size() < 2)
        return cli::usageError(context, QStringLiteral("reload-metadata needs a LIST and a PATH"));
    // Taken off the front, so that what remains is only media paths and the list itself is never
    // expanded or reloaded into.
    const QString listPath = paths.takeFirst();
    paths = library::withFoldersExpanded(paths);
    // A spreadsheet table (".csv", ".tsv") or a property list.
    const bool isTable = csv::isTablePath(listPath);
    // At most one of the two is set, chosen by the list's file name. Neither being set means that
    // the read failed and error says why.
    std::optional<QVariantMap> list;
    std::optional<csv::Table> table;
    if (isTable)
        table = metadatalist::readTable(listPath, &error);
    else
        list = metadatalist::readList(listPath, &error);
    if (!list && !table) {
        // With --json the error is printed as an object too, so that the reader of the standard
        // output still gets valid JSON; the error stream has it in both forms.
        if (context.json)
            context.out << QJsonDocument(
                               QJsonObject{{QStringLiteral("list"), NativePath::shown(listPath)},
                                           {QStringLiteral("error"), error}})
                               .toJson(QJsonDocument::Indented);
        context.err << "clipharbor-cli: " << NativePath::shown(listPath) << ": " << error << "\n";
        return cli::SomeFailed;
    }

    const service::MediaService service = cli::serviceFor(context);
    const QList<IKImageItemPtr> items = service.recordsFor(paths);
    // One report gathers the refusals of the loop below and the results of the writers, which is
    // why the counts further down can be taken from it alone.
    writers::WriterContext writerContext = service.writerContext();
    // Indexes into items, not a shortened list. Refused files stay in items, so inGivenOrder can
    // still put their failure lines in the right place.
    QList<int> rows;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString path = items[i]->filePath();
        // Tested before the container kind, so that a missing file is called missing and not a
        // file of the wrong kind.
        if (!NativePath::isRegularFile(path))
            writerContext.report->failed(path, QString(), missingReason(path));
        else if (writers::containerKindOf(path) == writers::ContainerKind::None)
            writerContext.report->failed(path, QString(), u"not an audio or video file"_qs);
        else
            rows << int(i);
    }
    // Stays empty for a property list, so the counts and loops below that use it add nothing in
    // that case.
    metadatalist::TableReload fromTable;
    if (table) {
        fromTable = metadatalist::reloadFromTable(*table, items, rows, writerContext);
        // Said once for the table, not once per row.
        if (!fromTable.ignoredColumns.isEmpty())
            context.err << "clipharbor-cli: " << NativePath::shown(listPath)
                        << ": columns that name no field, left alone: "
                        << fromTable.ignoredColumns.join(u", "_qs) << "\n";
    } else {
        metadatalist::reloadFromList(items, rows, *list, writerContext);
    }
    // Exports may still be running here and add their lines when they finish; reading the report
    // earlier would miss them and give wrong counts.
    writerContext.exporter->waitForAll();

    // One line per file in the order given; exports finish in any order.
    const QList<writers::OutputLine> lines =
        cli::inGivenOrder(items, writerContext.report->lines());
    const int failed = writerContext.report->failureCount();
    // Unchanged: files whose entry equals what they hold (the list's compare) and table rows
    // that change nothing.
    const int skipped = int(
        std::count_if(lines.cbegin(), lines.cend(), [](const auto &line) { return line.skipped; }));
    // The table's unchanged files are counted apart from the report's lines, so they are added
    // here but not taken off below. With 10 lines, 2 failed and 3 skipped, and 4 unchanged rows,
    // this gives 7 unchanged and 5 written.
    const int unchanged = skipped + int(fromTable.unchanged.size());
    // Relies on no line being both failed and skipped, as such a line would be taken off twice.
    const int written = int(lines.size()) - failed - skipped;
    if (context.json) {
        const QJsonArray array = cli::linesToJson(lines);
        QJsonObject json{{u"files"_qs, array},
                         {u"written"_qs, written},
                         {u"unchanged"_qs, unchanged},
                         {u"failed"_qs, failed}};
        // These two keys appear only for a table, as empty arrays when there is nothing to name; a
        // property list leaves them out.
        if (table) {
            QJsonArray same, ignored;
            for (const QString &path : std::as_const(fromTable.unchanged))
                same.append(NativePath::shown(path));
            for (const QString &column : std::as_const(fromTable.ignoredColumns))
                ignored.append(column);
            json[u"unchangedFiles"_qs] = same;
            json[u"ignoredColumns"_qs] = ignored;
        }
        context.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    } else {
        for (const auto &line : lines) {
            // A written file is shown by its new copy, while failed and skipped ones below are
            // named by their source even if they have an output.
            const QString shown =
                NativePath::shown(line.output.isEmpty() ? line.source : line.output);
            if (line.failed)
                context.out << NativePath::shown(line.source) << " failed: " << line.reason << "\n";
            else if (line.skipped)
                context.out << NativePath::shown(line.source) << " " << line.reason << "\n";
            else
                context.out << shown << "\n";
        }
        // Printed after the lines, outside the order given, because these files come from the
        // table's result and not from the report.
        for (const QString &path : std::as_const(fromTable.unchanged))
            context.out << NativePath::shown(path) << " unchanged\n";
        context.out << "reloaded: " << written << " written, ";
        if (unchanged > 0)
            context.out << unchanged << " unchanged, ";
        context.out << failed << " failed\n";
    }
    context.out.flush();
    // Unchanged files are a success; only failures change the status.
    return failed > 0 ? cli::SomeFailed : cli::AllDone;
}

// The usage and the help are plain text that nothing checks against the parser, so a change to the
// options or the default format in runExportMetadata has to be repeated here.
const cli::Registration exportMetadataCommand{{
    QStringLiteral("export-metadata"),
    QStringLiteral("export-metadata [--fields LIST] [--format plist|csv] PATH..."),
    QStringLiteral(
        "the files' metadata (or the fields in LIST, comma-separated: Title,Artist,...) "
        "as metadata.plist in the storage location, keyed by name without extension, "
        "or with --format csv as the spreadsheet metadata.csv, one row per file (a folder: "
        "its media files, to any depth)"),
    runExportMetadata,
}};
const cli::Registration exportArtworkCommand{{
    QStringLiteral("export-artwork"),
    QStringLiteral("export-artwork PATH..."),
    QStringLiteral("each file's artwork as a JPEG picture \"NAME.jpg\" in the storage location"),
    runExportArtwork,
}};
// LIST stands before PATH because runReload takes the first path as the list, whatever its
// extension.
const cli::Registration reloadCommand{{
    QStringLiteral("reload-metadata"),
    QStringLiteral("reload-metadata LIST PATH..."),
    QStringLiteral("copies of the files with the changed values of their entries in a metadata "
                   "list (a property list, or a .csv or .tsv table matched by SourceFile), each "
                   "written as a save writes it"),
    runReload,
}};

} // namespace
