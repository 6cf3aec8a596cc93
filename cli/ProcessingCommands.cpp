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

#include "cli/Command.h"
#include "cli/VideoBatch.h"

#include "core/IKImageItem.h"
#include "core/MediaKinds.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"
#include "processing/PictureJobs.h"
#include "processing/VideoEditJobs.h"
#include "processing/VideoJobs.h"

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

struct Choice {
    const char *option;
    const char *menuItemTitle;
};

constexpr Choice kQualities[] = {
    {"high", "High video quality"},
    {"medium", "Medium video quality"},
    {"low", "Low video quality"},
};

constexpr Choice kFormats[] = {
    {"mp4", "Convert to MP4"},
    {"mov", "Convert to MOV"},
    {"m4v", "Convert to M4V"},
};

constexpr Choice kAngles[] = {
    {"90", "right (clockwise) by 90 degrees"},
    {"180", "right (clockwise) by 180 degrees"},
    {"270", "right (clockwise) by 270 degrees"},
};

constexpr Choice kSpeedUps[] = {
    {"0.2", "0.2X"}, {"0.5", "0.5X"}, {"1", "1X"}, {"2", "2X"}, {"4", "4X"}, {"8", "8X"},
};

constexpr Choice kSlowDowns[] = {
    {"0.2", "0.2X"},
    {"0.5", "0.5X"},
};

constexpr Choice kFrameIntervals[] = {
    {"0.2", "5 pics per second"},     {"1", "1 pic per second"},
    {"5", "1 pic every 5 seconds"},   {"10", "1 pic every 10 seconds"},
    {"30", "1 pic every 30 seconds"},
};

template <std::size_t N> QString titleFor(const Choice (&choices)[N], const QString &option) {
    for (const Choice &choice : choices)
        if (option.compare(QLatin1String(choice.option), Qt::CaseInsensitive) == 0)
            return QLatin1String(choice.menuItemTitle);
    return {};
}

// Reads "--name VALUE" or "--name=VALUE" out of the arguments; the rest are the paths.
bool takeOption(QStringList &arguments, const QString &name, QString *value) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == name && i + 1 < arguments.size()) {
            *value = arguments[i + 1];
            arguments.remove(i, 2);
            return true;
        }
        if (argument.startsWith(name + u'=')) {
            *value = argument.mid(name.size() + 1);
            arguments.remove(i);
            return true;
        }
    }
    return false;
}

// The media list the batch walks: one record per existing file, every row selected.
processing::BatchInput mediaList(cli::Context &context, const QStringList &paths,
                                 QJsonArray *results, int *failures) {
    processing::BatchInput input;
    input.storagelocation = context.storage;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!NativePath::isRegularFile(path)) {
            const QString kind = NativePath::specialFileKind(path);
            const QString why = kind.isEmpty() ? QStringLiteral("no such file")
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
        record->setFilePath(QDir::cleanPath(info.absoluteFilePath()));
        record->setFileName(info.fileName());
        record->setFileType(MediaKinds::isAudioPath(path)   ? QStringLiteral("Audio")
                            : MediaKinds::isVideoPath(path) ? QStringLiteral("Movie")
                                                            : QStringLiteral("Image"));
        input.selectedRows.append(int(input.localPhotoItemArray.size()));
        input.localPhotoItemArray.append(record);
    }
    return input;
}

// On a terminal: one line per export with its percentage, redrawn in place.
class ProgressLines {
public:
    explicit ProgressLines(bool enabled) : enabled_(enabled) {}

    void draw(const QList<processing::BatchExport> &exports) {
        if (!enabled_)
            return;
        QByteArray text;
        if (drawn_ > 0)
            text += "\x1b[" + QByteArray::number(drawn_) + "A";
        for (const processing::BatchExport &e : exports) {
            const double fraction = e.finished ? 1.0 : e.progress ? e.progress() : 0.0;
            const QString state =
                e.finished ? (e.status == media::ExportStatus::Completed ? QStringLiteral("done")
                                                                         : QStringLiteral("failed"))
                           : QStringLiteral("%1%").arg(int(fraction * 100), 3);
            text += "\r\x1b[2K" +
                    QStringLiteral("%1  %2")
                        .arg(state, 6)
                        .arg(QFileInfo(e.sourcePath).fileName())
                        .toLocal8Bit() +
                    "\n";
        }
        drawn_ = int(exports.size());
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }

private:
    bool enabled_;
    int drawn_ = 0;
};

int runBatch(cli::Context &context, const QStringList &paths,
             const std::function<std::shared_ptr<processing::BatchRun>(
                 const processing::BatchInput &, const processing::WindowHooks &)> &action) {
    if (paths.isEmpty())
        return cli::usageError(context, QStringLiteral("no file given"));
    // The command line opens no file viewer.
    Workspace::setShared(std::make_shared<RecordingWorkspace>());
    int failures = 0;
    QJsonArray results;
    const processing::BatchInput input = mediaList(context, paths, &results, &failures);
    std::shared_ptr<processing::BatchRun> run;
    if (!input.selectedRows.isEmpty()) {
        processing::WindowHooks hooks;
        hooks.runOnMainThread = [](const std::function<void()> &call) { call(); };
        run = action(input, hooks);
        ProgressLines progress(::isatty(STDERR_FILENO) == 1 && !context.json);
        while (!run->waitUntilDoneFor(std::chrono::milliseconds(200)))
            progress.draw(run->exports());
        progress.draw(run->exports());
    }

    if (run) {
        const processing::BatchReport report = run->report();
        for (const processing::BatchExport &e : run->exports()) {
            const bool ok = e.status == media::ExportStatus::Completed;
            if (context.json) {
                QJsonObject result{{"source", NativePath::shown(e.sourcePath)},
                                   {"output", NativePath::shown(e.outputPath)},
                                   {"status", ok ? "completed" : "failed"},
                                   {"error", e.error}};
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
            for (const QString &file : e.writtenFiles)
                context.out << NativePath::shown(file) << "\n";
            if (!ok)
                context.out << "failed: " << NativePath::shown(e.sourcePath) << ": " << e.error
                            << "\n";
            else if (e.writtenFiles.isEmpty())
                context.out << NativePath::shown(e.outputPath) << "\n";
        }
        // Refused items started no export; they are failures all the same.
        for (const auto &failure : report.failures) {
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
        failures += int(report.failures.size());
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
    if (context.json)
        context.out << QJsonDocument(results).toJson(QJsonDocument::Indented);
    context.out.flush();
    return failures == 0 ? cli::AllDone : cli::SomeFailed;
}

int runCompress(cli::Context &context, const QStringList &arguments) {
    QStringList paths = arguments;
    QString quality;
    if (!takeOption(paths, QStringLiteral("--quality"), &quality))
        return cli::usageError(context, QStringLiteral("compress needs --quality high|medium|low"));
    const QString title = titleFor(kQualities, quality);
    if (title.isEmpty())
        return cli::usageError(
            context, QStringLiteral("unknown quality %1 (high, medium or low)").arg(quality));
    return runBatch(context, paths,
                    [&](const processing::BatchInput &input, const processing::WindowHooks &hooks) {
                        return processing::compressVideos(input, title, hooks,
                                                          processing::makeExportSessionExporter(),
                                                          processing::WorkerMode::CallingThread);
                    });
}

int runConvert(cli::Context &context, const QStringList &arguments) {
    QStringList paths = arguments;
    QString format;
    if (!takeOption(paths, QStringLiteral("--to"), &format))
        return cli::usageError(context, QStringLiteral("convert needs --to mp4|mov|m4v"));
    const QString title = titleFor(kFormats, format);
    if (title.isEmpty())
        return cli::usageError(context,
                               QStringLiteral("unknown format %1 (mp4, mov or m4v)").arg(format));
    return runBatch(context, paths,
                    [&](const processing::BatchInput &input, const processing::WindowHooks &hooks) {
                        return processing::convertVideos(input, title, hooks,
                                                         processing::makeExportSessionExporter(),
                                                         processing::WorkerMode::CallingThread);
                    });
}

int runExtract(cli::Context &context, const QStringList &arguments) {
    return runBatch(context, arguments,
                    [](const processing::BatchInput &input, const processing::WindowHooks &hooks) {
                        return processing::extractAudio(input, hooks,
                                                        processing::makeExportSessionExporter(),
                                                        processing::WorkerMode::CallingThread);
                    });
}

// A video edit: an optional choice given as --OPTION, turned into the menu item's title.
template <std::size_t N>
int runEdit(cli::Context &context, const QStringList &arguments, processing::EditAction action,
            const char *command, const char *option = nullptr, const Choice (*choices)[N] = nullptr,
            processing::WorkerMode mode = processing::WorkerMode::CallingThread) {
    QStringList paths = arguments;
    QString title;
    if (option && choices) {
        QStringList values;
        for (const Choice &choice : *choices)
            values << QLatin1String(choice.option);
        const QString usage =
            QStringLiteral("%1 needs --%2 %3")
                .arg(QLatin1String(command), QLatin1String(option), values.join(u'|'));
        QString value;
        if (!takeOption(paths, QStringLiteral("--%1").arg(QLatin1String(option)), &value))
            return cli::usageError(context, usage);
        title = titleFor(*choices, value);
        if (title.isEmpty())
            return cli::usageError(
                context,
                QStringLiteral("unknown %1 %2; %3").arg(QLatin1String(option), value, usage));
    }
    return runBatch(context, paths,
                    [&](const processing::BatchInput &input, const processing::WindowHooks &hooks) {
                        return action(input, title, hooks, processing::makeExportSessionExporter(),
                                      mode);
                    });
}

int runRotate(cli::Context &context, const QStringList &arguments) {
    return runEdit(context, arguments, &processing::rotateVideos, "rotate", "angle", &kAngles);
}
int runSpeed(cli::Context &context, const QStringList &arguments) {
    return runEdit(context, arguments, &processing::speedUpVideos, "speed", "factor", &kSpeedUps);
}
int runSlowDown(cli::Context &context, const QStringList &arguments) {
    return runEdit(context, arguments, &processing::slowDownVideos, "slow-down", "factor",
                   &kSlowDowns);
}
int runMerge(cli::Context &context, const QStringList &arguments) {
    return runEdit<1>(context, arguments, &processing::mergeVideos, "merge");
}
int runRemoveSound(cli::Context &context, const QStringList &arguments) {
    return runEdit<1>(context, arguments, &processing::removeSound, "remove-sound");
}
int runRemoveCaptions(cli::Context &context, const QStringList &arguments) {
    return runEdit<1>(context, arguments, &processing::removeCaptions, "remove-captions");
}
int runSepia(cli::Context &context, const QStringList &arguments) {
    return runEdit<1>(context, arguments, &processing::applySepia, "sepia");
}

// The picture jobs work on the batch worker itself: on its own thread here, so that the
// progress lines are drawn while it runs.
int runGif(cli::Context &context, const QStringList &arguments) {
    return runBatch(context, arguments,
                    [](const processing::BatchInput &input, const processing::WindowHooks &hooks) {
                        return processing::makeGifs(input, QString(), hooks,
                                                    processing::makeExportSessionExporter(),
                                                    processing::WorkerMode::Thread);
                    });
}

int runExtractFrames(cli::Context &context, const QStringList &arguments) {
    return runEdit(context, arguments, &processing::extractFrames, "extract-frames", "interval",
                   &kFrameIntervals, processing::WorkerMode::Thread);
}

const cli::Registration gifRegistration{{
    QStringLiteral("gif"),
    QStringLiteral("gif PATH..."),
    QStringLiteral("turn videos into looping GIFs, one picture a second"),
    runGif,
}};
const cli::Registration extractFramesRegistration{{
    QStringLiteral("extract-frames"),
    QStringLiteral("extract-frames --interval 0.2|1|5|10|30 PATH..."),
    QStringLiteral("write JPEG pictures out of videos every so many seconds"),
    runExtractFrames,
}};

const cli::Registration rotateRegistration{{
    QStringLiteral("rotate"),
    QStringLiteral("rotate --angle 90|180|270 PATH..."),
    QStringLiteral("turn videos clockwise (from how they are shown) into the storage location"),
    runRotate,
}};
const cli::Registration speedRegistration{{
    QStringLiteral("speed"),
    QStringLiteral("speed --factor 0.2|0.5|1|2|4|8 PATH..."),
    QStringLiteral("play videos faster (or slower), sound at its own pitch"),
    runSpeed,
}};
const cli::Registration slowDownRegistration{{
    QStringLiteral("slow-down"),
    QStringLiteral("slow-down --factor 0.2|0.5 PATH..."),
    QStringLiteral("play videos slower, every frame kept, sound at its own pitch"),
    runSlowDown,
}};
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
}};
const cli::Registration removeCaptionsRegistration{{
    QStringLiteral("remove-captions"),
    QStringLiteral("remove-captions PATH..."),
    QStringLiteral("copy videos without their subtitle and caption tracks"),
    runRemoveCaptions,
}};
const cli::Registration sepiaRegistration{{
    QStringLiteral("sepia"),
    QStringLiteral("sepia PATH..."),
    QStringLiteral("re-encode videos in a sepia tone, sound copied"),
    runSepia,
}};

const cli::Registration compressRegistration{{
    QStringLiteral("compress"),
    QStringLiteral("compress --quality high|medium|low PATH..."),
    QStringLiteral("re-encode videos at a quality level into the storage location"),
    runCompress,
}};

const cli::Registration convertRegistration{{
    QStringLiteral("convert"),
    QStringLiteral("convert --to mp4|mov|m4v PATH..."),
    QStringLiteral("copy videos' streams into another container"),
    runConvert,
}};

const cli::Registration extractRegistration{{
    QStringLiteral("extract-audio"),
    QStringLiteral("extract-audio PATH..."),
    QStringLiteral("write videos' sound tracks as M4A files"),
    runExtract,
}};

} // namespace

namespace cli {

// The batch runner and option reader above, for the command files of other processing jobs.
bool takeBatchOption(QStringList &arguments, const QString &name, QString *value) {
    return takeOption(arguments, name, value);
}

int runVideoBatch(Context &context, const QStringList &paths,
                  const std::function<std::shared_ptr<processing::BatchRun>(
                      const processing::BatchInput &, const processing::WindowHooks &)> &action) {
    return runBatch(context, paths, action);
}

} // namespace cli
