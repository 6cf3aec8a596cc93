#include "tools/TagsFromName.h"

#include <QFileInfo>
#include <QStringList>

namespace tools {
namespace {

using F = metadata::MetadataField;

// A position is three numbers that belong together: never taken from a name.
bool fillsFromName(F field) {
    return field != F::Latitude && field != F::Longitude && field != F::Altitude;
}

// "Album Artist", "albumArtist", "album artist" and "ALBUMARTIST" are one field.
QString folded(const QString &name) {
    QString out;
    for (QChar c : name)
        if (!c.isSpace() && c != u'_' && c != u'-')
            out += c.toLower();
    return out;
}

// The text a token's value may hold: numbers for the track ("3", "03/12") and the year, any
// text for the rest, as short as the literal text around it lets it be; a value never spans a
// folder.
QString valueExpression(F field) {
    switch (field) {
    case F::Track:
        return QStringLiteral("(\\d+(?:/\\d+)?)");
    case F::ReleaseYear:
        return QStringLiteral("(\\d{4})");
    default:
        return QStringLiteral("([^/]+?)");
    }
}

// The field a token names, "ignore" for text to skip, or none.
struct TokenMeaning {
    bool known = false;
    bool ignore = false;
    F field = F::Title;
};

TokenMeaning meaningOf(const QString &token) {
    const QString key = folded(token);
    if (key == u"ignore")
        return {true, true, F::Title};
    for (const metadata::FieldFacts &f : metadata::fieldTable()) {
        if (!fillsFromName(f.field))
            continue;
        if (key == folded(QString::fromUtf8(f.label)) || key == folded(QString::fromUtf8(f.name)))
            return {true, false, f.field};
    }
    return {};
}

} // namespace

QStringList nameTokenNames() {
    QStringList names;
    for (const metadata::FieldFacts &f : metadata::fieldTable())
        if (fillsFromName(f.field))
            names << QStringLiteral("{%1}").arg(QString::fromUtf8(f.label));
    names << QStringLiteral("{Ignore}");
    return names;
}

std::optional<NamePattern> parseNamePattern(const QString &pattern, QString *error) {
    NamePattern parsed;
    parsed.text = pattern;
    QString expression = QStringLiteral("^");
    QString literal;
    const auto flushLiteral = [&] {
        expression += QRegularExpression::escape(literal);
        literal.clear();
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        // "{Name}" or "%{name}".
        const qsizetype open =
            pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'{'
                ? i + 1
                : (pattern[i] == u'{' ? i : -1);
        if (open >= 0) {
            const qsizetype close = pattern.indexOf(u'}', open + 1);
            if (close < 0) {
                *error =
                    QStringLiteral("the token at \"%1\" has no closing brace").arg(pattern.mid(i));
                return std::nullopt;
            }
            const QString token = pattern.mid(open + 1, close - open - 1);
            const TokenMeaning meaning = meaningOf(token);
            if (!meaning.known) {
                *error = QStringLiteral("unknown token {%1}; the tokens are %2")
                             .arg(token, nameTokenNames().join(QStringLiteral(", ")));
                return std::nullopt;
            }
            flushLiteral();
            if (meaning.ignore) {
                expression += QStringLiteral("(?:[^/]*?)");
            } else {
                if (parsed.fields.contains(meaning.field)) {
                    *error = QStringLiteral("{%1} is named twice").arg(token);
                    return std::nullopt;
                }
                expression += valueExpression(meaning.field);
                parsed.fields << meaning.field;
            }
            i = close + 1;
            continue;
        }
        if (pattern[i] == u'/')
            ++parsed.levels;
        literal += pattern[i++];
    }
    flushLiteral();
    expression += u'$';
    if (parsed.fields.isEmpty()) {
        *error = QStringLiteral("the pattern \"%1\" names no field").arg(pattern);
        return std::nullopt;
    }
    parsed.regex = QRegularExpression(expression, QRegularExpression::UseUnicodePropertiesOption);
    if (!parsed.regex.isValid()) {
        *error = parsed.regex.errorString();
        return std::nullopt;
    }
    return parsed;
}

std::optional<QMap<metadata::MetadataField, QString>> fieldsFromName(const NamePattern &pattern,
                                                                     const QString &path) {
    // The name without its extension, and as many of its folders as the pattern spans.
    const QFileInfo info(path);
    QStringList parts{info.completeBaseName()};
    QString folder = info.absolutePath();
    for (int level = 1; level < pattern.levels; ++level) {
        const QFileInfo folderInfo(folder);
        if (folderInfo.fileName().isEmpty())
            return std::nullopt; // the pattern takes more folders than the path has
        parts.prepend(folderInfo.fileName());
        folder = folderInfo.absolutePath();
    }
    const QRegularExpressionMatch match = pattern.regex.match(parts.join(u'/'));
    if (!match.hasMatch())
        return std::nullopt;
    QMap<metadata::MetadataField, QString> fields;
    for (qsizetype i = 0; i < pattern.fields.size(); ++i) {
        const QString value = match.captured(int(i) + 1).trimmed();
        if (value.isEmpty())
            return std::nullopt;
        fields.insert(pattern.fields[i], value);
    }
    return fields;
}

} // namespace tools
