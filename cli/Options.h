#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace cli {

// False with `error` when the value given to `option` is not valid text: the arguments are read
// as the file system's bytes, so a value that is not UTF-8 arrives as a stand-in path, which no
// text option may take for its text.
bool isTextValue(const QString &option, const QString &value, QString *error);

// "--name value", "--name=value" and bare flags into `options`, the rest into `paths` ("--" ends
// the options: what follows is paths, however it begins); false with `error` for an unknown
// option, one without its value, one whose value is not valid text (isTextValue), or no path
// at all.
bool parseOptions(const QStringList &arguments, const QStringList &withValue,
                  const QStringList &flags, std::map<QString, QString> &options, QStringList &paths,
                  QString *error);

} // namespace cli
