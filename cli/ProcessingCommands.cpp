// clipharbor-cli compress --quality high|medium|low PATH...
// clipharbor-cli convert --to mp4|mov|m4v PATH...
// clipharbor-cli extract-audio PATH...
// clipharbor-cli rotate --angle 90|180|270 PATH...
// clipharbor-cli speed --factor 0.2|0.5|1|2|4|8 PATH...
// clipharbor-cli slow-down --factor 0.2|0.5 PATH...
// clipharbor-cli merge | remove-sound | remove-captions | sepia PATH...
// clipharbor-cli gif PATH...
// clipharbor-cli extract-frames --interval 0.2|1|5|10|30 PATH...
// The window's video batches over the given files, as if they were the selected rows: every
// export is waited for, a terminal sees a progress line per file, and each output gets one result
// line.

#include "cli/BatchManifest.h"
#include "cli/Command.h"
#include "cli/JobOptions.h"
#include "cli/MediaRecords.h"
#include "cli/VideoBatch.h"

#include "core/IKImageItem.h"
#include "core/MediaKinds.h"
#include "library/MediaImporter.h"
#include "platform/NativePath.h"
#include "platform/OutputSync.h"
#include "processing/VideoJob.h"
#include "service/MediaService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Reads "--name VALUE" or "--name=VALUE" out of the arguments; the rest are the paths.
bool takeOption(QStringList &arguments, const QString &name, QString *value) {
    // Takes the first match out of the list and leaves the rest in order: from a.mp4 --to mov
    // b.mp4 the value is mov and a.mp4 b.mp4 remain. A second copy of the option would stay among
    // the paths.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A name at the very end has no value and does not match, so the caller gets false and
        // prints its usage text.
        if (argument == name && i + 1 < arguments.size()) {
            *value = arguments[i + 1];
            // The value is copied out before this, and the function returns right after it,
            // because the removal shifts the elements and the reference argument can no longer be
            // used.
            arguments.remove(i, 2);
            return true;
        }
        // The = is part of the comparison, so a longer option that merely begins with the same
        // letters is not taken for this one.
        if (argument.startsWith(name + u'=')) {
            *value = argument.mid(name.size() + 1);
            arguments.remove(i);
            return true;
        }
    }
    return false;
}

// The media list the batch walks: one record per existing file, every row selected.
struct MediaList {
    // The two lists grow together: rows holds the index of each item, so three files give the rows
    // 0, 1 and 2.
    QList<IKImageItemPtr> items;
    QList<int> rows;
};
MediaList mediaList(cli::Context &context, const QStringList &paths, QJsonArray *results,
                    int *failures) {
    // Builds the list in the order of the paths. A path that cannot be used is reported at once,
    // as a JSON entry or a printed line, and added to the caller's failure count, while the others
    // go on.
    MediaList input;
    // A folder stands for its audio and video files, as a folder import reads them.
    for (const QString &path : library::withFoldersExpanded(paths)) {
        const QFileInfo info(path);
        if (!NativePath::isRegularFile(path)) {
            // An empty kind is read as nothing being there at all; otherwise it names what the
            // path is, and that goes into the message. A folder is tested first, as it needs words
            // of its own.
            const QString kind = NativePath::specialFileKind(path);
            const QString why = info.isDir()     ? QStringLiteral("a folder without audio or "
                                                                      "video files")
                                : kind.isEmpty() ? QStringLiteral("no such file")
                                                 : kind + u", not an ordinary file"_qs;
            if (context.json)
                results->append(QJsonObject{
                    {"source", NativePath::shown(path)}, {"status", "failed"}, {"error", why}});
            else
                context.out << "failed: " << NativePath::shown(path) << ": " << why << "\n";
            ++*failures;
            continue;
        }
        auto record = std::make_shared<IKImageItem>();
        // Makes the path absolute and tidies it: from /home/u, clips/../a.mp4 becomes
        // /home/u/a.mp4. The paths in the results are therefore absolute, whatever the user typed.
        record->setFilePath(QDir::cleanPath(info.absoluteFilePath()));
        record->setFileName(info.fileName());
        // Audio is tested before video, and a name that is neither gets the label Image, so this
        // label alone does not prove that a file is a picture.
        record->setFileType(MediaKinds::isAudioPath(path)   ? QStringLiteral("Audio")
                            : MediaKinds::isVideoPath(path) ? QStringLiteral("Movie")
                                                            : QStringLiteral("Image"));
        // Appended before the item is, so that the current size is the index the item is about to
        // get.
        input.rows.append(int(input.items.size()));
        input.items.append(record);
    }
    return input;
}

// On a terminal: one line per export with its percentage, redrawn in place.
class ProgressLines {
public:
    explicit ProgressLines(bool enabled) : enabled_(enabled) {}

    void draw(const QList<processing::BatchExport> &exports) {
        // The check sits here so that callers can draw on each pass without asking whether there
        // is a terminal.
        if (!enabled_)
            return;
        QByteArray text;
        // Moves the cursor up by the number of lines drawn last time, so the new block covers the
        // old one. The first draw must skip this, since terminals commonly treat a count of 0 as 1
        // and would overwrite the line above.
        if (drawn_ > 0)
            text += "\x1b[" + QByteArray::number(drawn_) + "A";
        for (const processing::BatchExport &e : exports) {
            // The progress function may be empty, and calling an empty std::function throws, so it
            // is tested first and counts as zero.
            const double fraction = e.finished ? 1.0 : e.progress ? e.progress() : 0.0;
            const QString state =
                e.finished ? (e.status == media::ExportStatus::Completed ? QStringLiteral("done")
                                                                         : QStringLiteral("failed"))
                           : QStringLiteral("%1%").arg(int(fraction * 100), 3);
            // The line is cleared before it is written, or a shorter text would leave the end of
            // the previous one on the screen.
            text += "\r\x1b[2K" +
                    QStringLiteral("%1  %2")
                        .arg(state, 6)
                        .arg(QFileInfo(e.sourcePath).fileName())
                        .toLocal8Bit() +
                    "\n";
        }
        // Each export ends in a newline, so the cursor now stands this many lines below the start
        // of the block.
        drawn_ = int(exports.size());
        // The whole block goes out in one write to limit flicker, and to standard error, which
        // keeps standard output for the results.
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }

private:
    bool enabled_;
    // How many lines the last draw left on the screen; 0 until the first one.
    int drawn_ = 0;
};

// The outputs of an export as the manifest lists them.
QStringList outputsOf(const processing::BatchExport &e) {
    // A job that writes many files lists them all, and any other has just its output path. The
    // caller asks only for completed exports.
    return e.writtenFiles.isEmpty() ? QStringList{e.outputPath} : e.writtenFiles;
}

// Runs `action` over `paths`. A batch command (every one but merge, whose inputs make one
// output) writes its manifest as each export ends and runs over its shard's share of the paths,
// less what an earlier run completed when resumed.
int runBatch(cli::Context &context, const QStringList &givenPaths, const cli::BatchAction &action,
             bool batch = true) {
    // The stages depend on their order: the manifest narrows the paths, syncs are deferred before
    // an export can start, the run is waited for, the files are synced, and only then are results
    // printed. The exit code is settled last, from the failures counted on the way.
    if (givenPaths.isEmpty())
        return cli::usageError(context, QStringLiteral("no file given"));
    // Stays null for merge, so each use further down has to test it.
    std::unique_ptr<cli::BatchManifest> manifest;
    QStringList paths = givenPaths;
    if (batch) {
        manifest = std::make_unique<cli::BatchManifest>(context, givenPaths);
        QString error;
        if (!manifest->open(&error)) {
            context.err << "clipharbor-cli: " << error << "\n";
            return cli::SomeFailed;
        }
        cli::reportDoneEarlier(context, *manifest);
        // From here on paths holds only what this run has to do. It can be empty, in which case no
        // run is started and the command still ends normally.
        paths = manifest->pending();
    }
    // Has to come before the run starts. Its counterpart is syncDeferred() further down, which
    // does the waiting once for all outputs instead of once per file.
    outputsync::deferSyncs(context.storage);
    int failures = 0;
    QJsonArray results;
    const MediaList input = mediaList(context, paths, &results, &failures);
    // mediaList has already told the user about these paths and counted them; this puts the same
    // failure into the manifest without counting it again.
    if (manifest)
        for (const QString &path : paths)
            if (!NativePath::isRegularFile(path))
                manifest->record(path, {}, QStringLiteral("failed"),
                                 NativePath::specialFileKind(path).isEmpty()
                                     ? QStringLiteral("no such file")
                                     : NativePath::specialFileKind(path) +
                                           u", not an ordinary file"_qs);
    // Stays null when no usable file is left. The sync and the report are then skipped, and only
    // the failures from mediaList are shown.
    std::shared_ptr<processing::BatchRun> run;
    if (!input.rows.isEmpty()) {
        processing::WindowHooks hooks;
        // Carries out the call at once, on the thread that asks for it, instead of passing it to
        // an event loop.
        hooks.runOnMainThread = [](const std::function<void()> &call) { call(); };
        // The lambda refers to the local manifest, which must therefore outlive the run. It is
        // declared before run, so this function lets go of the run first.
        if (manifest)
            hooks.exportEnded = [&manifest](const processing::BatchExport &e) {
                const bool ok = e.status == media::ExportStatus::Completed;
                manifest->record(e.sourcePath, ok ? outputsOf(e) : QStringList{},
                                 ok ? QStringLiteral("completed") : QStringLiteral("failed"),
                                 ok ? QString() : e.error);
            };
        run = action(cli::serviceFor(context), input.items, input.rows, hooks);
        // Standard error is tested, not standard output, because the lines are drawn there: piping
        // the results into a file keeps the progress visible.
        ProgressLines progress(::isatty(STDERR_FILENO) == 1 && !context.json);
        // Each wait lasts at most 200 ms, so the lines are redrawn about five times a second. The
        // draw after the loop is needed to show the final states, as the loop ends without drawing
        // once the run is done.
        while (!run->waitUntilDoneFor(std::chrono::milliseconds(200)))
            progress.draw(run->exports());
        progress.draw(run->exports());
    }

    // Nothing is reported done before it is on the disk: one sync for the whole command; when
    // it fails, every result fails with it.
    QString syncError;
    // The sync stands before the manifest test on purpose: with the two swapped, a merge, which
    // has no manifest, would skip its sync. On failure, exports already recorded as completed are
    // recorded again as failed.
    if (run && !outputsync::syncDeferred(&syncError) && manifest)
        for (const processing::BatchExport &e : run->exports())
            if (e.status == media::ExportStatus::Completed)
                manifest->record(e.sourcePath, {}, QStringLiteral("failed"), syncError);
    if (run) {
        const processing::BatchReport report = run->report();
        // Each export is a copy, so marking it failed below changes what is printed and not the
        // run itself.
        for (processing::BatchExport e : run->exports()) {
            // Exports that failed by themselves keep their own error. The ones turned into
            // failures here are counted on the spot, because the run's report was made without
            // knowing about the sync.
            if (!syncError.isEmpty() && e.status == media::ExportStatus::Completed) {
                e.status = media::ExportStatus::Failed;
                e.error = syncError;
                ++failures;
            }
            const bool ok = e.status == media::ExportStatus::Completed;
            if (context.json) {
                QJsonObject result{{"source", NativePath::shown(e.sourcePath)},
                                   {"output", NativePath::shown(e.outputPath)},
                                   {"status", ok ? "completed" : "failed"},
                                   {"error", e.error}};
                // How the output was made when not as the preset says (a stream copy).
                if (!e.note.isEmpty())
                    result.insert("note", e.note);
                // A job that wrote several files (frame pictures) lists each.
                if (!e.writtenFiles.isEmpty()) {
                    QJsonArray files;
                    for (const QString &file : e.writtenFiles)
                        files.append(NativePath::shown(file));
                    result.insert("outputs", files);
                }
                results.append(result);
                continue;
            }
            // Files that were written are listed even when the export failed later, and the failed
            // line then follows them.
            for (const QString &file : e.writtenFiles)
                context.out << NativePath::shown(file) << "\n";
            // Stdout keeps one path a line for scripts; the way it was made goes beside it.
            if (ok && !e.note.isEmpty())
                context.err << NativePath::shown(e.outputPath) << ": " << e.note << "\n";
            if (!ok)
                context.out << "failed: " << NativePath::shown(e.sourcePath) << ": " << e.error
                            << "\n";
            else if (e.writtenFiles.isEmpty())
                context.out << NativePath::shown(e.outputPath) << "\n";
        }
        // Refused items started no export; they are failures all the same.
        for (const auto &failure : report.failures) {
            // Exports that started and failed were already shown by the loop above; printing them
            // again here would give two lines for one file.
            if (!failure.refused)
                continue;
            if (context.json)
                results.append(QJsonObject{{"source", NativePath::shown(failure.sourcePath)},
                                           {"output", NativePath::shown(failure.outputPath)},
                                           {"status", "failed"},
                                           {"error", failure.error}});
            else
                context.out << "failed: " << NativePath::shown(failure.sourcePath) << ": "
                            << failure.error << "\n";
        }
        // Counts refused items and failed exports together, although only the refused ones were
        // printed just now. With one of each, failures goes up by 2.
        failures += int(report.failures.size());
        if (manifest) {
            for (const auto &failure : report.failures)
                if (failure.refused)
                    manifest->record(failure.sourcePath, {}, QStringLiteral("failed"),
                                     failure.error);
            // A skipped file is recorded and shown but does not add to failures, so a batch whose
            // only oddity is skipped files still ends as AllDone.
            for (const auto &skipped : report.skipped)
                manifest->record(skipped.sourcePath, {}, QStringLiteral("skipped"), skipped.reason);
        }
        for (const auto &skipped : report.skipped) {
            if (context.json)
                results.append(QJsonObject{{"source", NativePath::shown(skipped.sourcePath)},
                                           {"status", "skipped"},
                                           {"error", skipped.reason}});
            else
                context.out << "skipped: " << NativePath::shown(skipped.sourcePath) << ": "
                            << skipped.reason << "\n";
        }
    }
    // The array holds the unusable paths first, then the exports, the refused items and the
    // skipped ones. It is printed even when empty, so a reader always gets valid JSON.
    if (context.json)
        context.out << QJsonDocument(results).toJson(QJsonDocument::Indented);
    context.out.flush();
    // A manifest that could not be written fails the command even when every export succeeded.
    return failures == 0 && !(manifest && manifest->writeFailed()) ? cli::AllDone : cli::SomeFailed;
}

// Runs `job` over the paths: on the calling thread for the exports (the command waits for them
// anyway), on its own thread for the picture jobs, which work on the batch worker itself, so
// that the progress lines are drawn while it runs.
int runJob(cli::Context &context, const QStringList &paths, const processing::VideoJob &job,
           processing::WorkerMode mode = processing::WorkerMode::CallingThread) {
    // Wraps the job in the form runBatch expects. The lambda captures job and mode by reference,
    // which holds because runBatch calls it before returning. The manifest is kept on this route,
    // as the batch argument is left at its default.
    return runBatch(context, paths,
                    [&](const service::MediaService &service, const QList<IKImageItemPtr> &items,
                        const QList<int> &rows, const processing::WindowHooks &hooks) {
                        return service.runVideoJob(job, items, rows, hooks, mode);
                    });
}

int runCompress(cli::Context &context, const QStringList &arguments) {
    QStringList paths = arguments;
    QString quality;
    // Taking the option out of the copy leaves just the paths for runJob.
    if (!takeOption(paths, QStringLiteral("--quality"), &quality))
        return cli::usageError(context, QStringLiteral("compress needs --quality high|medium|low"));
    // The word is looked up in a table, and one that is not listed gives no job, so a typing error
    // stops here before a manifest is opened.
    const auto job = cli::jobForWord(cli::qualityOptions(), quality);
    if (!job)
        return cli::usageError(
            context, QStringLiteral("unknown quality %1 (high, medium or low)").arg(quality));
    return runJob(context, paths, *job);
}

int runConvert(cli::Context &context, const QStringList &arguments) {
    QStringList paths = arguments;
    QString format;
    if (!takeOption(paths, QStringLiteral("--to"), &format))
        return cli::usageError(context, QStringLiteral("convert needs --to mp4|mov|m4v"));
    // Works like compress, with the container as the choice: --to mov looks up mov in the table of
    // formats.
    const auto job = cli::jobForWord(cli::formatOptions(), format);
    if (!job)
        return cli::usageError(context,
                               QStringLiteral("unknown format %1 (mp4, mov or m4v)").arg(format));
    return runJob(context, paths, *job);
}

int runExtract(cli::Context &context, const QStringList &arguments) {
    return runJob(context, arguments,
                  processing::VideoJob::plain(processing::VideoJob::Kind::ExtractAudio));
}

// A job whose choice is given as --OPTION with one of the table's words.
int runChoice(cli::Context &context, const QStringList &arguments, const char *command,
              const char *option, const QList<cli::JobOption> &options,
              processing::WorkerMode mode = processing::WorkerMode::CallingThread) {
    // The shared body of the commands with one required choice. The option is passed without its
    // dashes: for rotate, "angle" is searched for as --angle.
    QStringList paths = arguments;
    // The allowed words come from the same table that the lookup uses, so the message follows when
    // a word is added there.
    const QString usage =
        QStringLiteral("%1 needs --%2 %3")
            .arg(QLatin1String(command), QLatin1String(option), cli::wordsOf(options));
    QString value;
    if (!takeOption(paths, QStringLiteral("--%1").arg(QLatin1String(option)), &value))
        return cli::usageError(context, usage);
    const auto job = cli::jobForWord(options, value);
    // Repeats the usage after the refused word, so the user sees at once what would have been
    // accepted.
    if (!job)
        return cli::usageError(
            context, QStringLiteral("unknown %1 %2; %3").arg(QLatin1String(option), value, usage));
    return runJob(context, paths, *job, mode);
}

using Kind = processing::VideoJob::Kind;

int runRotate(cli::Context &context, const QStringList &arguments) {
    return runChoice(context, arguments, "rotate", "angle", cli::angleOptions());
}
int runSpeed(cli::Context &context, const QStringList &arguments) {
    // The option has the same name as in slow-down but a different table, so a factor accepted
    // here, such as 4, need not be accepted there.
    return runChoice(context, arguments, "speed", "factor", cli::speedUpOptions());
}
int runSlowDown(cli::Context &context, const QStringList &arguments) {
    return runChoice(context, arguments, "slow-down", "factor", cli::slowDownOptions());
}
int runMerge(cli::Context &context, const QStringList &arguments) {
    const processing::VideoJob job = processing::VideoJob::plain(Kind::Merge);
    // Calls runBatch directly because runJob has no way to pass the final false. That switches the
    // manifest off: all inputs make one output, so dividing them among shards or leaving out
    // finished ones would change the result.
    return runBatch(
        context, arguments,
        [&](const service::MediaService &service, const QList<IKImageItemPtr> &items,
            const QList<int> &rows, const processing::WindowHooks &hooks) {
            return service.runVideoJob(job, items, rows, hooks,
                                       processing::WorkerMode::CallingThread);
        },
        false);
}
int runRemoveSound(cli::Context &context, const QStringList &arguments) {
    return runJob(context, arguments, processing::VideoJob::plain(Kind::RemoveSound));
}
int runRemoveCaptions(cli::Context &context, const QStringList &arguments) {
    return runJob(context, arguments, processing::VideoJob::plain(Kind::RemoveCaptions));
}
int runSepia(cli::Context &context, const QStringList &arguments) {
    return runJob(context, arguments, processing::VideoJob::plain(Kind::Sepia));
}

// The picture jobs work on the batch worker itself: on its own thread here, so that the
// progress lines are drawn while it runs.
int runGif(cli::Context &context, const QStringList &arguments) {
    return runJob(context, arguments, processing::VideoJob::plain(Kind::Gif),
                  processing::WorkerMode::Thread);
}

int runExtractFrames(cli::Context &context, const QStringList &arguments) {
    // The only choice command that asks for a thread of its own; the others use the default of
    // runChoice.
    return runChoice(context, arguments, "extract-frames", "interval", cli::intervalOptions(),
                     processing::WorkerMode::Thread);
}

const cli::Registration gifRegistration{{
    QStringLiteral("gif"),
    QStringLiteral("gif PATH..."),
    QStringLiteral("turn videos into looping GIFs, one picture a second"),
    runGif,
    true,
}};
const cli::Registration extractFramesRegistration{{
    QStringLiteral("extract-frames"),
    QStringLiteral("extract-frames --interval 0.2|1|5|10|30 PATH..."),
    QStringLiteral("write JPEG pictures out of videos every so many seconds"),
    runExtractFrames,
    true,
}};

const cli::Registration rotateRegistration{{
    QStringLiteral("rotate"),
    QStringLiteral("rotate --angle 90|180|270 PATH..."),
    QStringLiteral("turn videos clockwise (from how they are shown) into the storage location"),
    runRotate,
    true,
}};
const cli::Registration speedRegistration{{
    QStringLiteral("speed"),
    QStringLiteral("speed --factor 0.2|0.5|1|2|4|8 PATH..."),
    QStringLiteral("play videos faster (or slower), sound at its own pitch"),
    runSpeed,
    true,
}};
const cli::Registration slowDownRegistration{{
    QStringLiteral("slow-down"),
    QStringLiteral("slow-down --factor 0.2|0.5 PATH..."),
    QStringLiteral("play videos slower, every frame kept, sound at its own pitch"),
    runSlowDown,
    true,
}};
// Leaves out the last field that the other commands here set to true, in line with runMerge, which
// runs without a manifest.
const cli::Registration mergeRegistration{{
    QStringLiteral("merge"),
    QStringLiteral("merge PATH..."),
    QStringLiteral("join the files in the order given into one MergeVideo file"),
    runMerge,
}};
const cli::Registration removeSoundRegistration{{
    QStringLiteral("remove-sound"),
    QStringLiteral("remove-sound PATH..."),
    QStringLiteral("copy videos without their sound tracks"),
    runRemoveSound,
    true,
}};
const cli::Registration removeCaptionsRegistration{{
    QStringLiteral("remove-captions"),
    QStringLiteral("remove-captions PATH..."),
    QStringLiteral("copy videos without their subtitle and caption tracks"),
    runRemoveCaptions,
    true,
}};
const cli::Registration sepiaRegistration{{
    QStringLiteral("sepia"),
    QStringLiteral("sepia PATH..."),
    QStringLiteral("re-encode videos in a sepia tone, sound copied"),
    runSepia,
    true,
}};

const cli::Registration compressRegistration{{
    QStringLiteral("compress"),
    QStringLiteral("compress --quality high|medium|low PATH..."),
    QStringLiteral("re-encode videos at a quality level into the storage location"),
    runCompress,
    true,
}};

const cli::Registration convertRegistration{{
    QStringLiteral("convert"),
    QStringLiteral("convert --to mp4|mov|m4v PATH..."),
    QStringLiteral("copy videos' streams into another container"),
    runConvert,
    true,
}};

const cli::Registration extractRegistration{{
    QStringLiteral("extract-audio"),
    QStringLiteral("extract-audio PATH..."),
    QStringLiteral("write videos' sound tracks as M4A files"),
    runExtract,
    true,
}};

} // namespace

namespace cli {

// The batch runner and option reader above, for the command files of other processing jobs.
bool takeBatchOption(QStringList &arguments, const QString &name, QString *value) {
    // Gives other source files access to takeOption, which is local to this one. The same rules
    // hold: the option is removed from the list, and on false the list is unchanged.
    return takeOption(arguments, name, value);
}

// Always runs with a manifest, since the switch that merge uses is not offered here. An action
// passed in should therefore treat each path on its own, because shards and resumed runs hand it
// only some of them.
int runVideoBatch(Context &context, const QStringList &paths, const BatchAction &action) {
    return runBatch(context, paths, action);
}

} // namespace cli
