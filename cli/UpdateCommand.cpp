// clipharbor-cli check-update [--url URL] [--current VERSION]
// Asks the product's site for the latest version, as the Help menu's update check does.

#include "cli/Command.h"
#include "cli/TerminalText.h"

#include "platform/DefaultsStore.h"
#include "platform/Version.h"
#include "platform/update/UpdateModule.h"
#include "platform/update/VersionFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Reads the options, settles the version and the address, then makes one check and prints its
// result. Whether a newer version exists does not change the exit code: both answers return
// AllDone, and only a check that could not be made returns SomeFailed.
int runCheckUpdate(cli::Context &context, const QStringList &arguments) {
    bool json = context.json;
    QString address;
    QString current = QString::fromLatin1(clipharbor::kVersion);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Handles both spellings of an option. With "--url X" it steps the loop's own i, captured
        // by reference, past the value; with "--url=X" it cuts the name and the equals sign, 5 + 1
        // characters. It is false only when the separate form stands last with no value after it.
        auto value = [&](const QString &name, QString *out) {
            if (a == name) {
                if (i + 1 >= arguments.size())
                    return false;
                *out = arguments[++i];
                return true;
            }
            *out = a.mid(name.size() + 1);
            return true;
        };
        if (a == u"--json") {
            json = true;
        } else if (a == u"--url" || a.startsWith(u"--url=")) {
            if (!value(QStringLiteral("--url"), &address))
                return cli::usageError(context, QStringLiteral("--url needs an address"));
        } else if (a == u"--current" || a.startsWith(u"--current=")) {
            if (!value(QStringLiteral("--current"), &current))
                return cli::usageError(context, QStringLiteral("--current needs a version"));
        } else {
            return cli::usageError(context,
                                   QStringLiteral("check-update: unexpected argument %1").arg(a));
        }
    }
    // Tested after the loop, so the built-in version passes through the same check as a given one,
    // and before any request is made.
    if (!update::isPlainVersion(current))
        return cli::usageError(context, QStringLiteral("--current needs a version such as 1.2.3"));
    // "--url=" with nothing after it also ends up here and uses the address from the store.
    if (address.isEmpty()) {
        const DefaultsStore store;
        address = update::versionFileAddress(store);
    }

    const update::CheckResult result = update::checkThroughModule(QUrl(address), current);
    // The reason goes to the error stream in JSON mode too, so standard output stays empty when
    // the check fails.
    if (!result.checked) {
        context.err << "clipharbor-cli: Could not check for updates: "
                    << cli::terminalText(result.error) << "\n";
        return cli::SomeFailed;
    }
    if (json) {
        QJsonObject o;
        o[QStringLiteral("current")] = result.currentVersion;
        o[QStringLiteral("latest")] = result.latestVersion;
        o[QStringLiteral("newer")] = result.newer;
        o[QStringLiteral("whatsNew")] = result.releaseNotes;
        context.out << cli::escapedJson(QJsonDocument(o).toJson(QJsonDocument::Indented));
    } else if (result.newer) {
        // The server's texts: no control character in them reaches the terminal as one.
        context.out << "available: " << cli::terminalText(result.latestVersion) << "\n";
        // The notes keep their line feeds and tabs, as they may run over several lines; the
        // version above has them escaped and stays on one line.
        if (!result.releaseNotes.isEmpty())
            context.out << cli::terminalText(result.releaseNotes, true) << "\n";
    } else {
        context.out << "up to date: " << result.currentVersion << "\n";
    }
    // The output is not flushed here; main flushes both streams after the command returns.
    return cli::AllDone;
}

const cli::Registration registration{{
    QStringLiteral("check-update"),
    QStringLiteral("check-update [--url URL] [--current VERSION]"),
    QStringLiteral("asks the product's site whether a newer version is out"),
    runCheckUpdate,
}};

} // namespace
