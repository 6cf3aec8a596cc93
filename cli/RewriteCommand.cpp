// clipharbor-cli rewrite IN OUT: a pass-through export of IN to OUT with its item list changed.
//
//   --type mp4|mov|m4v|m4a   output file type (default: from OUT's extension)
//   --set ID=TEXT            the item ID with a text value (replaces the file's items of ID)
//   --set-file ID=PATH       the item ID with the bytes of a file (artwork)
//   --drop ID                no item ID in the output
//   --clear                  start from no items at all
//   --fast-start             movie box before the media data (optimised for network use)
// Options apply in the order given; every item they do not touch is kept as it is.

#include "cli/Command.h"

#include "cli/MediaRecords.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/Exporter.h"
#include "platform/media/FileTypes.h"

#include "metadata/writers/ArtworkBytes.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace {

// The rewrite copies ISO files box by box: only the ISO types of the file-type table, by their
// short names ("mp4", "mov", "m4v", "m4a").
QString fileTypeFor(const QString &name) {
    const media::FileType *type = media::fileTypeNamed(name);
    return type && type->iso ? QLatin1String(type->id) : QString();
}

// The ISO type the output's name says, MPEG-4 for any other name.
QString typeFromExtension(const QString &path) {
    const media::FileType *type = media::fileTypeForOutput(path);
    return type && type->iso ? QLatin1String(type->id) : QLatin1String(media::AVFileTypeMPEG4);
}

// The identifier in its one spelling ("itsk/%a9nam" and "itsk/%A9nam" name the same item).
bool canonicalIdentifier(const QString &text, QString *identifier) {
    QString keySpace;
    QByteArray key;
    if (!media::MetadataItem::parseIdentifier(text, &keySpace, &key) || key.isEmpty())
        return false;
    *identifier = media::MetadataItem::identifierFor(keySpace, key);
    return true;
}

struct Edit {
    enum Kind { Set, Drop, Clear } kind;
    QString identifier;
    QVariant value;
};

void applyEdits(const std::vector<Edit> &edits, media::MetadataItemList *items) {
    std::set<QString> setHere; // identifiers an earlier --set of this run already placed
    for (const Edit &e : edits) {
        if (e.kind == Edit::Clear) {
            items->clear();
            setHere.clear();
            continue;
        }
        if (e.kind == Edit::Drop) {
            items->removeIf(
                [&](const media::MetadataItem &i) { return i.identifier() == e.identifier; });
            setHere.erase(e.identifier);
            continue;
        }
        media::MetadataItem item = media::MetadataItem::fromIdentifier(e.identifier, e.value);
        if (setHere.count(e.identifier)) {
            // A repeated --set adds another value after the ones already set (several covers).
            qsizetype last = -1;
            for (qsizetype i = 0; i < items->size(); ++i) {
                if (items->at(i).identifier() == e.identifier)
                    last = i;
            }
            items->insert(last + 1, item);
            continue;
        }
        setHere.insert(e.identifier);
        qsizetype first = -1;
        for (qsizetype i = 0; i < items->size(); ++i) {
            if (items->at(i).identifier() == e.identifier) {
                first = i;
                break;
            }
        }
        items->removeIf(
            [&](const media::MetadataItem &i) { return i.identifier() == e.identifier; });
        if (first < 0 || first > items->size())
            items->append(item);
        else
            items->insert(first, item);
    }
}

int runRewrite(cli::Context &context, const QStringList &arguments) {
    QStringList paths;
    QString fileType;
    std::vector<Edit> edits;
    bool fastStart = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        auto next = [&](QString *value) {
            if (i + 1 >= arguments.size())
                return false;
            *value = arguments[++i];
            return true;
        };
        if (a == u"--type") {
            QString name;
            if (!next(&name) || (fileType = fileTypeFor(name.toLower())).isEmpty())
                return cli::usageError(
                    context, QStringLiteral("rewrite: --type takes mp4, mov, m4v or m4a"));
        } else if (a == u"--set" || a == u"--set-file") {
            QString assignment;
            if (!next(&assignment))
                return cli::usageError(context,
                                       QStringLiteral("rewrite: %1 needs IDENTIFIER=VALUE").arg(a));
            const qsizetype equals = assignment.indexOf(u'=');
            QString identifier;
            if (equals <= 0 || !canonicalIdentifier(assignment.left(equals), &identifier))
                return cli::usageError(
                    context, QStringLiteral("rewrite: %1 is not IDENTIFIER=VALUE").arg(assignment));
            const QString value = assignment.mid(equals + 1);
            if (a == u"--set") {
                edits.push_back({Edit::Set, identifier, value});
            } else {
                // A FIFO or device is never opened, and no item is read past the artwork cap.
                QString readError;
                const auto bytes =
                    NativePath::readRegularFile(value, writers::kMaxArtworkBytes, &readError);
                if (!bytes)
                    return cli::usageError(context, QStringLiteral("rewrite: %1").arg(readError));
                edits.push_back({Edit::Set, identifier, *bytes});
            }
        } else if (a == u"--drop") {
            QString text, identifier;
            if (!next(&text) || !canonicalIdentifier(text, &identifier))
                return cli::usageError(context,
                                       QStringLiteral("rewrite: --drop needs an IDENTIFIER"));
            edits.push_back({Edit::Drop, identifier, {}});
        } else if (a == u"--fast-start") {
            fastStart = true;
        } else if (a == u"--clear") {
            edits.push_back({Edit::Clear, {}, {}});
        } else if (a.startsWith(u"--")) {
            return cli::usageError(context, QStringLiteral("rewrite: unknown option %1").arg(a));
        } else {
            paths.append(a);
        }
    }
    if (paths.size() != 2)
        return cli::usageError(context, QStringLiteral("rewrite needs IN and OUT"));
    const QString &in = paths[0];
    const QString &out = paths[1];
    if (fileType.isEmpty())
        fileType = typeFromExtension(out);

    QString error;
    const std::shared_ptr<media::Exporter> exporter = cli::serviceFor(context).exporter();
    // A FIFO or device is never opened: the open would wait for a writer.
    std::optional<media::MetadataItemList> sourceItems;
    if (const QString kind = NativePath::specialFileKind(in); !kind.isEmpty())
        error = QStringLiteral("%1 is %2, not an ordinary file").arg(NativePath::shown(in), kind);
    else
        sourceItems = exporter->metadataOf(in, &error);
    if (!sourceItems) {
        context.err << "clipharbor-cli: " << error << "\n";
        if (context.json)
            context.out << QJsonDocument(
                               QJsonObject{{u"source"_qs, NativePath::shown(in)},
                                           {u"output"_qs, NativePath::shown(out)},
                                           {u"status"_qs, int(media::ExportStatus::Failed)},
                                           {u"error"_qs, error}})
                               .toJson(QJsonDocument::Compact)
                        << "\n";
        return cli::SomeFailed;
    }
    media::ExportRequest request;
    request.sourcePath = in;
    request.outputPath = out;
    request.preset = QLatin1String(media::AVAssetExportPresetPassthrough);
    request.fileType = fileType;
    request.optimizeForNetworkUse = fastStart;
    // Whatever is at OUT stays unless the export can write there itself.
    request.replacesOwnOutput = false;
    // Without edits the metadata boxes are copied as they are.
    if (!edits.empty()) {
        media::MetadataItemList items = *sourceItems;
        applyEdits(edits, &items);
        request.metadata = items;
    }
    media::ExportResult result;
    exporter->start(request, [&result](const media::ExportResult &ended) { result = ended; });
    exporter->waitForAll();

    const bool ok = result.status == media::ExportStatus::Completed;
    if (context.json) {
        QJsonObject o;
        o[QStringLiteral("source")] = NativePath::shown(in);
        o[QStringLiteral("output")] = NativePath::shown(out);
        o[QStringLiteral("status")] = int(result.status);
        if (!ok)
            o[QStringLiteral("error")] = result.error;
        context.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
    } else if (ok) {
        context.out << out << "\n";
    }
    if (!ok)
        context.err << "clipharbor-cli: " << in << ": " << result.error << "\n";
    return ok ? cli::AllDone : cli::SomeFailed;
}

const cli::Registration registration{{
    QStringLiteral("rewrite"),
    QStringLiteral("rewrite IN OUT [--type T] [--set ID=TEXT] [--set-file ID=PATH] [--drop ID] "
                   "[--clear] [--fast-start]"),
    QStringLiteral("copy a QuickTime/MP4 file with its metadata items changed (no re-encoding)"),
    runRewrite,
}};

} // namespace
