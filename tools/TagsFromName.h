#pragma once

#include "core/MetadataField.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Tags from file names, the reverse of the rename: a pattern of the rename's tokens ("{Track} -
// {Artist} - {Title}", any field by its label) or of the fields' plain names ("%{track} -
// %{artist} - %{title}") is matched against each file's name without its extension, and each
// token's text becomes that field's value. A "/" in the pattern takes in the file's folders
// ("{Album}/{Track} {Title}"). A name the pattern does not match fills nothing: it is reported,
// never guessed.
namespace tools {

struct NamePattern {
    QString text;                          // the pattern as given
    QRegularExpression regex;              // anchored, one capture per field token
    QList<metadata::MetadataField> fields; // by capture, in pattern order
    int levels = 1; // path components it spans: the name, and one folder per "/"
};

// The pattern, or none with the reason in `error` (an unknown token, no field token at all, a
// field named twice).
std::optional<NamePattern> parseNamePattern(const QString &pattern, QString *error);

// The fields the pattern fills from `path` ("/music/Blue/03 - Ann - Song.mp3"), trimmed; none
// when the name does not match.
std::optional<QMap<metadata::MetadataField, QString>> fieldsFromName(const NamePattern &pattern,
                                                                     const QString &path);

// "{Track}, {Artist}, ..." and "%{track}, ...": the tokens a pattern may hold, for the help
// texts.
QStringList nameTokenNames();

} // namespace tools
