// clipharbor-cli list PATH...: imports the paths as the window's import does and prints the
// media table, or with --json one object per record.

#include "cli/Command.h"

#include "library/MediaList.h"
#include "library/RecordJson.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Column {
    const char *title;
    QString (*text)(const IKImageItem &);
};
// The media table's columns.
const Column kColumns[] = {
    {"Name", [](const IKImageItem &r) { return r.fileName(); }},
    {"Size", [](const IKImageItem &r) { return r.fileSize(); }},
    {"Length", [](const IKImageItem &r) { return r.fileduratStr(); }},
    {"Kind", [](const IKImageItem &r) { return r.fileType(); }},
    {"Artist", [](const IKImageItem &r) { return r.fileArist(); }},
    {"Album", [](const IKImageItem &r) { return r.fileAblumName(); }},
    {"Created", [](const IKImageItem &r) { return r.fileCreateDateStr(); }},
};

// Control characters in metadata would garble the terminal's table.
QString printable(QString text) {
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return text;
}

void printTable(QTextStream &out, const QList<IKImageItemPtr> &records) {
    QList<QStringList> rows;
    QStringList header;
    for (const Column &c : kColumns)
        header.append(QLatin1String(c.title));
    rows.append(header);
    for (const IKImageItemPtr &record : records) {
        QStringList row;
        for (const Column &c : kColumns)
            row.append(printable(c.text(*record)));
        rows.append(row);
    }
    QList<qsizetype> widths(std::size(kColumns), 0);
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        out << line.trimmed() << "\n";
    }
}

int runList(cli::Context &context, const QStringList &arguments) {
    if (arguments.isEmpty())
        return cli::usageError(context, QStringLiteral("list needs at least one file or folder"));
    int failures = 0;
    QStringList paths;
    QJsonArray missing;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (!info.exists()) {
            context.err << "clipharbor-cli: no such file or folder: " << NativePath::shown(argument)
                        << "\n";
            missing.append(QJsonObject{{u"location"_qs, NativePath::shown(argument)},
                                       {u"status"_qs, u"failed"_qs},
                                       {u"error"_qs, u"no such file or folder"_qs}});
            ++failures;
            continue;
        }
        // A stand-in keeps its path (its real name is not UTF-8).
        paths.append(NativePath::isStandIn(argument) ? argument
                                                     : QDir::cleanPath(info.absoluteFilePath()));
    }
    MediaList list;
    list.setBlocalMode(true);
    list.startImport(paths);
    list.waitForImports();

    if (context.json) {
        QJsonArray array;
        for (const IKImageItemPtr &record : list.localPhotoItemArray()) {
            QJsonObject object = library::recordToJson(*record);
            object[u"location"_qs] = NativePath::shown(record->filePath());
            array.append(object);
        }
        // Paths that could not be listed close the array, each with its error.
        for (const auto &entry : missing)
            array.append(entry);
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        printTable(context.out, list.localPhotoItemArray());
    }
    context.err.flush();
    return failures == 0 ? cli::AllDone : cli::SomeFailed;
}

const cli::Registration registration{{
    QStringLiteral("list"),
    QStringLiteral("list PATH..."),
    QStringLiteral("import files and folders and print the media table (--json: every field)"),
    runList,
}};

} // namespace
