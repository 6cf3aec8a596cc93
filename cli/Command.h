#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace cli {

// What every command gets: the global options and the streams.
struct Context {
    QString storage; // the output folder in force for this run
    bool json = false;
    QTextStream &out;
    QTextStream &err;
};

// Exit codes of clipharbor-cli.
enum ExitCode { AllDone = 0, SomeFailed = 1, UsageError = 2 };

struct Command {
    QString name;
    QString synopsis; // "list PATH...": shown by --help
    QString summary;  // one line
    std::function<int(Context &, const QStringList &arguments)> run;
};

// Commands register themselves at start-up: static cli::Registration r{{...}};
std::vector<Command> &registry();

struct Registration {
    explicit Registration(Command command) { registry().push_back(std::move(command)); }
};

// Prints "clipharbor-cli: message" and returns UsageError.
int usageError(Context &context, const QString &message);

} // namespace cli
