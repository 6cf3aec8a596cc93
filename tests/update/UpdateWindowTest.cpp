// The Help menu's update check in the window: the update window, the up-to-date window and the
// failure report, against the web server on 127.0.0.1.
#include "app/PRUpdateController.h"
#include "library/Preferences.h"
#include "platform/Version.h"
#include "platform/update/VersionFile.h"
#include "tests/gui/GuiFixture.h"
#include "tests/update/FixtureServer.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Nothing is served by default: a test that wants an answer calls serve() before it triggers the
// check, and one that does not gets the server's 404.
class UpdateWindowTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        qputenv(update::VersionFileAddressVariable,
                server.url(QStringLiteral("/version.plist")).toEncoded());
    }

    // Runs the menu item and waits for the check's windows.
    PRUpdateController &checkFromMenu(AppDelegate &d) {
        // The menu item is looked up by its object name, so renaming the action breaks each test
        // that checks from the menu. A missing item is recorded as a failure and is not triggered.
        QAction *item =
            d.ui().mainWindow->findChild<QAction *>(QStringLiteral("CheckforUpdateAction"));
        EXPECT_TRUE(item && item->isEnabled());
        if (item)
            item->trigger();
        EXPECT_TRUE(d.updateWindow());
        // The wait keeps the event loop running, which the check needs to receive its answer; a
        // plain sleep would block it. It ends as soon as the check does, or after 15 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.updateWindow()->isChecking(); }, 15000));
        return *d.updateWindow();
    }

    FixtureServer server;
};

} // namespace

TEST_F(UpdateWindowTest, NewerVersionShowsTheUpdateWindow) {
    // Version 99.0.0 is newer than the project's as long as that starts with a number below 99.
    // The markup in the notes is there to show whether the view interprets it.
    server.serve(QStringLiteral("/version.plist"), "200 OK",
                 FixtureServer::versionFile(QStringLiteral("99.0.0"),
                                            QStringLiteral("<b>Bold?</b>*Second line")));
    AppDelegate &d = start();
    // The first start opened the product page once already.
    const qsizetype openedAtStart = workspace->openedUrls().size();
    PRUpdateController &c = checkFromMenu(d);
    EXPECT_TRUE(c.updateWindow->isVisible());
    EXPECT_FALSE(c.noUpdateWindow->isVisible());
    EXPECT_EQ(c.newversionlab->text(), QStringLiteral("ClipHarbor 99.0.0 is available."));
    EXPECT_EQ(c.currentversionlab->text(),
              QStringLiteral("You are using %1 version. Would you like to download it now?")
                  .arg(QString::fromLatin1(clipharbor::kVersion)));
    // Notes are shown as the plain text they are, on two lines.
    EXPECT_EQ(c.whatsnewContentView->toPlainText(), QStringLiteral("<b>Bold?</b>\nSecond line"));
    // A successful check speaks through its own window and raises no alert.
    EXPECT_TRUE(alerts.isEmpty());

    c.ClickGoDownloadAction();
    // Exactly one page more than at the start was opened. The test stops here if not, since last()
    // would then name some other page.
    ASSERT_EQ(workspace->openedUrls().size(), openedAtStart + 1);
    EXPECT_EQ(workspace->openedUrls().last(), QUrl(Preferences::productPage(*store)));
    // Going to the download does not have to close the window; Not Now has to.
    c.ClickNotNowAction();
    EXPECT_FALSE(c.updateWindow->isVisible());
}

TEST_F(UpdateWindowTest, SameVersionShowsTheUpToDateWindow) {
    // An equal version is not a newer one, so the same number on both sides leads to the other
    // window, and the notes "x" are not announced.
    server.serve(
        QStringLiteral("/version.plist"), "200 OK",
        FixtureServer::versionFile(QString::fromLatin1(clipharbor::kVersion), QStringLiteral("x")));
    AppDelegate &d = start();
    // The count is taken after start(), which opens a page itself, so the last check sees only
    // what the update check opened.
    const qsizetype openedAtStart = workspace->openedUrls().size();
    PRUpdateController &c = checkFromMenu(d);
    EXPECT_FALSE(c.updateWindow->isVisible());
    EXPECT_TRUE(c.noUpdateWindow->isVisible());
    EXPECT_EQ(c.noUpdateText->text(),
              QStringLiteral("ClipHarbor %1 is currently the newest version available.")
                  .arg(QString::fromLatin1(clipharbor::kVersion)));
    c.ClickOkAction();
    EXPECT_FALSE(c.noUpdateWindow->isVisible());
    EXPECT_EQ(workspace->openedUrls().size(), openedAtStart);
}

TEST_F(UpdateWindowTest, FailedCheckIsReportedOnce) {
    // Nothing is served at /version.plist: the server answers 404.
    AppDelegate &d = start();
    PRUpdateController &c = checkFromMenu(d);
    EXPECT_FALSE(c.updateWindow->isVisible());
    EXPECT_FALSE(c.noUpdateWindow->isVisible());
    // The check is already over here. The extra 100 ms let a second report that is still queued
    // arrive, so that one alert really means one.
    QTest::qWait(100);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().message.startsWith(QStringLiteral("Could not check for updates: ")))
        << alerts.first().message.toStdString();
    EXPECT_TRUE(alerts.first().message.contains(QStringLiteral("404")));
    // One request also means that a failed check is not tried again by itself.
    EXPECT_EQ(server.requestCount(QStringLiteral("/version.plist")), 1);
}

TEST_F(UpdateWindowTest, NoCheckAtStart) {
    AppDelegate &d = start();
    // The event loop runs for a while, so a check put off by a short timer would show itself too.
    QTest::qWait(200);
    // The controller is absent until the menu item is used, which is why checkFromMenu() asks for
    // it only after the trigger.
    EXPECT_FALSE(d.updateWindow());
    EXPECT_EQ(server.requestCount(QStringLiteral("/version.plist")), 0);
}
