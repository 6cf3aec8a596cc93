// The tags-from-names window: a preview of every selected file's values before anything is
// written, the names that do not match listed, and Save writing each file's own values.
#include "tests/gui/GuiFixture.h"

#include "app/TagsFromNameWindow.h"
#include "library/MediaImporter.h"
#include "library/MediaList.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the tags-from-names window through the running application. Two generated WAV files are
// listed and selected, a pattern is typed into the window, and its parts are checked in the
// preview table. Save then closes the window and writes the matching file into the storage folder,
// where ffprobe reads its tags back. The storage path goes into the settings store before start(),
// and the test skips itself when ffmpeg or ffprobe is not installed.
class TagsFromNameWindowTest : public GuiFixture {};

TEST_F(TagsFromNameWindowTest, PreviewsEveryFileThenSavesTheMatchingOnes) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")) ||
        !testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "needs the ffmpeg tools";
    const QString storage = dir.filePath(QStringLiteral("out"));
    store->setValue(QStringLiteral("storagePath"), storage);
    AppDelegate &d = start();
    d.hooks.makePlayers = false;
    d.ui().mainWindow->show();
    // One name fits the pattern typed later and one has no " - " at all, so a single run covers
    // both outcomes.
    for (const char *name : {"01 - Ann - Dawn.wav", "intro.wav"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.1", path}));
        d.mediaList().append(library::importMediaFile(path, library::ImportSource::ChosenFile));
    }
    d.mediaList().scheduleRefresh();
    waitForTable(d);
    d.ui().dragtableView->setFocus();
    d.ui().dragtableView->selectRow(0);
    // Ctrl+A goes to the widget with the focus, hence the setFocus() above; the selection is
    // checked before the window opens because the preview is built from it.
    QTest::keyClick(d.ui().dragtableView, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(d.selectedRows(), (QList<int>{0, 1}));

    QAction *open =
        d.ui().mainWindow->findChild<QAction *>(QStringLiteral("ShowTagsFromNameWindowAction"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    TagsFromNameWindow *window = d.tagsFromNameWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    // With no pattern entered there is nothing to save yet.
    EXPECT_FALSE(window->saveButton()->isEnabled());

    QTest::keyClicks(window->patternField(), QStringLiteral("{Track} - {Artist} - {Title}"));
    QTreeWidget *preview = window->preview();
    ASSERT_EQ(preview->topLevelItemCount(), 2);
    // Three placeholders plus the leading column make four, so {Track}, {Artist} and {Title} are
    // in columns 1, 2 and 3.
    ASSERT_EQ(preview->columnCount(), 4);
    EXPECT_EQ(preview->headerItem()->text(3), QStringLiteral("Title"));
    EXPECT_EQ(preview->topLevelItem(0)->text(1), QStringLiteral("01"));
    EXPECT_EQ(preview->topLevelItem(0)->text(2), QStringLiteral("Ann"));
    EXPECT_EQ(preview->topLevelItem(0)->text(3), QStringLiteral("Dawn"));
    // A name that does not match keeps its row, with the message in the first value column instead
    // of a tag.
    EXPECT_TRUE(preview->topLevelItem(1)->text(1).startsWith(QStringLiteral("does not match")));
    EXPECT_TRUE(window->summary()->text().startsWith(QStringLiteral("1 of 2 names match")));
    // Nothing is written while the preview shows.
    EXPECT_TRUE(QDir(storage).entryList(QDir::Files).isEmpty());

    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    const QString output = QDir(storage).filePath(QStringLiteral("01 - Ann - Dawn.wav"));
    // The window is already hidden at this point while the file may still be on its way, so its
    // arrival is polled for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(output); }, 10000));
    // The output options drop the section wrapper and the key, leaving the bare value; trimmed()
    // removes the line end, so the result compares directly with "Dawn".
    const auto tag = [&](const char *key) {
        return testsupport::run(QStringLiteral("ffprobe"),
                                {"-v", "error", "-show_entries",
                                 QStringLiteral("format_tags=%1").arg(key), "-of",
                                 "default=nw=1:nk=1", output})
            .out.trimmed();
    };
    EXPECT_EQ(tag("title"), "Dawn");
    EXPECT_EQ(tag("artist"), "Ann");
    EXPECT_FALSE(QFileInfo::exists(QDir(storage).filePath(QStringLiteral("intro.wav"))));
    // The unmatched name counts as not done.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().contains(QStringLiteral("1 failed")); }, 10000))
        << d.ui().statuslab->text().toStdString();
}

} // namespace
