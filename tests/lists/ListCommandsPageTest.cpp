// The media list's metadata list and artwork commands on the offscreen platform: the menu items
// are there and enabled, the exports write the selection's list (all fields or the chosen ones)
// and pictures, and the reload writes copies of the selected files and ends with its counts.
#include "tests/gui/GuiFixture.h"

#include "app/BatchStatus.h"
#include "app/MediaTableModel.h"
#include "library/MediaList.h"
#include "metadata/lists/CsvTable.h"
#include "platform/plist/PropertyList.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

// Runs the media list's export and reload commands in a started application that holds one
// generated MP3 and one generated MOV, and checks what lands in the storage folder. SetUp makes
// the two files, open() imports them, and the commands then run through runCommand or a menu
// action. The hooks chooseListFields and chooseList answer in place of a user, so a test sets them
// before the command that asks. Results are read back from disk through stored(), and from the
// status label and the batch status.
class ListCommandsPage : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // the tools reports a skip and not a failure.
        if (!testsupport::haveTool(QStringLiteral("ffmpeg")) ||
            !testsupport::haveTool(QStringLiteral("ffprobe")))
            GTEST_SKIP() << "needs ffmpeg and ffprobe";
        // The sources get a folder of their own, apart from the "store" folder that open() sets,
        // so a song.mp3 found in storage is a written copy and not the source itself.
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        song = dir.filePath(QStringLiteral("in/song.mp3"));
        clip = dir.filePath(QStringLiteral("in/clip.mov"));
        ASSERT_TRUE(writertest::makeMedia(song, {QStringLiteral("title=Song")}));
        ASSERT_TRUE(writertest::makeMedia(clip, {QStringLiteral("title=Clip")}));
    }
    // Sets the storage path before start(), and the hooks before the import, so that both are in
    // place when the files come in.
    AppDelegate &open() {
        store->setValue(QStringLiteral("storagePath"), dir.filePath(QStringLiteral("store")));
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        d.hooks.videoThumbnails = false;
        d.ui().mainWindow->show();
        d.importPaths({song, clip});
        d.mediaList().waitForImports();
        // qWait keeps the event loop running slightly longer than one refresh interval, so a timer
        // due within it can fire before the test touches the table.
        QTest::qWait(MediaList::RefreshIntervalMs + 100);
        return d;
    }
    // Only composes the path and does not look for the file, which lets the tests use it for files
    // that must be absent too.
    QString stored(const QString &name) const {
        return QDir(delegate->storageLocation()).filePath(name);
    }
    // A list that does not read gives an empty map and no error, so the caller's check on keys or
    // size is what shows it. Only metadata.plist is read; a list saved beside it needs its own
    // name.
    QVariantMap storedList() const {
        return plist::readFile(stored(QStringLiteral("metadata.plist")))
            .value_or(QVariant())
            .toMap();
    }
    // Full paths of the two sources, compared later with the paths that failures and table rows
    // report.
    QString song, clip;
};

TEST_F(ListCommandsPage, EveryCommandIsThereAndEnabled) {
    AppDelegate &d = open();
    // The spelling of these names is part of the lookup, so "Wokr" has to stay as it is here
    // unless the commands are renamed with it.
    for (const char *command :
         {"ExportAllArtWokrmetadataAction", "ExportSelectedArtWokrmetadataAction",
          "ExportSelectedItemSelectedmetadataAction", "ExportSelectedItemAllmetadataAction",
          "ExportSelectedItemsAllMetadataToTable", "ExportSelectedItemsChosenMetadataToTable",
          "ExportSelectedItemsMetadataAction", "ReloadMetaDataPlistAction"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(d.hasCommand(QLatin1String(command)));
        // The command's name is also the action's object name, and several actions may carry it.
        // The loop below would pass on an empty result, hence the check before it.
        const auto actions = d.ui().mainWindow->findChildren<QAction *>(QLatin1String(command));
        EXPECT_FALSE(actions.isEmpty());
        for (QAction *action : actions)
            EXPECT_TRUE(action->isEnabled());
    }
}

TEST_F(ListCommandsPage, ExportsWriteTheSelectionsListAndPictures) {
    AppDelegate &d = open();
    d.ui().dragtableView->selectAll();
    d.runCommand(QStringLiteral("ExportSelectedItemAllmetadataAction"));
    QVariantMap list = storedList();
    // QVariantMap keeps its keys sorted, so the clip comes first although the song was imported
    // first.
    EXPECT_EQ(list.keys(), (QStringList{QStringLiteral("clip"), QStringLiteral("song")}));
    EXPECT_EQ(list.value(QStringLiteral("song")).toMap().value(QStringLiteral("Title")).toString(),
              u"Song");
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), stored(QStringLiteral("metadata.plist")));

    // The chosen fields only; a cancelled chooser writes nothing.
    QStringList offered;
    // Runs while the command runs and keeps the offered keys for the check below. An optional that
    // holds a list is an accepted choice.
    d.hooks.chooseListFields = [&](QWidget *, const QStringList &keys) {
        offered = keys;
        return std::optional<QStringList>(QStringList{QStringLiteral("Title")});
    };
    d.runCommand(QStringLiteral("ExportSelectedItemSelectedmetadataAction"));
    // The offer covers both kinds in the selection: Camera Date belongs to a video's entry and
    // Track Number to an audio file's.
    EXPECT_TRUE(offered.contains(u"Camera Date"_qs) && offered.contains(u"Track Number"_qs));
    // The earlier list is kept (the window keeps earlier results unless told otherwise).
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), stored(QStringLiteral("metadata 2.plist")));
    list = plist::readFile(stored(QStringLiteral("metadata 2.plist"))).value_or(QVariant()).toMap();
    EXPECT_EQ(list.value(QStringLiteral("clip")).toMap().keys(), QStringList{u"Title"_qs});
    // An empty optional is the cancelled answer. With two lists already in storage, a third would
    // have been named "metadata 3.plist", so that is the name that must not appear.
    d.hooks.chooseListFields = [](QWidget *, const QStringList &) {
        return std::optional<QStringList>();
    };
    d.runCommand(QStringLiteral("ExportSelectedItemSelectedmetadataAction"));
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("metadata 3.plist"))));

    // Neither file has artwork: both are counted as skipped, nothing is written.
    d.runCommand(QStringLiteral("ExportAllArtWokrmetadataAction"));
    EXPECT_TRUE(d.ui().statuslab->text().contains(u"2 files skipped: no artwork"))
        << d.ui().statuslab->text().toStdString();
}

TEST_F(ListCommandsPage, OneExportTakesTheSelectedRowsAndOneEveryItem) {
    AppDelegate &d = open();
    d.ui().dragtableView->selectRow(0);
    // An entry's key is the file name without its last suffix, which is what completeBaseName
    // gives.
    const QString first = QFileInfo(d.mediaList().at(0)->fileName()).completeBaseName();
    // A failed ASSERT inside the lambda leaves only the lambda. It keeps first() from being called
    // on an empty list, but the test itself goes on.
    const auto triggerMenuItem = [&](const char *command) {
        const auto actions = d.ui().mainWindow->findChildren<QAction *>(QLatin1String(command));
        ASSERT_FALSE(actions.isEmpty()) << command;
        actions.first()->trigger();
    };
    triggerMenuItem("ExportSelectedItemsMetadataAction");
    EXPECT_EQ(storedList().keys(), QStringList{first});
    // Row 0 is still the only one selected, yet both entries are expected: this command takes
    // every item whatever the selection. The first list stays, so this one is saved as "metadata
    // 2.plist".
    triggerMenuItem("ExportSelectedItemAllmetadataAction");
    const QVariantMap all =
        plist::readFile(stored(QStringLiteral("metadata 2.plist"))).value_or(QVariant()).toMap();
    EXPECT_EQ(all.keys(), (QStringList{QStringLiteral("clip"), QStringLiteral("song")}));
    EXPECT_EQ(all.value(QStringLiteral("song")).toMap().value(QStringLiteral("Title")).toString(),
              u"Song");
}

TEST_F(ListCommandsPage, AReloadCountsTheUnchangedFilesApart) {
    AppDelegate &d = open();
    d.ui().dragtableView->selectAll();
    d.runCommand(QStringLiteral("ExportSelectedItemsMetadataAction"));
    // Editing a fresh export leaves the clip's entry equal to the file's own values, so the song's
    // title is the one difference the reload can find.
    QVariantMap list = storedList();
    ASSERT_EQ(list.size(), 2);
    QVariantMap song = list.value(QStringLiteral("song")).toMap();
    song.insert(QStringLiteral("Title"), QStringLiteral("Reloaded"));
    // toMap() returned a copy, so the changed entry has to be put back under its key.
    list.insert(QStringLiteral("song"), song);
    const QString edited = dir.filePath(QStringLiteral("edited.plist"));
    ASSERT_TRUE(plist::writeXmlFile(edited, list));
    d.hooks.chooseList = [&](QWidget *) { return edited; };
    d.runCommand(QStringLiteral("ReloadMetaDataPlistAction"));
    // The copy may be finished after runCommand returns, so the label is polled for up to 20
    // seconds while events are handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().startsWith(u"Saved song.mp3 to"); }, 20000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(d.ui().statuslab->text().contains(u"1 file skipped: unchanged"))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(QFile::exists(stored(QStringLiteral("song.mp3"))));
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("clip.mov"))));
}

TEST_F(ListCommandsPage, ReloadWritesTheSelectedFilesAndEndsWithItsCounts) {
    AppDelegate &d = open();
    d.hooks.chooseList = [](QWidget *) { return QString(); };
    d.runCommand(QStringLiteral("ReloadMetaDataPlistAction"));
    ASSERT_EQ(alerts.size(), 1); // nothing selected
    EXPECT_EQ(alerts.first().message, u"No Item has been selected");

    const QString edited = dir.filePath(QStringLiteral("edited.plist"));
    // Only the song has an entry. Of the two selected files one is therefore saved and the clip
    // fails, which gives "1 of 2 saved".
    ASSERT_TRUE(plist::writeXmlFile(
        edited, QVariantMap{{QStringLiteral("song"),
                             QVariantMap{{QStringLiteral("Title"), QStringLiteral("Reloaded")}}}}));
    d.hooks.chooseList = [&](QWidget *) { return edited; };
    d.ui().dragtableView->selectAll();
    d.runCommand(QStringLiteral("ReloadMetaDataPlistAction"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().contains(u"1 of 2 saved \u2014 1 failed"); }, 20000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_EQ(writertest::formatTags(stored(QStringLiteral("song.mp3"))).value(u"title"_qs),
              u"Reloaded");
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("clip.mov"))));
    ASSERT_EQ(d.batchStatus()->failures().size(), 1);
    EXPECT_EQ(d.batchStatus()->failures().first().source, clip);
    EXPECT_TRUE(d.batchStatus()->failures().first().reason.contains(u"no entry \"clip\""));

    // A list that does not read is said so, and nothing is written.
    QFile::remove(stored(QStringLiteral("song.mp3")));
    QFile broken(dir.filePath(QStringLiteral("broken.plist")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<plist><dict><key>");
    // Closing flushes the bytes, so the command reads the truncated list from disk and not an
    // empty file.
    broken.close();
    d.hooks.chooseList = [&](QWidget *) { return broken.fileName(); };
    d.runCommand(QStringLiteral("ReloadMetaDataPlistAction"));
    // The one failure names the list and not a media file: the clip's failure from the run before
    // is gone, and the two selected files are not reported one by one.
    EXPECT_EQ(d.batchStatus()->failures().size(), 1);
    EXPECT_EQ(d.batchStatus()->failures().first().source, broken.fileName());
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("song.mp3"))));
}

// The menu item a click on it triggers.
QAction *menuItem(AppDelegate &d, const char *command) {
    // An action with no associated object has not been added to any menu or other widget, so it is
    // passed over. Null means none was found, and the callers assert on that before they trigger.
    for (QAction *action : d.ui().mainWindow->findChildren<QAction *>(QLatin1String(command)))
        if (!action->associatedObjects().isEmpty())
            return action;
    return nullptr;
}

TEST_F(ListCommandsPage, SpreadsheetTablesExportAndReloadFromTheMenu) {
    AppDelegate &d = open();
    d.ui().dragtableView->setFocus();
    QTest::keyClick(d.ui().dragtableView, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(d.selectedRows().size(), 2);
    QAction *exportItem = menuItem(d, "ExportSelectedItemsAllMetadataToTable");
    ASSERT_TRUE(exportItem);
    exportItem->trigger();
    const QString table = stored(QStringLiteral("metadata.csv"));
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), table);
    QString error;
    const auto read = csv::readFile(table, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->rows.size(), 2);
    const qsizetype title = read->header.indexOf(u"Title"_qs);
    // indexOf gives -1 for a missing column and column 0 is SourceFile, so the index must be above
    // 0 before it is used on the cells.
    ASSERT_GT(title, 0);
    EXPECT_EQ(read->header.front(), u"SourceFile");
    // Table columns are named without spaces: the list's "Camera Date" is CameraDate here.
    EXPECT_TRUE(read->header.contains(u"CameraDate"_qs) &&
                read->header.contains(u"TrackNumber"_qs));
    // The list is in name order: the clip, then the song.
    EXPECT_EQ(read->rows[0].cells[0], clip);
    EXPECT_EQ(read->rows[1].cells[0], song);
    EXPECT_EQ(read->rows[1].cells[title], u"Song");

    // The song's title changed, the clip's row as exported, and a column of no field.
    const QString edited = dir.filePath(QStringLiteral("edited.csv"));
    QFile file(edited);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The song's title holds a comma, so its cell is quoted and each inner quote is doubled; it
    // reads back as Reloaded, "quoted".
    file.write("SourceFile,Title,Rating\n" + song.toUtf8() + ",\"Reloaded, \"\"quoted\"\"\",5\n" +
               clip.toUtf8() + ",Clip,4\n");
    file.close();
    d.hooks.chooseList = [&](QWidget *) { return edited; };
    QAction *reloadItem = menuItem(d, "ReloadMetaDataPlistAction");
    ASSERT_TRUE(reloadItem);
    reloadItem->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().contains(u"differs from the file"); }, 20000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(d.ui().statuslab->text().contains(u"Rating"))
        << d.ui().statuslab->text().toStdString();
    EXPECT_EQ(writertest::formatTags(stored(QStringLiteral("song.mp3"))).value(u"title"_qs),
              u"Reloaded, \"quoted\"");
    // The clip's title equals the file's own, so no copy is made, and neither that row nor the
    // Rating column counts as a failure.
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("clip.mov"))));
    EXPECT_TRUE(d.batchStatus()->failures().isEmpty());
}

} // namespace
