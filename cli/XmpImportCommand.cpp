// clipharbor-cli import-xmp FOLDER...: the XMP sidecar import without a window. Every sidecar
// under the folders gets one line: "SIDECAR -> OUTPUT", "SIDECAR: skipped: no video",
// "SIDECAR: skipped: nothing to import" or "SIDECAR failed: REASON".

#include "cli/Command.h"
#include "cli/MediaRecords.h"

#include "metadata/writers/WriterContext.h"
#include "platform/NativePath.h"
#include "tools/media/XmpImport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Kind = tools::SidecarResult::Kind;

// Gives the word for the JSON status and for the skipped lines. The switch has no default, so a
// compiler that warns about unhandled enumerators points here when a kind is added; Failed leaves
// the switch for the return below it.
QString statusText(Kind kind) {
    switch (kind) {
    case Kind::Written:
        return QStringLiteral("written");
    case Kind::NoVideo:
        return QStringLiteral("no video");
    case Kind::NoValues:
        return QStringLiteral("nothing to import");
    case Kind::BadSidecar:
        return QStringLiteral("bad sidecar");
    case Kind::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// The JSON form carries more than the text: the video's path and the list of ignored entries
// appear only there.
void print(cli::Context &context, const tools::XmpImportReport &report) {
    if (context.json) {
        QJsonArray array;
        for (const tools::SidecarResult &r : report.results)
            array.append(QJsonObject{
                {u"sidecar"_qs, NativePath::shown(r.sidecar)},
                {u"video"_qs, NativePath::shown(r.video)},
                {u"output"_qs, NativePath::shown(r.output)},
                {u"status"_qs, statusText(r.kind)},
                {u"failed"_qs, r.kind == Kind::Failed || r.kind == Kind::BadSidecar},
                {u"reason"_qs, r.reason},
                {u"ignored"_qs, QJsonArray::fromStringList(r.ignored)},
            });
        // Written even when there are no results, so a script then reads an empty array instead of
        // no output.
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return;
    }
    for (const tools::SidecarResult &r : report.results) {
        const QString sidecar = NativePath::shown(r.sidecar);
        switch (r.kind) {
        case Kind::Written:
            context.out << sidecar << " -> " << NativePath::shown(r.output) << "\n";
            break;
        case Kind::NoVideo:
        case Kind::NoValues:
            context.out << sidecar << ": skipped: " << statusText(r.kind) << "\n";
            break;
        // Failed and BadSidecar both end here and print their reason, matching the two kinds that
        // the JSON marks as failed. A new kind would be printed as a failure until it gets a case
        // of its own.
        default:
            context.out << sidecar << " failed: " << r.reason << "\n";
            break;
        }
    }
}

// Checks every argument before the import starts, so one wrong path among several stops the
// command with nothing written.
int runImport(cli::Context &context, const QStringList &arguments) {
    QStringList paths;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u"--") && argument != u"--")
            return cli::usageError(context, QStringLiteral("unknown option %1").arg(argument));
        if (argument != u"--")
            paths << argument;
    }
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("no folders given"));
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A single sidecar file is accepted as well as a folder. A path that does not exist is
        // neither, so it ends as a usage error and not as a failed item.
        if (!info.isDir() && !(info.isFile() && tools::isSidecarPath(path)))
            return cli::usageError(
                context, QStringLiteral("%1 is neither a folder nor an XMP sidecar").arg(path));
    }

    // As every command of the command line, the import reveals nothing in the file viewer.
    writers::WriterContext writerContext = cli::serviceFor(context).writerContext();
    // The import handles all the paths in one call and returns a finished report, so nothing is
    // printed until the last sidecar is done.
    const tools::XmpImportReport report = tools::importXmpSidecars(paths, writerContext);
    print(context, report);
    context.out.flush();
    return report.failureCount() > 0 ? cli::SomeFailed : cli::AllDone;
}

// The synopsis is 20 characters long, so the help pads it to 40 and puts the summary on the same
// line.
const cli::Registration registration{{
    QStringLiteral("import-xmp"),
    QStringLiteral("import-xmp FOLDER..."),
    QStringLiteral("write the title, date, position, description and keywords of XMP sidecars "
                   "into copies of the videos of the same name; prints SIDECAR -> OUTPUT"),
    runImport,
}};

} // namespace
