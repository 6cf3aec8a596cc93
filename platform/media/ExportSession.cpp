#include "platform/media/ExportSession.h"

#include "platform/NativePath.h"
#include "platform/StagedFile.h"
#include "platform/media/ByteSource.h"
#include "platform/media/ExportCheck.h"
#include "platform/media/FileTypes.h"
#include "platform/media/IsoFile.h"
#include "platform/media/PassthroughWriter.h"
#include "platform/media/StagedOutput.h"
#include "platform/media/Transcoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace media {
namespace {

// Pass-through exports are bound by the disk; re-encoding ones by the processor. Each has its
// own pool, the re-encoding one no wider than the machine's cores.
QThreadPool &passthroughPool() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        pool.setExpiryTimeout(30000);
        return true;
    }();
    (void)configured;
    return pool;
}

// At most this many encodes run at once: each runs libx264's own thread pool (one and a half
// threads a core), so eight already fill the cores of a large machine, and every further one
// would only hold its frames in memory (about 360 MB for a 720p encode).
constexpr int kMostEncodesAtOnce = 8;

QThreadPool &reencodingPool() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMostEncodesAtOnce));
        pool.setExpiryTimeout(30000);
        return true;
    }();
    (void)configured;
    return pool;
}

std::mutex gOutstandingMutex;
std::condition_variable gOutstandingChanged;
int gOutstanding = 0;
// The cancel flags of the outstanding exports, for cancelAllExports (under gOutstandingMutex).
std::vector<std::atomic<bool> *> gOutstandingFlags;
// The exports that encode (every one on the re-encoding queue but a plain stream copy), queued
// or running: the decoders size their threads by it.
std::atomic<int> gEncodesOutstanding{0};

// The file type an output path names when the caller set none; empty for an extension ClipHarbor
// cannot write (an MPEG-4 file named .wmv would mislead every other program).
QString fileTypeForExtension(const QString &path) {
    const FileType *type = fileTypeForOutput(path);
    return type ? QLatin1String(type->id) : QString();
}

bool isIsoSource(const QString &path) {
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path, nullptr);
    return source && looksLikeIsoMedia(*source);
}

// The staged output, read again with our own readers before it gets its final name: it parses,
// the items it was given are there and, for a pass-through, each track has the source's samples.
bool verifyStagedOutput(const QString &source, const QString &staged, const QString &fileType,
                        const std::optional<MetadataItemList> &metadata, bool dropAllMetadata,
                        bool samePayload, QString *error) {
    if (!isIsoFileType(fileType)) {
        // Other containers are read by libavformat: the output must at least open as media.
        QString why;
        if (!Asset::open(staged, &why)) {
            *error = QStringLiteral("the written file failed its check: %1").arg(why);
            return false;
        }
        return true;
    }
    ExportExpectation expectation;
    expectation.sourcePath = source;
    expectation.fileType = fileType;
    expectation.metadata = metadata;
    expectation.dropAllMetadata = dropAllMetadata;
    expectation.samePayload = samePayload;
    return verifyExportedFile(staged, expectation, error);
}

} // namespace

struct ExportSession::State {
    std::shared_ptr<const Asset> asset;
    QString preset;
    QString outputPath;
    QString fileType;
    std::optional<MetadataItemList> metadata;
    std::optional<TimeRange> timeRange;
    std::optional<VideoEdit> edit;
    bool optimizeForNetworkUse = false;
    bool dropAllMetadata = false;
    bool replaceOwnOutput = false;

    Completion completion;
    std::atomic<int> status{int(ExportStatus::Unknown)};
    std::atomic<bool> cancelled{false};
    std::atomic<double> progress{0};
    bool started = false;
    bool finished = false;
    QString error;
    QString note; // how the output was made, when not as the preset says
    mutable std::mutex mutex;
    std::condition_variable finishedChanged;
};

std::shared_ptr<ExportSession> ExportSession::create(std::shared_ptr<const Asset> asset,
                                                     const QString &presetName) {
    return std::shared_ptr<ExportSession>(new ExportSession(std::move(asset), presetName));
}

ExportSession::ExportSession(std::shared_ptr<const Asset> asset, const QString &presetName)
    : state_(std::make_unique<State>()) {
    state_->asset = std::move(asset);
    state_->preset = presetName;
}

ExportSession::~ExportSession() = default;

void ExportSession::setOutputPath(const QString &path) {
    state_->outputPath = path;
}
void ExportSession::setOutputFileType(const QString &fileType) {
    state_->fileType = fileType;
}
void ExportSession::setMetadata(const MetadataItemList &items) {
    state_->metadata = items;
}
void ExportSession::setDropsAllMetadata(bool drop) {
    state_->dropAllMetadata = drop;
}
void ExportSession::setTimeRange(const TimeRange &range) {
    state_->timeRange = range;
}
void ExportSession::setEdit(const VideoEdit &edit) {
    state_->edit = edit;
}
void ExportSession::setShouldOptimizeForNetworkUse(bool optimize) {
    state_->optimizeForNetworkUse = optimize;
}
void ExportSession::setReplacesOwnOutput(bool replace) {
    state_->replaceOwnOutput = replace;
}

const QString &ExportSession::outputPath() const {
    return state_->outputPath;
}
const QString &ExportSession::outputFileType() const {
    return state_->fileType;
}
const QString &ExportSession::presetName() const {
    return state_->preset;
}
const std::shared_ptr<const Asset> &ExportSession::asset() const {
    return state_->asset;
}

ExportStatus ExportSession::status() const {
    return ExportStatus(state_->status.load());
}

QString ExportSession::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

QString ExportSession::note() const {
    std::lock_guard lock(state_->mutex);
    return state_->note;
}

double ExportSession::progress() const {
    return state_->progress.load();
}

void ExportSession::cancelExport() {
    state_->cancelled = true;
}

int ExportSession::outstandingExports() {
    std::lock_guard lock(gOutstandingMutex);
    return gOutstanding;
}

void ExportSession::cancelAllExports() {
    std::lock_guard lock(gOutstandingMutex);
    for (std::atomic<bool> *flag : gOutstandingFlags)
        *flag = true;
}

void ExportSession::waitForAllExports() {
    std::unique_lock lock(gOutstandingMutex);
    gOutstandingChanged.wait(lock, [] { return gOutstanding == 0; });
}

void ExportSession::waitUntilFinished() {
    std::unique_lock lock(state_->mutex);
    if (!state_->started)
        return;
    state_->finishedChanged.wait(lock, [this] { return state_->finished; });
}

void ExportSession::exportAsynchronously(Completion completion) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->started)
            return; // one export per session
        state_->started = true;
        state_->completion = std::move(completion);
    }
    {
        std::lock_guard lock(gOutstandingMutex);
        ++gOutstanding;
        gOutstandingFlags.push_back(&state_->cancelled);
    }
    state_->status = int(ExportStatus::Waiting);

    State &s = *state_;
    const bool passthrough = s.preset == QLatin1String(AVAssetExportPresetPassthrough);
    bool wholeAsset = true;
    if (s.timeRange && s.asset) {
        const double end = s.timeRange->duration < 0 ? s.asset->duration()
                                                     : s.timeRange->start + s.timeRange->duration;
        wholeAsset = s.timeRange->start <= 0 && end >= s.asset->duration();
    }
    // Our box writer handles the pass-through of a whole ISO file; a cut, another container or
    // re-encoding goes through FFmpeg on the re-encoding queue (and then our writer for the
    // item list).
    const bool ownWriter =
        passthrough && wholeAsset && !s.edit && s.asset && isIsoSource(s.asset->path());
    std::shared_ptr<ExportSession> self = shared_from_this();
    QThreadPool &pool = ownWriter ? passthroughPool() : reencodingPool();
    const bool encodes = !ownWriter && !(passthrough && !s.edit);
    if (encodes)
        ++gEncodesOutstanding;
    pool.start([self, ownWriter, passthrough, wholeAsset, encodes] {
        self->run(ownWriter, passthrough, wholeAsset);
        if (encodes)
            --gEncodesOutstanding;
    });
}

void ExportSession::run(bool ownWriter, bool passthrough, bool wholeAsset) {
    State &s = *state_;
    QString error;
    ExportStatus result = ExportStatus::Failed;
    // The files being written, removed unless committed (also when the export fails or is
    // cancelled).
    StagedFile staged;
    StagedFile streamsFile;

    auto execute = [&]() -> ExportStatus {
        if (s.cancelled)
            return ExportStatus::Cancelled;
        s.status = int(ExportStatus::Exporting);
        if (!s.asset) {
            error = QStringLiteral("no asset to export");
            return ExportStatus::Failed;
        }
        if (s.outputPath.isEmpty()) {
            error = QStringLiteral("no output path");
            return ExportStatus::Failed;
        }
        const QString fileType =
            s.fileType.isEmpty() ? fileTypeForExtension(s.outputPath) : s.fileType;
        if (fileType.isEmpty()) {
            error = QStringLiteral("no output file type is set and .%1 files cannot be written")
                        .arg(QFileInfo(s.outputPath).suffix());
            return ExportStatus::Failed;
        }
        if (!fileTypeWithId(fileType)) {
            error = QStringLiteral("unknown output file type %1").arg(fileType);
            return ExportStatus::Failed;
        }
        const QFileInfo output(s.outputPath);
        const QString outputFolder = output.absolutePath();
        if (NativePath::samePlace(s.asset->path(), s.outputPath)) {
            error = QStringLiteral("the output path is the source file %1")
                        .arg(NativePath::shown(s.asset->path()));
            return ExportStatus::Failed;
        }
        // Only an earlier output of ClipHarbor's is replaced, and only by the final rename; a
        // file the user put there is never touched.
        struct stat there {};
        const bool exists = ::lstat(NativePath::toNative(s.outputPath).constData(), &there) == 0;
        if (exists && (!s.replaceOwnOutput || StagedFiles::blocksOutput(s.outputPath))) {
            error = s.replaceOwnOutput
                        ? QStringLiteral(
                              "%1 exists and was not written by ClipHarbor; it is left as it is")
                              .arg(NativePath::shown(s.outputPath))
                        : QStringLiteral("a file exists at the output path %1")
                              .arg(NativePath::shown(s.outputPath));
            return ExportStatus::Failed;
        }
        if (!QFileInfo(outputFolder).isDir()) {
            error = QStringLiteral("the output folder %1 does not exist").arg(outputFolder);
            return ExportStatus::Failed;
        }
        if (!staged.create(outputFolder, QStringLiteral(".part"), &error))
            return ExportStatus::Failed;
        // The output keeps the source's permission bits (masked by the umask).
        staged.setMode(StagedFiles::outputMode(s.asset->path()));
        const QString temporary = staged.path();
        auto progress = [&s](double p) { s.progress = p; };

        if (ownWriter && isIsoFileType(fileType)) {
            PassthroughJob job{s.asset->path(), temporary,         fileType,
                               s.metadata,      s.dropAllMetadata, s.optimizeForNetworkUse,
                               progress,        &s.cancelled};
            const PassthroughOutcome outcome = writePassthrough(job);
            if (outcome.cancelled)
                return ExportStatus::Cancelled;
            if (!outcome.ok) {
                error = outcome.error;
                return ExportStatus::Failed;
            }
        } else {
            // FFmpeg's muxer writes only the items it has names for; the QuickTime metadata keys
            // (location, make, model, creation date of a phone video) would be lost. An ISO output
            // of an ISO source gets the source's whole item list by our own writer instead; a
            // removal writes none.
            std::optional<MetadataItemList> items = s.metadata;
            if (!items && !s.dropAllMetadata && isIsoFileType(fileType) &&
                isIsoSource(s.asset->path()) && !s.asset->metadata().isEmpty())
                items = s.asset->metadata();
            const bool itemsByOwnWriter = items || s.dropAllMetadata;
            if (itemsByOwnWriter &&
                !streamsFile.create(outputFolder, QStringLiteral(".part"), &error))
                return ExportStatus::Failed;
            const QString streams = itemsByOwnWriter ? streamsFile.path() : temporary;
            TranscodeJob job;
            job.sourcePath = s.asset->path();
            job.outputPath = streams;
            job.preset = s.preset;
            job.fileType = fileType;
            if (!wholeAsset)
                job.timeRange = s.timeRange;
            // When our writer puts the item list in afterwards, it also puts the movie box in
            // front: FFmpeg's own faststart would be a second rewrite of the whole file.
            job.optimizeForNetworkUse = s.optimizeForNetworkUse && streams == temporary;
            job.progress = progress;
            job.cancelled = &s.cancelled;
            job.edit = s.edit;
            job.encodesOutstanding = &gEncodesOutstanding;
            const TranscodeOutcome outcome = passthrough ? remux(job) : transcode(job);
            {
                std::lock_guard lock(s.mutex);
                s.note = outcome.note;
            }
            if (outcome.cancelled || s.cancelled)
                return ExportStatus::Cancelled;
            if (!outcome.ok) {
                error =
                    outcome.error.isEmpty() ? QStringLiteral("the export failed") : outcome.error;
                return ExportStatus::Failed;
            }
            if (streams != temporary) {
                // The item list goes in by our own writer, over the streams FFmpeg wrote.
                PassthroughJob itemsJob{streams, temporary,         fileType,
                                        items,   s.dropAllMetadata, s.optimizeForNetworkUse,
                                        {},      &s.cancelled};
                const PassthroughOutcome written = writePassthrough(itemsJob);
                if (written.cancelled)
                    return ExportStatus::Cancelled;
                if (!written.ok) {
                    error = written.error;
                    return ExportStatus::Failed;
                }
            }
        }
        if (s.cancelled)
            return ExportStatus::Cancelled;
        streamsFile.discard();
        if (!verifyStagedOutput(s.asset->path(), temporary, fileType, s.metadata, s.dropAllMetadata,
                                ownWriter && isIsoFileType(fileType), &error))
            return ExportStatus::Failed;
        if (!staged.commit(s.outputPath,
                           s.replaceOwnOutput ? StagedFile::Existing::ReplaceOwnOutput
                                              : StagedFile::Existing::Keep,
                           &error))
            return ExportStatus::Failed;
        s.progress = 1;
        return ExportStatus::Completed;
    };

    result = execute();
    staged.discard();
    streamsFile.discard();
    if (result == ExportStatus::Cancelled && error.isEmpty())
        error = QStringLiteral("the export was cancelled");
    {
        std::lock_guard lock(s.mutex);
        s.error = result == ExportStatus::Completed ? QString() : error;
    }
    s.status = int(result);
    Completion completion;
    {
        std::lock_guard lock(s.mutex);
        completion = std::move(s.completion);
    }
    if (completion)
        completion(*this);
    {
        std::lock_guard lock(s.mutex);
        s.finished = true;
    }
    s.finishedChanged.notify_all();
    {
        std::lock_guard lock(gOutstandingMutex);
        std::erase(gOutstandingFlags, &s.cancelled);
        --gOutstanding;
    }
    gOutstandingChanged.notify_all();
}

} // namespace media
