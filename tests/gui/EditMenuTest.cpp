// The Edit menu and the keyboard: typing undone and redone, Revert, the previous and next file
// with the focus kept in its field, menus opened by their keys, and every toolbar menu's command
// in the menu bar.
#include "tests/gui/GuiFixture.h"

#include "library/MediaList.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

namespace {

// Builds a list entry in memory only; no file is created. For "a.mp3" the path becomes /m/a.mp3.
IKImageItemPtr song(const char *name, const char *title) {
    auto item = std::make_shared<IKImageItem>();
    item->setFileName(QString::fromUtf8(name));
    item->setFilePath(QStringLiteral("/m/") + QString::fromUtf8(name));
    item->setFileTitle(QString::fromUtf8(title));
    return item;
}

// Adds to the shared fixture a window with three songs in the list, and short ways to reach its
// text fields and Edit menu actions.
class EditMenuTest : public GuiFixture {
protected:
    // Starts the application with rows 0 to 2 holding First, Second and Third. The hooks are set
    // before the list is filled, so no player is made and a question about unsaved changes is
    // answered with Discard.
    AppDelegate &shown() {
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        d.hooks.askToSaveChanges = [](const QString &) {
            return AppDelegate::UnsavedAnswer::Discard;
        };
        for (const IKImageItemPtr &item :
             {song("a.mp3", "First"), song("b.mp3", "Second"), song("c.mp3", "Third")})
            d.mediaList().append(item);
        d.mediaList().scheduleRefresh();
        // The refresh is only scheduled above, so the rows have to be waited for before a test can
        // select one.
        waitForTable(d);
        d.ui().mainWindow->show();
        d.ui().mainWindow->activateWindow();
        // Key presses and focus checks depend on the window being active. This is an expectation
        // because a Google Test assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.ui().mainWindow.get()));
        return d;
    }
    QLineEdit *field(AppDelegate &d, const char *outlet) {
        return d.ui().fieldOutlets.value(QString::fromLatin1(outlet));
    }
    // Gives null when the menu or the action is missing, so a caller should check the result
    // before triggering it.
    QAction *action(AppDelegate &d, const char *name) {
        QMenu *edit = d.ui().mainWindow->findChild<QMenu *>(QStringLiteral("editMenu"));
        return edit ? edit->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
    }
};

TEST_F(EditMenuTest, UndoRedoAndRevertWorkOnTheUnsavedTyping) {
    AppDelegate &d = shown();
    d.ui().dragtableView->selectRow(0);
    QLineEdit *title = field(d, "titlelab");
    title->setFocus();
    // Moves the cursor to the end without selecting, so the typing is added to "First" instead of
    // replacing it.
    title->end(false);
    QTest::keyClicks(title, QStringLiteral(" Light"));
    ASSERT_EQ(title->text(), QStringLiteral("First Light"));
    ASSERT_TRUE(d.paneHasEdits());
    // From the menu with the focus elsewhere: the field typed into last.
    d.ui().dragtableView->setFocus();
    ASSERT_NE(action(d, "UndoPaneEditAction"), nullptr);
    action(d, "UndoPaneEditAction")->trigger();
    EXPECT_EQ(title->text(), QStringLiteral("First"));
    // Undo has to reach the pane's edit state as well as the visible text. With the title back to
    // its loaded value, the pane no longer counts as edited.
    EXPECT_EQ(d.mediaPane().editState().audio.title, QStringLiteral("First"));
    EXPECT_FALSE(d.paneHasEdits());
    action(d, "RedoPaneEditAction")->trigger();
    EXPECT_EQ(title->text(), QStringLiteral("First Light"));
    EXPECT_TRUE(d.paneHasEdits());

    // The redo left the title changed, so there are now edits in two fields and Revert must clear
    // both in one step.
    QTest::keyClicks(field(d, "artistlab"), QStringLiteral("Ann"));
    action(d, "RevertPaneEditsAction")->trigger();
    EXPECT_EQ(title->text(), QStringLiteral("First"));
    EXPECT_TRUE(field(d, "artistlab")->text().isEmpty());
    EXPECT_FALSE(d.paneHasEdits());
    EXPECT_FALSE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::Title));
}

TEST_F(EditMenuTest, AltAndCtrlArrowsMoveBetweenFilesKeepingTheFocusInTheField) {
    AppDelegate &d = shown();
    d.ui().dragtableView->selectRow(0);
    QLineEdit *title = field(d, "titlelab");
    title->setFocus();
    // Alt and Ctrl with an arrow do the same thing, so the steps mix them: row 0 to 1 to 2, a
    // further Down that stays on 2, then Up to 1.
    QTest::keyClick(title, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(d.selectedRows(), QList<int>{1});
    EXPECT_EQ(title->text(), QStringLiteral("Second"));
    // The title field is filled with the next song's data but must keep the focus, so the user can
    // go on typing in the same field from file to file.
    EXPECT_EQ(QApplication::focusWidget(), title);
    QTest::keyClick(title, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(d.selectedRows(), QList<int>{2});
    QTest::keyClick(title, Qt::Key_Down, Qt::AltModifier); // the last file stays
    EXPECT_EQ(d.selectedRows(), QList<int>{2});
    QTest::keyClick(title, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(d.selectedRows(), QList<int>{1});
    EXPECT_EQ(title->text(), QStringLiteral("Second"));
    EXPECT_EQ(QApplication::focusWidget(), title);
}

TEST_F(EditMenuTest, MenusOpenByTheirKeysAndHoldEveryToolbarCommand) {
    AppDelegate &d = shown();
    QMenuBar *bar = d.ui().mainMenuBar;
    QStringList titles;
    for (QAction *menu : bar->actions())
        titles << menu->text();
    EXPECT_EQ(titles,
              (QStringList{"&File", "&Edit", "&Metadata", "&Dates", "&Video", "&Photo", "&Help"}));
    d.ui().dragtableView->setFocus();
    QTest::keyClick(d.ui().dragtableView, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), bar->actions().first());
    // Escape is sent twice to leave the menu bar before the focus returns to the table for the
    // Alt+F check.
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    // Alt+F opens the File menu.
    d.ui().dragtableView->setFocus();
    QTest::keyClick(d.ui().dragtableView, Qt::Key_F, Qt::AltModifier);
    // The menu may open a little after the key press, so this looks for it for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return QApplication::activePopupWidget() &&
                   QApplication::activePopupWidget()->objectName() == QStringLiteral("fileMenu");
        },
        2000));
    // Closes whatever opened so that it does not stay up for the rest of the test; the check
    // covers the case where nothing did.
    if (QWidget *popUp = QApplication::activePopupWidget())
        popUp->close();

    // Every command of the Import & Export, Metadata Tools and Dates & Copy buttons.
    QSet<QString> inBar;
    for (QAction *item : bar->findChildren<QAction *>())
        inBar.insert(item->objectName());
    // A menu can show an action that belongs to another object, which the search through the bar's
    // children would miss, so the actions each menu lists are added too.
    for (QMenu *menu : bar->findChildren<QMenu *>())
        for (QAction *item : menu->actions())
            inBar.insert(item->objectName());
    // Commands are matched by object name, not by text, so a menu may word an entry differently
    // from the toolbar. Separators carry no command and are passed over.
    for (QMenu *popUp :
         {d.ui().importandExportMenu, d.ui().extractMetaMenu, d.ui().convertAndCompressMenu})
        for (QAction *item : popUp->actions())
            if (!item->isSeparator())
                EXPECT_TRUE(inBar.contains(item->objectName()))
                    << popUp->objectName().toStdString() << ": " << item->text().toStdString();
}

} // namespace
