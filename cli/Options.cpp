/*
 * Sorts a command's arguments into named options and plain paths in one pass, stopping at the
 * first fault with a message in `error`. Each option's value goes through isTextValue before it is
 * stored. Results are added to `options` and `paths` without clearing them, so what was filled
 * before a fault stays there.
 */
#include "cli/Options.h"

#include "platform/NativePath.h"

namespace cli {

bool isTextValue(const QString &option, const QString &value, QString *error) {
    if (!NativePath::isStandIn(value))
        return true;
    *error = QStringLiteral("the value of %1 is not valid UTF-8 text").arg(option);
    return false;
}

bool parseOptions(const QStringList &arguments, const QStringList &withValue,
                  const QStringList &flags, std::map<QString, QString> &options, QStringList &paths,
                  QString *error) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString a = arguments[i];
        if (a == u"--") {
            paths += arguments.mid(i + 1);
            break;
        }
        if (!a.startsWith(u"--")) {
            paths << a;
            continue;
        }
        QString value;
        bool inlineValue = false;
        // The first "=" splits, so "--title=a=b" gives the name "title" and the value "a=b".
        if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
            inlineValue = true;
        }
        const QString name = a.mid(2);
        // A flag written as "--flag=x" fails this test and goes on to the lookup among the options
        // with values.
        if (flags.contains(name) && !inlineValue) {
            options[name] = QString();
            continue;
        }
        if (!withValue.contains(name)) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            // The next argument is taken whatever it looks like, even one that begins with "--".
            value = arguments[++i];
        }
        if (!isTextValue(a, value, error))
            return false;
        // A repeated option keeps its last value.
        options[name] = value;
    }
    if (paths.isEmpty()) {
        *error = QStringLiteral("no PATH given");
        return false;
    }
    return true;
}

} // namespace cli
