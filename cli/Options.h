#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace cli {

// "--name value", "--name=value" and bare flags into `options`, the rest into `paths` ("--" ends
// the options: what follows is paths, however it begins); false with `error` for an unknown
// option, one without its value, or no path at all.
bool parseOptions(const QStringList &arguments, const QStringList &withValue,
                  const QStringList &flags, std::map<QString, QString> &options, QStringList &paths,
                  QString *error);

} // namespace cli
