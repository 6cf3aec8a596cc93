// clipharbor-cli photo-properties, photo-tree and photo-info: a photo's properties, their tree
// and its detail fields, read by the same code the Photos page uses.

#include "cli/Command.h"

#include "photo/ShownPhoto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// What `parse` hands to the three commands. How many paths are acceptable is left to each command,
// since `photo-info` takes several and the others exactly one.
struct PhotoArguments {
    bool json = false;
    QStringList paths;
};

// Options and paths; false (after the usage error) for an unknown option.
bool parse(cli::Context &context, const QString &command, const QStringList &arguments,
           PhotoArguments &parsed, int &code) {
    // Starts from the context's setting, so JSON is chosen either there or by --json among the
    // arguments; neither can switch the other off.
    parsed.json = context.json;
    for (const QString &a : arguments) {
        if (a == u"--json")
            parsed.json = true;
        else if (a.startsWith(u"--")) {
            // `code` is written on this path alone, and the callers return it unchanged; on
            // success it keeps the AllDone they set beforehand.
            code =
                cli::usageError(context, QStringLiteral("%1: unknown option %2").arg(command, a));
            return false;
        } else
            parsed.paths << a;
    }
    return true;
}

// Bytes go into JSON as base64 text; everything else as the value it is.
QJsonValue jsonValue(const QVariant &value) {
    // Maps and lists are rebuilt element by element, so that bytes at any depth reach the base64
    // case instead of the default conversion.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), jsonValue(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &v : value.toList())
            array.append(jsonValue(v));
        return array;
    }
    case QMetaType::QByteArray:
        // The bytes FF D8 become "/9g=". Base64 is plain ASCII, so Latin-1 decoding loses nothing.
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return QJsonValue::fromVariant(value);
    }
}

// Keeps a value within its line and column: a raw newline would start a false row, and a raw tab a
// false column in the output of `runProperties`.
QString oneLine(QString text) {
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\t', QStringLiteral("\\t"));
    return text;
}

// Shared check after `showPhoto`: true lets the caller go on, false means that the error has
// already been printed and the caller has just its exit code to settle.
bool readOrReport(cli::Context &context, const QString &path, const photo::ShownPhoto &shown) {
    if (shown.readable)
        return true;
    context.err << "clipharbor-cli: " << path << ": not a readable picture: " << shown.error
                << "\n";
    return false;
}

int runProperties(cli::Context &context, const QStringList &arguments) {
    PhotoArguments args;
    int code = cli::AllDone;
    if (!parse(context, QStringLiteral("photo-properties"), arguments, args, code))
        return code;
    if (args.paths.size() != 1)
        return cli::usageError(context, QStringLiteral("photo-properties needs one PATH"));
    const photo::ShownPhoto shown = photo::showPhoto(args.paths.first());
    if (!readOrReport(context, args.paths.first(), shown))
        return cli::SomeFailed;
    if (args.json) {
        // `jsonValue` turns the property map into an object, so `toObject` hands the document that
        // object and not an empty one.
        context.out << QJsonDocument(jsonValue(shown.properties).toObject())
                           .toJson(QJsonDocument::Indented);
        return cli::AllDone;
    }
    // One line per property: group (empty at the top), key and value, tabs apart.
    context.out << "type\t" << shown.type << "\n";
    // Groups are opened one level deep. A value directly at the top gets an empty first column, so
    // the rows have three columns either way; a map nested inside a group is printed as a single
    // value through `valueText`.
    for (auto it = shown.properties.cbegin(); it != shown.properties.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap) {
            context.out << "\t" << it.key() << "\t" << oneLine(photo::valueText(it.value()))
                        << "\n";
            continue;
        }
        const QVariantMap group = it.value().toMap();
        for (auto e = group.cbegin(); e != group.cend(); ++e)
            context.out << it.key() << "\t" << e.key() << "\t"
                        << oneLine(photo::valueText(e.value())) << "\n";
    }
    return cli::AllDone;
}

// Prints a node before its children, indented two spaces per level, so a node at depth 2 starts
// after four spaces. A group shows its key alone, and the recursion ends at nodes whose child list
// is empty.
void printTree(QTextStream &out, const QList<photo::PropertyNode> &nodes, int depth) {
    for (const photo::PropertyNode &node : nodes) {
        out << QString(depth * 2, u' ') << node.key;
        if (!node.group)
            out << ": " << oneLine(photo::valueText(node.val));
        out << "\n";
        printTree(out, node.children, depth + 1);
    }
}

int runTree(cli::Context &context, const QStringList &arguments) {
    PhotoArguments args;
    int code = cli::AllDone;
    if (!parse(context, QStringLiteral("photo-tree"), arguments, args, code))
        return code;
    if (args.paths.size() != 1)
        return cli::usageError(context, QStringLiteral("photo-tree needs one PATH"));
    const photo::ShownPhoto shown = photo::showPhoto(args.paths.first());
    if (!readOrReport(context, args.paths.first(), shown))
        return cli::SomeFailed;
    printTree(context.out, shown.tree, 0);
    return cli::AllDone;
}

// Handles the photos one by one and carries on after an unreadable one, so the readable ones are
// still shown. Text is printed as the loop runs, JSON is collected and printed at the end.
int runInfo(cli::Context &context, const QStringList &arguments) {
    PhotoArguments args;
    int code = cli::AllDone;
    if (!parse(context, QStringLiteral("photo-info"), arguments, args, code))
        return code;
    if (args.paths.isEmpty())
        return cli::usageError(context, QStringLiteral("photo-info needs a PATH"));
    QJsonArray photos;
    for (const QString &path : args.paths) {
        const photo::ShownPhoto shown = photo::showPhoto(path);
        if (!readOrReport(context, path, shown)) {
            // Remembered until the return: a later readable photo does not set the code back to
            // AllDone.
            code = cli::SomeFailed;
            continue;
        }
        if (args.json) {
            QJsonObject o;
            o[QStringLiteral("path")] = path;
            // The row table drives both output forms: `member` picks the field out of
            // `shown.fields`, `name` is its JSON key and `label` its text caption. A row added to
            // the table appears in both without a change here.
            for (const photo::PhotoFieldRow &row : photo::photoFieldRows())
                o[QString::fromLatin1(row.name)] = shown.fields.*row.member;
            // The point holds latitude in x and longitude in y. Without a position the key is
            // still written, as null, so the objects have the same keys for each photo.
            if (shown.fields.position)
                o[QStringLiteral("position")] =
                    QJsonObject{{QStringLiteral("latitude"), shown.fields.position->x()},
                                {QStringLiteral("longitude"), shown.fields.position->y()}};
            else
                o[QStringLiteral("position")] = QJsonValue::Null;
            photos.append(o);
            continue;
        }
        context.out << path << "\n";
        for (const photo::PhotoFieldRow &row : photo::photoFieldRows())
            context.out << "  " << QString::fromLatin1(row.label) << ": "
                        << oneLine(shown.fields.*row.member) << "\n";
    }
    // An array even for a single photo, and an empty one if none could be read, so the output
    // stays valid JSON when the command fails.
    if (args.json)
        context.out << QJsonDocument(photos).toJson(QJsonDocument::Indented);
    return code;
}

// Ties the command's name and help texts to its handler; the name is repeated in the handler's
// usage errors, so the two must be changed together.
const cli::Registration properties{{
    QStringLiteral("photo-properties"),
    QStringLiteral("photo-properties [--json] PATH"),
    QStringLiteral("a photo's properties by group (--json: the nested map, bytes as base64)"),
    runProperties,
}};
const cli::Registration tree{{
    QStringLiteral("photo-tree"),
    QStringLiteral("photo-tree PATH"),
    QStringLiteral("a photo's property tree as the Photos page shows it"),
    runTree,
}};
const cli::Registration info{{
    QStringLiteral("photo-info"),
    QStringLiteral("photo-info [--json] PATH..."),
    QStringLiteral("photos' detail fields: name, dates, size, camera, GPS, keywords"),
    runInfo,
}};

} // namespace
