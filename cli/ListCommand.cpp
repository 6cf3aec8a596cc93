// clipharbor-cli list PATH...: imports the paths as the window's import does and prints the
// media table, or with --json one object per record. Records are printed (JSON) or cut down to
// their table row (table) as the import hands them over and then dropped, so that the memory of
// a listing does not grow with the records.

#include "cli/Command.h"

#include "cli/MediaRecords.h"
#include "library/MediaImporter.h"
#include "library/RecordJson.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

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

QStringList tableRow(const IKImageItem &record) {
    QStringList row;
    row.reserve(qsizetype(std::size(kColumns)));
    for (const Column &c : kColumns)
        row.append(printable(c.text(record)));
    return row;
}

void printTable(QTextStream &out, const QList<QStringList> &records) {
    QStringList header;
    for (const Column &c : kColumns)
        header.append(QLatin1String(c.title));
    QList<qsizetype> widths;
    for (const QString &title : header)
        widths.append(title.size());
    for (const QStringList &row : records) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    auto print = [&](const QStringList &row) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        out << line.trimmed() << "\n";
    };
    print(header);
    for (const QStringList &row : records)
        print(row);
}

// A JSON array written one element at a time, laid out as QJsonDocument's indented form.
class JsonArrayWriter {
public:
    explicit JsonArrayWriter(QTextStream &out) : out_(out) { out_ << "[\n"; }
    void append(const QJsonObject &object) {
        QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
        text.chop(1); // the document's closing newline
        text.replace("\n", "\n    ");
        out_ << (first_ ? "    " : ",\n    ") << text;
        first_ = false;
    }
    void close() { out_ << (first_ ? "]\n" : "\n]\n"); }

private:
    QTextStream &out_;
    bool first_ = true;
};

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
    std::optional<JsonArrayWriter> json;
    if (context.json)
        json.emplace(context.out);
    QList<QStringList> rows;
    library::ImportTarget target;
    target.append = [&](const QList<IKImageItemPtr> &records) {
        for (const IKImageItemPtr &record : records) {
            if (json) {
                QJsonObject object = library::recordToJson(*record);
                object[u"location"_qs] = NativePath::shown(record->filePath());
                json->append(object);
            } else {
                rows.append(tableRow(*record));
            }
        }
        if (json)
            context.out.flush();
    };
    target.setFolderImport = [](bool, const QString &) {};
    target.loadImported = [] {};
    service::MediaService::importPaths(paths, target);

    if (json) {
        // Paths that could not be listed close the array, each with its error.
        for (const auto &entry : std::as_const(missing))
            json->append(entry.toObject());
        json->close();
    } else {
        printTable(context.out, rows);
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
