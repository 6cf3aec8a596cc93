#include "processing/PictureJobs.h"

#include "platform/Log.h"
#include "platform/StagedFile.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/StagedOutput.h"
#include "processing/VideoJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/xattr.h>

namespace processing {

namespace {

QString stemOf(const IKImageItem &item) {
    const QString name =
        item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot is part of the name: ".clip" keeps its full name as the stem.
    return dot > 0 ? name.left(dot) : name;
}

// The work's progress as the window and the command line read it.
struct Progress {
    std::shared_ptr<std::atomic<double>> value = std::make_shared<std::atomic<double>>(0.0);
    media::Exporter::ProgressReader reader() const {
        return [value = value] { return value->load(); };
    }
    void set(double fraction) const { value->store(std::clamp(fraction, 0.0, 1.0)); }
};

media::ExportResult failed(const QString &error) {
    return {media::ExportStatus::Failed, error};
}

// The listed items' files, by absolute path: an output name among them is refused also when the
// file is missing just now (an existing one is compared as a file, any spelling).
QSet<QString> listedPaths(const BatchInput &input) {
    QSet<QString> paths;
    for (const IKImageItemPtr &listed : input.items)
        if (listed)
            paths.insert(QFileInfo(listed->filePath()).absoluteFilePath());
    return paths;
}

// Writes one picture as JPEG under a temporary name, then moves it to `path`: over an earlier
// file there with `replace` (in one rename, so the earlier one stays whole until then), never
// over a file without it.
bool writeJpeg(const QImage &picture, const QString &path, QString *error, bool replace = false) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString temporary = media::makeTemporaryFile(folder, QFileInfo(path).fileName(), error);
    if (temporary.isEmpty())
        return false;
    QImageWriter writer(temporary, "jpeg");
    writer.setQuality(kFrameJpegQuality);
    if (!writer.write(picture)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
        QFile::remove(temporary);
        return false;
    }
    // The mark tells a later run that this frame is ClipHarbor's own, which it may replace.
    ::setxattr(QFile::encodeName(temporary).constData(), StagedFiles::OutputAttribute, "1", 1, 0);
    if (replace) {
        if (::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(path).constData()) != 0) {
            *error = QStringLiteral("cannot move the output to %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            QFile::remove(temporary);
            return false;
        }
        return true;
    }
    if (!media::moveIntoPlace(temporary, path, error)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

QString gifOutputPath(const IKImageItem &item, const QString &storage) {
    return QDir(storage).filePath(stemOf(item) + QStringLiteral(".gif"));
}

QString frameOutputPath(const IKImageItem &item, const QString &storage, int k, double interval) {
    // Times in tenths of a second, from the product k * interval (never a running sum).
    const long long tenths = std::llround(k * interval * 10);
    const QString time = tenths % 10 == 0
                             ? QString::number(tenths / 10)
                             : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return QDir(storage).filePath(QStringLiteral("%1_%2.jpg").arg(stemOf(item), time));
}

BatchJob gifJob() {
    return [](const IKImageItem &item, BatchContext &context) {
        if (!isVideoItem(item))
            return skipNonVideo(item, context);
        const QString output = gifOutputPath(item, context.storageLocation());
        if (refuseOverSource(item, output, context))
            return false;
        // Only an existing output can be a listed file under another spelling or through a link.
        const bool outputExists = QFileInfo::exists(output);
        const QString absoluteOutput = QFileInfo(output).absoluteFilePath();
        for (const IKImageItemPtr &listed : context.input().items) {
            if (listed && (outputExists ? isSameFile(listed->filePath(), output)
                                        : QFileInfo(listed->filePath()).absoluteFilePath() ==
                                              absoluteOutput)) {
                const QString reason =
                    QStringLiteral("the output would replace the listed file %1").arg(output);
                Log::line(QStringLiteral("Failed to create GIF destination"));
                context.refuse(item.filePath(), output, reason);
                return false;
            }
        }
        const Progress progress;
        const int work = context.beginWork(item.filePath(), output, progress.reader());
        QDir().mkpath(QFileInfo(output).absolutePath());
        QString error;
        const QString temporary = media::makeTemporaryFile(QFileInfo(output).absolutePath(),
                                                           QFileInfo(output).fileName(), &error);
        if (temporary.isEmpty()) {
            Log::line(QStringLiteral("Failed to create GIF destination"));
            context.finishWork(work, failed(error));
            return false;
        }
        media::GifJob job{item.filePath(), temporary, [&progress](double f) { progress.set(f); },
                          context.cancelFlag()};
        const media::GifOutcome outcome = media::writeAnimatedGif(job);
        // An earlier GIF of the same name goes only once the new one is whole.
        if (outcome.ok && (QFileInfo::exists(output) || QFileInfo(output).isSymLink()))
            QFile::remove(output);
        if (!outcome.ok || !media::moveIntoPlace(temporary, output, &error)) {
            QFile::remove(temporary);
            if (!outcome.ok)
                error = outcome.error;
            Log::line(QStringLiteral("Failed to finalize GIF destination"));
            context.finishWork(work, failed(error));
            return false;
        }
        context.finishWork(work, {media::ExportStatus::Completed, {}});
        if (context.processedCount() == 0)
            revealOutput(output, context);
        return true;
    };
}

BatchJob extractFramesJob(FrameInterval every) {
    const double interval = secondsOf(every);
    return [interval](const IKImageItem &item, BatchContext &context) {
        if (!isVideoItem(item))
            return skipNonVideo(item, context);
        const QString storage = context.storageLocation();
        const Progress progress;
        const int work = context.beginWork(
            item.filePath(), frameOutputPath(item, storage, 0, interval), progress.reader());
        QDir().mkpath(storage);
        QStringList written;
        QString error;
        double duration = 0;
        media::ImageGenerator generator(item.filePath());
        generator.setCancelFlag(context.cancelFlag());
        // Every name the item will take is chosen and checked before the first picture is
        // written: a run again replaces the frames of the run before (with the window's
        // keep-earlier-results choice each frame takes the first free name instead); a file of
        // the list, or one the user put there, is never replaced.
        QStringList paths;
        generator.setOpened([&](const media::VideoPictureFacts &facts) {
            duration = facts.duration;
            const QSet<QString> listed = listedPaths(context.input());
            for (int k = 0; k * interval < facts.duration; ++k) {
                const QString path =
                    context.freeOutput(frameOutputPath(item, storage, k, interval));
                const bool listedFile =
                    listed.contains(QFileInfo(path).absoluteFilePath()) ||
                    (QFileInfo::exists(path) &&
                     std::any_of(context.input().items.begin(), context.input().items.end(),
                                 [&path](const IKImageItemPtr &other) {
                                     return other && isSameFile(other->filePath(), path);
                                 }));
                if (listedFile) {
                    error = QStringLiteral("the output would replace the listed file %1").arg(path);
                    return false;
                }
                if (QFileInfo(path).isDir() || StagedFiles::blocksOutput(path)) {
                    error = QStringLiteral("a file exists at the output path %1 and was not "
                                           "written by ClipHarbor; it is left as it is")
                                .arg(path);
                    return false;
                }
                paths << path;
            }
            return true;
        });
        const media::ImageGenerationOutcome outcome =
            generator.generate(interval, [&](const QImage &picture, int k, double seconds) {
                const QString path =
                    k < paths.size()
                        ? paths[k]
                        : context.freeOutput(frameOutputPath(item, storage, k, interval));
                if (!writeJpeg(picture, path, &error, true))
                    return false;
                if (written.isEmpty() && context.processedCount() == 0)
                    revealOutput(path, context);
                written << path;
                progress.set(duration > 0 ? seconds / duration : 0);
                return true;
            });
        if (!outcome.ok) {
            // Stopped part-way: the item's pictures so far are an incomplete set; none stays.
            if (context.cancelFlag()->load()) {
                for (const QString &path : std::as_const(written))
                    QFile::remove(path);
                written.clear();
            }
            if (error.isEmpty())
                error = outcome.error;
            Log::line(QStringLiteral("Error while extracting image: %1").arg(error));
            context.finishWork(work, failed(error), written);
            return false;
        }
        context.finishWork(work, {media::ExportStatus::Completed, {}}, written);
        return true;
    };
}

} // namespace processing
