/*
 * Runs the controller on a temporary store and swaps its modal hooks for recorders, so that
 * commands run without a dialog waiting for a user. SetUp makes the store and the workspace,
 * start() builds a controller on them and launches it, and TearDown destroys the controller before
 * the store it refers to. The recording hooks read the fixture's answer fields when called, so a
 * test may change an answer after start().
 */
#include "tests/gui/GuiFixture.h"

#include "library/MediaList.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QTest>

void GuiFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    store = std::make_unique<DefaultsStore>(storePath());
    workspace = std::make_shared<RecordingWorkspace>();
}

void GuiFixture::TearDown() {
    delegate.reset();
    store.reset();
}

AppDelegate &GuiFixture::start() {
    // The old controller goes first, so two never work on one store at once; references from an
    // earlier start() dangle from here.
    delegate.reset();
    delegate = std::make_unique<AppDelegate>(*store, workspace);
    AppDelegate &d = *delegate;
    d.hooks.runAlert = [this, &d](const QString &message, const QString &defaultButton,
                                  const QString &alternateButton, const QString &informative) {
        alerts << Alert{message, defaultButton, alternateButton, informative,
                        d.ui().closedButton ? d.ui().closedButton->imageName() : QString()};
        return alertAnswer;
    };
    d.hooks.chooseFolder = [this](QWidget *) { return chosenFolder; };
    d.hooks.popMenu = [this, &d](QMenu *menu, const QPoint &at) {
        QStringList pictures;
        for (const QString &name : watchedButtons)
            if (auto *button = d.ui().mainWindow->findChild<PRButton *>(name))
                pictures << button->imageName();
        menus << PoppedMenu{menu, at, pictures};
    };
    d.hooks.quit = [this] { ++quitCount; };
    d.hooks.choosePaths = [](QWidget *) { return QStringList(); };
    d.hooks.chooseImportFolder = [](QWidget *) { return QString(); };
    d.hooks.chooseFont = [this](QWidget *, const QFont &initial) {
        fontPanelOpenedWith = initial;
        return chosenFont;
    };
    d.hooks.chooseColor = [](QWidget *, const QColor &) { return QColor(); };
    d.hooks.choosePicture = [this](QWidget *) { return chosenPicture; };
    d.launch();
    return d;
}

// The media back end (GStreamer with PulseAudio) keeps allocations alive for the life of the
// process; they are not ours to free.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libpulse\nleak:libgstreamer\nleak:libgst\nleak:libglib\nleak:libgobject\n";
}

void GuiFixture::waitForTable(AppDelegate &d) {
    QTest::qWaitFor(
        [&d] { return d.ui().dragtableView->model()->rowCount() == d.mediaList().size(); }, 10000);
    // After a sort the row count already matches and the wait above ends at once; this one gives
    // the refresh time to bring over the new order.
    QTest::qWait(MediaList::RefreshIntervalMs + 100);
}
