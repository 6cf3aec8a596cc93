#include "tools/media/XmpImport.h"

#include "core/DateText.h"
#include "library/FolderWalk.h"
#include "library/MediaImporter.h"
#include "metadata/ItemEdit.h"
#include "metadata/video/VideoWriting.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/xmp/XmpSidecar.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/SafeName.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace tools {

namespace {

using Kind = SidecarResult::Kind;

// The exports a run has started and not yet seen end; the walk waits for them before it
// reports.
class Outstanding {
public:
    void started() {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    void ended() {
        std::lock_guard lock(mutex_);
        --count_;
        done_.notify_all();
    }
    void waitForAll() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int count_ = 0;
};

QString coordinateText(double value) {
    return QString::asprintf("%.6f", value);
}

// The pane as it shows the video, with each value the sidecar has typed into its field: the
// video writer then writes exactly those fields (and only where they differ from the video's
// own), and keeps everything else of the file.
// The edit a sidecar's values make for `video`: each value that differs from the video's own,
// the created date when it differs from the one the video shows, the position whole.
metadata::MetadataEdit editFor(const IKImageItem &video, const xmp::SidecarValues &values) {
    using F = metadata::MetadataField;
    metadata::MetadataEdit edit;
    if (values.title)
        edit.fields.insert(F::Title, *values.title);
    if (values.description)
        edit.fields.insert(F::Description, *values.description);
    if (values.keywords)
        edit.fields.insert(F::Keywords, values.keywords->join(u','));
    if (values.date) {
        // The sidecar's time of day is local time (its zone is not applied): that one moment
        // goes into every date item of the video, each in its own form, and gives the copy its
        // file dates. Without a readable date both stay as the video has them.
        const QString text = DateText::write(*values.date);
        edit.fields.insert(F::RecordingDate, DateText::writeMoment(*values.date));
        const QString shown =
            video.fileCreateDate().isValid() ? video.fileCreateDateStr() : QString();
        if (text != shown)
            edit.createdDate = text;
    }
    if (values.located()) {
        edit.fields.insert(F::Latitude, coordinateText(*values.latitude));
        edit.fields.insert(F::Longitude, coordinateText(*values.longitude));
        // The position is the sidecar's whole: without an altitude of its own, none is kept.
        edit.fields.insert(
            F::Altitude, values.altitude ? QString::asprintf("%.3f", *values.altitude) : QString());
    }
    return metadata::editForItem(video, edit, metadata::Container::Video, nullptr);
}

QString describe(const SidecarResult &result) {
    switch (result.kind) {
    case Kind::Written:
        return QStringLiteral("%1 -> %2").arg(result.sidecar, result.output);
    case Kind::NoVideo:
        return QStringLiteral("%1: skipped: no video").arg(result.sidecar);
    case Kind::NoValues:
        return QStringLiteral("%1: skipped: nothing to import").arg(result.sidecar);
    default:
        return QStringLiteral("%1: failed: %2").arg(result.sidecar, result.reason);
    }
}

} // namespace

int XmpImportReport::count(SidecarResult::Kind kind) const {
    int n = 0;
    for (const SidecarResult &r : results)
        n += r.kind == kind ? 1 : 0;
    return n;
}

bool isSidecarPath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix == u"xmp" || suffix == u"XMP";
}

QString videoForSidecar(const QString &sidecarPath) {
    const QFileInfo sidecar(sidecarPath);
    const QString stem = sidecar.completeBaseName();
    if (stem.isEmpty())
        return {};
    const QString base = sidecar.path() + u'/' + stem;
    for (const char *extension : kSidecarVideoExtensions) {
        const QString candidate = base + u'.' + QLatin1String(extension);
        const QFileInfo info(candidate);
        if (info.exists() && !info.isDir())
            return candidate;
    }
    return {};
}

QString mirroredFolder(const QString &storage, const QString &root, const QString &folder) {
    const QString top = QDir::cleanPath(root);
    const QString here = QDir::cleanPath(folder);
    if (here == top)
        return QDir::cleanPath(storage);
    const QString prefix = top.endsWith(u'/') ? top : top + u'/';
    if (!here.startsWith(prefix))
        return {};
    QString mirrored = QDir::cleanPath(storage);
    for (const QString &part : here.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts))
        mirrored = SafeName::inFolder(mirrored, part);
    return mirrored;
}

void walkSidecars(const QStringList &paths,
                  const std::function<bool(const QString &sidecar, const QString &root)> &visit) {
    for (const QString &chosen : paths) {
        const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        const QFileInfo info(path);
        if (info.isDir()) {
            bool goOn = true;
            library::walkFilesDepthFirst(path, [&](const QString &file) {
                if (isSidecarPath(file))
                    goOn = visit(file, path);
                return goOn;
            });
            if (!goOn)
                return;
        } else if (isSidecarPath(path) && info.exists()) {
            if (!visit(path, info.path()))
                return;
        }
    }
}

XmpImportReport importXmpSidecars(const QStringList &paths, const writers::WriterContext &context,
                                  const XmpImportHooks &hooks) {
    XmpImportReport report;
    // Each written sidecar's own report: the writer adds exactly one line to it, when its
    // export has ended.
    QList<std::pair<qsizetype, std::shared_ptr<writers::WriteReport>>> written;
    auto outstanding = std::make_shared<Outstanding>();
    // Two sidecars of one video (clip.xmp and clip.XMP) would write one copy: the second is
    // refused and reported rather than racing the first.
    writers::WriterContext base = context;
    if (!base.claims)
        base.claims = std::make_shared<writers::OutputClaims>();

    walkSidecars(paths, [&](const QString &sidecar, const QString &root) {
        if (hooks.cancel && hooks.cancel->load())
            return false;
        if (hooks.reading)
            hooks.reading(sidecar);
        SidecarResult result;
        result.sidecar = sidecar;
        QString error;
        const auto values = xmp::readSidecar(sidecar, &error);
        if (!values) {
            result.kind = Kind::BadSidecar;
            result.reason = error;
        } else if (result.video = videoForSidecar(sidecar); result.video.isEmpty()) {
            result.kind = Kind::NoVideo;
        } else if (result.ignored = values->ignored; values->isEmpty()) {
            result.kind = Kind::NoValues;
        } else if (IKImageItemPtr item =
                       library::importMediaFile(result.video, library::ImportSource::ChosenFile);
                   !item) {
            result.kind = Kind::Failed;
            const QString special = NativePath::specialFileKind(result.video);
            result.reason = special.isEmpty() ? QStringLiteral("%1 cannot be read as a video")
                                                    .arg(NativePath::shown(result.video))
                                              : QStringLiteral("%1 is %2, not an ordinary file")
                                                    .arg(NativePath::shown(result.video), special);
        } else {
            const QString folder =
                mirroredFolder(base.storageLocation, root, QFileInfo(sidecar).path());
            QString folderError;
            if (folder.isEmpty()) {
                result.kind = Kind::Failed;
                result.reason = QStringLiteral("cannot make the folder %1 in the storage location")
                                    .arg(NativePath::shown(folder));
            } else if (!NativePath::makeFolderBelow(base.storageLocation, folder, &folderError)) {
                result.kind = Kind::Failed;
                result.reason = folderError;
            } else {
                writers::WriterContext one = base;
                one.storageLocation = folder;
                // The run opens the folder of its last sidecar at the end; the copies are not
                // revealed one by one.
                one.workspace = nullptr;
                one.report = std::make_shared<writers::WriteReport>();
                one.report->setListener(
                    [outstanding](const writers::OutputLine &) { outstanding->ended(); });
                outstanding->started();
                result.kind = Kind::Written;
                written.append({report.results.size(), one.report});
                writers::saveVideoMetadata(*item, editFor(*item, *values), one);
            }
        }
        report.results.append(result);
        return true;
    });

    // The run is done when its copies are: each export ends on its own thread.
    outstanding->waitForAll();
    for (const auto &[index, lines] : written) {
        SidecarResult &result = report.results[index];
        const QList<writers::OutputLine> outputs = lines->lines();
        if (outputs.isEmpty()) {
            result.kind = Kind::Failed;
            result.reason = QStringLiteral("the copy was not written");
            continue;
        }
        result.output = outputs.first().output;
        if (outputs.first().failed) {
            result.kind = Kind::Failed;
            result.reason = outputs.first().reason;
        }
    }
    for (const SidecarResult &result : report.results)
        if (result.kind == Kind::Failed || result.kind == Kind::BadSidecar)
            Log::line(describe(result));
    return report;
}

} // namespace tools
