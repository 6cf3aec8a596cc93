// The status bar's Stop control: a running batch stopped from the window starts no further item,
// its export under way ends without leaving a file, and the outcome says what was stopped.
#include "tests/gui/GuiFixture.h"

#include "app/BatchStatus.h"
#include "app/MediaTableModel.h"
#include "library/MediaList.h"
#include "platform/media/Exporter.h"
#include "tests/support/RecordingExporter.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

// The media engine's exports, with a gate before the second: its start waits until the test
// opens the gate, after the first export has completed, and then hands the export to the engine.
class GatedExporter : public testsupport::TestExporter {
public:
    ProgressReader start(const media::ExportRequest &request, Completion completion,
                         const Cancellable &cancellable) override {
        std::unique_lock lock(mutex_);
        started_ << request.sourcePath;
        changed_.notify_all();
        if (started_.size() == 2)
            changed_.wait(lock, [this] { return open_; });
        lock.unlock();
        auto counted = [this, completion = std::move(completion)](const media::ExportResult &r) {
            completion(r);
            std::lock_guard held(mutex_);
            results_ << r.status;
            changed_.notify_all();
        };
        return engine_->start(request, counted, cancellable);
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // The second export waits at the gate, and the first has completed.
    bool atGate() {
        std::lock_guard lock(mutex_);
        return started_.size() == 2 && results_.size() == 1;
    }
    QStringList started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::shared_ptr<media::Exporter> engine_ = media::Exporter::standard();
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList started_;
    QList<media::ExportStatus> results_;
    bool open_ = false;
};

class StopBatchTest : public GuiFixture {};

TEST(StoppedOutcomeText, CountsWhatWasWrittenCutShortAndNotStarted) {
    struct Case {
        CommandOutcome::Kind kind;
        int written, interrupted, notStarted, failed;
        const char *text;
        int total = 0; // items, when files are not items (frame pictures)
    };
    const Case cases[] = {
        {CommandOutcome::Kind::Process, 2, 0, 3, 0, "2 of 5 written \u2014 stopped; 3 not started"},
        {CommandOutcome::Kind::Process, 1, 1, 2, 1,
         "1 of 5 written \u2014 stopped; 1 cut short, 2 not started, 1 failed"},
        {CommandOutcome::Kind::Save, 0, 1, 0, 0, "0 of 1 saved \u2014 stopped; 1 cut short"},
        {CommandOutcome::Kind::Process, 3, 0, 0, 0, "3 of 3 written \u2014 stopped"},
        // Six pictures of one frame item, and two items not started.
        {CommandOutcome::Kind::Process, 6, 0, 2, 0, "1 of 3 written \u2014 stopped; 2 not started",
         3},
    };
    for (const Case &c : cases) {
        CommandOutcome o;
        o.kind = c.kind;
        o.stopped = true;
        o.total = c.total;
        for (int i = 0; i < c.written; ++i)
            o.outputs << QStringLiteral("/out/%1.mp4").arg(i);
        for (int i = 0; i < c.interrupted; ++i)
            o.interrupted.append({QStringLiteral("/in/i%1.mp4").arg(i), QStringLiteral("stopped")});
        for (int i = 0; i < c.notStarted; ++i)
            o.notStarted.append(
                {QStringLiteral("/in/n%1.mp4").arg(i), QStringLiteral("not started")});
        for (int i = 0; i < c.failed; ++i)
            o.failures.append({QStringLiteral("/in/f%1.mp4").arg(i), QStringLiteral("broken")});
        EXPECT_EQ(BatchStatus::summaryText(o).toStdString(), std::string(c.text));
    }
}

TEST_F(StopBatchTest, EscapeStopsTheBatchAndTheOutcomeSaysWhatWasNotDone) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    QStringList clips;
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
        clips << dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t",
                                         "0.5", "-c:v", "mpeg4", clips.last()}));
    }
    const QString storage = dir.filePath(QStringLiteral("out"));
    store->setValue(QStringLiteral("storagePath"), storage);
    AppDelegate &d = start();
    d.hooks.makePlayers = false;
    auto gate = std::make_shared<GatedExporter>();
    d.hooks.videoExporter = gate;
    d.ui().mainWindow->show();
    d.ui().mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.ui().mainWindow.get()));
    d.importPaths(clips);
    d.mediaList().waitForImports();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.mediaTableModel()->rowCount() == 4; }, 15000));
    d.ui().dragtableView->selectAll();
    EXPECT_FALSE(d.ui().stopBatchButton->isEnabled());

    QAction low;
    low.setData(QStringLiteral("Low video quality"));
    d.runCommand(QStringLiteral("CompressSelectedMediaFileAction"), &low);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->atGate(); }, 60000));
    ASSERT_TRUE(d.ui().stopBatchButton->isVisible());
    ASSERT_TRUE(d.ui().stopBatchButton->isEnabled());
    // The shortcut clicks the button (after its short press animation).
    QTest::keyClick(d.ui().mainWindow.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.ui().stopBatchButton->isEnabled(); }, 15000));
    gate->open();

    const QString stoppedText =
        QStringLiteral("1 of 4 written \u2014 stopped; 1 cut short, 2 not started");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return d.ui().statuslab->text().contains(stoppedText); }, 60000))
        << d.ui().statuslab->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.ui().stopBatchButton->isVisible(); }, 15000));
    EXPECT_FALSE(d.ui().stopBatchButton->isEnabled());

    // No item after the one under way was started; the first result stays, nothing else is there.
    EXPECT_EQ(gate->started().size(), 2);
    EXPECT_EQ(QDir(storage).entryList(QDir::Files | QDir::Hidden), QStringList{"a.mp4"});

    // The stopped items are listed with their reasons, as failures are.
    ASSERT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("href=\"failures\"")));
    QList<CommandOutcome::Failure> shown;
    d.batchStatus()->showFailureList = [&](const QList<CommandOutcome::Failure> &f) { shown = f; };
    d.batchStatus()->linkActivated(QStringLiteral("failures"));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(QFileInfo(shown[0].source).fileName(), QStringLiteral("b.mp4"));
    EXPECT_TRUE(shown[0].reason.contains(QStringLiteral("stopped")));
    EXPECT_EQ(QFileInfo(shown[2].source).fileName(), QStringLiteral("d.mp4"));
    EXPECT_TRUE(shown[2].reason.contains(QStringLiteral("not started")));

    // Escape without a running batch does nothing.
    QTest::keyClick(d.ui().mainWindow.get(), Qt::Key_Escape);
    EXPECT_TRUE(d.ui().statuslab->text().contains(stoppedText));
}

} // namespace
