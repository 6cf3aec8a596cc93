// clipharbor-cli check-update against the web server on 127.0.0.1.
#include "platform/Version.h"
#include "platform/update/VersionFile.h"
#include "tests/support/TestSupport.h"
#include "tests/update/FixtureServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testsupport::cliPath;
using testsupport::run;

namespace {

// Each test gets its own server and its own copy of the version file, so request counts start at
// zero and one test's fetches never show up in another's.
class UpdateCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The star between the two phrases is the file's line separator: "Batch rename*Faster
        // import" is expected back from the program as two lines.
        server.serve(QStringLiteral("/version.plist"), "200 OK",
                     FixtureServer::versionFile(QStringLiteral("3.2.1"),
                                                QStringLiteral("Batch rename*Faster import")));
        // The address the program takes when no --url is given.
        qputenv(update::VersionFileAddressVariable,
                server.url(QStringLiteral("/version.plist")).toEncoded());
    }

    FixtureServer server;
};

} // namespace

TEST_F(UpdateCliTest, SaysWhatIsAvailable) {
    // The versions are compared number by number: 3.2.1 against 3.1.9 is decided at the second
    // number, 2 over 1, and the larger last 9 no longer matters.
    const auto available = run(cliPath(), {QStringLiteral("check-update"),
                                           QStringLiteral("--current"), QStringLiteral("3.1.9")});
    EXPECT_EQ(available.exitCode, 0) << available.err.constData();
    EXPECT_EQ(available.out, "available: 3.2.1\nBatch rename\nFaster import\n");

    // As text, "3.2.1" would sort after "3.10". As numbers, 10 is greater than 2, so the served
    // version is not newer. The run also covers the --current=VALUE spelling, and its answer names
    // the current version, not the served one.
    const auto upToDate =
        run(cliPath(), {QStringLiteral("check-update"), QStringLiteral("--current=3.10")});
    EXPECT_EQ(upToDate.exitCode, 0) << upToDate.err.constData();
    EXPECT_EQ(upToDate.out, "up to date: 3.10\n");

    // Without --current the program's own version is compared.
    const auto own = run(cliPath(), {QStringLiteral("--json"), QStringLiteral("check-update")});
    EXPECT_EQ(own.exitCode, 0) << own.err.constData();
    // Output that is not JSON parses to an empty object, so the checks below fail with empty
    // values instead of crashing.
    const QJsonObject o = QJsonDocument::fromJson(own.out).object();
    EXPECT_EQ(o.value(QStringLiteral("current")).toString(),
              QString::fromLatin1(clipharbor::kVersion));
    EXPECT_EQ(o.value(QStringLiteral("latest")).toString(), QStringLiteral("3.2.1"));
    // This holds while the project version is below 3.2.1; the version served in SetUp has to stay
    // ahead of it.
    EXPECT_TRUE(o.value(QStringLiteral("newer")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("whatsNew")).toString(),
              QStringLiteral("Batch rename\nFaster import"));
    // Three runs, three requests: each run fetches the file exactly once, the up-to-date one
    // included. None of them passed --url, so the count also shows that the address came from the
    // environment.
    EXPECT_EQ(server.requestCount(QStringLiteral("/version.plist")), 3);
}

TEST_F(UpdateCliTest, FailuresExitOneWithTheReason) {
    // The environment still points at a good version file, so this run can fail only if --url
    // takes precedence over it.
    const auto missing = run(cliPath(), {QStringLiteral("check-update"), QStringLiteral("--url"),
                                         server.url(QStringLiteral("/nothing-here")).toString()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    // Counting, rather than just searching, catches a reason that is wrapped in the same prefix
    // twice.
    EXPECT_EQ(missing.err.count("Could not check for updates: "), 1) << missing.err.constData();
    EXPECT_TRUE(missing.err.contains("404")) << missing.err.constData();

    // The exit code and the prefix must be the same as for the 404. The rest of the message is
    // left open here, as there is no status number to look for.
    const auto closed =
        run(cliPath(), {QStringLiteral("check-update"), QStringLiteral("--url"),
                        QStringLiteral("http://127.0.0.1:%1/v.plist").arg(closedPort())});
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.err.contains("Could not check for updates: ")) << closed.err.constData();

    // Exit code 2 is for a command line that cannot be used, here a version that is not made of
    // numbers and then an argument too many. Code 1 stays reserved for a check that was tried and
    // failed.
    const auto badCurrent = run(cliPath(), {QStringLiteral("check-update"),
                                            QStringLiteral("--current"), QStringLiteral("two")});
    EXPECT_EQ(badCurrent.exitCode, 2);
    const auto stray = run(cliPath(), {QStringLiteral("check-update"), QStringLiteral("extra")});
    EXPECT_EQ(stray.exitCode, 2);

    // The check runs in the update module; without it the check fails with the reason.
    qputenv("CLIPHARBOR_UPDATE_MODULE", "/nonexistent/libclipharbor_update.so");
    // With no --url the working address from SetUp applies, so the module path is the one thing
    // that can fail. The variable is removed right after the run because later runs in this
    // process would inherit it.
    const auto noModule = run(cliPath(), {QStringLiteral("check-update")});
    qunsetenv("CLIPHARBOR_UPDATE_MODULE");
    EXPECT_EQ(noModule.exitCode, 1);
    EXPECT_TRUE(noModule.err.contains("Could not check for updates: the update module cannot be "
                                      "loaded: /nonexistent/libclipharbor_update.so"))
        << noModule.err.constData();
}

// Both programs show the one project version; the window program answers --help and --version
// without a window system (help2man makes the manual pages from them).
TEST(ProgramVersion, BothProgramsShowTheProjectVersion) {
    const QString version = QString::fromLatin1(clipharbor::kVersion);
    // The pattern is anchored at both ends and wants exactly three numbers: 3.2.1 passes, while
    // 3.2 or 3.2.1-beta would not.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$")).match(version).hasMatch())
        << clipharbor::kVersion;
    const auto cli = run(cliPath(), {QStringLiteral("--version")});
    EXPECT_EQ(QString::fromUtf8(cli.out), QStringLiteral("clipharbor-cli %1\n").arg(version));

    // The window program is found relative to the command line one, in an app directory beside the
    // directory that holds clipharbor-cli. Moving either in the build tree breaks this path.
    const QString window =
        QFileInfo(cliPath()).dir().absoluteFilePath(QStringLiteral("../app/clipharbor"));
    QProcess process;
    // This is a copy, so taking variables out of it leaves the test program's own environment
    // alone. A platform set for the tests through QT_QPA_PLATFORM would otherwise hide that the
    // program needs a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    for (const char *option : {"--version", "--help"}) {
        process.start(window, {QLatin1String(option)});
        // False comes back both when the program could not be started and when it is still running
        // after a minute. Neither leaves an exit code or output worth checking, so the test ends
        // here.
        ASSERT_TRUE(process.waitForFinished(60000)) << option;
        EXPECT_EQ(process.exitCode(), 0) << option;
        const QByteArray out = process.readAllStandardOutput();
        // The view compares characters; == on two plain char pointers would compare addresses.
        if (QByteArrayView(option) == "--version")
            EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("clipharbor %1\n").arg(version));
        else
            EXPECT_TRUE(out.startsWith("Usage: clipharbor [PATH...]")) << out.constData();
    }
}

TEST(UpdateCliText, ReleaseNotesReachTheTerminalWithTheirControlsEscaped) {
    FixtureServer server;
    // A terminal sequence (red text) and a right-to-left override in the server's notes.
    const QString notes = QStringLiteral("Red \x1b[31mtext*Name: %1gpj.exe").arg(QChar(0x202E));
    server.serve(QStringLiteral("/version.plist"), "200 OK",
                 FixtureServer::versionFile(QStringLiteral("3.2.1"), notes));
    const QString url = server.url(QStringLiteral("/version.plist")).toString();
    // Version 1.0 is given so that 3.2.1 counts as newer and the notes are printed at all.
    const auto shown = run(cliPath(), {QStringLiteral("check-update"), QStringLiteral("--url"), url,
                                       QStringLiteral("--current"), QStringLiteral("1.0")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.constData();
    EXPECT_EQ(shown.out, "available: 3.2.1\nRed \\x1b[31mtext\nName: \\u{202e}gpj.exe\n");

    // JSON keeps the texts as they are, each control written as an escape.
    const auto json = run(cliPath(), {QStringLiteral("--json"), QStringLiteral("check-update"),
                                      QStringLiteral("--url"), url, QStringLiteral("--current"),
                                      QStringLiteral("1.0")});
    ASSERT_EQ(json.exitCode, 0) << json.err.constData();
    // These two look at the raw bytes, before parsing, because parsing turns the escapes back into
    // the characters themselves.
    EXPECT_FALSE(json.out.contains('\x1b'));
    EXPECT_FALSE(json.out.contains(QString(QChar(0x202E)).toUtf8()));
    // The replacement works in place, so it is done on a copy of the constant notes.
    EXPECT_EQ(
        QJsonDocument::fromJson(json.out).object().value(QStringLiteral("whatsNew")).toString(),
        QString(notes).replace(u'*', u'\n'));
}
