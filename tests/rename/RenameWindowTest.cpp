// The rename window driven as a user would: its two modes, the token pop-ups, refused texts,
// a run on the worker, the records following their files and the status line.
#include "tests/gui/GuiFixture.h"

#include "app/MediaTableModel.h"
#include "platform/NativePath.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Drives the rename window over a real folder of small files and then compares the disk, the
// records, the table and the status line. A run test goes in a fixed order: startWith() makes
// files, records and rows, select() picks rows, ShowRenameWindowAction() opens the window, a click
// starts the worker, and waitForRename() must return before any result is checked. The records
// held here are the same objects the media list holds, so changes made by the application show up
// in them directly. Row, name and record share one index throughout.
class RenameWindowTest : public GuiFixture {
protected:
    // Makes one file and one record per name, in the order given, so names[i], records[i] and
    // table row i belong together. An empty list still makes the media folder, which suits a test
    // that adds its own file.
    AppDelegate &startWith(const QStringList &names) {
        AppDelegate &d = start();
        media = dir.filePath(QStringLiteral("media"));
        QDir().mkpath(media);
        for (const QString &name : names) {
            const QString path = media + u'/' + name;
            QFile file(path);
            // EXPECT and not ASSERT: the fatal macros return without a value, which a function
            // returning a reference cannot do.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file holds its own first name as content, so a file can still be told from
            // another after it has moved. The undo test reads this back.
            file.write(name.toUtf8());
            auto record = std::make_shared<IKImageItem>();
            record->setFilePath(path);
            record->setFileName(name);
            record->setFileType(QStringLiteral("Movie"));
            records << record;
            d.mediaList().append(record);
        }
        // The table model is brought up to date before returning, since select() asks it for row
        // indexes right afterwards.
        d.mediaList().scheduleRefresh();
        d.mediaTableModel()->syncNow();
        return d;
    }

    // Replaces the selection and does not add to it. The Rows flag widens each index in column 0
    // to its whole row, as a click in a row-selecting table would.
    void select(AppDelegate &d, std::initializer_list<int> rows) {
        QItemSelectionModel *selection = d.ui().dragtableView->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(d.mediaTableModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Setting the text from code does not make a combo box emit activated(), which Qt keeps for a
    // user's choice, so the signal is sent by hand. The item has to be in the list: in a pop-up
    // that cannot be edited an unknown text leaves the old index, and that one would be announced.
    static void pick(QComboBox *popUp, const QString &item) {
        popUp->setCurrentText(item);
        emit popUp->activated(popUp->currentIndex());
    }

    // Types through key events, so the field also emits textEdited(), which setText() would not.
    // An empty text sends no keys and just leaves the field cleared.
    static void typeInto(QLineEdit *field, const QString &text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Looks a button up by its object name below the rename window. The result is null if the name
    // is not found, so it has to match exactly.
    static QPushButton *button(AppDelegate &d, const char *name) {
        return d.ui().renameWindow->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Runs the main thread's events until the worker's last result has come back.
    static void waitForRename(AppDelegate &d) {
        // Gives up after 60 seconds, so a worker that hangs fails the test and does not block the
        // whole run.
        QElapsedTimer waited;
        waited.start();
        while (d.isRenaming() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A fatal failure here leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_FALSE(d.isRenaming());
    }

    // Full path of the media folder, without a slash at the end; the tests append "/name"
    // themselves.
    QString media;
    QList<IKImageItemPtr> records;
};

} // namespace

TEST_F(RenameWindowTest, TheRenameMenuItemsAreEnabledAndOpenTheWindow) {
    AppDelegate &d = start();
    // Both actions carry the same object name, so findChildren() is needed to reach the second one
    // as well.
    const auto items =
        d.ui().mainWindow->findChildren<QAction *>(QStringLiteral("ShowRenameWindowAction"));
    // Fatal, because first() below must not be called on an empty list.
    ASSERT_EQ(items.size(), 2); // the Metadata menu and the Metadata Tools pop-up
    for (QAction *item : items)
        EXPECT_TRUE(item->isEnabled());
    items.first()->trigger();
    EXPECT_TRUE(d.ui().renameWindow->isVisible());
    EXPECT_TRUE(d.ui().customerFileNameBtn->isChecked());
}

TEST_F(RenameWindowTest, CustomTextRunRenamesTheSelectedFilesAndTheRecordsFollow) {
    AppDelegate &d = startWith({"a.mov", "b.mp4", "c.MOV"});
    // Row 1 is left out between the two chosen rows, so a number counted by row would give c.MOV 3
    // where 2 is expected.
    select(d, {0, 2});
    d.ShowRenameWindowAction();
    ASSERT_TRUE(d.ui().renameWindow->isVisible());
    EXPECT_TRUE(d.ui().customerFileNameBtn->isChecked());
    EXPECT_TRUE(d.ui().customNamelab->isEnabled());
    EXPECT_FALSE(d.ui().filenameFormatstrlab->isEnabled());
    EXPECT_FALSE(d.ui().addTagsButton->isEnabled());
    // The text starts as the first selected file's name.
    EXPECT_EQ(d.ui().customNamelab->text(), QStringLiteral("a"));

    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    // Turns numbering on: the number has six digits and follows the text directly, so "Trip" gives
    // Trip000001 for the first file. The extension keeps its own case, .mov or .MOV.
    d.ui().checkStartNumber->click();
    auto *example = d.ui().renameWindow->findChild<QLabel *>(QStringLiteral("renamePreview"));
    ASSERT_TRUE(example);
    EXPECT_TRUE(example->text().contains(QStringLiteral("a.mov \u2192 Trip000001.mov")))
        << example->text().toStdString();
    // The example follows the selection while the window is open.
    select(d, {2});
    EXPECT_TRUE(example->text().contains(QStringLiteral("c.MOV \u2192 Trip000001.MOV")))
        << example->text().toStdString();
    // Both rows are chosen again, since the selection at the time of the click decides what is
    // renamed.
    select(d, {0, 2});
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    // The window hides with the click itself, before the worker's results are awaited.
    EXPECT_FALSE(d.ui().renameWindow->isVisible());
    waitForRename(d);

    // Unselected rows do not advance the number; path and name change together.
    EXPECT_EQ(records[0]->filePath(), media + QStringLiteral("/Trip000001.mov"));
    EXPECT_EQ(records[0]->fileName(), QStringLiteral("Trip000001.mov"));
    EXPECT_EQ(records[2]->filePath(), media + QStringLiteral("/Trip000002.MOV"));
    EXPECT_EQ(records[2]->fileName(), QStringLiteral("Trip000002.MOV"));
    EXPECT_EQ(records[1]->filePath(), media + QStringLiteral("/b.mp4"));
    EXPECT_TRUE(QFileInfo::exists(records[0]->filePath()));
    EXPECT_TRUE(QFileInfo::exists(records[2]->filePath()));
    // Asks the model as the view does, so a row that still shows the old name is caught even when
    // the record is right.
    EXPECT_EQ(
        d.mediaTableModel()->data(d.mediaTableModel()->index(0, 0), Qt::DisplayRole).toString(),
        QStringLiteral("Trip000001.mov"));
    EXPECT_TRUE(d.ui().statuslab->text().startsWith(QStringLiteral("Renamed 2 files")))
        << d.ui().statuslab->text().toStdString();
    // One reveal for the whole run, not one per file, and it points at the first renamed file
    // under its new path. The root folder is the storage location although the files stayed in the
    // media folder.
    ASSERT_EQ(workspace->reveals().size(), 1);
    EXPECT_EQ(workspace->reveals()[0].path, records[0]->filePath());
    EXPECT_EQ(workspace->reveals()[0].rootFolder, d.storageLocation());
}

TEST_F(RenameWindowTest, RefusedTextsShowAnAlertAndKeepTheWindowOpen) {
    AppDelegate &d = startWith({"a.mov"});
    select(d, {0});
    d.ShowRenameWindowAction();
    // One text that would lead out of the folder and one that is empty; both must end in the same
    // message.
    for (const QString &text : {QStringLiteral("../x"), QString()}) {
        // Emptied for each text, so the count of one below belongs to this click alone.
        alerts.clear();
        typeInto(d.ui().customNamelab, text);
        QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
        ASSERT_EQ(alerts.size(), 1) << text.toStdString();
        EXPECT_EQ(alerts[0].message, QStringLiteral("Please enter a valid file name."));
        EXPECT_EQ(alerts[0].defaultButton, QStringLiteral(" Ok "));
        EXPECT_TRUE(d.ui().renameWindow->isVisible());
        // No run was started, so there is nothing to wait for before the files are checked.
        EXPECT_FALSE(d.isRenaming());
    }
    EXPECT_EQ(records[0]->filePath(), media + QStringLiteral("/a.mov"));
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/a.mov")));
}

TEST_F(RenameWindowTest, ThePreviewIsThePlanOfEverySelectedFile) {
    AppDelegate &d = startWith({"a.mov", "b.mp4", "Trip.mov", "c.MOV"});
    // Trip.mov is row 2 and stays unselected: it takes part only as a file that already holds the
    // wanted name.
    select(d, {0, 1, 3});
    d.ShowRenameWindowAction();
    auto *preview = d.ui().renameWindow->findChild<QLabel *>(QStringLiteral("renamePreview"));
    ASSERT_TRUE(preview);
    // Custom text: the first file's name is taken by a file of the folder.
    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    // Only a.mov collides: it wants Trip.mov, which exists, and falls back to Trip 2.mov. b.mp4
    // and c.MOV want Trip.mp4 and Trip.MOV, which differ from the taken name, so they need no
    // number.
    EXPECT_EQ(preview->text(), QStringLiteral("3 files selected:\n"
                                              "a.mov \u2192 Trip 2.mov (Trip.mov is taken)\n"
                                              "b.mp4 \u2192 Trip.mp4\n"
                                              "c.MOV \u2192 Trip.MOV"))
        << preview->text().toStdString();

    // The default template keeps each name, so each file goes to the storage location: the
    // preview says so rather than "a.mov \u2192 a.mov".
    QTest::mouseClick(d.ui().metaFileNameBtn, Qt::LeftButton);
    const QString storage = d.storageLocation();
    const QString note = QStringLiteral(" in %1 (the name does not change, so it goes to the "
                                        "storage location)")
                             .arg(storage);
    // The numbers go by place among the selected files, not by row: c.MOV is the third selected
    // file and gets 3, though it is the fourth row of the table.
    EXPECT_EQ(preview->text(), QStringLiteral("3 files selected:\n") +
                                   QStringLiteral("a.mov \u2192 a 1.mov") + note + u'\n' +
                                   QStringLiteral("b.mp4 \u2192 b 2.mp4") + note + u'\n' +
                                   QStringLiteral("c.MOV \u2192 c 3.MOV") + note)
        << preview->text().toStdString();
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    waitForRename(d);
    // The run has to land where the preview said, so the records now point into the storage
    // location and no longer into the media folder.
    EXPECT_EQ(records[0]->filePath(), storage + QStringLiteral("/a 1.mov"));
    EXPECT_EQ(records[3]->filePath(), storage + QStringLiteral("/c 3.MOV"));
}

TEST_F(RenameWindowTest, AFileWhoseNameIsNotUtf8IsRenamedAndItsRowFollows) {
    AppDelegate &d = startWith({});
    // The file as a drop gives it: a stand-in path for the name's bytes.
    const QByteArray raw = QFile::encodeName(media) + "/caf\xe9.mov";
    {
        QFile file(media + QStringLiteral("/plain"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // QFile takes its names as QString and cannot create this one. The file is therefore made
    // under a plain name and given its raw bytes by the system call; the block above has closed it
    // by then.
    ASSERT_EQ(
        ::rename(QFile::encodeName(media + QStringLiteral("/plain")).constData(), raw.constData()),
        0);
    auto record = std::make_shared<IKImageItem>();
    // The record is built by hand because startWith() takes names as QString. NativePath turns the
    // bytes into a path text the record can hold, and the shown name is cut from that text.
    record->setFilePath(NativePath::fromNative(raw));
    record->setFileName(QFileInfo(record->filePath()).fileName());
    record->setFileType(QStringLiteral("Movie"));
    records << record;
    d.mediaList().append(record);
    d.mediaTableModel()->syncNow();
    select(d, {0});
    d.ShowRenameWindowAction();
    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    waitForRename(d);
    // The real file moved in its own folder, and the row points at it there.
    EXPECT_EQ(record->filePath(), media + QStringLiteral("/Trip.mov"));
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/Trip.mov")));
    // The old name is tested by its raw bytes, as the system knows it; a result other than 0 means
    // nothing can be found there.
    EXPECT_NE(::access(raw.constData(), F_OK), 0);
}

TEST_F(RenameWindowTest, MetadataModeBuildsTheTemplateFromThePopUps) {
    AppDelegate &d = startWith({"a.mov"});
    // The title contains the word "Artist" while the artist is "Mara", so replacing bare words
    // would show up later as "Mara Talk".
    records[0]->setFileTitle(QStringLiteral("Artist Talk"));
    records[0]->setFileArist(QStringLiteral("Mara"));
    select(d, {0});
    d.ShowRenameWindowAction();
    QTest::mouseClick(d.ui().metaFileNameBtn, Qt::LeftButton);
    EXPECT_TRUE(d.ui().metaFileNameBtn->isChecked());
    EXPECT_FALSE(d.renamesWithCustomText());
    EXPECT_FALSE(d.ui().customNamelab->isEnabled());
    EXPECT_FALSE(d.ui().checkStartNumber->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{
             d.ui().addTagsButton, d.ui().tagpostionButton, d.ui().filenameFormatstrlab,
             d.ui().keepFileNameBtn, d.ui().replaceInvaidStrBtn, d.ui().seqNumBtn})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The date format rests until the template holds a date token; it comes on below, once {Camera
    // Date} is inserted.
    EXPECT_FALSE(d.ui().renameDateFormatBtn->isEnabled());
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QStringLiteral("{Existing File Name}"));

    // The position is only set here and takes effect with the next pick: "end" puts {Title} after
    // the existing token, "beginning" puts {Camera Date} before it, each with one space between.
    d.ui().tagpostionButton->setCurrentText(QStringLiteral("the end of filename"));
    pick(d.ui().addTagsButton, QStringLiteral("Title"));
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QStringLiteral("{Existing File Name} {Title}"));
    // The pop-up goes back to its prompt after a pick, so it never shows the last tag as if it
    // were a setting.
    EXPECT_EQ(d.ui().addTagsButton->currentText(), QStringLiteral("Insert media metadata tag(s)"));
    d.ui().tagpostionButton->setCurrentText(QStringLiteral("the beginning of filename"));
    pick(d.ui().addTagsButton, QStringLiteral("Camera Date"));
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(),
              QStringLiteral("{Camera Date} {Existing File Name} {Title}"));
    EXPECT_TRUE(d.ui().renameDateFormatBtn->isEnabled());

    // Switching the box off empties the whole template, picked tags included, so the next pick
    // stands alone without a leading space. Switching it on again replaces {Artist} with the
    // default template and does not add to it.
    d.ui().keepFileNameBtn->click();
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QString());
    pick(d.ui().addTagsButton, QStringLiteral("Artist"));
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QStringLiteral("{Artist}"));
    d.ui().keepFileNameBtn->click();
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QStringLiteral("{Existing File Name}"));

    // The bare word Artist in a title is not a token.
    typeInto(d.ui().filenameFormatstrlab, QStringLiteral("{Title}"));
    // The number is joined to the finished name without a space: "Artist Talk" and 000001 give
    // Artist Talk000001.mov. The typed template has no file name token, so "a" is gone.
    d.ui().seqNumBtn->click();
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    waitForRename(d);
    EXPECT_EQ(records[0]->fileName(), QStringLiteral("Artist Talk000001.mov"));
    EXPECT_EQ(records[0]->filePath(), media + QStringLiteral("/Artist Talk000001.mov"));
    // The end of a run puts the default template back.
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QStringLiteral("{Existing File Name}"));
    EXPECT_TRUE(d.ui().keepFileNameBtn->isChecked());

    // Back in custom-text mode the metadata controls rest again.
    d.ShowRenameWindowAction();
    EXPECT_TRUE(d.ui().customerFileNameBtn->isChecked());
    EXPECT_FALSE(d.ui().seqNumBtn->isChecked());
    EXPECT_FALSE(d.ui().renameDateFormatBtn->isEnabled());
    EXPECT_EQ(d.ui().renameDateFormatBtn->currentText(),
              QStringLiteral("Please Choose Date format"));
}

TEST_F(RenameWindowTest, FailuresAreCountedInTheStatusLineAndTheRecordStays) {
    // Both fallback names are prepared: the first selected file falls back to number 2 and the
    // second to number 3, and only the first of these is taken.
    AppDelegate &d = startWith({"a.mov", "Trip.mov", "Trip 2.mov", "b.mov"});
    select(d, {0, 3});
    d.ShowRenameWindowAction();
    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    waitForRename(d);
    // a.mov finds Trip.mov and Trip 2.mov taken; b.mov (the second) becomes Trip 3.mov.
    EXPECT_EQ(records[0]->filePath(), media + QStringLiteral("/a.mov"));
    EXPECT_EQ(records[0]->fileName(), QStringLiteral("a.mov"));
    EXPECT_EQ(records[3]->fileName(), QStringLiteral("Trip 3.mov"));
    // Only the start is compared, since more text follows the counts, among it the offer to show
    // the failures.
    EXPECT_TRUE(
        d.ui().statuslab->text().startsWith(QStringLiteral("1 of 2 renamed \u2014 1 failed")))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("show failures")));
}

TEST_F(RenameWindowTest, CancelPutsTheDefaultTemplateBackAndHides) {
    AppDelegate &d = startWith({"a.mov"});
    // Opened without a selection: cancelling needs no chosen file and starts no run, so there is
    // nothing to wait for.
    d.ShowRenameWindowAction();
    QTest::mouseClick(d.ui().metaFileNameBtn, Qt::LeftButton);
    typeInto(d.ui().filenameFormatstrlab, QStringLiteral("{Title}"));
    QTest::mouseClick(button(d, "renameCancelButton"), Qt::LeftButton);
    EXPECT_FALSE(d.ui().renameWindow->isVisible());
    EXPECT_EQ(d.ui().filenameFormatstrlab->text(), QStringLiteral("{Existing File Name}"));
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/a.mov")));
}

TEST_F(RenameWindowTest, NoSelectionRenamesNothing) {
    AppDelegate &d = startWith({"a.mov"});
    d.ShowRenameWindowAction();
    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    // The action is called directly, not through the button. Unlike a refused text, an empty
    // selection closes the window and is reported in the status line.
    d.SaveChangesRenameWindowAction();
    EXPECT_FALSE(d.isRenaming());
    EXPECT_FALSE(d.ui().renameWindow->isVisible());
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/a.mov")));
    EXPECT_EQ(d.ui().statuslab->text(), QStringLiteral("No item has been selected"));
}

TEST_F(RenameWindowTest, ClosingDuringARunStopsTheWorkerAndLosesNoFile) {
    QStringList names;
    // Padded to three digits, clip000.mov to clip299.mov. So many files make it likely that the
    // worker is still busy when the controller goes.
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("clip%1.mov").arg(i, 3, 10, QLatin1Char('0'));
    AppDelegate &d = startWith(names);
    d.ui().dragtableView->selectAll();
    d.ShowRenameWindowAction();
    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    d.ui().checkStartNumber->click();
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    // No events have run since the click, so the worker's last result cannot have arrived yet and
    // the run still counts as open, however fast the worker is.
    EXPECT_TRUE(d.isRenaming());
    // The controller goes while its worker may still be renaming: the worker stops and is
    // joined; every file is under its old name or its new one.
    delegate.reset();
    const QStringList left = QDir(media).entryList(QDir::Files);
    // The count shows a file that was lost or overwritten, and the prefixes below show one left
    // under a stray name. How many files were already renamed is left open, as it depends on
    // timing.
    EXPECT_EQ(left.size(), 300);
    for (const QString &name : left)
        EXPECT_TRUE(name.startsWith(u"clip") || name.startsWith(u"Trip")) << name.toStdString();
}

// Edit > Undo Last Rename moves the files back; a file that took an old name meanwhile is never
// replaced, and its mover is listed as not moved back.
TEST_F(RenameWindowTest, UndoLastRenameMovesTheFilesBackWithoutReplacing) {
    AppDelegate &d = startWith({"a.mov", "b.mp4"});
    QAction *undo = d.ui().mainWindow->findChild<QAction *>(QStringLiteral("UndoLastRenameAction"));
    ASSERT_NE(undo, nullptr);
    // Triggered before any rename has happened: the action answers in the status line and has
    // nothing to move.
    undo->trigger();
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("No rename to undo")));

    select(d, {0, 1});
    d.ShowRenameWindowAction();
    typeInto(d.ui().customNamelab, QStringLiteral("Trip"));
    d.ui().checkStartNumber->click();
    QTest::mouseClick(button(d, "renameButton"), Qt::LeftButton);
    waitForRename(d);
    ASSERT_EQ(records[0]->fileName(), QStringLiteral("Trip000001.mov"));
    // Another file takes b.mp4's old name before the undo.
    QFile taker(media + QStringLiteral("/b.mp4"));
    // The new content differs from the "b.mp4" that startWith() wrote, so the later read can tell
    // which of the two files holds the name.
    ASSERT_TRUE(taker.open(QIODevice::WriteOnly));
    taker.write("someone else's");
    // Closed before the undo, so the bytes are on disk when the name is found taken.
    taker.close();

    // Undo is finished when trigger() returns: the results are checked at once, without
    // waitForRename().
    undo->trigger();
    EXPECT_EQ(records[0]->filePath(), media + QStringLiteral("/a.mov"));
    EXPECT_EQ(records[0]->fileName(), QStringLiteral("a.mov"));
    QFile back(media + QStringLiteral("/a.mov"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("a.mov"));
    // The file that took the name is left as it was, and the renamed one stays where it is.
    QFile kept(media + QStringLiteral("/b.mp4"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's"));
    EXPECT_EQ(records[1]->fileName(), QStringLiteral("Trip000002.mp4"));
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/Trip000002.mp4")));
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("1 of 2")))
        << d.ui().statuslab->text().toStdString();
    // One undo per rename.
    undo->trigger();
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("No rename to undo")));
}
