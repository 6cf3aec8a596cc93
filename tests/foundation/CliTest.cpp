/*
 * Runs the command line program as a separate process and checks its exit codes and where its text
 * goes: help and version end with 0 and write to standard output, while usage errors end with 2
 * and explain themselves on standard error.
 */
#include "tests/support/TestSupport.h"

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
    // The first row passes no arguments at all; the last leaves --storage without its value.
    const UsageCase kCases[] = {
        {{}, "no command given"},
        {{QStringLiteral("frobnicate")}, "unknown command frobnicate"},
        {{QStringLiteral("--bogus"), QStringLiteral("list")}, "unknown option --bogus"},
        {{QStringLiteral("--storage")}, "--storage needs a folder"},
    };
    for (const auto &c : kCases) {
        auto result = run(cliPath(), c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
    }
}
