/*
 * Runs the command-line program as a separate process through run() and judges it by its exit
 * code, standard output and standard error. The first test covers the help, the version and calls
 * with bad arguments. The second needs a real clip made with ffmpeg, and checks where options may
 * stand and what help each command prints.
 */
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::cliPath;
using testsupport::run;

TEST(CommandLine, HelpVersionAndUsageErrors) {
    auto help = run(cliPath(), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Usage: clipharbor-cli [--storage DIR] [--json] COMMAND"));

    auto version = run(cliPath(), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("clipharbor-cli "));

    struct UsageCase {
        QStringList arguments;
        const char *message;
    };
    // An empty list is a call with no arguments at all. Each message must appear somewhere in
    // standard error, not match it whole.
    const UsageCase kCases[] = {
        {{}, "no command given"},
        {{QStringLiteral("frobnicate")}, "unknown command frobnicate"},
        {{QStringLiteral("--bogus"), QStringLiteral("list")}, "unknown option --bogus"},
        {{QStringLiteral("--storage")}, "--storage needs a folder"},
    };
    for (const auto &c : kCases) {
        auto result = run(cliPath(), c.arguments);
        // Exit code 2 marks a malformed call; a well-formed command that fails on its file gives
        // 1, as the next test expects.
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
    }
}

// Global options stand before or after the command word, up to a "--"; "--help" after a command
// is that command's usage; the output carries no diagnostic noise.
TEST(CommandLine, GlobalOptionsAfterTheCommandAndCommandHelp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    // GTEST_SKIP returns from the test body, so without ffmpeg none of the checks below run.
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs ffmpeg";
    ASSERT_TRUE(testsupport::makeClip(song));

    const auto listed = run(cliPath(), {QStringLiteral("list"), QStringLiteral("--json"), song});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.constData();
    EXPECT_TRUE(QJsonDocument::fromJson(listed.out).isArray()) << listed.out.constData();
    for (const char *noise : {"XDG_RUNTIME_DIR", "AudioFileGetPropertyInfo"})
        EXPECT_FALSE(listed.err.contains(noise)) << listed.err.constData();

    // After "--" an argument is a path, however it begins.
    const auto dashed =
        run(cliPath(), {QStringLiteral("list"), QStringLiteral("--"), QStringLiteral("--json")});
    // The same word that turned on JSON above is now taken as a file name, so the error must name
    // it.
    EXPECT_EQ(dashed.exitCode, 1) << dashed.out.constData();
    EXPECT_TRUE(dashed.err.contains("--json")) << dashed.err.constData();

    for (const char *command : {"camera", "change-date", "rename", "list"}) {
        const auto help = run(cliPath(), {QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(help.out.startsWith(
            QByteArray("Usage: clipharbor-cli [--storage DIR] [--json] ") + command))
            << help.out.constData();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.constData();
    }
}
