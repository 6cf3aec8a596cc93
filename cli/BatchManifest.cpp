/*
 * Notes each input's outcome as one line of JSON, so that a resumed batch can pass over inputs
 * whose results still stand. The constructor works out the file's name from the command and its
 * options; open() must come before record(), as it picks this shard's inputs, takes their size and
 * time, drops those done earlier and opens the file. record() then appends under a mutex. A resume
 * reads the files of all shards of the batch, so the shard count may change between runs.
 */
#include "cli/BatchManifest.h"

#include "platform/NativePath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Gives the same value in each process, which separate shards need to agree on who takes a file;
// qHash may be seeded per process.
quint64 fnv1a(const QByteArray &bytes) {
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        // Without the step through quint8 a signed char of 0xE9 would widen to 0xFFFFFFFFFFFFFFE9
        // and change the hash.
        hash ^= quint64(quint8(c));
        hash *= 1099511628211ULL;
    }
    return hash;
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
// interrupted call is tried again.
bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

std::optional<Shard> parseShard(const QString &text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    bool indexOk = false;
    bool countOk = false;
    const int index = parts[0].toInt(&indexOk);
    const int count = parts[1].toInt(&countOk);
    // Counted from 1: "2/3" passes, "0/3" and "4/3" do not.
    if (!indexOk || !countOk || count < 1 || index < 1 || index > count)
        return std::nullopt;
    return Shard{index, count};
}

// Counts from 0, unlike the shard's index. Folder and last suffix are left out of the hash, so
// clip.mov and clip.xmp fall to the same shard.
int shardOf(const QString &path, int count) {
    return int(fnv1a(NativePath::toNative(QFileInfo(path).completeBaseName())) % quint64(count));
}

// Absolute and without ".." steps, so that one file named in two ways has one entry; symbolic
// links are not resolved.
QString manifestKey(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

BatchManifest::BatchManifest(const Context &context, const QStringList &inputs)
    : context_(context), inputs_(inputs) {
    // The batch is the command and its options: the same options over other files are the
    // same batch (a shard's share, or a rerun over more files), other options another one.
    QStringList options;
    for (const QString &argument : context.arguments)
        if (!inputs.contains(argument))
            options << argument;
    const QByteArray identity = (context.command + u'\n' + options.join(u'\n')).toUtf8();
    stem_ = context.command + u'-' +
            QString::fromLatin1(
                QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16));
    folder_ = QDir(context.storage).filePath(QLatin1String(kManifestFolder));
    // Each shard writes a file of its own, such as stem.shard-2-of-3.jsonl, so shards running side
    // by side do not mix their lines.
    const QString name = context.shard.count > 1 ? QStringLiteral("%1.shard-%2-of-%3.jsonl")
                                                       .arg(stem_)
                                                       .arg(context.shard.index)
                                                       .arg(context.shard.count)
                                                 : stem_ + u".jsonl"_qs;
    path_ = QDir(folder_).filePath(name);
}

BatchManifest::~BatchManifest() {
    if (fd_ >= 0)
        ::close(fd_);
}

BatchManifest::InputState BatchManifest::stateOf(const QString &path) {
    struct stat st {};
    if (::stat(NativePath::toNative(path).constData(), &st) != 0)
        return {};
    // UTC and nine padded digits make equal times equal text: 5 ms past the second ends in
    // .005000000Z.
    const QDateTime seconds = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
    return {qint64(st.st_size),
            seconds.toString(u"yyyy-MM-ddTHH:mm:ss"_qs) +
                QStringLiteral(".%1Z").arg(qlonglong(st.st_mtim.tv_nsec), 9, 10, QChar(u'0'))};
}

QHash<QString, QJsonObject> BatchManifest::completedEarlier() const {
    QHash<QString, QJsonObject> done;
    const QStringList files =
        QDir(folder_).entryList({stem_ + u".jsonl"_qs, stem_ + u".shard-*.jsonl"_qs}, QDir::Files);
    for (const QString &file : files) {
        QFile manifest(QDir(folder_).filePath(file));
        if (!manifest.open(QIODevice::ReadOnly))
            continue;
        // A run that was killed may have left half a line at the end: it is not an entry.
        while (!manifest.atEnd()) {
            // Text that does not parse yields an empty object, hence an empty input, and is passed
            // over.
            const QJsonObject entry = QJsonDocument::fromJson(manifest.readLine()).object();
            const QString input = entry.value(u"input").toString();
            if (input.isEmpty())
                continue;
            if (entry.value(u"status").toString() == u"completed")
                done.insert(input, entry);
            else
                done.remove(input); // a later run of the input failed: its results are not kept
        }
    }
    return done;
}

// Needs the states taken by open(). The input must have its recorded size and time, and each
// output must be a regular file of its recorded size; one mismatch runs the input again.
bool BatchManifest::stillDone(const QString &absoluteInput, const QJsonObject &entry) const {
    const InputState now = states_.value(absoluteInput);
    if (now.size < 0 || entry.value(u"input_size").toInteger(-2) != now.size ||
        entry.value(u"input_modified").toString() != now.modified)
        return false;
    const QJsonArray outputs = entry.value(u"outputs").toArray();
    if (outputs.isEmpty())
        return false;
    for (const QJsonValue &value : outputs) {
        const QJsonObject output = value.toObject();
        struct stat st {};
        const QByteArray path = NativePath::toNative(output.value(u"path").toString());
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            qint64(st.st_size) != output.value(u"size").toInteger(-1))
            return false;
    }
    return true;
}

bool BatchManifest::open(QString *error) {
    if (!QDir().mkpath(folder_)) {
        *error = QStringLiteral("cannot create the batch manifest folder %1")
                     .arg(NativePath::shown(folder_));
        return false;
    }
    for (const QString &input : inputs_) {
        const QString key = manifestKey(input);
        if (context_.shard.count > 1 &&
            shardOf(key, context_.shard.count) != context_.shard.index - 1)
            continue;
        // Taken before any work: an input altered during the run is recorded with its old state,
        // so a resume does it again.
        states_.insert(key, stateOf(key));
        pending_ << input;
    }
    if (context_.resume) {
        const QHash<QString, QJsonObject> done = completedEarlier();
        QStringList rest;
        for (const QString &input : std::as_const(pending_)) {
            const QString key = manifestKey(input);
            const auto entry = done.constFind(key);
            if (entry != done.constEnd() && stillDone(key, *entry))
                ++doneEarlier_;
            else
                rest << input;
        }
        pending_ = rest;
    }
    // A resume adds to the earlier lines, where the last one of an input counts; a fresh run
    // empties the file first.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_APPEND | (context_.resume ? 0 : O_TRUNC);
    fd_ = ::open(NativePath::toNative(path_).constData(), flags, 0644);
    if (fd_ < 0) {
        *error = QStringLiteral("cannot write the batch manifest %1: %2")
                     .arg(NativePath::shown(path_), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void BatchManifest::record(const QString &input, const QStringList &outputs, const QString &status,
                           const QString &reason) {
    const QString key = manifestKey(input);
    // The state from open() comes first; a fresh one serves an input that open() did not take in.
    const InputState state = states_.value(key, stateOf(key));
    QJsonArray files;
    for (const QString &output : outputs) {
        struct stat st {};
        const bool present = ::stat(NativePath::toNative(output).constData(), &st) == 0;
        files.append(QJsonObject{{u"path"_qs, output},
                                 {u"size"_qs, present ? qint64(st.st_size) : qint64(-1)}});
    }
    const QJsonObject entry{{u"input"_qs, key},
                            {u"input_size"_qs, state.size},
                            {u"input_modified"_qs, state.modified},
                            {u"output"_qs, outputs.value(0)},
                            {u"outputs"_qs, files},
                            {u"status"_qs, status},
                            {u"reason"_qs, reason}};
    // One write a line, appended: a line is whole or, when the process is killed, left out.
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    // The entry is built before the lock, so other threads wait for the write alone.
    const QMutexLocker lock(&mutex_);
    // exchange() hands back the old flag, so the first failed write prints and later ones stay
    // silent while the batch goes on.
    if (fd_ >= 0 && !writeAll(fd_, line) && !writeFailed_.exchange(true))
        std::fprintf(stderr, "clipharbor-cli: cannot write the batch manifest %s\n",
                     NativePath::shown(path_).toLocal8Bit().constData());
}

// A failed line makes completedEarlier() drop a completed entry it read before for the same input,
// so a resume runs it again.
void recordLine(BatchManifest &manifest, const writers::OutputLine &line) {
    if (line.failed)
        manifest.record(line.source, {}, QStringLiteral("failed"), line.reason);
    else
        manifest.record(line.source, {line.output}, QStringLiteral("completed"), QString());
}

void reportDoneEarlier(Context &context, const BatchManifest &manifest) {
    if (manifest.doneEarlier() > 0)
        context.err << "clipharbor-cli: " << manifest.doneEarlier()
                    << (manifest.doneEarlier() == 1 ? " input was" : " inputs were")
                    << " done by an earlier run and left as it is\n";
    context.err.flush();
}

} // namespace cli
