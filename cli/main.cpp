// clipharbor-cli [--storage DIR] [--json] COMMAND [OPTIONS] PATH...

#include "cli/BatchManifest.h"
#include "cli/Command.h"

#include "library/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/Log.h"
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
        << "Global options (before or after the command, up to a \"--\"):\n"
        << "  --storage DIR   write results into DIR for this run (the stored location stays)\n"
        << "  --json          machine-readable output\n"
        << "  --verbose       print the diagnostic log to standard error\n"
        << "  --help          show this help (after a command: that command's usage)\n"
        << "  --version       show the version\n"
        << "  --shard K/N     run share K of N of a batch command's files (by a hash of each "
           "file's name)\n"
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
constexpr const char *kCoreCommands[] = {"list", "save", "remove", "rewrite", "items", "rename"};

// The command word of the command line: the first argument after the global options.
bool runsWithoutFonts(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--storage") == 0) {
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

// Qt's notice that it made a runtime folder of its own concerns no command (none uses that
// folder) and would stand in every command's output; everything else passes through.
void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
}

// Takes the global options that stand after the command word out of `args`, up to a "--" (what
// follows it is the command's, however it begins). False with `error` for a --storage without
// its folder.
bool takeGlobalOptions(QStringList &args, cli::Context &context, QString &storage, bool &verbose,
                       bool &help, bool &shardGiven, QString *error) {
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--") {
            rest += args.mid(i);
            break;
        }
        if (a == u"--shard" || a.startsWith(u"--shard=")) {
            if (a == u"--shard" && i + 1 >= args.size()) {
                *error = QStringLiteral("--shard needs K/N");
                return false;
            }
            const QString value = a == u"--shard" ? args[++i] : a.mid(8);
            const auto shard = cli::parseShard(value);
            if (!shard) {
                *error = QStringLiteral("--shard %1: give K/N with 1 <= K <= N").arg(value);
                return false;
            }
            context.shard = *shard;
            shardGiven = true;
        } else if (a == u"--resume") {
            context.resume = true;
        } else if (a == u"--json") {
            context.json = true;
        } else if (a == u"--verbose") {
            verbose = true;
        } else if (a == u"--help") {
            help = true;
        } else if (a == u"--storage") {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("--storage needs a folder");
                return false;
            }
            storage = args[++i];
        } else if (a.startsWith(u"--storage=")) {
            storage = a.mid(10);
        } else {
            rest << a;
        }
    }
    args = rest;
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    qInstallMessageHandler(filterQtMessages);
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
                           std::strcmp(a, "--verbose") == 0 ||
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
    // An option with its value in one argument ("--title=caf\xe9") keeps its name as text and
    // gives the value alone a stand-in, which a text option then refuses.
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const qsizetype equals = argument.indexOf('=');
        if (argument.startsWith("--") && equals > 2 && !NativePath::isUtf8(argument))
            args.append(QString::fromUtf8(argument.left(equals + 1)) +
                        NativePath::fromNative(argument.mid(equals + 1)));
        else
            args.append(NativePath::fromNative(argument));
    }

    cli::Context context{QString(), args.mid(0, args.indexOf(u"--"_qs)).contains(u"--json"_qs), out,
                         err};
    QString storage;
    bool verbose = false;
    bool shardGiven = false;
    while (!args.isEmpty() && args.first().startsWith(u"--") && args.first() != u"--") {
        const QString option = args.takeFirst();
        if (option == u"--help") {
            printHelp(out);
            return cli::AllDone;
        }
        if (option == u"--version") {
            out << "clipharbor-cli " << clipharbor::kVersion << "\n";
            return cli::AllDone;
        }
        if (option == u"--shard" || option.startsWith(u"--shard=") || option == u"--resume") {
            // The batch options read as they do after the command.
            QStringList one{option};
            if (option == u"--shard" && !args.isEmpty())
                one << args.takeFirst();
            bool ignoredHelp = false;
            QString error;
            if (!takeGlobalOptions(one, context, storage, verbose, ignoredHelp, shardGiven, &error))
                return cli::usageError(context, error);
        } else if (option == u"--json") {
            context.json = true;
        } else if (option == u"--verbose") {
            verbose = true;
        } else if (option == u"--storage") {
            if (args.isEmpty())
                return cli::usageError(context, QStringLiteral("--storage needs a folder"));
            storage = args.takeFirst();
        } else if (option.startsWith(u"--storage=")) {
            storage = option.mid(10);
        } else {
            return cli::usageError(context, QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (!args.isEmpty() && args.first() == u"--")
        args.removeFirst();
    if (args.isEmpty())
        return cli::usageError(context, QStringLiteral("no command given"));

    const QString name = args.takeFirst();
    const auto &commands = cli::registry();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const cli::Command &c) { return c.name == name; });
    if (command == commands.end())
        return cli::usageError(context, QStringLiteral("unknown command %1").arg(name));
    bool help = false;
    QString error;
    if (!takeGlobalOptions(args, context, storage, verbose, help, shardGiven, &error))
        return cli::usageError(context, error);
    if (help) {
        out << "Usage: clipharbor-cli [--storage DIR] [--json] " << command->synopsis << "\n\n"
            << command->summary << "\n";
        return cli::AllDone;
    }
    // "--" ends the options for every command alike: what follows is paths, and one that begins
    // with "-" is handed on as "./-name", which no command's parser reads as an option.
    if (const qsizetype end = args.indexOf(u"--"_qs); end >= 0) {
        for (qsizetype i = end + 1; i < args.size(); ++i)
            if (args[i].startsWith(u'-'))
                args[i] = u"./"_qs + args[i];
        args.removeAt(end);
    }
    // The diagnostic log (the media readers' and writers' own lines) is for --verbose: each
    // command reports every file's outcome itself.
    if (!verbose)
        Log::setSink([](const QString &) {});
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
    // A storage folder whose name is not UTF-8 is made by its own bytes: its stand-in leads there.
    if (NativePath::isStandIn(storage))
        NativePath::makeFolders(storage);
    Preferences::createStorageFolder(context.storage);
    const int code = command->run(context, args);
    out.flush();
    err.flush();
    return code;
}
