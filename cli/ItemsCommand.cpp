// clipharbor-cli items FILE: every metadata item of a media file in file order.

#include "cli/Command.h"
#include "cli/TerminalText.h"

#include "platform/NativePath.h"
#include "platform/media/Asset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Names the kind of a value for the JSON output. Every type not listed falls to "integer", which
// matches runItems, where the same types are written with toLongLong; a new kind has to be added
// in both places.
QString valueKind(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("text");
    case QMetaType::QByteArray:
        return QStringLiteral("bytes");
    case QMetaType::QVariantMap:
        return QStringLiteral("dictionary");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("float");
    default:
        return QStringLiteral("integer");
    }
}

// Bytes are shown by their length and their first 16 bytes in hex.
QString bytesSummary(const QByteArray &bytes) {
    // A value of 40 bytes reads "40 bytes " and then 32 hex digits: the count is of the whole
    // value, the digits of its start.
    return QStringLiteral("%1 bytes %2")
        .arg(bytes.size())
        .arg(QString::fromLatin1(bytes.left(16).toHex()));
}

// A dictionary has no single line of text, so it is shown through its data bytes, as a byte value
// is.
QString shownValue(const media::MetadataItem &item) {
    const int id = item.value.typeId();
    if (id == QMetaType::QByteArray || id == QMetaType::QVariantMap)
        return bytesSummary(item.dataValue());
    return item.stringValue();
}

// One line: identifier, key space, data type, value; tabs apart, so scripts can cut fields. The
// texts come from the file: no control character in them reaches the terminal as one.
QString escapedLine(const QString &text) {
    return cli::terminalText(text);
}

int runItems(cli::Context &context, const QStringList &arguments) {
    // A local copy, because --json may stand among this command's own arguments as well as among
    // the global options.
    bool json = context.json;
    QStringList files;
    for (const QString &a : arguments) {
        if (a == u"--json")
            json = true;
        else if (a.startsWith(u"--"))
            return cli::usageError(context, QStringLiteral("items: unknown option %1").arg(a));
        else
            files.append(a);
    }
    if (files.size() != 1)
        return cli::usageError(context, QStringLiteral("items needs one FILE"));

    QString error;
    // A FIFO or device is never opened: the open would wait for a writer.
    std::shared_ptr<const media::Asset> asset;
    // A special file leaves asset null with error filled in, so it takes the same way out below as
    // a file that could not be opened.
    if (const QString kind = NativePath::specialFileKind(files.first()); !kind.isEmpty())
        error = QStringLiteral("%1 is %2, not an ordinary file")
                    .arg(NativePath::shown(files.first()), kind);
    else
        asset = media::Asset::open(files.first(), &error);
    if (!asset) {
        // The message goes to the error stream in both modes. With JSON, standard output also gets
        // an object with the status "failed", so a script that parses it still finds a document.
        context.err << "clipharbor-cli: " << error << "\n";
        if (json)
            context.out << cli::escapedJson(
                QJsonDocument(QJsonObject{{u"file"_qs, NativePath::shown(files.first())},
                                          {u"status"_qs, u"failed"_qs},
                                          {u"error"_qs, error}})
                    .toJson(QJsonDocument::Indented));
        return cli::SomeFailed;
    }
    if (json) {
        QJsonArray items;
        for (const media::MetadataItem &item : asset->metadata()) {
            QJsonObject o;
            o[QStringLiteral("identifier")] = item.identifier();
            o[QStringLiteral("keySpace")] = item.keySpace;
            // The key is written in hex because it is raw bytes and need not be readable text.
            o[QStringLiteral("key")] = QString::fromLatin1(item.key.toHex());
            o[QStringLiteral("dataType")] = item.dataType;
            o[QStringLiteral("extendedLanguageTag")] = item.extendedLanguageTag;
            o[QStringLiteral("valueKind")] = valueKind(item.value);
            const int id = item.value.typeId();
            if (id == QMetaType::QByteArray || id == QMetaType::QVariantMap) {
                const QByteArray bytes = item.dataValue();
                // The length is that of the full data, while value holds at most the first 16
                // bytes. A reader can tell that a value was cut when length is above 16.
                o[QStringLiteral("length")] = bytes.size();
                o[QStringLiteral("value")] = QString::fromLatin1(bytes.left(16).toHex());
            } else if (id == QMetaType::QString) {
                o[QStringLiteral("value")] = item.stringValue();
            } else if (id == QMetaType::Double || id == QMetaType::Float) {
                o[QStringLiteral("value")] = item.value.toDouble();
            } else {
                // Whatever is not bytes, dictionary, text or floating point ends here, the same
                // types that valueKind calls "integer".
                o[QStringLiteral("value")] = item.value.toLongLong();
            }
            // The array keeps the order of metadata(); within each object Qt sorts the keys, so
            // the order of the assignments above does not matter.
            items.append(o);
        }
        QJsonObject root;
        root[QStringLiteral("file")] = NativePath::shown(files.first());
        root[QStringLiteral("duration")] = asset->duration();
        root[QStringLiteral("items")] = items;
        context.out << cli::escapedJson(QJsonDocument(root).toJson(QJsonDocument::Indented));
        return cli::AllDone;
    }
    for (const media::MetadataItem &item : asset->metadata()) {
        // The texts are escaped one by one and the tabs added afterwards, so the separators
        // themselves stay real tabs. An empty data type becomes "-", which keeps the column
        // visible and filled.
        context.out << escapedLine(item.identifier()) << '\t' << escapedLine(item.keySpace) << '\t'
                    << (item.dataType.isEmpty() ? QStringLiteral("-") : escapedLine(item.dataType))
                    << '\t' << escapedLine(shownValue(item)) << '\n';
    }
    return cli::AllDone;
}

const cli::Registration registration{{
    QStringLiteral("items"),
    QStringLiteral("items [--json] FILE"),
    QStringLiteral("list every metadata item of a media file in file order"),
    runItems,
}};

} // namespace
