#pragma once

#include "cli/Command.h"
#include "metadata/writers/WriteReport.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// A batch command's record of what it did, so that a batch can be stopped and resumed and split
// between processes or machines that share the storage location. Each run of a batch command
// writes one JSON object a line into <storage>/.clipharbor-batches/, as each item ends:
//   {"input", "input_size", "input_modified", "output", "outputs": [{"path", "size"}],
//    "status": "completed"|"failed"|"skipped", "reason"}
// The file is named after the command and its options (not its inputs), and the shard:
// "compress-1f0c...e2.jsonl", "compress-1f0c...e2.shard-2-of-4.jsonl".
namespace cli {

inline constexpr const char *kManifestFolder = ".clipharbor-batches";

// "K/N" (1 <= K <= N): this process's share of the inputs; none for any other text.
std::optional<Shard> parseShard(const QString &text);
// The shard (0 to count - 1) an input belongs to: a 64-bit FNV-1a hash of the UTF-8 bytes of its
// name without the extension, the same on every machine and in every run. The outputs are named
// after that stem, so inputs that would go to one output ("Trip/a.mov" and "Home/a.mp4" both
// give "a.m4a") land in one shard, where the run refuses the second as one run does, instead of
// two shards writing the same output.
int shardOf(const QString &path, int count);

class BatchManifest {
public:
    // The manifest of `context.command` run with `context.arguments`, of which `inputs` are the
    // files.
    BatchManifest(const Context &context, const QStringList &inputs);
    ~BatchManifest();
    BatchManifest(const BatchManifest &) = delete;
    BatchManifest &operator=(const BatchManifest &) = delete;

    // Creates the manifest (empty, or appended to with --resume) and works out the inputs of
    // this run; false with `error` when the file cannot be written.
    bool open(QString *error);
    // The inputs this run works on, in the order given: its shard's share, less the inputs an
    // earlier run completed and whose results are still there as it left them.
    const QStringList &pending() const { return pending_; }
    // The inputs of this shard that an earlier run completed (with --resume).
    int doneEarlier() const { return doneEarlier_; }

    // Appends the end of one item; safe from any thread. `input` as given to the command.
    void record(const QString &input, const QStringList &outputs, const QString &status,
                const QString &reason);
    QString path() const { return path_; }
    // True once a line could not be written (a full disk): the batch's results stand, but its
    // record of them does not, and the command says so by its exit code.
    bool writeFailed() const { return writeFailed_.load(); }

private:
    struct InputState {
        qint64 size = -1;
        QString modified;
    };
    static InputState stateOf(const QString &path);
    // Every completed item of this batch in the manifests of all of its shards.
    QHash<QString, QJsonObject> completedEarlier() const;
    bool stillDone(const QString &absoluteInput, const QJsonObject &entry) const;

    const Context &context_;
    QString folder_;
    QString stem_; // command and options
    QString path_;
    QStringList inputs_;
    QStringList pending_;
    int doneEarlier_ = 0;
    QHash<QString, InputState> states_; // by absolute input path, as read before the run
    QMutex mutex_;
    int fd_ = -1;
    std::atomic<bool> writeFailed_{false};
};

// Prints the count of inputs an earlier run completed (to stderr: stdout keeps the command's own
// lines or JSON document).
void reportDoneEarlier(Context &context, const BatchManifest &manifest);

// Records a writer's line of a save, removal or date change: completed with its output, or
// failed with the reason.
void recordLine(BatchManifest &manifest, const writers::OutputLine &line);

// The absolute, cleaned form of an input path: the manifest's key for it.
QString manifestKey(const QString &path);

} // namespace cli
