/*
 * Takes a media command from its paths to its printed report. Refused files go into the same kind
 * of report that the writers fill, so both come out as lines of one list. Rows and the order of
 * lines refer to the items list, which must therefore stay unchanged between picking the rows and
 * printing. Syncs are deferred before the writers run and settled before the lines are printed,
 * because a failed sync still turns finished lines into failures.
 */
#include "cli/MediaRecords.h"

#include "metadata/writers/SaveDispatcher.h"
#include "platform/NativePath.h"
#include "platform/OutputSync.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace cli {

service::MediaService serviceFor(const Context &context) {
    service::ServiceContext serviceContext;
    serviceContext.storageLocation = context.storage;
    serviceContext.workspace = std::make_shared<RecordingWorkspace>();
    return service::MediaService(std::move(serviceContext));
}

QList<IKImageItemPtr> recordsFor(const QStringList &paths) {
    return service::MediaService::recordsFor(paths);
}

// The order of the checks picks the reason: a folder or a FIFO is no regular file either and would
// otherwise be reported as "no such file". Of four items with the second missing and the third a
// text file, the rows are 0 and 3 and the report gains two failures.
QList<int> mediaRows(const QList<IKImageItemPtr> &items, writers::WriteReport &report) {
    QList<int> rows;
    for (qsizetype row = 0; row < items.size(); ++row) {
        const QString path = items[row]->filePath();
        if (QFileInfo(path).isDir())
            report.failed(path, QString(), u"a folder without audio or video files"_qs);
        else if (const QString kind = NativePath::specialFileKind(path); !kind.isEmpty())
            report.failed(path, QString(), kind + u", not an ordinary file"_qs);
        else if (!NativePath::isRegularFile(path))
            report.failed(path, QString(), u"no such file"_qs);
        else if (writers::containerKindOf(path) == writers::ContainerKind::None)
            report.failed(path, QString(), u"not an audio or video file"_qs);
        else
            rows.append(static_cast<int>(row));
    }
    return rows;
}

void deferSyncs(const Context &context) {
    outputsync::deferSyncs(context.storage);
}

bool syncResults(QList<writers::OutputLine> &lines) {
    QString error;
    if (outputsync::syncDeferred(&error))
        return true;
    for (writers::OutputLine &line : lines)
        if (!line.failed) {
            // Lines that had already failed keep their own reason; all others take the sync's
            // error.
            line.failed = true;
            line.reason = error;
        }
    return false;
}

QList<writers::OutputLine> inGivenOrder(const QList<IKImageItemPtr> &items,
                                        QList<writers::OutputLine> lines) {
    // By a table of the items' places: a batch of many files would otherwise compare every
    // line's path with every item's.
    QHash<QString, qsizetype> places;
    places.reserve(items.size());
    // Backwards, because insert replaces an earlier value: for the paths A, B, A the place of A is
    // first 2, then 0, so a path given twice sorts by its first place.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        places.insert(items[i]->filePath(), i);
    const auto order = [&](const writers::OutputLine &line) {
        // A source that is none of the items gets the place after the last one.
        return places.value(line.source, items.size());
    };
    // Stable, so that several lines of one source keep the order the report had them in.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const auto &a, const auto &b) { return order(a) < order(b); });
    return lines;
}

QJsonArray linesToJson(const QList<writers::OutputLine> &lines) {
    QJsonArray array;
    for (const auto &line : lines)
        array.append(QJsonObject{{u"source"_qs, NativePath::shown(line.source)},
                                 {u"output"_qs, NativePath::shown(line.output)},
                                 {u"failed"_qs, line.failed},
                                 {u"skipped"_qs, line.skipped},
                                 {u"reason"_qs, line.reason}});
    return array;
}

void printLines(Context &context, const QList<IKImageItemPtr> &items,
                QList<writers::OutputLine> lines) {
    // Sorted before the branch, so that text and JSON list the files in the same order.
    lines = inGivenOrder(items, std::move(lines));
    if (context.json) {
        context.out << QJsonDocument(linesToJson(lines)).toJson(QJsonDocument::Indented);
        return;
    }
    for (const auto &line : lines) {
        // A line without an output, such as a file refused before any writing, is named by its
        // source.
        const QString shown = NativePath::shown(line.output.isEmpty() ? line.source : line.output);
        if (line.failed)
            context.out << shown << " failed: " << line.reason << "\n";
        else if (line.skipped)
            context.out << shown << " " << line.reason << "\n";
        else
            context.out << shown << "\n";
    }
}

} // namespace cli
