// Unsaved edits in the pane: marked, asked about before they would be lost, several selected
// files in one pane, and where the saved copy went.
#include "tests/gui/GuiFixture.h"

#include "app/MediaTableModel.h"
#include "library/MediaImporter.h"
#include "library/MediaList.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Exercises how the edit pane handles unsaved changes, from typing into a field to the copy
// written in the "out" folder. The tests share one route: items are built with song() or by the
// importer, shown() starts the application and lists them, and keystrokes go into fields looked up
// by outlet name. The question asked before edits are lost is replaced by a hook that records the
// file name and returns a preset answer. Tests that only look at the pane use made-up paths such
// as /m/a.mp3, while those that save create real media with ffmpeg first.
IKImageItemPtr song(const QString &path, const QString &title, const QString &artist) {
    auto item = std::make_shared<IKImageItem>();
    item->setFileName(QFileInfo(path).fileName());
    item->setFilePath(path);
    item->setFileTitle(title);
    item->setFileArist(artist);
    return item;
}

class UnsavedEditsTest : public GuiFixture {
protected:
    // Starts the application with the given items listed and the window visible, but with no row
    // selected by this method; each test makes its own selection. The storage path is stored
    // before start(), and the table is waited for so that row numbers are valid when the method
    // returns.
    AppDelegate &shown(const QList<IKImageItemPtr> &items) {
        store->setValue(QStringLiteral("storagePath"), dir.filePath(QStringLiteral("out")));
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        // The hook reads the answer member at the moment of the question, so a test can change its
        // reply between two steps. The recorded names show both which file was asked about and how
        // often.
        d.hooks.askToSaveChanges = [this](const QString &name) {
            asked << name;
            return answer;
        };
        for (const IKImageItemPtr &item : items)
            d.mediaList().append(item);
        d.mediaList().scheduleRefresh();
        waitForTable(d);
        d.ui().mainWindow->show();
        return d;
    }
    QLineEdit *field(AppDelegate &d, const char *outlet) {
        return d.ui().fieldOutlets.value(QString::fromLatin1(outlet));
    }
    QString wav(const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a QString. A failed ffmpeg run is reported, and the path is still
        // returned.
        EXPECT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", path}));
        return path;
    }
    QStringList asked;
    // Cancel is the reply unless a test sets another, so an unexpected question leaves the row and
    // its edit where they were.
    AppDelegate::UnsavedAnswer answer = AppDelegate::UnsavedAnswer::Cancel;
};

TEST_F(UnsavedEditsTest, AnEditIsMarkedAndLeavingTheRowAsksFirst) {
    AppDelegate &d = shown({song("/m/a.mp3", "A", "X"), song("/m/b.mp3", "B", "X")});
    d.ui().dragtableView->selectRow(0);
    EXPECT_FALSE(d.paneHasEdits());
    EXPECT_EQ(d.ui().mainWindow->windowTitle(), QStringLiteral("ClipHarbor"));
    // The keystroke is added to the text already there, turning "A" into "A!", which is the value
    // looked for after Cancel.
    QTest::keyClicks(field(d, "titlelab"), QStringLiteral("!"));
    EXPECT_TRUE(d.paneHasEdits());
    EXPECT_TRUE(d.ui().mainWindow->windowTitle().endsWith(QStringLiteral("edited")));
    EXPECT_TRUE(d.ui().SaveMediaChangesBtn->text().startsWith(QStringLiteral("\u25cf")));

    // Cancel: the row and its edit stay.
    answer = AppDelegate::UnsavedAnswer::Cancel;
    d.ui().dragtableView->selectRow(1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("a.mp3")});
    // The click on row 1 is undone as a whole: the selection is back on row 0, and the pane still
    // belongs to a.mp3.
    EXPECT_EQ(d.selectedRows(), QList<int>{0});
    EXPECT_EQ(field(d, "titlelab")->text(), QStringLiteral("A!"));
    // Importing asks too, and Cancel imports nothing.
    d.importPaths({dir.path()});
    // The counts build up over the test: one question for the row change, a second for the import,
    // a third for closing the window.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(d.mediaList().runningImports(), 0);
    // Closing the window asks instead of the exit confirmation; Cancel keeps it open.
    d.CloseTheMainWindow();
    EXPECT_EQ(asked.size(), 3);
    // Neither the quit nor the ordinary alert may happen here, since the answer to the edit
    // question alone decides.
    EXPECT_EQ(quitCount, 0);
    EXPECT_TRUE(alerts.isEmpty());

    // Discard: the next row shows, unmarked.
    answer = AppDelegate::UnsavedAnswer::Discard;
    d.ui().dragtableView->selectRow(1);
    EXPECT_EQ(d.selectedRows(), QList<int>{1});
    // The pane shows the second item's own title, so nothing of the discarded "A!" has been
    // carried over to it.
    EXPECT_EQ(field(d, "titlelab")->text(), QStringLiteral("B"));
    EXPECT_FALSE(d.paneHasEdits());
    EXPECT_EQ(d.ui().mainWindow->windowTitle(), QStringLiteral("ClipHarbor"));
}

TEST_F(UnsavedEditsTest, SaveAtTheQuestionWritesTheEditIntoTheFileItWasMadeFor) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    // Real files are needed because this save produces a copy; the empty title means the field
    // holds only what is typed.
    AppDelegate &d = shown(
        {song(wav("one.wav"), QString(), QString()), song(wav("two.wav"), QString(), QString())});
    d.ui().dragtableView->selectRow(0);
    QTest::keyClicks(field(d, "titlelab"), QStringLiteral("Morning"));
    // This has to be set before the row changes, as the question comes up inside selectRow().
    answer = AppDelegate::UnsavedAnswer::Save;
    d.ui().dragtableView->selectRow(1);
    EXPECT_EQ(d.selectedRows(), QList<int>{1});
    // There is no wait before this check: the copy must be complete by the time selectRow()
    // returns. The second file's absence shows that the edit went to the row being left, not to
    // the one being entered.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out/one.wav"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out/two.wav"))));
}

TEST_F(UnsavedEditsTest, SeveralSelectedFilesShowWhatTheyShareAndMarkWhatDiffers) {
    AppDelegate &d = shown({song("/m/a.mp3", "A", "Same"), song("/m/b.mp3", "B", "Same"),
                            song("/m/c.mp3", "C", "Same")});
    d.ui().dragtableView->selectAll();
    EXPECT_TRUE(d.ui().selectionNote->isVisible());
    EXPECT_TRUE(d.ui().selectionNote->text().startsWith(QStringLiteral("3 files selected")));
    // Titles A, B and C differ, so the field stays empty and the placeholder explains why; the
    // artist is the same in all three and appears as ordinary text.
    EXPECT_TRUE(field(d, "titlelab")->text().isEmpty());
    EXPECT_EQ(field(d, "titlelab")->placeholderText(), QStringLiteral("multiple values"));
    EXPECT_EQ(field(d, "artistlab")->text(), QStringLiteral("Same"));
    EXPECT_TRUE(field(d, "artistlab")->placeholderText().isEmpty());
    // An edit of another field of the title's group leaves the differing titles alone.
    QTest::keyClicks(field(d, "abulmlab"), QStringLiteral("Album"));
    EXPECT_TRUE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::Album));
    // The empty title field means "differs", not "cleared by the user". If it counted as changed,
    // a save would overwrite three separate titles.
    EXPECT_FALSE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::Title));
    // Typing a title writes it into all.
    QTest::keyClicks(field(d, "titlelab"), QStringLiteral("T"));
    EXPECT_TRUE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::Title));
}

// Files of different kinds selected together: every file takes part in the comparison, and a
// field some of them cannot hold names them.
TEST_F(UnsavedEditsTest, AMixedSelectionComparesEveryFileAndNamesThoseThatCannotHoldAField) {
    // The two items share album and artist, differ in title, and each has one value the other kind
    // cannot hold: the subtitle for the MP3, the director for the MP4.
    IKImageItemPtr mp3 = song("/m/a.mp3", "Song", "Same");
    mp3->setFileAblumName(QStringLiteral("Shared"));
    mp3->setFileSubTitle(QStringLiteral("Sub"));
    IKImageItemPtr mp4 = song("/m/b.mp4", "Clip", "Same");
    mp4->setFileAblumName(QStringLiteral("Shared"));
    mp4->setFileDirector(QStringLiteral("Ann"));
    AppDelegate &d = shown({mp3, mp4});
    d.ui().dragtableView->setFocus();
    // Selecting row 0 before Ctrl+A makes the MP3 the current row, which decides that the audio
    // pane is the one shown.
    d.ui().dragtableView->selectRow(0);
    QTest::keyClick(d.ui().dragtableView, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(d.selectedRows(), (QList<int>{0, 1}));
    // The audio pane shows the MP3; the MP4's title differs, its album and artist are shared.
    EXPECT_TRUE(field(d, "titlelab")->text().isEmpty());
    EXPECT_EQ(field(d, "titlelab")->placeholderText(), QStringLiteral("multiple values"));
    EXPECT_EQ(field(d, "abulmlab")->text(), QStringLiteral("Shared"));
    EXPECT_EQ(field(d, "artistlab")->text(), QStringLiteral("Same"));
    // A video holds no subtitle: the MP3's shows, and the field says who cannot take it.
    EXPECT_EQ(field(d, "subtitlelab")->text(), QStringLiteral("Sub"));
    EXPECT_EQ(field(d, "subtitlelab")->placeholderText(), QStringLiteral("not held by 1 MP4"));
    EXPECT_TRUE(field(d, "subtitlelab")->toolTip().contains(QStringLiteral("not held by 1 MP4")));

    // The MP4 first: the video pane, whose director an MP3 cannot hold.
    // Shift+Down from the MP4's row takes the MP3 too, with the MP4 the first shown.
    d.ui().dragtableView->clearSelection();
    d.mediaList().clear();
    // The same two items are listed again in the opposite order, so row 0 is now the MP4. The
    // table has to catch up before a row is selected, or the number would refer to the old order.
    d.mediaList().append(mp4);
    d.mediaList().append(mp3);
    d.mediaList().scheduleRefresh();
    waitForTable(d);
    d.ui().dragtableView->selectRow(0);
    QTest::keyClick(d.ui().dragtableView, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(d.selectedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(field(d, "mediaMake")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(field(d, "mediaMake")->placeholderText(), QStringLiteral("not held by 1 MP3"));
    EXPECT_EQ(field(d, "mediaTitle")->placeholderText(), QStringLiteral("multiple values"));
    // The expected text is the value both items were given through setFileAblumName().
    EXPECT_EQ(field(d, "mediaAlumArtis")->text(), QStringLiteral("Shared"));
}

TEST_F(UnsavedEditsTest, AfterASaveThePaneSaysWhereTheCopyWent) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    AppDelegate &d = shown({song(wav("tone.wav"), QString(), QString())});
    d.ui().dragtableView->selectRow(0);
    QTest::keyClicks(field(d, "titlelab"), QStringLiteral("Morning"));
    d.runCommand(QStringLiteral("SaveMeidaFileChangesAction"));
    // The edit mark is gone as soon as the command returns, while the "Saved to" label may come
    // later and is therefore polled for.
    EXPECT_FALSE(d.paneHasEdits());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.ui().savedToLabel->isVisible(); }, 10000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(d.ui().savedToLabel->text().contains(QStringLiteral("Saved to")));
    EXPECT_TRUE(d.ui().savedToLabel->text().contains(QStringLiteral("tone.wav")));
    // Counting from the current number of reveals keeps the check independent of any made earlier
    // in the test.
    const auto before = workspace->reveals().size();
    d.revealLastSavedCopy();
    ASSERT_EQ(workspace->reveals().size(), before + 1);
    EXPECT_EQ(workspace->reveals().last().path, dir.filePath(QStringLiteral("out/tone.wav")));
}

// After a save the pane shows the listed file as it is (the source is unchanged), so a second
// Save writes no second copy; with "Add Results to the List" the copy joins the list.
TEST_F(UnsavedEditsTest, ASaveClearsThePaneAndTheOptionListsTheCopy) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    AppDelegate &d = shown({song(wav("tone.wav"), QString(), QString())});
    d.ui().dragtableView->selectRow(0);
    QTest::keyClicks(field(d, "titlelab"), QStringLiteral("Morning"));
    QTest::mouseClick(d.ui().SaveMediaChangesBtn, Qt::LeftButton);
    // The status text is the signal that the save has ended; the pane is inspected only after it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().contains(QStringLiteral("Saved tone.wav to")); },
        10000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("show in folder")));
    EXPECT_FALSE(d.paneHasEdits());
    // The listed item was made with an empty title, and the pane goes back to that instead of
    // keeping "Morning", which exists only in the copy.
    EXPECT_TRUE(field(d, "titlelab")->text().isEmpty());
    EXPECT_FALSE(d.ui().SaveMediaChangesBtn->text().startsWith(QStringLiteral("\u25cf")));
    QTest::mouseClick(d.ui().SaveMediaChangesBtn, Qt::LeftButton);
    // The absence of a second copy offers no condition to wait for, so a fixed 300 ms gives an
    // unwanted save time to show itself. Comparing the full folder listing would then reveal it
    // under whatever name it had.
    QTest::qWait(300);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files),
              QStringList{QStringLiteral("tone.wav")});
    // The option is still off, so the list holds just the source.
    EXPECT_EQ(d.mediaList().size(), 1);

    QAction *option =
        d.ui().mainWindow->findChild<QAction *>(QStringLiteral("ToggleAddResultsToListAction"));
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked());
    // Triggering the action switches the option on and puts it in the settings store at once,
    // before the next save relies on it.
    option->trigger();
    EXPECT_TRUE(store->value(QStringLiteral("addResultsToList")).toBool());
    QTest::keyClicks(field(d, "titlelab"), QStringLiteral("Evening"));
    QTest::mouseClick(d.ui().SaveMediaChangesBtn, Qt::LeftButton);
    // Two entries are the source and the new copy. The first save's copy is not added afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.mediaList().size() == 2; }, 10000));
    d.mediaList().waitForImports();
    // The list is in name order after the import; the copy is the one in the storage location.
    const IKImageItemPtr copy =
        d.mediaList().at(0)->filePath().startsWith(dir.filePath(QStringLiteral("out")))
            ? d.mediaList().at(0)
            : d.mediaList().at(1);
    // Only the folder is compared, since out/tone.wav was already taken by the first save and the
    // new copy's name is not the point here.
    EXPECT_TRUE(copy->filePath().startsWith(dir.filePath(QStringLiteral("out/"))));
    EXPECT_EQ(copy->fileTitle(), QStringLiteral("Evening"));
}

// A video and an audio file selected together: the title typed into the video's pane reaches
// both files, each in its own container's form; the audio pane's track field is its own.
TEST_F(UnsavedEditsTest, AMixedSelectionSavesThePanesEditIntoEveryFile) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")) ||
        !testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "needs the ffmpeg tools";
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5",
                                     "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
    const QString tone = wav("tone.wav");
    const auto record = [](const QString &path) {
        return library::importMediaFile(path, library::ImportSource::ChosenFile);
    };
    // The clip comes first, so the selection opens the video pane and the title is typed into
    // mediaTitle.
    AppDelegate &d = shown({record(clip), record(tone)});
    d.ui().dragtableView->selectAll();
    QTest::keyClicks(field(d, "mediaTitle"), QStringLiteral("Harbour"));
    d.runCommand(QStringLiteral("SaveMeidaFileChangesAction"));
    const QString clipOut = dir.filePath(QStringLiteral("out/clip.mp4"));
    const QString toneOut = dir.filePath(QStringLiteral("out/tone.wav"));
    // Both outputs are awaited together, because the order in which the batch finishes them does
    // not matter to the test.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(clipOut) && QFileInfo::exists(toneOut); }, 20000));
    const auto title = [](const QString &path) {
        return testsupport::run(QStringLiteral("ffprobe"),
                                {"-v", "error", "-show_entries", "format_tags=title", "-of",
                                 "default=nw=1:nk=1", path})
            .out.trimmed();
    };
    EXPECT_EQ(title(clipOut), "Harbour");
    EXPECT_EQ(title(toneOut), "Harbour");

    // Row 1 alone is the WAV, which brings up the audio pane. The preset answer is Cancel, so an
    // edit left over from the save would have kept the old selection.
    d.ui().dragtableView->selectRow(1);
    QLineEdit *track = field(d, "trackNumberField");
    ASSERT_NE(track, nullptr);
    QTest::keyClicks(track, QStringLiteral("3/12"));
    // The number and the total are typed as one text, "3/12", and mark the track field only; the
    // album artist stays unchanged.
    EXPECT_TRUE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::Track));
    EXPECT_FALSE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::AlbumArtist));
}

// The audio pane shows a file's genre and disc number, and what is typed into them is saved.
TEST_F(UnsavedEditsTest, GenreAndDiscAreShownAndSaved) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")) ||
        !testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "needs the ffmpeg tools";
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    // The starting tags are written by ffmpeg itself, so the values shown in the pane must have
    // been read from the file.
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "libmp3lame",
                                     "-metadata", "genre=Pop", "-metadata", "disc=1/2", path}));
    AppDelegate &d = shown({library::importMediaFile(path, library::ImportSource::ChosenFile)});
    d.ui().dragtableView->selectRow(0);
    QLineEdit *genre = field(d, "genrelab");
    QLineEdit *disc = field(d, "discNumberField");
    ASSERT_NE(genre, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(genre->text(), QStringLiteral("Pop"));
    EXPECT_EQ(disc->text(), QStringLiteral("1/2"));
    // Selecting the old text first makes the typing replace it; otherwise "Pop" would remain in
    // front of "Jazz Funk".
    genre->selectAll();
    QTest::keyClicks(genre, QStringLiteral("Jazz Funk"));
    disc->selectAll();
    QTest::keyClicks(disc, QStringLiteral("2/2"));
    EXPECT_TRUE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::Genre));
    EXPECT_TRUE(d.mediaPane().editState().audioFieldChanged(panes::AudioField::DiscNumber));
    d.runCommand(QStringLiteral("SaveMeidaFileChangesAction"));
    const QString out = dir.filePath(QStringLiteral("out/song.mp3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out); }, 10000));
    // One call reads both tags. The key names are kept in the output here, unlike in the title
    // lookup above, so that each value can be matched to its tag.
    const QByteArray tags = testsupport::run(QStringLiteral("ffprobe"),
                                             {"-v", "error", "-show_entries",
                                              "format_tags=genre,disc", "-of", "default=nw=1", out})
                                .out;
    EXPECT_TRUE(tags.contains("TAG:genre=Jazz Funk")) << tags.constData();
    EXPECT_TRUE(tags.contains("TAG:disc=2/2")) << tags.constData();
}

} // namespace
