#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Writing one file that an export makes (a list, a picture) into the storage location.
namespace metadatalist {

// The name an export writes `wanted` under: `wanted` itself, unless the run already wrote a file
// there (`written`), a file the user put there holds the name, or `keepEarlierResults` asks to
// keep an earlier result: then the first free "stem 2.ext" beside it.
QString exportNameFor(const QString &wanted, const QSet<QString> &written, bool keepEarlierResults);

// Writes `bytes` whole under a temporary name in the folder of `path` (made when missing) and
// renames it into place; only an earlier output of ClipHarbor's is replaced. False with `error`.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error);

} // namespace metadatalist
