// clipharbor-cli [--storage DIR] [--json] COMMAND [OPTIONS] PATH...

#include "cli/BatchManifest.h"
#include "cli/Command.h"

#include "library/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/NativePath.h"
#include "platform/Version.h"
#include "platform/image/ImageSource.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace cli {

std::vector<Command> &registry() {
    static std::vector<Command> commands;
    return commands;
}

int usageError(Context &context, const QString &message) {
    context.err << "clipharbor-cli: " << message << "\n"
                << "Try 'clipharbor-cli --help'.\n";
    context.err.flush();
    // Scripts that asked for JSON get a document for a usage error too.
    if (context.json) {
        context.out << QJsonDocument(
                           QJsonObject{{u"status"_qs, u"usage error"_qs}, {u"error"_qs, message}})
                           .toJson(QJsonDocument::Indented);
        context.out.flush();
    }
    return UsageError;
}

} // namespace cli

namespace {

void printHelp(QTextStream &out) {
    out << "Usage: clipharbor-cli [--storage DIR] [--json] COMMAND [OPTIONS] PATH...\n\n"
        << "ClipHarbor's commands without a window. Every result is a new file in the storage\n"
        << "location; source files are never changed.\n\n"
        << "Global options (before the command):\n"
        << "  --storage DIR   write results into DIR for this run (the stored location stays)\n"
        << "  --json          machine-readable output\n"
        << "  --help          show this help\n"
        << "  --version       show the version\n"
        << "  --shard K/N     run share K of N of a batch command's files (by a hash of each "
           "path)\n"
        << "  --resume        leave out the files an earlier run of the same batch completed\n\n"
        << "Commands:\n";
    auto commands = cli::registry();
    std::sort(commands.begin(), commands.end(),
              [](const cli::Command &a, const cli::Command &b) { return a.name < b.name; });
    for (const cli::Command &c : commands) {
        if (c.synopsis.size() <= 40)
            out << "  " << c.synopsis.leftJustified(40) << " " << c.summary << "\n";
        else
            out << "  " << c.synopsis << "\n" << QString(43, u' ') << c.summary << "\n";
    }
    out << "\nExit status: 0 all done, 1 some item failed, 2 usage error.\n";
}

// Commands that neither draw nor measure text run on a core application: a GUI application sets
// up the font configuration when it ends (some 20 ms), which a one-file save would feel.
constexpr const char *kCoreCommands[] = {"list",  "save",   "remove",  "rewrite",
                                         "items", "rename", "manifest"};

// The command word of the command line: the first argument after the global options.
bool runsWithoutFonts(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--storage") == 0 || std::strcmp(a, "--shard") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(a, "--", 2) == 0)
            continue;
        return std::any_of(std::begin(kCoreCommands), std::end(kCoreCommands),
                           [a](const char *name) { return std::strcmp(a, name) == 0; });
    }
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    // --version and --help before the command need no application object: answering them
    // without one keeps them at the cost of starting the program.
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--storage") == 0 || std::strcmp(a, "--shard") == 0) {
            ++i;
            continue;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("clipharbor-cli %s\n", clipharbor::kVersion);
            return cli::AllDone;
        }
        if (std::strcmp(a, "--help") == 0) {
            QTextStream out(stdout);
            printHelp(out);
            return cli::AllDone;
        }
        const bool known = std::strcmp(a, "--json") == 0 || std::strcmp(a, "--resume") == 0 ||
                           std::strncmp(a, "--storage=", 10) == 0 ||
                           std::strncmp(a, "--shard=", 8) == 0;
        if (!known)
            break; // the command word, whose own options follow, or an unknown option
    }
    // The commands draw pictures and text but show no window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        runsWithoutFonts(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                                     : std::make_unique<QGuiApplication>(argc, argv);
    image::initialize();
    QGuiApplication::setApplicationName(QStringLiteral("clipharbor-cli"));
    QGuiApplication::setOrganizationName(QStringLiteral("Larkspan"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(clipharbor::kVersion));

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The arguments as the file system's bytes: a file name that is not UTF-8 (an old Latin-1
    // collection) gets a stand-in path instead of turning into U+FFFD. Qt has taken its own
    // options out of argv by now.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(NativePath::fromNative(QByteArray(argv[i])));

    cli::Context context{QString(), args.contains(u"--json"_qs), out, err};
    QString storage;
    bool shardGiven = false;
    while (!args.isEmpty() && args.first().startsWith(u"--")) {
        const QString option = args.takeFirst();
        if (option == u"--help") {
            printHelp(out);
            return cli::AllDone;
        }
        if (option == u"--version") {
            out << "clipharbor-cli " << clipharbor::kVersion << "\n";
            return cli::AllDone;
        }
        if (option == u"--json") {
            context.json = true;
        } else if (option == u"--storage") {
            if (args.isEmpty())
                return cli::usageError(context, QStringLiteral("--storage needs a folder"));
            storage = args.takeFirst();
        } else if (option.startsWith(u"--storage=")) {
            storage = option.mid(10);
        } else if (option == u"--shard" || option.startsWith(u"--shard=")) {
            if (option == u"--shard" && args.isEmpty())
                return cli::usageError(context, QStringLiteral("--shard needs K/N"));
            const QString value = option == u"--shard" ? args.takeFirst() : option.mid(8);
            const auto shard = cli::parseShard(value);
            if (!shard)
                return cli::usageError(
                    context, QStringLiteral("--shard %1: give K/N with 1 <= K <= N").arg(value));
            context.shard = *shard;
            shardGiven = true;
        } else if (option == u"--resume") {
            context.resume = true;
        } else {
            return cli::usageError(context, QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (args.isEmpty())
        return cli::usageError(context, QStringLiteral("no command given"));

    const QString name = args.takeFirst();
    const auto &commands = cli::registry();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const cli::Command &c) { return c.name == name; });
    if (command == commands.end())
        return cli::usageError(context, QStringLiteral("unknown command %1").arg(name));
    if ((shardGiven || context.resume) && !command->batch)
        return cli::usageError(
            context, QStringLiteral("%1 does not run as a batch: --shard and --resume are for "
                                    "the commands that run file by file")
                         .arg(name));
    context.command = name;
    context.arguments = args;

    if (storage.isEmpty()) {
        const DefaultsStore store;
        storage = Preferences::storagePath(store);
    }
    context.storage = QDir(storage).absolutePath();
    Preferences::createStorageFolder(context.storage);
    const int code = command->run(context, args);
    out.flush();
    err.flush();
    return code;
}
