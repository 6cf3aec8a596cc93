#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace cli {

// A process's share of a batch: shard `index` (1 to count) of `count`.
struct Shard {
    int index = 1;
    int count = 1;
};

// What every command gets: the global options and the streams.
struct Context {
    QString storage; // the output folder in force for this run
    bool json = false;
    QTextStream &out;
    QTextStream &err;
    QString command;       // the command word
    QStringList arguments; // what follows it
    // The batch options (--shard K/N, --resume), for the commands that run over many files.
    Shard shard;
    bool resume = false;
};

// Exit codes of clipharbor-cli.
enum ExitCode { AllDone = 0, SomeFailed = 1, UsageError = 2 };

struct Command {
    QString name;
    QString synopsis; // "list PATH...": shown by --help
    QString summary;  // one line
    std::function<int(Context &, const QStringList &arguments)> run;
    // Runs item by item over its files with a manifest: takes --shard and --resume.
    bool batch = false;
};

// Commands register themselves at start-up: static cli::Registration r{{...}};
std::vector<Command> &registry();

struct Registration {
    explicit Registration(Command command) { registry().push_back(std::move(command)); }
};

// Prints "clipharbor-cli: message" and returns UsageError.
int usageError(Context &context, const QString &message);

} // namespace cli
