// The batch job frame and the Compress, Convert and Extract audio jobs, with a recording
// exporter in the media engine's place and a recording workspace for the reveals.
#include "core/IKImageItem.h"
#include "platform/Log.h"
#include "platform/StagedFile.h"
#include "platform/Workspace.h"
#include "platform/media/ExportTypes.h"
#include "processing/VideoJob.h"
#include "processing/VideoJobs.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/RecordingExporter.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/xattr.h>

using namespace processing;

namespace {

// Records each request and writes nothing; completes at once, or holds every completion until
// released.
using testsupport::RecordingExporter;
// With holdCompletions set, exports stay outstanding until release() is called, so a test can look
// at the batch while they run.
std::shared_ptr<RecordingExporter> recorder(bool holdCompletions = false) {
    return std::make_shared<RecordingExporter>(
        RecordingExporter::Behaviour{holdCompletions, false});
}

// Gives each test its own storage and source folders, and hooks that write what they see into the
// fixture's fields. The hooks capture this, so a batch must have ended before its test returns.
// Tests assign exporter before they start a batch that should use it.
class BatchFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        storage = QDir(dir.path()).filePath("storage");
        sources = QDir(dir.path()).filePath("sources");
        QDir().mkpath(storage);
        QDir().mkpath(sources);
        hooks.startProgress = [this] { ++progressStarted; };
        hooks.endProgress = [this] {
            ++progressEnded;
            // Notes the thread here, inside the hook, because the test can only look at the result
            // afterwards.
            endedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Counts the exports started so far, which equals those outstanding only while the
            // recorder holds every completion. Tests that bring an exporter of their own leave the
            // field null and get 0.
            outstandingAtEnd = exporter ? int(exporter->exports().size()) : 0;
        };
        hooks.batchFinished = [this](const BatchReport &r) {
            // The report may arrive on another thread than the test's, so the list is guarded
            // while it grows.
            std::lock_guard lock(reportMutex);
            reports.push_back(r);
        };
    }

    // Puts a small file on disk, with its parent folders, and returns an item pointing to it. The
    // content is no video, which is enough for exporters that only record their requests; tests
    // with real exports make their own clips.
    IKImageItemPtr item(const QString &path) {
        QFileInfo info(path);
        QDir().mkpath(info.absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("source");
        auto record = std::make_shared<IKImageItem>();
        record->setFilePath(info.absoluteFilePath());
        record->setFileName(info.fileName());
        return record;
    }
    QString source(const QString &name) const { return QDir(sources).filePath(name); }
    QString stored(const QString &name) const { return QDir(storage).filePath(name); }

    // The rows are indexes into items, in any order.
    BatchInput input(const QList<IKImageItemPtr> &items, const QList<int> &rows) const {
        BatchInput in;
        in.items = items;
        in.selectedRows = rows;
        in.storageLocation = storage;
        in.workspace = workspace;
        return in;
    }

    // Lets the main thread serve the worker's call of finishBatch.
    void waitForWorker(const std::shared_ptr<BatchRun> &run) {
        ASSERT_TRUE(run);
        // The worker's call has to run on the main thread, so a plain blocking wait here would
        // leave both threads waiting for each other. Each pass serves events for at most 10 ms and
        // then looks again.
        while (!run->isWorkerFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Declared first and so destroyed last, after the fields that may still refer to files in it.
    QTemporaryDir dir;
    QString storage;
    QString sources;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::shared_ptr<RecordingExporter> exporter;
    WindowHooks hooks;
    int progressStarted = 0;
    int progressEnded = 0;
    bool endedOnMainThread = false;
    int outstandingAtEnd = 0;
    std::mutex reportMutex;
    std::vector<BatchReport> reports;
};

TEST_F(BatchFrameTest, ThreeVideosAtMediumQualityKeepTheirNamesAndEndTheBatchBeforeTheExports) {
    // Held completions keep all three exports running while the end of the batch is checked.
    exporter = recorder(/*holdCompletions=*/true);
    const QList<IKImageItemPtr> items{item(source("a.mov")), item(source("b.mp4")),
                                      item(source("c.m4v"))};
    const auto run = runVideoJob(input(items, {0, 1, 2}), VideoJob::compress(VideoQuality::Medium),
                                 hooks, exporter);
    waitForWorker(run);

    const auto calls = exporter->exports();
    ASSERT_EQ(calls.size(), 3u);
    // One type for each source in list order: Compress keeps the name, so the extension decides
    // the container.
    const char *expectedTypes[] = {media::AVFileTypeQuickTimeMovie, media::AVFileTypeMPEG4,
                                   media::AVFileTypeAppleM4V};
    for (int i = 0; i < 3; ++i) {
        const media::ExportRequest &r = calls[i].request;
        EXPECT_EQ(r.sourcePath, items[i]->filePath());
        EXPECT_EQ(r.outputPath, stored(items[i]->fileName()));
        EXPECT_EQ(r.preset, media::AVAssetExportPresetMediumQuality);
        EXPECT_EQ(r.fileType, expectedTypes[i]);
        EXPECT_TRUE(r.optimizeForNetworkUse);
    }
    // The viewer opened on the storage location once; the indicator went away on the main thread
    // while all three exports were still running.
    ASSERT_EQ(workspace->reveals().size(), 1);
    // An empty path with the storage as root means that the folder itself is opened, with no file
    // picked out in it.
    EXPECT_EQ(workspace->reveals()[0].path, QString());
    EXPECT_EQ(workspace->reveals()[0].rootFolder, storage);
    EXPECT_EQ(progressStarted, 1);
    EXPECT_EQ(progressEnded, 1);
    EXPECT_TRUE(endedOnMainThread);
    EXPECT_EQ(outstandingAtEnd, 3);
    EXPECT_EQ(run->outstandingExports(), 3);
    // The end of the indicator and the report are separate events: the report waits for the last
    // export, and all three are still held.
    EXPECT_TRUE(reports.empty());

    // Must come before the wait, which would otherwise block on completions that nobody delivers.
    exporter->release();
    run->waitUntilDone();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].processed, 3);
    EXPECT_EQ(reports[0].exportsCompleted, 3);
    EXPECT_TRUE(reports[0].failures.isEmpty());
}

// Holds the worker in its first export's start until the test opens the gate.
class GateExporter : public testsupport::TestExporter {
public:
    // Notes the source, wakes the test and sleeps until the gate opens, then reports success. The
    // Cancellable is ignored, so cancelling the batch cannot cut this export short and it still
    // counts as completed.
    ProgressReader start(const media::ExportRequest &request, Completion completion,
                         const Cancellable &) override {
        std::unique_lock lock(mutex_);
        started_ << request.sourcePath;
        changed_.notify_all();
        // The predicate covers a gate that is already open, in which case there is no sleep.
        changed_.wait(lock, [this] { return open_; });
        // The completion runs the batch's own code, so the mutex is let go first; a call from
        // there back into this object would otherwise deadlock.
        lock.unlock();
        completion({media::ExportStatus::Completed, {}});
        return [] { return 1.0; };
    }
    // Works whether the worker gets to start() before or after this call, because the predicate
    // looks at the recorded list and does not depend on catching the notification.
    void waitForStart() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !started_.isEmpty(); });
    }
    // The gate stays open from here on, so any later start would pass straight through and show up
    // in started().
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    QStringList started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList started_;
    bool open_ = false;
};

TEST_F(BatchFrameTest, ACancelledBatchRunsNoFurtherItemAndItsWorkerIsJoined) {
    auto gate = std::make_shared<GateExporter>();
    const QList<IKImageItemPtr> items{item(source("a.mp4")), item(source("b.mp4")),
                                      item(source("c.mp4"))};
    const auto run =
        runVideoJob(input(items, {0, 1, 2}), VideoJob::compress(VideoQuality::Low), hooks, gate);
    ASSERT_TRUE(run);
    // The order of these three calls fixes the outcome. The worker has to be inside the first
    // start when cancel() comes, and the gate may open only after that; otherwise the worker could
    // begin b.mp4 before it learns of the cancel.
    gate->waitForStart();
    run->cancel();
    gate->open();
    waitForWorker(run);
    // By now the worker has finished its work with the main thread serving events, so the join has
    // nothing left to wait for there.
    run->joinWorker();
    run->waitUntilDone();

    // The item under way ended as it would have; the two after it were never started.
    EXPECT_EQ(gate->started(), QStringList{items[0]->filePath()});
    const BatchReport report = run->report();
    // The three items are all accounted for: one completed, two skipped with a reason.
    EXPECT_EQ(report.exportsCompleted, 1);
    ASSERT_EQ(report.skipped.size(), 2);
    EXPECT_EQ(report.skipped[0].sourcePath, items[1]->filePath());
    EXPECT_EQ(report.skipped[1].reason, QStringLiteral("the batch was cancelled"));
    EXPECT_EQ(progressEnded, 1);
    ASSERT_EQ(reports.size(), 1u);
}

// The first export completes at once; the second stays under way until it is stopped, and
// holds the worker in its start until the test opens the gate.
class StoppableExporter : public testsupport::TestExporter {
public:
    // Takes two paths by the number of starts. The first export completes inside the call; a later
    // one hands a stop function to the batch and then holds the worker until open().
    ProgressReader start(const media::ExportRequest &request, Completion completion,
                         const Cancellable &cancellable) override {
        std::unique_lock lock(mutex_);
        started_ << request.sourcePath;
        changed_.notify_all();
        if (started_.size() == 1) {
            lock.unlock();
            completion({media::ExportStatus::Completed, {}});
            return [] { return 1.0; };
        }
        // Registered while the mutex is still held. waitForStarts() needs the same mutex, so a
        // test that sees the second start can rely on the stop function being in place. The
        // function keeps its own copy of the completion.
        if (cancellable)
            cancellable([completion] {
                completion(
                    {media::ExportStatus::Cancelled, QStringLiteral("the export was cancelled")});
            });
        // Waiting releases the mutex. The stop function does not take it, so cancel() can end the
        // export while the worker sleeps here.
        changed_.wait(lock, [this] { return open_; });
        // This export has no completion of its own: opening the gate lets start() return, but only
        // the stop function reports an end.
        return [] { return 0.5; };
    }
    // Compares with at least, so a start that came early is not missed.
    void waitForStarts(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this, count] { return started_.size() >= count; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    QStringList started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList started_;
    bool open_ = false;
};

TEST_F(BatchFrameTest, CancelStopsTheExportUnderWayAndTellsItApartFromRealFailures) {
    auto stoppable = std::make_shared<StoppableExporter>();
    const QList<IKImageItemPtr> items{item(source("a.mp4")), item(source("b.mp4")),
                                      item(source("c.mp4")), item(source("d.mp4"))};
    const auto run = runVideoJob(input(items, {0, 1, 2, 3}), VideoJob::compress(VideoQuality::Low),
                                 hooks, stoppable);
    ASSERT_TRUE(run);
    // The first export completed inside its own start, before the worker reached the second, so
    // exactly one is outstanding here.
    stoppable->waitForStarts(2);
    EXPECT_EQ(run->outstandingExports(), 1);
    // The stop function runs the completion within this call, which is why the count can be
    // checked at once, with the gate still closed.
    run->cancel();
    // The stop reached the export under way: it has ended, before the worker moved on.
    EXPECT_EQ(run->outstandingExports(), 0);
    // The worker is still held in the second start and has to be let go before it can see the
    // cancel and skip the rest.
    stoppable->open();
    waitForWorker(run);
    run->waitUntilDone();

    EXPECT_EQ(stoppable->started(), (QStringList{items[0]->filePath(), items[1]->filePath()}));
    const BatchReport report = run->report();
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.completedOutputs, QList<QString>{stored("a.mp4")});
    // A stopped export is listed among the failures with its cancelled flag set, while items that
    // were not started go to skipped. The four items split into one completed, one stopped and two
    // skipped.
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures[0].sourcePath, items[1]->filePath());
    EXPECT_TRUE(report.failures[0].cancelled);
    ASSERT_EQ(report.skipped.size(), 2);
    EXPECT_EQ(report.skipped[0].reason, kCancelledReason);
    EXPECT_EQ(report.skipped[1].sourcePath, items[3]->filePath());
}

TEST_F(BatchFrameTest, ConvertSkipsAudioAndRevealsTheConvertedCopyOnceItIsWritten) {
    exporter = recorder(true);
    const QList<IKImageItemPtr> items{item(source("song.mp3")), item(source("clip.MOV"))};
    // On the calling thread the whole item loop is over when the call returns, so the requests can
    // be read without waiting for a worker.
    const auto run = runVideoJob(input(items, {0, 1}), VideoJob::convert(OutputFileType::Mp4),
                                 hooks, exporter, WorkerMode::CallingThread);
    const auto calls = exporter->exports();
    ASSERT_EQ(calls.size(), 1u);
    // The source's upper-case MOV extension is replaced, not added to. The passthrough preset
    // below asks for the streams to be copied without encoding them again.
    EXPECT_EQ(calls[0].request.outputPath, stored("clip.mp4"));
    EXPECT_EQ(calls[0].request.preset, media::AVAssetExportPresetPassthrough);
    EXPECT_EQ(calls[0].request.fileType, media::AVFileTypeMPEG4);
    // While the export runs the output does not exist yet: nothing is revealed.
    EXPECT_TRUE(workspace->reveals().isEmpty());
    exporter->release();
    run->waitUntilDone();
    ASSERT_EQ(workspace->reveals().size(), 1);
    // Convert names the written file in the reveal, where Compress and Extract audio open the
    // storage folder with an empty path.
    EXPECT_EQ(workspace->reveals()[0].path, stored("clip.mp4"));
    EXPECT_EQ(workspace->reveals()[0].rootFolder, storage);
    // The audio item is left out of the count as well, not just out of the exports.
    EXPECT_EQ(run->report().processed, 1);
}

// An earlier output of ours: a file with ClipHarbor's output mark.
void makeEarlierOutput(const QString &path) {
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    // The value is the single byte 1. Flags of 0 create the attribute or replace it; the check
    // stops the helper on a file system that does not take the attribute.
    ASSERT_EQ(
        ::setxattr(QFile::encodeName(path).constData(), StagedFiles::OutputAttribute, "1", 1, 0),
        0);
}

TEST_F(BatchFrameTest, ConvertReplacesAnEarlierOutputOfTheSameName) {
    exporter = recorder();
    makeEarlierOutput(stored("clip.mov"));
    // The source has the same name but lies in the sources folder, so the output replaces the
    // earlier copy and not its own source.
    runVideoJob(input({item(source("clip.mov"))}, {0}), VideoJob::convert(OutputFileType::Mov),
                hooks, exporter, WorkerMode::CallingThread);
    const auto calls = exporter->exports();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request.outputPath, stored("clip.mov"));
    EXPECT_EQ(calls[0].request.fileType, media::AVFileTypeQuickTimeMovie);
    // It is not removed before the export: the finished file replaces it.
    EXPECT_TRUE(calls[0].outputExisted);
}

TEST_F(BatchFrameTest, ExtractAudioWritesTheStemAsM4AAndLeavesAVideoOfThatStemAlone) {
    exporter = recorder();
    // Two earlier outputs share the stem, but only the m4a is the target. The mp4 must survive,
    // although it has the very name of the source.
    makeEarlierOutput(stored("holiday.m4a"));
    makeEarlierOutput(stored("holiday.mp4"));
    runVideoJob(input({item(source("holiday.mp4"))}, {0}),
                VideoJob::plain(VideoJob::Kind::ExtractAudio), hooks, exporter,
                WorkerMode::CallingThread);
    const auto calls = exporter->exports();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request.outputPath, stored("holiday.m4a"));
    EXPECT_EQ(calls[0].request.preset, media::AVAssetExportPresetAppleM4A);
    EXPECT_EQ(calls[0].request.fileType, media::AVFileTypeAppleM4A);
    EXPECT_TRUE(calls[0].outputExisted);
    EXPECT_TRUE(QFile::exists(stored("holiday.mp4")));
    ASSERT_EQ(workspace->reveals().size(), 1);
    EXPECT_EQ(workspace->reveals()[0].path, QString());
}

TEST_F(BatchFrameTest, FolderImportRebuildsTheTreeForCompressAndConvertOnly) {
    const QString importParent = QDir(dir.path()).filePath("A");
    // The folder path below the import parent is Trips/Day, and that is the part to be rebuilt
    // under the storage.
    const IKImageItemPtr x = item(QDir(importParent).filePath("Trips/Day/x.mov"));
    BatchInput in = input({x}, {0});
    in.folderImport = {true, importParent};

    struct Case {
        std::function<std::shared_ptr<BatchRun>(const BatchInput &,
                                                std::shared_ptr<media::Exporter>)>
            action;
        QString expected;
    };
    // The same input goes through all three jobs: Compress and Convert keep Trips/Day, while
    // Extract audio puts its file directly into the storage.
    const Case cases[] = {
        {[&](const BatchInput &i, auto e) {
             return runVideoJob(i, VideoJob::compress(VideoQuality::High), hooks, e,
                                WorkerMode::CallingThread);
         },
         stored("Trips/Day/x.mov")},
        {[&](const BatchInput &i, auto e) {
             return runVideoJob(i, VideoJob::convert(OutputFileType::M4v), hooks, e,
                                WorkerMode::CallingThread);
         },
         stored("Trips/Day/x.m4v")},
        {[&](const BatchInput &i, auto e) {
             return runVideoJob(i, VideoJob::plain(VideoJob::Kind::ExtractAudio), hooks, e,
                                WorkerMode::CallingThread);
         },
         stored("x.m4a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The storage is emptied for each case, so a folder left by the one before cannot satisfy
        // the check at the end.
        QDir(storage).removeRecursively();
        QDir().mkpath(storage);
        exporter = recorder();
        c.action(in, exporter);
        const auto calls = exporter->exports();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].request.outputPath, c.expected);
        // The recorder writes nothing, so the folder can only have been made by the batch, before
        // it started the export.
        EXPECT_TRUE(QFileInfo(QFileInfo(c.expected).absolutePath()).isDir());
    }
}

TEST_F(BatchFrameTest, AMirroredFolderThatIsALinkIsRefusedAndNothingWritesThroughIt) {
    const QString importParent = QDir(dir.path()).filePath("A");
    const IKImageItemPtr x = item(QDir(importParent).filePath("Trips/Day/x.mov"));
    BatchInput in = input({x}, {0});
    in.folderImport = {true, importParent};
    const QString victim = QDir(dir.path()).filePath("victim");
    // The link at the top of the mirrored tree, and one a level below it.
    for (const QString &link : {stored("Trips"), stored("Trips/Day")}) {
        SCOPED_TRACE(link.toStdString());
        QDir(storage).removeRecursively();
        QDir(victim).removeRecursively();
        QDir().mkpath(victim);
        // For the upper link this makes just the storage; for the lower one it makes a real Trips
        // folder, so that only Day is a link.
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_TRUE(QFile::link(victim, link));
        exporter = recorder();
        runVideoJob(in, VideoJob::compress(VideoQuality::High), hooks, exporter,
                    WorkerMode::CallingThread);
        EXPECT_TRUE(exporter->exports().isEmpty());
        // Checks the folder behind the link too: building the tree through a link at Trips would
        // already leave a Day folder in it, even with no export started.
        EXPECT_TRUE(QDir(victim).isEmpty());
    }
}

TEST_F(BatchFrameTest, ItemsRunInListOrderNotSelectionOrder) {
    exporter = recorder();
    const QList<IKImageItemPtr> items{item(source("first.mp4")), item(source("second.mp4")),
                                      item(source("third.mp4"))};
    // Row 2 is named before row 0, yet the first item must be exported first. Row 1 is not
    // selected and gets no request.
    const auto run =
        runVideoJob(input(items, {2, 0}), VideoJob::compress(VideoQuality::Low), hooks, exporter);
    waitForWorker(run);
    const auto calls = exporter->exports();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request.sourcePath, items[0]->filePath());
    EXPECT_EQ(calls[1].request.sourcePath, items[2]->filePath());
    EXPECT_EQ(calls[0].request.preset, media::AVAssetExportPresetLowQuality);
}

TEST_F(BatchFrameTest, NoSelectionShowsTheAlertAndStartsNothing) {
    exporter = recorder();
    std::vector<NoSelectionAlert> shown;
    hooks.showAlert = [&](const NoSelectionAlert &alert) { shown.push_back(alert); };
    // An empty selection returns no run at all, so callers have to check the pointer before they
    // use it.
    EXPECT_EQ(runVideoJob(input({item(source("a.mp4"))}, {}),
                          VideoJob::plain(VideoJob::Kind::ExtractAudio), hooks, exporter),
              nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageText, "No Item has been selected");
    EXPECT_EQ(shown[0].defaultButton, " Ok ");
    EXPECT_EQ(shown[0].informativeText, "Please select at least one item to process.");
    // The alert comes before anything else starts: no indicator is shown that would have to be
    // ended again.
    EXPECT_EQ(progressStarted, 0);
    EXPECT_TRUE(exporter->exports().empty());

    // Only an answer of 1 runs the closing action; 0 leaves it alone, so the counter goes from 0
    // to 1 on the second call.
    int closed = 0;
    noSelectionAlertEnded(0, [&] { ++closed; });
    EXPECT_EQ(closed, 0);
    noSelectionAlertEnded(1, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
}

TEST_F(BatchFrameTest, FailedExportsAreLoggedAndReportedAtTheEndOfTheBatch) {
    exporter = recorder();
    // Picks the export to fail by its file name; a.mp4 still completes, which shows that one
    // failure does not end the batch.
    exporter->failFor("b.mp4");
    // Has to exist before the batch runs, to catch the lines written during it.
    Log::Capture log;
    const QList<IKImageItemPtr> items{item(source("a.mp4")), item(source("b.mp4"))};
    const auto run = runVideoJob(input(items, {0, 1}), VideoJob::compress(VideoQuality::High),
                                 hooks, exporter, WorkerMode::CallingThread);
    run->waitUntilDone();
    EXPECT_TRUE(log.contains("Export failed: disk full")) << log.lines().join('\n').toStdString();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].exportsCompleted, 1);
    ASSERT_EQ(reports[0].failures.size(), 1);
    // The failure keeps the source path and the exporter's own text, and the log puts a prefix
    // before that same text.
    EXPECT_EQ(reports[0].failures[0].sourcePath, items[1]->filePath());
    EXPECT_EQ(reports[0].failures[0].error, "disk full");
}

TEST_F(BatchFrameTest, AnOutputThatWouldReplaceItsSourceIsRefused) {
    exporter = recorder();
    Log::Capture log;
    // The source itself lies in the storage, and Compress keeps the name, so output and source
    // would be one path.
    const IKImageItemPtr inStorage = item(stored("clip.mp4"));
    const auto run = runVideoJob(input({inStorage}, {0}), VideoJob::compress(VideoQuality::High),
                                 hooks, exporter, WorkerMode::CallingThread);
    EXPECT_TRUE(exporter->exports().empty());
    EXPECT_TRUE(QFile::exists(inStorage->filePath()));
    // A refusal is recorded as a failure and not as a processed item, with no export started and
    // no folder opened.
    EXPECT_EQ(run->report().failures.size(), 1);
    EXPECT_EQ(run->report().processed, 0);
    EXPECT_TRUE(workspace->reveals().isEmpty());
    EXPECT_FALSE(log.lines().isEmpty());
}

// The window's way: the worker on its own thread, the media engine's export sessions, the end of
// the batch on the main thread, the report after the last export.
TEST_F(BatchFrameTest, WindowBatchesWithRealExportsWriteEveryOutput) {
    if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("ffprobe"))
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    // Three containers, one of them with no counterpart among the file types the media constants
    // name here, to show that each output keeps its source's container.
    const QStringList names{"a.mov", "b.mkv", "c.mp4"};
    QList<IKImageItemPtr> items;
    for (const QString &name : names) {
        ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120"), source(name)));
        auto record = std::make_shared<IKImageItem>();
        record->setFilePath(source(name));
        record->setFileName(name);
        items << record;
    }
    // Both batches below share this exporter, and the second starts only after the first has
    // delivered its last export.
    const auto exportSessions = media::Exporter::standard();

    const auto compress = runVideoJob(input(items, {0, 1, 2}),
                                      VideoJob::compress(VideoQuality::Low), hooks, exportSessions);
    waitForWorker(compress);
    EXPECT_TRUE(endedOnMainThread);
    // The worker ending is not enough: the files are complete only after the last export, so this
    // wait must come before they are inspected.
    compress->waitUntilDone();
    for (const QString &name : names) {
        const probe::FileFacts facts = probe::inspect(stored(name));
        ASSERT_TRUE(facts.ok) << name.toStdString();
        // The container stays the source's: an MKV stays Matroska.
        EXPECT_EQ(facts.formatName.startsWith(u"matroska"), name.endsWith(u".mkv"))
            << name.toStdString();
        EXPECT_EQ(facts.first("video")->codec, "h264");
        EXPECT_EQ(facts.first("video")->width, 160);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].exportsCompleted, 3);
    EXPECT_TRUE(reports[0].failures.isEmpty());

    // Row 1 is the Matroska clip, so this conversion changes the container while the streams stay
    // as they are.
    const auto convert = runVideoJob(input(items, {1}), VideoJob::convert(OutputFileType::Mov),
                                     hooks, exportSessions);
    waitForWorker(convert);
    convert->waitUntilDone();
    const probe::FileFacts copied = probe::inspect(stored("b.mov"), true);
    ASSERT_TRUE(copied.ok);
    // A brand is four characters, so the name is filled up with two spaces.
    EXPECT_EQ(copied.majorBrand, "qt  ");
    // Equal sizes packet by packet show that the video was copied; encoding it again would hardly
    // give the same list.
    EXPECT_EQ(copied.first("video")->packetSizes,
              probe::inspect(source("b.mkv"), true).first("video")->packetSizes);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(storage).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(OutputRules, FileTypeComesFromTheOutputExtension) {
    // Upper and lower case give the same type, and mpeg counts as MPEG-4. A Matroska path or one
    // without an extension gives an empty type.
    const std::pair<const char *, const char *> cases[] = {
        {"/s/a.mp4", media::AVFileTypeMPEG4},
        {"/s/a.MP4", media::AVFileTypeMPEG4},
        {"/s/a.mpeg", media::AVFileTypeMPEG4},
        {"/s/a.m4v", media::AVFileTypeAppleM4V},
        {"/s/a.MOV", media::AVFileTypeQuickTimeMovie},
        {"/s/a.mkv", ""},
        {"/s/a", ""},
    };
    for (const auto &[path, type] : cases)
        EXPECT_EQ(outputFileTypeForPath(path), QString(type)) << path;
}

} // namespace
