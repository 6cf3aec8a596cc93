// The download of the version file against a web server on 127.0.0.1.
#include "platform/update/UpdateCheck.h"
#include "platform/update/VersionFile.h"
#include "tests/update/FixtureServer.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives every test a fresh server, so request counts start at zero, with a good version file for
// 2.1.0 already in place. A test adds whatever other paths it needs.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.serve(
            QStringLiteral("/version.plist"), "200 OK",
            FixtureServer::versionFile(QStringLiteral("2.1.0"), QStringLiteral("New tools*Fixes")));
        // No test may reach the default host, not even by mistake.
        qputenv(update::VersionFileAddressVariable,
                server.url(QStringLiteral("/version.plist")).toEncoded());
    }

    FixtureServer server;
};

} // namespace

// The asterisk in the served notes comes back as a line break, so "New tools*Fixes" reads as two
// lines. The count shows that one check makes a single request.
TEST_F(UpdateCheckTest, ReadsTheVersionFile) {
    const auto result =
        update::checkNow(server.url(QStringLiteral("/version.plist")), QStringLiteral("2.0.9"));
    ASSERT_TRUE(result.checked) << result.error.toStdString();
    EXPECT_EQ(result.latestVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(result.currentVersion, QStringLiteral("2.0.9"));
    EXPECT_EQ(result.releaseNotes, QStringLiteral("New tools\nFixes"));
    EXPECT_TRUE(result.newer);
    EXPECT_EQ(server.requestCount(QStringLiteral("/version.plist")), 1);

    // An equal version is a successful check that finds nothing newer, which is different from a
    // failed one.
    const auto same =
        update::checkNow(server.url(QStringLiteral("/version.plist")), QStringLiteral("2.1.0"));
    ASSERT_TRUE(same.checked);
    EXPECT_FALSE(same.newer);
}

TEST_F(UpdateCheckTest, FollowsSafeRedirects) {
    // The location is only a path, so it has to be resolved against the address that sent it.
    server.redirect(QStringLiteral("/moved"), "/version.plist");
    const auto result =
        update::checkNow(server.url(QStringLiteral("/moved")), QStringLiteral("1.0"));
    ASSERT_TRUE(result.checked) << result.error.toStdString();
    EXPECT_EQ(result.latestVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/moved")), 1);
}

TEST_F(UpdateCheckTest, FailuresSayWhy) {
    // 10 MiB, far above the 64 KiB limit that the expected message names.
    const QByteArray huge(10 * 1024 * 1024, 'x');
    server.serve(QStringLiteral("/huge"), "200 OK", huge);
    // No length is announced here, so the excess can be noticed only while the body arrives, not
    // from the headers as for /huge.
    server.serve(QStringLiteral("/huge-unannounced"), "200 OK", huge, {}, false);
    server.serve(QStringLiteral("/array"), "200 OK",
                 "<plist version=\"1.0\"><array><string>9.0</string></array></plist>");
    // The version is a plist real instead of a string. It is refused for its type, although 9.1
    // would read as a version.
    server.serve(QStringLiteral("/number"), "200 OK",
                 "<plist version=\"1.0\"><dict><key>lastestVersion</key><real>9.1</real>"
                 "<key>WhatsNew</key><string>x</string></dict></plist>");
    server.serve(QStringLiteral("/bad-version"), "200 OK",
                 FixtureServer::versionFile(QStringLiteral("9.0 beta"), QStringLiteral("x")));
    // The body is a good version file, so the status alone makes this check fail: 201 is a success
    // in HTTP but not accepted here.
    server.serve(QStringLiteral("/created"), "201 Created",
                 FixtureServer::versionFile(QStringLiteral("9.0"), QStringLiteral("x")));
    // A web server that sends a redirect to plain http elsewhere must not be followed.
    server.redirect(QStringLiteral("/to-plain-http"), "http://192.0.2.1/version.plist");
    server.redirect(QStringLiteral("/to-file"), "file:///etc/passwd");
    // A chain of redirects: /hop1 to /hop2 ... to /hop5.
    for (int i = 1; i <= 4; ++i)
        server.redirect(QStringLiteral("/hop%1").arg(i), "/hop" + QByteArray::number(i + 1));
    // The end of the chain is a good answer, so only the number of redirects can make /hop1 fail.
    server.serve(QStringLiteral("/hop5"), "200 OK",
                 FixtureServer::versionFile(QStringLiteral("9.0"), QStringLiteral("x")));

    struct Case {
        QUrl address;
        const char *reason;
    };
    // Each reason is a fragment that the error text must contain, which ties a case to its own
    // cause: a check that failed for another reason would not pass. The last three addresses are
    // to be refused as they stand, without any redirect or answer being involved.
    const Case kCases[] = {
        {server.url(QStringLiteral("/missing")), "404"},
        {server.url(QStringLiteral("/huge")), "larger than 64 KiB"},
        {server.url(QStringLiteral("/huge-unannounced")), "larger than 64 KiB"},
        {server.url(QStringLiteral("/array")), "not a dictionary"},
        {server.url(QStringLiteral("/number")), "not a text"},
        {server.url(QStringLiteral("/bad-version")), "no valid version"},
        {server.url(QStringLiteral("/created")), "201"},
        {server.url(QStringLiteral("/to-plain-http")), "redirect refused"},
        {server.url(QStringLiteral("/to-file")), "redirect refused"},
        {server.url(QStringLiteral("/hop1")), "too many redirects"},
        {QUrl(QStringLiteral("http://192.0.2.1/version.plist")), "plain http is refused"},
        {QUrl(QStringLiteral("ftp://127.0.0.1/version.plist")), "only https"},
        {QUrl(QStringLiteral("not an address")), "not a web address"},
    };
    for (const Case &c : kCases) {
        const auto result = update::checkNow(c.address, QStringLiteral("1.0"));
        EXPECT_FALSE(result.checked) << c.address.toString().toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason)))
            << c.address.toString().toStdString() << ": " << result.error.toStdString();
        // A failed check must not hand on a version, even where the answer held one, as for
        // /created.
        EXPECT_TRUE(result.latestVersion.isEmpty());
    }
    // Three redirects are followed; the fourth is not.
    EXPECT_EQ(server.requestCount(QStringLiteral("/hop4")), 1);
    // Starting at /hop1, the redirects to /hop2, /hop3 and /hop4 are the three allowed. The answer
    // of /hop4 asks for a fourth, so /hop5 is never requested.
    EXPECT_EQ(server.requestCount(QStringLiteral("/hop5")), 0);
}

TEST_F(UpdateCheckTest, ClosedPortFailsOnceAndPromptly) {
    // Nothing listens: the refusal arrives at once, long before the transfer timeout.
    update::UpdateCheck check;
    // Collects every finished signal instead of only the last, so that a second one would show in
    // the count.
    QList<update::CheckResult> answers;
    QObject::connect(&check, &update::UpdateCheck::finished,
                     [&answers](const update::CheckResult &result) { answers.append(result); });
    check.start(QUrl(QStringLiteral("http://127.0.0.1:%1/version.plist").arg(closedPort())),
                QStringLiteral("1.0"));
    // start returns before there is a result; the answer arrives through the event loop that
    // qWaitFor runs below.
    EXPECT_TRUE(check.isRunning());
    // The wait is bounded by the transfer timeout itself. ASSERT is needed because first() must
    // not be called on an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return !answers.isEmpty(); },
                                update::UpdateCheck::kTransferTimeoutMs));
    EXPECT_FALSE(answers.first().checked);
    EXPECT_FALSE(answers.first().error.isEmpty());
    // By the time the answer has been delivered, the check no longer counts as running.
    EXPECT_FALSE(check.isRunning());
    // Exactly one answer, and no retry follows.
    QTest::qWait(200);
    EXPECT_EQ(answers.size(), 1);
}

TEST_F(UpdateCheckTest, SilentServerEndsWithTheTransferTimeout) {
    // The server accepts the connection and reads the request but sends nothing, so neither a
    // refusal nor a closed connection can end the check.
    server.stayQuiet(QStringLiteral("/silent"));
    update::UpdateCheck check;
    // Shortened from 15 s so that the test stays quick; the rule is the same.
    check.setTransferTimeout(300);
    QList<update::CheckResult> answers;
    QObject::connect(&check, &update::UpdateCheck::finished,
                     [&answers](const update::CheckResult &result) { answers.append(result); });
    check.start(server.url(QStringLiteral("/silent")), QStringLiteral("1.0"));
    // 20 s is only an upper bound for a slow machine; with the shortened timeout the answer is due
    // after about 300 ms.
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return !answers.isEmpty(); }, 20000));
    EXPECT_FALSE(answers.first().checked);
    EXPECT_TRUE(answers.first().error.contains(QStringLiteral("no answer from 127.0.0.1")))
        << answers.first().error.toStdString();
    // The request did reach the server, and the timeout did not lead to a second try.
    EXPECT_EQ(server.requestCount(QStringLiteral("/silent")), 1);
}

TEST_F(UpdateCheckTest, AServerThatTricklesItsAnswerMeetsTheDeadline) {
    // A byte every 50 ms keeps the transfer alive; the whole check still ends at its deadline.
    server.trickle(QStringLiteral("/slow"),
                   FixtureServer::versionFile(QStringLiteral("9.0"), QStringLiteral("Notes")), 50);
    update::UpdateCheck check;
    // At 50 ms a byte, about 12 bytes of the body arrive in 600 ms. The version file is more than
    // 200 bytes long and would take over 10 s, so the check cannot finish first.
    check.setDeadline(600); // shortened from 30 s so that the test stays quick
    QList<update::CheckResult> answers;
    QObject::connect(&check, &update::UpdateCheck::finished,
                     [&answers](const update::CheckResult &result) { answers.append(result); });
    check.start(server.url(QStringLiteral("/slow")), QStringLiteral("1.0"));
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return !answers.isEmpty(); }, 20000));
    EXPECT_FALSE(answers.first().checked);
    // The wording differs from the silent server's "no answer from", which shows that the deadline
    // ended this check and not the transfer timeout.
    EXPECT_TRUE(answers.first().error.contains(QStringLiteral("no complete answer from 127.0.0.1")))
        << answers.first().error.toStdString();
    // Nothing else follows the one answer.
    QTest::qWait(200);
    EXPECT_EQ(answers.size(), 1);
}
