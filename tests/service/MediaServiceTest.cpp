/*
 * Checks that a menu title and a command line word for the same choice give equal video jobs, and
 * that MediaService runs a job with the collaborators in its context. The choice tests feed
 * menujobs::jobForMenuItem and cli::jobForWord and reduce the resulting job to a short text with
 * meaningOf. The context test puts a source file in a temporary folder, lets RecordingExporter
 * note the export and RecordingWorkspace note the reveal, and compares both with the path the
 * folder mirror should give. Its job runs on the calling thread, and the records are read only
 * after waitUntilDone.
 */
#include "service/MediaService.h"
#include "app/MenuJobs.h"
#include "cli/JobOptions.h"
#include "core/IKImageItem.h"
#include "platform/Workspace.h"
#include "platform/media/ExportTypes.h"
#include "tests/support/RecordingExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using processing::VideoJob;
using Kind = VideoJob::Kind;

// One choice of a video job as the window's menu item and the command line's option word
// both give it, and what the job then does with it.
struct ChoiceCase {
    const char *command;                     // the menu item's command id
    const char *title;                       // the menu item's title
    // The address matters as well as the contents: the coverage loop at the end of the test tells
    // the tables apart by comparing pointers, so each cli function has to return a reference to
    // one lasting table.
    const QList<cli::JobOption> *cliOptions; // the command line's option table
    const char *word;                        // the command line's option word
    Kind kind;
    QString meaning; // preset, extension, turns, factor or seconds
};

// Reads only the field that the job's kind gives a meaning to and turns it into text, so that
// presets, extensions and numbers can share one expected column. Kinds without a choice, such as
// Merge, give an empty string.
QString meaningOf(const VideoJob &job) {
    switch (job.kind) {
    case Kind::Compress:
        return processing::presetFor(job.quality);
    case Kind::Convert:
        return processing::extensionFor(job.fileType);
    case Kind::Rotate:
        // Whole quarter turns, so a job for 270 degrees gives "3".
        return QString::number(processing::quarterTurnsFor(job.angle));
    case Kind::SpeedUp:
    case Kind::SlowDown:
        // QString::number writes the shortest general form, so a factor of 0.2 gives "0.2" and a
        // factor of 1 gives "1" with no trailing zeros.
        return QString::number(processing::speedOf(job.speed));
    case Kind::ExtractFrames:
        // Seconds between two pictures, not pictures per second: "5 pics per second" is 1 / 5 and
        // gives "0.2".
        return QString::number(processing::secondsOf(job.interval));
    default:
        return {};
    }
}

TEST(MediaServiceChoices, MenuTitlesAndCommandLineWordsGiveTheSameJobs) {
    const QString high = QLatin1String(media::AVAssetExportPresetHighestQuality);
    const QString medium = QLatin1String(media::AVAssetExportPresetMediumQuality);
    const QString low = QLatin1String(media::AVAssetExportPresetLowQuality);
    const char *compress = "CompressSelectedMediaFileAction";
    const char *convert = "ConvertSelectedMediaFileFormatAction";
    const char *rotate = "RotateVideoMediaFileAction";
    const char *speed = "SpeedSelectedMediaFileFormatAction";
    const char *slow = "SlowdownSelectedMediaFileFormatAction";
    const char *frames = "ExtractImagesSelectedMediaFileAction";
    // One row for each choice. The same word may stand in several tables ("0.2" is a speed-up, a
    // slow-down and an interval word), so a row is identified by its table and word together. The
    // word "LOW" is in capitals to show that the lookup ignores letter case.
    const ChoiceCase cases[] = {
        {compress, "High video quality", &cli::qualityOptions(), "high", Kind::Compress, high},
        {compress, "Medium video quality", &cli::qualityOptions(), "medium", Kind::Compress,
         medium},
        {compress, "Low video quality", &cli::qualityOptions(), "LOW", Kind::Compress, low},
        {convert, "Convert to MP4", &cli::formatOptions(), "mp4", Kind::Convert, "mp4"},
        {convert, "Convert to MOV", &cli::formatOptions(), "mov", Kind::Convert, "mov"},
        {convert, "Convert to M4V", &cli::formatOptions(), "m4v", Kind::Convert, "m4v"},
        {rotate, "right (clockwise) by 90 degrees", &cli::angleOptions(), "90", Kind::Rotate, "1"},
        {rotate, "right (clockwise) by 180 degrees", &cli::angleOptions(), "180", Kind::Rotate,
         "2"},
        {rotate, "right (clockwise) by 270 degrees", &cli::angleOptions(), "270", Kind::Rotate,
         "3"},
        {speed, "0.2X", &cli::speedUpOptions(), "0.2", Kind::SpeedUp, "0.2"},
        {speed, "0.5X", &cli::speedUpOptions(), "0.5", Kind::SpeedUp, "0.5"},
        {speed, "1X", &cli::speedUpOptions(), "1", Kind::SpeedUp, "1"},
        {speed, "2X", &cli::speedUpOptions(), "2", Kind::SpeedUp, "2"},
        {speed, "4X", &cli::speedUpOptions(), "4", Kind::SpeedUp, "4"},
        {speed, "8X", &cli::speedUpOptions(), "8", Kind::SpeedUp, "8"},
        {slow, "0.2X", &cli::slowDownOptions(), "0.2", Kind::SlowDown, "0.2"},
        {slow, "0.5X", &cli::slowDownOptions(), "0.5", Kind::SlowDown, "0.5"},
        {frames, "5 pics per second", &cli::intervalOptions(), "0.2", Kind::ExtractFrames, "0.2"},
        {frames, "1 pic per second", &cli::intervalOptions(), "1", Kind::ExtractFrames, "1"},
        {frames, "1 pic every 5 seconds", &cli::intervalOptions(), "5", Kind::ExtractFrames, "5"},
        {frames, "1 pic every 10 seconds", &cli::intervalOptions(), "10", Kind::ExtractFrames,
         "10"},
        {frames, "1 pic every 30 seconds", &cli::intervalOptions(), "30", Kind::ExtractFrames,
         "30"},
    };
    for (const ChoiceCase &c : cases) {
        // Names the row in any failure message, since all rows share the same assertions.
        SCOPED_TRACE(std::string(c.command) + " / " + c.title);
        const auto fromMenu =
            menujobs::jobForMenuItem(QLatin1String(c.command), QString::fromUtf8(c.title));
        const auto fromWord = cli::jobForWord(*c.cliOptions, QLatin1String(c.word));
        // These two stop the test instead of going on, because the lines below dereference both
        // results.
        ASSERT_TRUE(fromMenu);
        ASSERT_TRUE(fromWord);
        // Equality alone would also hold if both routes made the same mistake, so the kind and the
        // meaning are then checked against the table. One side is enough for that, as the two jobs
        // were just found equal.
        EXPECT_EQ(*fromMenu, *fromWord);
        EXPECT_EQ(fromMenu->kind, c.kind);
        EXPECT_EQ(meaningOf(*fromMenu), c.meaning);
    }
    // Every word of the command line's tables is a choice some menu item offers.
    for (const auto *options :
         {&cli::qualityOptions(), &cli::formatOptions(), &cli::angleOptions(),
          &cli::speedUpOptions(), &cli::slowDownOptions(), &cli::intervalOptions()})
        for (const cli::JobOption &option : *options)
            EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const ChoiceCase &c) {
                // Comparing the word alone would let a row of another table stand in: "1" is both
                // a speed-up word and an interval word. A new command line option without a row in
                // the table above fails here and is named in the message.
                return c.cliOptions == options &&
                       QLatin1String(c.word).compare(QLatin1String(option.word),
                                                     Qt::CaseInsensitive) == 0;
            })) << option.word;
}

TEST(MediaServiceChoices, UnknownTitlesAndWords) {
    // A choice command run from another title takes its first choice; Compress has no default.
    const std::pair<const char *, VideoJob> fallbacks[] = {
        {"ConvertSelectedMediaFileFormatAction",
         VideoJob::convert(processing::OutputFileType::Mp4)},
        {"RotateVideoMediaFileAction", VideoJob::rotate(processing::RotationAngle::Degrees90)},
        {"SpeedSelectedMediaFileFormatAction", VideoJob::speedUp(processing::SpeedFactor::X1)},
        {"SlowdownSelectedMediaFileFormatAction", VideoJob::slowDown(processing::SpeedFactor::X1)},
        {"ExtractImagesSelectedMediaFileAction",
         VideoJob::extractFrames(processing::FrameInterval::EverySecond)},
        {"MergeSelectedMediaFileFormatAction", VideoJob::plain(Kind::Merge)},
    };
    // The whole job is compared, so the kind and the default value must both be right. An unknown
    // title on either speed command gives X1, and Merge gives its plain job whatever the title is.
    for (const auto &[command, job] : fallbacks)
        EXPECT_EQ(menujobs::jobForMenuItem(QLatin1String(command), u"Something else"_qs), job)
            << command;
    // With no default to fall back on, an unknown quality title gives no job at all.
    EXPECT_FALSE(menujobs::jobForMenuItem(u"CompressSelectedMediaFileAction"_qs, u"Huge"_qs));
    // A command that stands for no video job gives none either, here with an empty title.
    EXPECT_FALSE(menujobs::jobForMenuItem(u"SaveMeidaFileChangesAction"_qs, QString()));
    EXPECT_FALSE(cli::jobForWord(cli::qualityOptions(), u"huge"_qs));
    // "2" is a valid speed-up word, but the lookup searches only the table it is handed, and
    // slowing down does not offer it.
    EXPECT_FALSE(cli::jobForWord(cli::slowDownOptions(), u"2"_qs));
    // The words come joined by a bar, in the order of the table.
    EXPECT_EQ(cli::wordsOf(cli::speedUpOptions()), u"0.2|0.5|1|2|4|8");
}

// The context reaches the job: the folder mirror places the output, the context's exporter runs
// the export and its workspace reveals it.
TEST(MediaServiceContext, AVideoJobRunsInTheServicesContext) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Stands for the folder that holds the imported one. The part of the source path below it,
    // "Trips/clip.mov", is what should reappear under the storage folder.
    const QString parent = QDir(dir.path()).filePath("A");
    const QString source = QDir(parent).filePath("Trips/clip.mov");
    // Creates both "A" and "Trips"; opening a QFile for writing does not create missing folders.
    QDir().mkpath(QFileInfo(source).absolutePath());
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("source");
    file.close();
    const QString storage = QDir(dir.path()).filePath("storage");
    auto item = std::make_shared<IKImageItem>();
    item->setFilePath(source);
    item->setFileName(QFileInfo(source).fileName());

    // The first false makes each export complete at once, so nothing has to be released. The
    // second leaves no file at the output, which is enough here because only the recorded request
    // is examined.
    const auto exporter = std::make_shared<testsupport::RecordingExporter>(
        testsupport::RecordingExporter::Behaviour{false, false});
    const auto workspace = std::make_shared<RecordingWorkspace>();
    service::ServiceContext context;
    context.storageLocation = storage;
    context.exporter = exporter;
    context.workspace = workspace;
    // This flag and importParent together ask for the mirrored layout: A/Trips/clip.mov goes to
    // storage/Trips/clip.m4v, keeping the subfolder and changing only the extension.
    context.folderImported = true;
    context.importParent = parent;
    const service::MediaService service(context);

    processing::WindowHooks hooks;
    // Runs main thread calls on the spot, as this test starts no event loop that could deliver
    // them later.
    hooks.runOnMainThread = [](const std::function<void()> &call) { call(); };
    const auto run = service.runVideoJob(VideoJob::convert(processing::OutputFileType::M4v), {item},
                                         {0}, hooks, processing::WorkerMode::CallingThread);
    ASSERT_TRUE(run);
    run->waitUntilDone();
    const auto exports = exporter->exports();
    // Stops the test on a wrong count, since exports[0] is read next.
    ASSERT_EQ(exports.size(), 1);
    const QString expected = QDir(storage).filePath("Trips/clip.m4v");
    EXPECT_EQ(exports[0].request.outputPath, expected);
    EXPECT_EQ(exports[0].request.fileType, QLatin1String(media::AVFileTypeAppleM4V));
    ASSERT_EQ(workspace->reveals().size(), 1);
    EXPECT_EQ(workspace->reveals()[0].path, expected);
    // The reveal gets the storage folder as its root, not the "Trips" folder that holds the
    // output.
    EXPECT_EQ(workspace->reveals()[0].rootFolder, storage);

    // No workspace: nothing is revealed, and nothing reads a shared one.
    context.workspace = nullptr;
    // A second service is built from the changed context, while the exporter and the item stay the
    // same. Only the missing workspace can therefore account for a missing reveal.
    const auto quiet =
        service::MediaService(context).runVideoJob(VideoJob::plain(Kind::ExtractAudio), {item}, {0},
                                                   hooks, processing::WorkerMode::CallingThread);
    ASSERT_TRUE(quiet);
    quiet->waitUntilDone();
    // Still the one reveal of the first job; the second added none.
    EXPECT_EQ(workspace->reveals().size(), 1);
}

} // namespace
