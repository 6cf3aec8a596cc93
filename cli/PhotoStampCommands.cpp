// clipharbor-cli photo-stamp: photos stamped with the date they were taken, by the same code as
// the Photos page's "Add Date Stamp". Unset options take the stored preferences.

#include "cli/Command.h"
#include "cli/Options.h"

#include "library/Preferences.h"
#include "photo/DateStampWriter.h"
#include "platform/DefaultsStore.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Turns the plain character constants of DefaultsKey into the QString the store's lookups take.
QString key(const char *name) {
    return QString::fromLatin1(name);
}

// The stamp the preferences give: the stored font, size, position and date format; white.
photo::StampStyle storedStyle() {
    const DefaultsStore store;
    photo::StampStyle style;
    style.fontFamily = store.stringForKey(key(DefaultsKey::FontName));
    // Each stored value has its own fallback, so one that is missing or unusable does not disturb
    // the others: an empty font name and a size of zero or less give way to the defaults.
    if (style.fontFamily.isEmpty())
        style.fontFamily = QString::fromLatin1(Preferences::DefaultFontName);
    style.size = store.integerForKey(key(DefaultsKey::FontSize));
    if (style.size <= 0)
        style.size = Preferences::DefaultFontSize;
    // A stored name that matches no layout falls back to month, day, year; the corner below falls
    // back to the lower left in the same way.
    style.layout = photo::stampLayoutNamed(store.stringForKey(key(DefaultsKey::DateFormat)))
                       .value_or(photo::StampLayout::MonthDayYear);
    style.corner = photo::stampCornerNamed(store.stringForKey(key(DefaultsKey::Position)))
                       .value_or(photo::StampCorner::LowerLeft);
    return style;
}

// One option's value into the style; a usage message when it does not fit.
QString applyOption(photo::StampStyle &style, const QString &option, const QString &value) {
    // Each branch checks the value first and assigns only when it fits, so a refused value leaves
    // the style as it was. An empty return means success, and the caller tests for just that.
    if (option == u"--layout") {
        const auto layout = photo::stampLayoutNamed(value);
        if (!layout)
            return QStringLiteral("--layout takes mdy, dmy or ymd, not %1").arg(value);
        style.layout = *layout;
    } else if (option == u"--corner") {
        const auto corner = photo::stampCornerNamed(value);
        if (!corner)
            return QStringLiteral("--corner takes upper-left, upper-right, lower-left or "
                                  "lower-right, not %1")
                .arg(value);
        style.corner = *corner;
    } else if (option == u"--font") {
        if (value.trimmed().isEmpty())
            return QStringLiteral("--font needs a font family name");
        style.fontFamily = value;
    } else if (option == u"--size") {
        bool number = false;
        const int size = value.toInt(&number);
        // The whole text must be a number: "12pt" fails the conversion, while 0 and 1001 convert
        // but lie outside the range.
        if (!number || size < 1 || size > 1000)
            return QStringLiteral("--size takes a whole number from 1 to 1000, not %1").arg(value);
        style.size = size;
    } else if (option == u"--color") {
        // QColor also understands colour names and other lengths of hex text, so the pattern
        // narrows the input to six digits: "#FF8800" passes, "red" and "#F80" do not. Being
        // static, it is built once.
        static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!rgb.match(value).hasMatch())
            return QStringLiteral("--color takes #RRGGBB, not %1").arg(value);
        style.colour = QColor(value);
    } else {
        // Reached by options written with "=", such as "--foo=1", because the caller checks names
        // only in the form with a separate value.
        return QStringLiteral("photo-stamp: unknown option %1").arg(option);
    }
    return {};
}

int runStamp(cli::Context &context, const QStringList &arguments) {
    // The stored style is the starting point and each option overwrites one part of it, so a
    // repeated option leaves its last value.
    photo::StampStyle style = storedStyle();
    // Begins with the context's setting, so JSON output can be asked for there or by --json among
    // these arguments.
    bool json = context.json;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--json") {
            json = true;
            continue;
        }
        if (!a.startsWith(u"--") || a == u"--") {
            paths << a;
            continue;
        }
        QString option = a, value;
        if (const qsizetype equals = a.indexOf(u'='); equals > 0) {
            option = a.left(equals);
            value = a.mid(equals + 1);
        } else {
            // These are the names applyOption handles; an option added there must be added here
            // too, or its form with a space is refused.
            static const QStringList withValue = {
                QStringLiteral("--layout"), QStringLiteral("--corner"), QStringLiteral("--font"),
                QStringLiteral("--size"), QStringLiteral("--color")};
            if (!withValue.contains(a))
                return cli::usageError(context,
                                       QStringLiteral("photo-stamp: unknown option %1").arg(a));
            if (i + 1 >= arguments.size())
                return cli::usageError(context, QStringLiteral("%1 needs a value").arg(a));
            value = arguments[++i];
        }
        if (QString error; !cli::isTextValue(option, value, &error))
            return cli::usageError(context, QStringLiteral("photo-stamp: %1").arg(error));
        const QString problem = applyOption(style, option, value);
        if (!problem.isEmpty())
            return cli::usageError(context, problem);
    }
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("photo-stamp needs a PATH"));

    int code = cli::AllDone;
    QJsonArray results;
    for (const QString &path : paths) {
        // Runs only after all arguments have been accepted, so a usage error leaves no stamped
        // copies behind. A photo that fails sets the exit code and the loop goes on with the next.
        const photo::StampResult result = photo::stampPhoto(path, context.storage, style, paths);
        if (!result.ok)
            code = cli::SomeFailed;
        // In JSON mode a failure appears only in the array; in text mode it goes to the error
        // stream and successes to the output stream.
        if (json) {
            QJsonObject o{{QStringLiteral("source"), path}, {QStringLiteral("written"), result.ok}};
            if (result.ok) {
                o[QStringLiteral("output")] = result.output;
                o[QStringLiteral("stamp")] = result.text;
            } else {
                o[QStringLiteral("error")] = result.error;
            }
            results.append(o);
        } else if (result.ok) {
            context.out << path << " -> " << result.output << " (" << result.text << ")\n";
        } else {
            context.err << "clipharbor-cli: " << path << ": " << result.error << "\n";
        }
    }
    if (json)
        context.out << QJsonDocument(results).toJson(QJsonDocument::Indented);
    return code;
}

// The layouts and corners in the summary are the words applyOption names in its messages.
const cli::Registration stamp{{
    QStringLiteral("photo-stamp"),
    QStringLiteral("photo-stamp [--layout L] [--corner C] [--font F] [--size N] "
                   "[--color #RRGGBB] PATH..."),
    QStringLiteral("copies of photos with the date they were taken drawn in a corner "
                   "(L: mdy, dmy, ymd; C: upper-left, upper-right, lower-left, lower-right)"),
    runStamp,
}};

} // namespace
