#pragma once

#include "metadata/writers/WriterContext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The XMP sidecar import: a walk over chosen folders that finds XMP sidecars, matches each to the
// video of the same stem beside it, and writes the sidecar's title, date, position, description
// and keywords into a copy of that video, through the video writer. The copy goes into the
// storage location, in the folder that mirrors the sidecar's folder under the chosen one; the
// video itself is never changed.
namespace tools {

// What became of one sidecar.
struct SidecarResult {
    enum class Kind {
        Written,    // the copy is in place
        Failed,     // the copy could not be written (reason)
        BadSidecar, // the sidecar could not be read or parsed (reason); the walk went on
        NoVideo,    // no video of its stem beside it
        NoValues,   // nothing in it to write
    };
    Kind kind = Kind::NoVideo;
    QString sidecar;
    QString video;
    QString output;
    QString reason;
    // Values of the sidecar that read as none and were left out ("date ... has no time").
    QStringList ignored;
};

struct XmpImportReport {
    QList<SidecarResult> results; // in walk order
    int count(SidecarResult::Kind kind) const;
    // Copies that could not be written plus sidecars that could not be read.
    int failureCount() const {
        return count(SidecarResult::Kind::Failed) + count(SidecarResult::Kind::BadSidecar);
    }
};

// The extensions tried for a sidecar's video, in order: "%@.mov", "%@.MOV", "%@.mp4" ...
inline constexpr const char *kSidecarVideoExtensions[] = {"mov", "MOV", "mp4", "MP4", "Mov", "Mp4"};

// True for a sidecar's name: the extension exactly "xmp" or "XMP".
bool isSidecarPath(const QString &path);
// The video a sidecar belongs to: its path without the extension plus the first of the
// extensions that names an existing file; empty when none does.
QString videoForSidecar(const QString &sidecarPath);
// The folder of the storage location that mirrors `folder`, which lies in (or is) `root`:
// storage/relative/path; empty when `folder` is not inside `root`.
QString mirroredFolder(const QString &storage, const QString &root, const QString &folder);

// Calls `visit` with each sidecar under the chosen paths and the chosen path it was found under:
// folders depth first (symbolic-link cycles end), a chosen sidecar file as itself.
void walkSidecars(const QStringList &paths,
                  const std::function<bool(const QString &sidecar, const QString &root)> &visit);

// The hooks of a run; each may be empty.
struct XmpImportHooks {
    // Before a sidecar is read (the window shows its path), on the walking thread.
    std::function<void(const QString &sidecar)> reading;
    // Ends the walk early when set.
    const std::atomic_bool *cancel = nullptr;
};

// Runs the import over `paths` with the writers of `context` (its storage location, exporter,
// claims and keepEarlierResults; its report is not used: each sidecar gets its own). Returns when
// every export it started has ended.
XmpImportReport importXmpSidecars(const QStringList &paths, const writers::WriterContext &context,
                                  const XmpImportHooks &hooks = {});

} // namespace tools
