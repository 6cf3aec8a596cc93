// Reading the version file and comparing versions.
#include "platform/update/VersionFile.h"
#include "platform/DefaultsStore.h"
#include "tests/update/FixtureServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VersionCompare, ComparesNumberByNumber) {
    // Both texts go to isNewerVersion() in this order, the offered version first; swapping them
    // would turn the answers around.
    struct Case {
        const char *candidate;
        const char *current;
        bool newer;
    };
    constexpr Case kCases[] = {
        {"2.1.0", "2.0.9", true},  {"1.10", "1.9.1", true},  {"1.9.1", "1.10", false},
        {"1.2.3", "1.2.3", false}, {"1.2", "1.2.0", false},  {"1.2.0.1", "1.2", true},
        {"10.0", "9.99.99", true}, {"0.1.1", "0.1.0", true}, {"1.0.0", "1.0.10", false},
        {"1.2.x", "1.0", false},   {"", "1.0", false},       {"2.0", "", false},
        {"1..2", "1.0", false},    {"v2.0", "1.0", false},   {" 2.0", "1.0", false},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(update::isNewerVersion(QLatin1String(c.candidate), QLatin1String(c.current)),
                  c.newer)
            << c.candidate << " vs " << c.current;
}

TEST(VersionFile, ReadsVersionAndNotes) {
    QString error;
    const auto file = update::parseVersionFile(
        FixtureServer::versionFile(QStringLiteral("2.1.0"),
                                   QStringLiteral("Faster import*Fixed <b>dates</b>")),
        &error);
    // The result is dereferenced below, so the test has to stop here when there is none.
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->latestVersion, QStringLiteral("2.1.0"));
    // One star between two phrases makes two lines; markup stays literal text.
    EXPECT_EQ(file->releaseNotes, QStringLiteral("Faster import\nFixed <b>dates</b>"));
}

TEST(VersionFile, AFileWithoutNotesAnnouncesItsVersionWithEmptyNotes) {
    QString error;
    // The key is spelled "lastestVersion" in the file format itself, and a corrected spelling here
    // would no longer be found. The text also shows that the reader needs neither an XML
    // declaration nor a document type.
    const auto file = update::parseVersionFile("<plist version=\"1.0\"><dict><key>lastestVersion"
                                               "</key><string>2.1</string></dict></plist>",
                                               &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->latestVersion, QStringLiteral("2.1"));
    EXPECT_TRUE(file->releaseNotes.isEmpty());
}

TEST(VersionFile, RefusesFilesThatBreakTheRules) {
    const QByteArray array = "<plist version=\"1.0\"><array><string>2.0</string></array></plist>";
    // This and the next text are well-formed property lists whose values have the wrong type. They
    // must be refused, not converted: the integer 2 does not become version "2".
    const QByteArray numberVersion = "<plist version=\"1.0\"><dict><key>lastestVersion</key>"
                                     "<integer>2</integer><key>WhatsNew</key><string>x</string>"
                                     "</dict></plist>";
    const QByteArray dataNotes = "<plist version=\"1.0\"><dict><key>lastestVersion</key>"
                                 "<string>2.0</string><key>WhatsNew</key><data>AAEC</data>"
                                 "</dict></plist>";
    const QByteArray noVersion =
        "<plist version=\"1.0\"><dict><key>WhatsNew</key><string>x</string></dict></plist>";
    // The first text names the case in a failure message; the last is a fragment that the reported
    // error must contain, so a file refused for the wrong reason fails too.
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
    };
    // The last two cases fix the order of the limits. Notes of 16385 characters break only the
    // notes' own limit. Notes of 70 KiB break both, and "not readable" shows that the size of the
    // whole file is checked first. The bad version text begins with a valid 2.0, so the whole text
    // has to match, not just its start.
    const Case kCases[] = {
        {"empty", QByteArray(), "not readable"},
        {"an HTML page", "<html><body>Not here</body></html>", "not readable"},
        {"an array", array, "not a dictionary"},
        {"a number for the version", numberVersion, "not a text"},
        {"data for the notes", dataNotes, "not a text"},
        {"no version", noVersion, "has no"},
        {"a bad version text",
         FixtureServer::versionFile(QStringLiteral("2.0; rm -rf"), QStringLiteral("x")),
         "no valid version"},
        {"notes over 16 KiB",
         FixtureServer::versionFile(QStringLiteral("2.0"), QString(16 * 1024 + 1, u'n')),
         "longer than 16 KiB"},
        {"larger than 64 KiB",
         FixtureServer::versionFile(QStringLiteral("2.0"), QString(70 * 1024, u'n')),
         "not readable"},
    };
    for (const Case &c : kCases) {
        // A fresh text for each case keeps an earlier reason from passing as this one's.
        QString error;
        EXPECT_FALSE(update::parseVersionFile(c.bytes, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.what << ": " << error.toStdString();
    }
    // Exactly 16 KiB of notes is allowed.
    EXPECT_TRUE(update::parseVersionFile(
        FixtureServer::versionFile(QStringLiteral("2.0"), QString(16 * 1024, u'n'))));
}

TEST(VersionFile, AddressFromEnvironmentThenSettingThenDefault) {
    QTemporaryDir dir;
    // The settings live in a temporary file, so the user's own are neither read nor changed.
    DefaultsStore store(dir.filePath(QStringLiteral("prefs.ini")));
    // The environment belongs to the whole test program, so the value is kept and put back at the
    // end.
    const QByteArray saved = qgetenv(update::VersionFileAddressVariable);
    // Both sources are filled before the first look, with different addresses. Only then does the
    // result tell which one wins; afterwards they are taken away one at a time, from the strongest
    // down.
    qputenv(update::VersionFileAddressVariable, "http://127.0.0.1:1/env.plist");
    store.setValue(QLatin1String(update::VersionFileAddressKey),
                   QStringLiteral("http://127.0.0.1:1/setting.plist"));
    EXPECT_EQ(update::versionFileAddress(store), QStringLiteral("http://127.0.0.1:1/env.plist"));
    // Only this test looks at the fallbacks, and it never fetches them.
    qunsetenv(update::VersionFileAddressVariable);
    EXPECT_EQ(update::versionFileAddress(store),
              QStringLiteral("http://127.0.0.1:1/setting.plist"));
    store.remove(QLatin1String(update::VersionFileAddressKey));
    EXPECT_EQ(update::versionFileAddress(store), QLatin1String(update::DefaultVersionFileAddress));
    EXPECT_TRUE(update::versionFileAddress(store).startsWith(u"https://"));
    qputenv(update::VersionFileAddressVariable, saved);
}
