// The exit confirmation, the support mail, about, the progress indicator and the command
// registry behind the menus.
#include "tests/gui/GuiFixture.h"

#include "library/Preferences.h"
#include "platform/NotificationCenter.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <QUrlQuery>

using WindowActionsTest = GuiFixture;

// Drives the application delegate through its widgets and commands and reads the outcome from what
// the fixture records. Each test calls start() to get the delegate, then clicks, posts a
// notification or calls a command. alertAnswer must be set before the action that raises the
// alert, since it is the reply given to it; alerts, quitCount and the workspace's opened URLs then
// show what happened. Settings that matter at startup go into the store before start().
TEST_F(WindowActionsTest, CancelInTheExitAlertKeepsRunningAndRestoresTheClosePicture) {
    AppDelegate &d = start();
    alertAnswer = false;
    QTest::mouseClick(d.ui().closedButton, Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Are you sure you want to Exit ?"));
    EXPECT_EQ(alerts[0].defaultButton, QStringLiteral(" Exit "));
    EXPECT_EQ(alerts[0].alternateButton, QStringLiteral("Cancel"));
    EXPECT_EQ(alerts[0].informative, QString());
    // Recorded while the alert is up, when the button still shows its pressed picture. The last
    // check of the test reads the button after Cancel, when the normal picture has to be back.
    EXPECT_EQ(alerts[0].closeButtonPicture, QStringLiteral("Close_Down.png"));
    EXPECT_EQ(quitCount, 0);
    EXPECT_EQ(d.ui().closedButton->imageName(), QStringLiteral("Close_Nom.png"));
}

TEST_F(WindowActionsTest, ExitInTheAlertQuits) {
    AppDelegate &d = start();
    alertAnswer = true;
    // Posts the notification with the close button as its sender, so the handler is reached
    // without any mouse event.
    NotificationCenter::defaultCenter().post(QStringLiteral("MyClosebuttonMouseDown"),
                                             d.ui().closedButton);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(quitCount, 1);
}

TEST_F(WindowActionsTest, CloseNotificationFromAnotherButtonIsIgnored) {
    AppDelegate &d = start();
    // The name is the one the close button uses and only the sender differs, so a handler that
    // looked at the name alone would raise the alert here.
    NotificationCenter::defaultCenter().post(QStringLiteral("MyClosebuttonMouseDown"),
                                             d.ui().minButton);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(WindowActionsTest, ClosingTheWindowOtherwiseQuitsWithoutAsking) {
    AppDelegate &d = start();
    d.ui().mainWindow->show();
    // This goes through the window's own close event, not the button, so no alert may come up and
    // quitting is counted once.
    d.ui().mainWindow->close();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(quitCount, 1);
}

TEST_F(WindowActionsTest, SupportMailCarriesTheProductNameAsSubject) {
    AppDelegate &d = start();
    // Counting from the present size keeps the check independent of any URL opened during start().
    const int before = workspace->openedUrls().size();
    d.CLICkSupport();
    ASSERT_EQ(workspace->openedUrls().size(), before + 1);
    const QUrl mail = workspace->openedUrls().last();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QString::fromLatin1(Preferences::DefaultSupportAddress));
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("SUBJECT"), QUrl::FullyDecoded),
              QStringLiteral("ClipHarbor"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded),
              QStringLiteral("ClipHarbor Feedback"));
    // The decoded values above can't show how the space was written. Mail programs take a plus
    // sign in a mailto URL literally, so the space has to travel as %20.
    EXPECT_TRUE(mail.toEncoded().contains("BODY=ClipHarbor%20Feedback"));
}

TEST_F(WindowActionsTest, ThePanesMapsOpenTheWebMapThroughTheWindowsWorkspace) {
    AppDelegate &d = start();
    // Both map views are tried, because each needs its own connection to the window's workspace.
    // The opened URL is compared with the one the same view builds for its region.
    for (MapView *map : {d.ui().mediaMapView, d.ui().currentlocalMapView}) {
        map->setRegion(48.8584, 2.2945, 0.1, 0.2);
        const int before = workspace->openedUrls().size();
        map->openInWebMap();
        ASSERT_EQ(workspace->openedUrls().size(), before + 1) << map->objectName().toStdString();
        EXPECT_EQ(workspace->openedUrls().last(), map->webMapUrl());
    }
}

TEST_F(WindowActionsTest, SupportAddressComesFromTheSettingsAndValuesAreEscaped) {
    store->setValue(QStringLiteral("supportAddress"), QStringLiteral("help@example.org"));
    AppDelegate &d = start();
    d.CLICkSupport();
    EXPECT_EQ(workspace->openedUrls().last().path(), QStringLiteral("help@example.org"));

    // An ampersand separates query items, so an unescaped subject would be cut to "Q" and the rest
    // read as another item. Decoding must give the whole text back.
    const QUrl url = AppDelegate::supportMailUrl(
        QStringLiteral("a@b.c"), QStringLiteral("Q&A = ü?"), QStringLiteral("line"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("SUBJECT"), QUrl::FullyDecoded),
              QStringLiteral("Q&A = ü?"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded),
              QStringLiteral("line"));
}

TEST_F(WindowActionsTest, AboutShowsItsWindowOnce) {
    AppDelegate &d = start();
    d.ClickAbout();
    EXPECT_TRUE(d.ui().aboutWindow->isVisible());
    // A second call must leave the window open, not toggle it away.
    d.ClickAbout();
    EXPECT_TRUE(d.ui().aboutWindow->isVisible());
}

TEST_F(WindowActionsTest, CameraProgressShowsAndHides) {
    AppDelegate &d = start();
    // isVisible() is true only when the parents are shown too, so without this line the first
    // check would fail however the indicator behaves.
    d.ui().mainWindow->show();
    d.startProgreess();
    EXPECT_TRUE(d.ui().camerataskProgressor->isVisible());
    d.endProgress();
    EXPECT_FALSE(d.ui().camerataskProgressor->isVisible());
}

TEST_F(WindowActionsTest, MenuItemsRunTheirCommandWithTheItemAndMissingCommandsAreDisabled) {
    AppDelegate &d = start();
    QList<QString> titles;
    // The handler notes the data of the action it is given, which tells apart items that share one
    // command. It holds titles by reference, so it may only run while this test is active.
    d.registerCommand(QStringLiteral("CompressSelectedMediaFileAction"),
                      [&](QAction *sender) { titles << sender->data().toString(); });
    QAction *medium = nullptr;
    QAction *gif = nullptr;
    for (QAction *a : d.ui().videoCompressMenu->actions())
        if (a->data().toString() == QLatin1String("Medium video quality"))
            medium = a;
    for (QAction *a : d.ui().VideoConvertMenu->actions())
        if (a->objectName() == QLatin1String("ConvertSelectedMediaFileToGIFAction"))
            gif = a;
    ASSERT_TRUE(medium && gif);
    EXPECT_TRUE(medium->isEnabled());
    EXPECT_TRUE(gif->isEnabled());
    medium->trigger();
    EXPECT_EQ(titles, QList<QString>{QStringLiteral("Medium video quality")});
    // A command this build does not have: its items are disabled, and running it says so.
    const QString missing = QStringLiteral("NoSuchCommandInThisBuild");
    ASSERT_FALSE(d.hasCommand(missing));
    d.runCommand(missing);
    EXPECT_FALSE(d.ui().statuslab->text().isEmpty());
    // Looks at every named action under the main window, leaving out submenu entries and the iOS
    // mode item. An object name doubles as the command name, so a name without a registered
    // command must belong to a disabled item.
    for (QAction *a : d.ui().mainWindow->findChildren<QAction *>()) {
        if (!a->objectName().isEmpty() && !a->menu() && a != d.ui().changtoiOSmodemenu &&
            !d.hasCommand(a->objectName())) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
}

TEST_F(WindowActionsTest, MainMenuBarHoldsTheUsualCommandsWithShortcuts) {
    AppDelegate &d = start();
    struct Case {
        const char *command;
        QKeySequence key;
    };
    const Case cases[] = {
        {"ClickImportPhotosAction", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"SaveMeidaFileChangesAction", QKeySequence(QStringLiteral("Ctrl+S"))},
        {"RemoveMediaFileAction", QKeySequence(QStringLiteral("Del"))},
        {"ShowPreferenceSetting", QKeySequence(QStringLiteral("Ctrl+,"))},
        {"CloseTheMainWindow", QKeySequence(QStringLiteral("Ctrl+Q"))},
    };
    for (const Case &c : cases) {
        QAction *found = nullptr;
        // Relies on each entry of the bar having a submenu, as menu() is used directly. If a
        // command occurs twice, the later item is the one checked.
        for (QAction *menu : d.ui().mainMenuBar->actions())
            for (QAction *a : menu->menu()->actions())
                if (a->objectName() == QLatin1String(c.command))
                    found = a;
        ASSERT_NE(found, nullptr) << c.command;
        // Compared as text so that a failure prints both key sequences in readable form.
        EXPECT_EQ(found->shortcut().toString().toStdString(), c.key.toString().toStdString())
            << c.command;
    }
}
