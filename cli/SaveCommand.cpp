// clipharbor-cli save [FIELDS] PATH... and clipharbor-cli remove PATH...: the detail pane's save
// and the remove-metadata command without a window. The field options (named in
// metadata::fieldTable, "--title", "--album-artist", "--track" ...) make one MetadataEdit, which
// every file receives in its own container's form; a field a file's container cannot hold is
// reported on that file's line.

#include "cli/BatchManifest.h"
#include "cli/Command.h"
#include "cli/MediaRecords.h"
#include "cli/Options.h"
#include "library/MediaImporter.h"

#include "core/MediaKinds.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

struct Request {
    metadata::MetadataEdit edit;
    QString artwork;
    QStringList paths;
};

// Splits "--title X", "--title=X" and the paths; false with a usage error text.
bool parse(const QStringList &arguments, bool withFields, Request *request, QString *error) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments[i];
        if (argument == u"--") {
            request->paths += arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(u"--")) {
            request->paths.append(argument);
            continue;
        }
        QString name = argument;
        QString value;
        bool hasValue = false;
        if (const qsizetype eq = argument.indexOf(u'='); eq > 0) {
            name = argument.left(eq);
            value = argument.mid(eq + 1);
            hasValue = true;
        }
        const metadata::FieldFacts *field = withFields ? metadata::fieldOfOption(name) : nullptr;
        const bool other = withFields && (name == u"--artwork" || name == u"--created-date");
        if (!field && !other) {
            *error = QStringLiteral("unknown option %1").arg(name);
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = arguments[++i];
        }
        if (name != u"--artwork" && !cli::isTextValue(name, value, error))
            return false;
        if (field)
            request->edit.fields.insert(field->field, value);
        else if (name == u"--created-date")
            request->edit.createdDate = value;
        else
            request->artwork = value;
    }
    if (request->paths.isEmpty()) {
        *error = QStringLiteral("no files given");
        return false;
    }
    return true;
}

int runCommand(cli::Context &context, const QStringList &arguments, bool save) {
    Request request;
    QString error;
    if (!parse(arguments, save, &request, &error))
        return cli::usageError(context, error);

    // A folder stands for the media files under it, as list imports it. The files are a batch:
    // this shard's share, less what an earlier run completed.
    request.paths = library::withFoldersExpanded(request.paths);
    cli::BatchManifest manifest(context, request.paths);
    if (!manifest.open(&error)) {
        context.err << "clipharbor-cli: " << error << "\n";
        return cli::SomeFailed;
    }
    cli::reportDoneEarlier(context, manifest);
    cli::deferSyncs(context);
    const service::MediaService service = cli::serviceFor(context);
    const QList<IKImageItemPtr> items = service.recordsFor(manifest.pending());
    // The picture is checked before it is read: a FIFO would block the read for ever, and no
    // artwork is read past the cap.
    if (!request.artwork.isEmpty()) {
        QString artworkError;
        if (!NativePath::readRegularFile(request.artwork, writers::kMaxArtworkBytes, &artworkError))
            return cli::usageError(context, artworkError);
        const auto artwork = QImage(request.artwork).isNull()
                                 ? std::nullopt
                                 : writers::artworkFromFile(request.artwork);
        if (!artwork)
            return cli::usageError(context,
                                   QStringLiteral("%1 is not a picture").arg(request.artwork));
        request.edit.artwork = metadata::ArtworkEdit{artwork->bytes, artwork->mimeType};
    }

    // Missing files and files of no media kind are reported with the run's lines; the others
    // are the rows the command runs over.
    const writers::WriterContext writing = service.writerContext();
    writing.report->setListener(
        [&manifest](const writers::OutputLine &line) { cli::recordLine(manifest, line); });
    const QList<int> mediaRows = cli::mediaRows(items, *writing.report);
    if (save)
        writers::saveEdit(items, mediaRows, request.edit, writing);
    else
        writers::removeMetadata(items, mediaRows, {}, writing);
    service.waitForExports();

    // Nothing is reported done before it is on the disk; a failed sync fails every result.
    QList<writers::OutputLine> lines = writing.report->lines();
    if (!cli::syncResults(lines))
        for (const writers::OutputLine &line : lines)
            cli::recordLine(manifest, line);
    cli::printLines(context, items, lines);
    context.out.flush();
    return std::any_of(lines.begin(), lines.end(), [](const auto &line) { return line.failed; }) ||
                   manifest.writeFailed()
               ? cli::SomeFailed
               : cli::AllDone;
}

const cli::Registration saveCommand{{
    QStringLiteral("save"),
    QStringLiteral("save [FIELDS] PATH..."),
    QStringLiteral(
        "save the given fields into every file, each in its own container's form "
        "(--title X --artist X --album-artist X --track N --disc N --genre X ... --artwork "
        "FILE); a folder gives every media file in it"),
    [](cli::Context &context, const QStringList &arguments) {
        return runCommand(context, arguments, true);
    },
    true,
}};

const cli::Registration removeCommand{{
    QStringLiteral("remove"),
    QStringLiteral("remove PATH..."),
    QStringLiteral("write a copy of every file without its metadata; a folder gives every media "
                   "file in it"),
    [](cli::Context &context, const QStringList &arguments) {
        return runCommand(context, arguments, false);
    },
    true,
}};

} // namespace
