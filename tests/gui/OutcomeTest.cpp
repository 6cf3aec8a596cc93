// The status line after saves, removals and batches: the final outcome, the reveal link and the
// failure list with its reasons.
#include "tests/gui/GuiFixture.h"

#include "app/BatchStatus.h"
#include "app/MediaTableModel.h"
#include "library/MediaList.h"
#include "metadata/writers/WriteReport.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PlayerBar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Checks what the user is told after a command, against what really happened on disk. The fixture
// tests start the application on a storage location, import generated media, run a command by
// click or by name, and then read the status label, the recorded alerts and reveals, and the
// storage folder. The BatchStatusText tests need no window: they fill a CommandOutcome by hand and
// compare the sentence made from it. In the fixture tests the storage path has to be stored before
// the application starts, and a row has to be selected before a command can act on it.
class OutcomeTest : public GuiFixture {
protected:
    // The path goes into the store before start(), so that the application comes up with it; one
    // test reads the status line straight after this returns. Players are switched off before a
    // test selects a row.
    AppDelegate &started(const QString &storage) {
        store->setValue(QStringLiteral("storagePath"), storage);
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        d.ui().mainWindow->show();
        return d;
    }
    // Imports run in the background, so both waits come before the row count is read. A failed
    // ASSERT here leaves only this helper: the calling test carries on, without a selected row.
    void importOne(AppDelegate &d, const QString &path) {
        d.importPaths({path});
        d.mediaList().waitForImports();
        waitForTable(d);
        ASSERT_EQ(d.mediaTableModel()->rowCount(), 1);
        d.ui().dragtableView->selectRow(0);
    }
    // Keeps the event loop running while it polls, so the work being waited for can finish.
    // Returns true as soon as the text appears and false after 15 seconds; a part of the label is
    // enough, since it may also hold link markup.
    bool waitForStatus(AppDelegate &d, const QString &text) {
        return QTest::qWaitFor([&] { return d.ui().statuslab->text().contains(text); }, 15000);
    }
};

TEST(BatchStatusText, SaysWhatEndedAndWhatFailed) {
    using Kind = CommandOutcome::Kind;
    struct Case {
        Kind kind;
        int written, failed, skipped;
        const char *text;
    };
    // One written file is named, several are counted. With failures the total is written plus
    // failed: 2 written and 1 failed reads "2 of 3". No work name is set, so Process falls back to
    // its general wording. The dash is compared as UTF-8 bytes.
    const Case cases[] = {
        {Kind::Save, 3, 0, 0, "Saved 3 files to /out"},
        {Kind::Save, 1, 0, 0, "Saved 0.mp4 to /out"},
        {Kind::Save, 2, 1, 0, "2 of 3 saved \u2014 1 failed"},
        {Kind::Remove, 2, 0, 0, "Removed the metadata of 2 files: the copies are in /out"},
        {Kind::Remove, 0, 2, 0, "0 of 2 cleaned \u2014 2 failed"},
        {Kind::Process, 0, 0, 2, "2 files skipped: not a video"},
        {Kind::Process, 1, 0, 1, "Wrote 0.mp4 to /out (1 file skipped: not a video)"},
        {Kind::Process, 2, 0, 0, "2 files written to /out"},
    };
    for (const Case &c : cases) {
        CommandOutcome o;
        o.kind = c.kind;
        o.storageFolder = QStringLiteral("/out");
        // Names are numbered from 0, which is why the rows with a single output expect "0.mp4".
        for (int i = 0; i < c.written; ++i)
            o.outputs << QStringLiteral("/out/%1.mp4").arg(i);
        for (int i = 0; i < c.failed; ++i)
            o.failures.append({QStringLiteral("/in/%1.mp4").arg(i), QStringLiteral("broken")});
        for (int i = 0; i < c.skipped; ++i)
            o.skipped.append({QStringLiteral("/in/%1.mp3").arg(i), QStringLiteral("not a video")});
        EXPECT_EQ(BatchStatus::summaryText(o).toStdString(), std::string(c.text));
    }
}

// A processing command names its work and the folder it wrote into, not the storage root.
TEST(BatchStatusText, NamesTheWorkAndTheSubfolderWritten) {
    CommandOutcome o;
    o.kind = CommandOutcome::Kind::Process;
    o.storageFolder = QStringLiteral("/out");
    o.work = QStringLiteral("Compressed");
    o.total = 3;
    // All three outputs share /out/Long, so that folder is named although the storage folder is
    // /out.
    for (int i = 0; i < 3; ++i)
        o.outputs << QStringLiteral("/out/Long/%1.mp4").arg(i);
    EXPECT_EQ(BatchStatus::summaryText(o), QStringLiteral("Compressed 3 videos into /out/Long"));
    // Outputs in several folders: the storage location is named.
    o.outputs.last() = QStringLiteral("/out/Other/2.mp4");
    EXPECT_EQ(BatchStatus::summaryText(o), QStringLiteral("Compressed 3 videos into /out"));
    // The outputs and the total stay as they were; only the kind and the work change, and the
    // sentence then has "files" for "videos" and no folder.
    o.kind = CommandOutcome::Kind::Rename;
    o.work = QStringLiteral("Moved back");
    EXPECT_EQ(BatchStatus::summaryText(o), QStringLiteral("Moved back 3 files"));
}

TEST_F(OutcomeTest, VideoSaveEndsWithItsOutcomeAndTheLinkRevealsTheCopy) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    const QString clip = dir.filePath(QStringLiteral("harbour.mp4"));
    ASSERT_TRUE(testsupport::ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "0.5", "-c:v", "mpeg4", clip}));
    const QString storage = dir.filePath(QStringLiteral("out"));
    AppDelegate &d = started(storage);
    importOne(d, clip);
    // Real key events, so the field sees the change as typing, as it would from a user.
    QTest::keyClicks(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle")),
                     QStringLiteral("Dawn"));
    QTest::mouseClick(d.ui().SaveMediaChangesBtn, Qt::LeftButton);
    ASSERT_TRUE(waitForStatus(d, QStringLiteral("Saved harbour.mp4 to")))
        << d.ui().statuslab->text().toStdString();
    // The test never creates the "out" folder, so this file also shows that saving made it.
    const QString output = QDir(storage).filePath(QStringLiteral("harbour.mp4"));
    EXPECT_TRUE(QFileInfo::exists(output));
    // Counted first, so that the check below proves one reveal came from the link and not from an
    // earlier step.
    const auto before = workspace->reveals().size();
    d.batchStatus()->linkActivated(QStringLiteral("reveal"));
    ASSERT_EQ(workspace->reveals().size(), before + 1);
    EXPECT_EQ(workspace->reveals().last().path, output);
}

TEST_F(OutcomeTest, AFailedSaveListsTheFileWithTheWritersReason) {
    const QString source = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testsupport::haveTool(QStringLiteral("ffmpeg")) &&
                testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", source}))
        << "needs the ffmpeg tool";
    // A storage location that is a file: nothing can be written below it.
    const QString storage = dir.filePath(QStringLiteral("blocked"));
    // Opening for writing and closing leaves an empty file under the name. A file in place of a
    // folder blocks writing whatever rights the test runs with.
    QFile blocker(storage);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDelegate &d = started(storage);
    importOne(d, source);
    QTest::keyClicks(d.ui().fieldOutlets.value(QStringLiteral("titlelab")),
                     QStringLiteral("Morning"));
    QTest::mouseClick(d.ui().SaveMediaChangesBtn, Qt::LeftButton);
    ASSERT_TRUE(waitForStatus(d, QStringLiteral("0 of 1 saved")))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("href=\"failures\"")));
    QList<CommandOutcome::Failure> shown;
    // Takes the place of the list's display and has to be set before the link is activated; the
    // failures land in a local list instead.
    d.batchStatus()->showFailureList = [&](const QList<CommandOutcome::Failure> &f) { shown = f; };
    d.batchStatus()->linkActivated(QStringLiteral("failures"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().source, source);
    // Only the presence of a reason is checked, since its wording may depend on the system.
    EXPECT_FALSE(shown.first().reason.isEmpty());
}

} // namespace

namespace {

TEST_F(OutcomeTest, AStorageLocationThatCannotTakeResultsIsSaidSo) {
    const QString file = dir.filePath(QStringLiteral("not-a-folder"));
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDelegate &d = started(file);
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("cannot be used")))
        << d.ui().statuslab->text().toStdString();

    // Chosen in the preferences: refused at once with the reason, the label keeps the folder.
    const QString good = dir.filePath(QStringLiteral("good"));
    QDir().mkpath(good);
    d.ShowPreferenceSetting();
    chosenFolder = good;
    d.ChangeStoreLocation();
    ASSERT_EQ(d.ui().storePathlab->text(), good);
    chosenFolder = file;
    // Drops earlier alerts, so that the count below covers the refusal alone.
    alerts.clear();
    d.ChangeStoreLocation();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().informative.contains(QStringLiteral("not a folder")));
    EXPECT_EQ(d.ui().storePathlab->text(), good);
    // Cancel: the label shows the folder in force again.
    d.CancelPreferenceSetting();
    // The good folder was chosen but never confirmed, so Cancel has to go back to the location the
    // application reports, not to the last label text.
    EXPECT_EQ(d.ui().storePathlab->text(), d.storageLocation());
}

} // namespace

namespace {

TEST_F(OutcomeTest, AnEarlierResultGetsAFreeNameUnlessReplacingIsChosen) {
    const QString source = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testsupport::haveTool(QStringLiteral("ffmpeg")) &&
                testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", source}));
    const QString storage = dir.filePath(QStringLiteral("out"));
    AppDelegate &d = started(storage);
    importOne(d, source);
    const QDir out(storage);
    // The field is cleared first, or the new title would be added to the last one. The command
    // runs by name, then events are handled for 100 ms before the caller looks at the folder.
    const auto saveTitle = [&](const QString &title) {
        QLineEdit *field = d.ui().fieldOutlets.value(QStringLiteral("titlelab"));
        field->clear();
        QTest::keyClicks(field, title);
        d.runCommand(QStringLiteral("SaveMeidaFileChangesAction"));
        QTest::qWait(100);
    };
    saveTitle(QStringLiteral("One"));
    saveTitle(QStringLiteral("Two"));
    // Both saves start from the same source: the first takes the free name tone.wav, the second
    // finds it taken and gets the number 2.
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("tone.wav"))));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("tone 2.wav"))));

    // Removing asks once for the batch; Cancel writes nothing.
    alertAnswer = false;
    alerts.clear();
    d.runCommand(QStringLiteral("RemoveSelectedMediaFileAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Remove all metadata from 1 copy?"));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("tone 3.wav"))));
    alertAnswer = true;
    d.runCommand(QStringLiteral("RemoveSelectedMediaFileAction"));
    // tone.wav and "tone 2.wav" are taken, so the accepted removal writes number 3; the cancelled
    // one used up no number.
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("tone 3.wav"))));

    // With "Replace earlier results" on, the next save replaces the earlier result.
    d.ShowPreferenceSetting();
    d.ui().replaceEarlierResultsBtn->setChecked(true);
    // This call puts the ticked box into force, as the next check shows.
    d.ResetPreferenceSetting();
    EXPECT_FALSE(d.keepsEarlierResults());
    saveTitle(QStringLiteral("Three"));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("tone 4.wav"))));
    // Still tone, "tone 2" and "tone 3". Which of them was replaced is not checked, and hidden
    // files are not counted by this filter.
    EXPECT_EQ(out.entryList(QDir::Files).size(), 3);
}

} // namespace

namespace {

TEST_F(OutcomeTest, BrokenFilesAreMarkedAndAFolderImportCountsWhatItFound) {
    const QString folder = dir.filePath(QStringLiteral("Trip"));
    QDir().mkpath(folder);
    ASSERT_TRUE(testsupport::haveTool(QStringLiteral("ffmpeg")) &&
                testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2",
                                     folder + QStringLiteral("/tone.wav")}));
    QFile broken(folder + QStringLiteral("/broken.mp4"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Not empty and named like a video, but without any MP4 structure, so it is listed and then
    // fails to be read.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    QFile notes(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/shot.png")));

    AppDelegate &d = started(dir.filePath(QStringLiteral("out")));
    d.importPaths({folder});
    d.mediaList().waitForImports();
    waitForTable(d);
    // The 2 media files are tone.wav and broken.mp4, so the unreadable one is counted in both
    // numbers; shot.png is the photo and notes.txt the skipped file. Text may follow this
    // beginning.
    EXPECT_TRUE(d.ui().statuslab->text().startsWith(
        QStringLiteral("2 media files imported, 1 cannot be read, 1 photo to the Photos page, 1 "
                       "skipped (not media)")))
        << d.ui().statuslab->text().toStdString();
    // Looked up by name, so the test does not depend on the list's order. If the file is missing,
    // -1 stops the test before the row is used.
    int brokenRow = -1;
    for (int row = 0; row < d.mediaTableModel()->rowCount(); ++row)
        if (d.mediaTableModel()->index(row, 0).data().toString() == QLatin1String("broken.mp4"))
            brokenRow = row;
    ASSERT_GE(brokenRow, 0);
    const QModelIndex name = d.mediaTableModel()->index(brokenRow, 0);
    EXPECT_TRUE(name.data(Qt::ToolTipRole).toString().contains(QStringLiteral("cannot be read")));
    d.ui().dragtableView->selectRow(brokenRow);
    // Players are off in these tests, so the bar has to show this state without one.
    EXPECT_TRUE(d.ui().videoPlayerBar->showsUnplayable());
    EXPECT_EQ(d.ui().videoPlayerBar->timeText(), QStringLiteral("This file cannot be played"));
}

} // namespace
