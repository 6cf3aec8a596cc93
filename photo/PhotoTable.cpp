/*
 * Flattens photo metadata into rows of text and writes them as a CSV file. Each photo passes
 * through tableCells, which takes the entry listEntry picks for the group and lets addCells and
 * textOf turn it into pairs of column name and text. exportTable does this twice: the first pass
 * fixes the columns and sets unreadable photos aside, the second places each text by its column's
 * index. The header row comes first in the file, so no row can be written until the first pass has
 * seen every source.
 */
#include "photo/PhotoTable.h"

#include "metadata/lists/ExportOutput.h"
#include "platform/NativePath.h"
#include "platform/image/ImageSource.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace photo {
namespace {

// The name a group's properties are qualified with: "{Exif}" -> "EXIF", "{ExifAux}" ->
// "ExifAux". exiftool names these groups so, and takes only word characters in a column's name.
QString groupName(const QString &key) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("{TIFF}"), QStringLiteral("TIFF")},
        {QStringLiteral("{Exif}"), QStringLiteral("EXIF")},
        {QStringLiteral("{GPS}"), QStringLiteral("GPS")},
        {QStringLiteral("{IPTC}"), QStringLiteral("IPTC")},
    };
    if (const auto it = known.constFind(key); it != known.cend())
        return it.value();
    // A group outside the table only loses its braces; a key without both of them is returned as
    // it is.
    QString name = key;
    if (name.startsWith(u'{') && name.endsWith(u'}'))
        name = name.mid(1, name.size() - 2);
    return name;
}

QString textOf(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form that reads back to the same double: 48.858222 stays so, where six
        // significant digits would give 48.8582.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QByteArray:
        // Base64 is plain ASCII, so arbitrary bytes survive in a text cell and the Latin-1
        // conversion loses nothing.
        return u"base64:"_qs + QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant &part : value.toList())
            parts << textOf(part);
        return parts.join(u", "_qs);
    }
    default:
        return value.toString();
    }
}

// The cells of `map` under `prefix`; a dictionary inside a group adds its key ("EXIF:Key-Sub").
void addCells(QList<QPair<QString, QString>> &cells, const QString &prefix,
              const QVariantMap &map) {
    // The map runs in key order. Under "EXIF:", a key A whose dictionary holds B gives "EXIF:A-B";
    // an empty dictionary gives no cell.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString name = prefix.isEmpty() ? it.key() : prefix + it.key();
        if (it->typeId() == QMetaType::QVariantMap)
            addCells(cells, name + u'-', it->toMap());
        else
            cells.append({name, textOf(*it)});
    }
}

} // namespace

QString tableFileName(ListGroup group) {
    return QFileInfo(listFileName(group)).completeBaseName() + u".csv"_qs;
}

QList<QPair<QString, QString>> tableCells(ListGroup group, const QVariantMap &properties) {
    QList<QPair<QString, QString>> cells;
    const QVariantMap entry = listEntry(group, properties);
    // The one-group lists hold the group's properties themselves.
    if (group == ListGroup::Tiff || group == ListGroup::Exif) {
        addCells(cells, groupName(group == ListGroup::Tiff ? u"{TIFF}"_qs : u"{Exif}"_qs) + u':',
                 entry);
        return cells;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it->typeId() == QMetaType::QVariantMap)
            addCells(cells, groupName(it.key()) + u':', it->toMap());
        else
            cells.append({it.key(), textOf(*it)});
    }
    return cells;
}

ListExport exportTable(ListGroup group, const QStringList &sources, const QString &storage) {
    ListExport result;
    QStringList columns{QStringLiteral("SourceFile")};
    QHash<QString, qsizetype> columnOf;
    QStringList readable;
    for (const QString &source : sources) {
        QString error;
        const auto photo = image::ImageSource::fromFile(source, &error);
        if (!photo) {
            result.skipped.append({source, error});
            continue;
        }
        readable << source;
        for (const auto &[column, text] : tableCells(group, photo->properties()))
            if (!columnOf.contains(column)) {
                // The index is the size before the append: "SourceFile" holds 0, so the first new
                // name gets 1. With these two lines swapped, texts would land one column too far
                // right.
                columnOf.insert(column, columns.size());
                columns << column;
            }
    }

    metadatalist::StagedTable table(storage);
    table.writeRow(columns);
    for (const QString &source : std::as_const(readable)) {
        // Cells start empty, so a property the photo lacks leaves a blank in its column, and a
        // photo that fails the second read still gets a row with its path.
        QStringList row(columns.size());
        row[0] = NativePath::shown(QFileInfo(source).absoluteFilePath());
        // A photo changed between the two reads keeps to the columns of the first.
        if (const auto photo = image::ImageSource::fromFile(source))
            for (const auto &[column, text] : tableCells(group, photo->properties()))
                if (const auto it = columnOf.constFind(column); it != columnOf.cend())
                    row[*it] = text;
        table.writeRow(row);
    }
    result.path =
        metadatalist::exportNameFor(QDir(storage).filePath(tableFileName(group)), {}, false);
    // The path is set before the commit and stays set when that fails; only `ok` tells whether the
    // table was written.
    result.ok = table.commit(result.path);
    if (!result.ok)
        result.error = table.error();
    return result;
}

} // namespace photo
