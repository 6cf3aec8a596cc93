#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists as Qt values, over libplist. Both directions know these types:
//
//   dictionary  QVariantMap          array    QVariantList (a QStringList is written as one)
//   string      QString              integer  qint64 (int, uint and quint64 up to INT64_MAX in)
//   real        double (float in)    boolean  bool
//   data        QByteArray           date     QDateTime (UTC; second 0 is 2001-01-01)
//
// Lists are written as XML and read as XML or binary. Every input is treated as hostile: empty
// input, input larger than `maxBytes`, nesting deeper than `kMaxDepth` and value types outside
// the table fail with a reason, never with a partial value.
namespace plist {

inline constexpr qint64 kDefaultMaxBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxDepth = 128;

// Parses a property list held in memory.
std::optional<QVariant> read(const QByteArray &bytes, QString *error = nullptr,
                             qint64 maxBytes = kDefaultMaxBytes);
// Reads and parses a file no larger than `maxBytes`.
std::optional<QVariant> readFile(const QString &path, QString *error = nullptr,
                                 qint64 maxBytes = kDefaultMaxBytes);

// The XML form of `root` (usually a dictionary); nullopt when a value cannot be written.
std::optional<QByteArray> toXml(const QVariant &root, QString *error = nullptr);
// Writes the XML form to `path` through a temporary file renamed into place when complete.
bool writeXmlFile(const QString &path, const QVariant &root, QString *error = nullptr);

} // namespace plist
