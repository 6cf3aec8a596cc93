// clipharbor-cli save [FIELDS] PATH... and clipharbor-cli remove PATH...: the detail pane's save
// and the remove-metadata command without a window. The first file is shown in its pane, every
// given field is typed into it (beginning an edit in its group), and the command runs over all
// the files as if they were the selected rows.

#include "cli/Command.h"
#include "cli/MediaRecords.h"

#include "library/MediaImporter.h"
#include "library/MediaKinds.h"
#include "metadata/panes/ArtworkDrop.h"
#include "metadata/panes/PaneEditState.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

struct FieldOption {
    const char *option;
    const char *videoOutlet; // null: not a field of the video pane
    const char *audioOutlet; // null: not a field of the audio pane
};

// The field options, named after the panes' labels, and the text fields they type into.
constexpr FieldOption kFieldOptions[] = {
    {"--title", "mediaTitle", "titlelab"},
    {"--subtitle", nullptr, "subtitlelab"},
    {"--album", "mediaAlumArtis", "abulmlab"},
    {"--artist", "mediaArtist", "artistlab"},
    {"--album-artist", nullptr, "ablumAristlab"},
    {"--composer", nullptr, "composerlab"},
    {"--director", "mediaMake", nullptr},
    {"--actor", "mediaModel", nullptr},
    {"--producer", "mediaProducer", nullptr},
    {"--created-date", "mediaCreatedDate", "createdDatelab"},
    {"--shoot-date", "mediaShootDate", nullptr},
    {"--record-date", nullptr, "recordDatelab"},
    {"--release-year", nullptr, "releaseYearlab"},
    {"--publisher", "mediaReleaseYear", "publishlab"},
    {"--copyright", "mediaCopyright", "copyrightlab"},
    {"--keywords", "mediakeywords", nullptr},
    {"--description", "mediaSoftware", nullptr},
    {"--band", nullptr, "bandlab"},
    {"--comments", nullptr, "commentslab"},
    {"--lyrics", nullptr, "lyricslab"},
    {"--latitude", "mediaLatitude", nullptr},
    {"--longitude", "mediaLongtitude", nullptr},
    {"--altitude", "mediaAatitude", nullptr},
};

const FieldOption *fieldOption(const QString &name) {
    for (const auto &f : kFieldOptions)
        if (name == QLatin1String(f.option))
            return &f;
    return nullptr;
}

struct Request {
    QList<std::pair<const FieldOption *, QString>> fields;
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
        const FieldOption *field = withFields ? fieldOption(name) : nullptr;
        if (!field && !(withFields && name == u"--artwork")) {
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
        if (field)
            request->fields.append({field, value});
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

    const QList<IKImageItemPtr> items = cli::recordsFor(request.paths);
    panes::PaneEditState pane;
    const IKImageItem &shown = *items.first();
    const bool audioPane = MediaKinds::isAudioPath(shown.filePath());
    if (audioPane)
        pane.ShowAudioViewWithItem(shown);
    else
        pane.ShowVideoViewWithItem(shown);
    for (const auto &[field, value] : request.fields) {
        const char *outlet = audioPane ? field->audioOutlet : field->videoOutlet;
        if (!outlet)
            return cli::usageError(context, QStringLiteral("%1 is not a field of the %2 pane")
                                                .arg(QLatin1String(field->option),
                                                     audioPane ? u"audio"_qs : u"video"_qs));
        pane.typeInto(QLatin1String(outlet), value);
    }
    QList<int> rows;
    for (qsizetype i = 0; i < items.size(); ++i)
        rows.append(static_cast<int>(i));
    // The picture is checked before the pane loads it: a FIFO would block the read for ever, and
    // no artwork is read past the cap.
    if (!request.artwork.isEmpty()) {
        QString artworkError;
        if (!NativePath::readRegularFile(request.artwork, writers::kMaxArtworkBytes, &artworkError))
            return cli::usageError(context, artworkError);
    }
    if (!request.artwork.isEmpty() &&
        !panes::NSDragOperationImageViewNoteHandle(
            request.artwork, audioPane ? panes::ArtworkView::Audio : panes::ArtworkView::Video,
            pane, items, rows))
        return cli::usageError(context, QStringLiteral("%1 is not a picture").arg(request.artwork));

    writers::WriterContext writerContext = writers::WriterContext::standard(context.storage);
    // Nothing is revealed from the command line; the outputs are printed instead.
    writerContext.workspace = std::make_shared<RecordingWorkspace>();
    // Missing files and files of no media kind are reported here; the others are the rows the
    // command runs over.
    const QList<int> mediaRows = cli::mediaRows(items, *writerContext.report);
    if (save)
        writers::SaveMeidaFileChangesAction(items, mediaRows, pane, writerContext);
    else
        writers::RemoveSelectedMediaFileAction(items, mediaRows, pane, writerContext);
    writerContext.exporter->waitForAll();

    cli::printLines(context, items, writerContext.report->lines());
    context.out.flush();
    return writerContext.report->failureCount() > 0 ? cli::SomeFailed : cli::AllDone;
}

const cli::Registration saveCommand{{
    QStringLiteral("save"),
    QStringLiteral("save [FIELDS] PATH..."),
    QStringLiteral("type the fields into the first file's pane and save them into every file "
                   "(--title X --artist X ... --artwork FILE)"),
    [](cli::Context &context, const QStringList &arguments) {
        return runCommand(context, arguments, true);
    },
}};

const cli::Registration removeCommand{{
    QStringLiteral("remove"),
    QStringLiteral("remove PATH..."),
    QStringLiteral("write a copy of every file without its metadata"),
    [](cli::Context &context, const QStringList &arguments) {
        return runCommand(context, arguments, false);
    },
}};

} // namespace
