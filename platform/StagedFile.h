#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// A new file written under a temporary name in its output folder and renamed over its final name
// only once it is complete, so that a crash, a full disk or a failed writer never leaves a partial
// file under the final name.
//
// The temporary name is ".clipharbor-<pid>-<random><suffix>" and the process holds an exclusive
// flock() on the file while it lives. A later run that writes into the same folder recognises
// these names and removes the ones whose process is gone (sweepStaleFiles), so a killed run
// leaves no debris behind for good.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile(); // removes the file unless it was committed
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the empty file in `folder` (made when missing) with a private mode; `suffix` is kept
    // at the end of the name (".mp3") for libraries that choose a format by extension. Sweeps the
    // folder's stale files first, once per process and folder.
    bool create(const QString &folder, const QString &suffix, QString *error);
    const QString &path() const { return path_; }
    int descriptor() const { return fd_; }
    // Whether copyFrom's copy was made whole by the kernel's copy (no byte through this process).
    bool copiedByKernel() const { return copiedByKernel_; }

    // Appends bytes at the end; every short write is continued and every failure (ENOSPC ...)
    // reported.
    bool write(const char *data, qint64 size, QString *error);
    // Appends the whole of `source`, which must be a regular file. The source's holes stay holes
    // in the copy. With `digest`, the content digest (StagedFiles::contentDigest) of the bytes
    // that were read.
    bool copyFrom(const QString &source, QString *error, QByteArray *digest = nullptr);

    // The mode the final file gets (applied at commit); without one it gets 0666 masked by the
    // umask.
    void setMode(mode_t mode) {
        mode_ = mode;
        haveMode_ = true;
    }

    enum class Existing { Keep, ReplaceOwnOutput };
    // Flushes the file to the disk, marks it as ClipHarbor's output and renames it to
    // `finalPath`. With Existing::Keep an existing file at `finalPath` makes it fail (and stay).
    // With ReplaceOwnOutput an earlier output of ClipHarbor's there is replaced by the rename in
    // one step, so that it stays whole until the new one is in place; any other file there (one
    // the user put there) makes it fail.
    bool commit(const QString &finalPath, Existing existing, QString *error);
    // Removes the file now.
    void discard();

private:
    QString path_;
    int fd_ = -1;
    bool copiedByKernel_ = false;
    mode_t mode_ = 0;
    bool haveMode_ = false;
    bool committed_ = false;
};

namespace StagedFiles {

// True for names of the form ".clipharbor-<pid>-<random>...".
bool isStagedName(const QString &fileName);
// The process id in such a name; 0 when it is not one of ours.
pid_t ownerOf(const QString &fileName);

// Removes the temporary files of ClipHarbor runs that are gone from `folder`: a file named like
// ours whose process no longer lives (or, when the id was taken by another process since, whose
// lock nobody holds and which is older than a day). Runs once per process and folder unless
// `force` is set.
int sweepStaleFiles(const QString &folder, bool force = false);

// The permission bits an output of `source` gets: the source's, masked by the process's umask;
// 0666 masked by the umask when the source cannot be read.
mode_t outputMode(const QString &source);
// True when a file at `path` is in the way of a new output that may replace only ClipHarbor's
// own earlier outputs: it exists and carries no output mark (on a file system without extended
// attributes, where no file can carry one, nothing is in the way).
bool blocksOutput(const QString &path);
// True only for a regular file that carries the output mark: one ClipHarbor wrote (a result, a
// camera download). Unlike blocksOutput, a file system without extended attributes makes every
// file "not ours", so that no file the user put there is ever taken for one.
bool isOwnOutput(const QString &path);
inline constexpr const char *OutputAttribute = "user.clipharbor.output";
mode_t processUmask();

// What identifies a file's content without reading it: a file whose state is the same at two
// moments was not written in between (by any ordinary writer).
struct SourceState {
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const SourceState &) const = default;
};
SourceState sourceState(const QString &path);
// A digest of the file's content in which a hole and written zeros count the same; none when the
// file cannot be read.
std::optional<QByteArray> contentDigest(const QString &path);

} // namespace StagedFiles
