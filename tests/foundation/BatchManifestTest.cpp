// Batch commands over files split between processes: shards that share a storage location make
// what one run makes, a killed run resumed finishes the rest, and the manifest merge reports the
// whole batch.

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

using testsupport::cliPath;
using testsupport::fileHash;
using testsupport::run;

namespace {

const QString kManifests = QStringLiteral(".clipharbor-batches");

// Every output of a storage location (the manifests left out) with its bytes' hash.
std::map<QString, QByteArray> outputsOf(const QString &storage) {
    std::map<QString, QByteArray> files;
    const QDir dir(storage);
    for (const QString &name : dir.entryList(QDir::Files))
        files[name] = fileHash(dir.filePath(name));
    return files;
}

// The entries of every manifest of a storage location.
QList<QJsonObject> manifestEntries(const QString &storage) {
    QList<QJsonObject> entries;
    QDirIterator it(QDir(storage).filePath(kManifests), {u"*.jsonl"_qs}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                entries << QJsonDocument::fromJson(line).object();
        }
    }
    return entries;
}

QProcess *startCli(const QStringList &arguments, QObject *parent) {
    auto *process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(cliPath(), arguments);
    return process;
}

class BatchManifest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::haveTool(u"ffmpeg"_qs))
            GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(sources.isValid());
    }
    // A short sound in the container of `name`'s extension.
    QString sound(const QString &name, int frequency) {
        const QString path = sources.filePath(name);
        EXPECT_TRUE(
            testsupport::ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                 QStringLiteral("sine=frequency=%1:duration=0.2").arg(frequency),
                                 u"-ar"_qs, u"22050"_qs, u"-metadata"_qs, u"title=Old"_qs, path}));
        return path;
    }
    QString clip(const QString &name, int seconds) {
        const QString path = sources.filePath(name);
        EXPECT_TRUE(testsupport::ffmpeg(
            {u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
             QStringLiteral("testsrc=size=64x48:rate=10:duration=%1").arg(seconds), u"-f"_qs,
             u"lavfi"_qs, u"-i"_qs, QStringLiteral("sine=duration=%1").arg(seconds), u"-c:v"_qs,
             u"libx264"_qs, u"-c:a"_qs, u"aac"_qs, u"-shortest"_qs, path}));
        return path;
    }
    QTemporaryDir sources;
};

// N shards run at once over one storage location make the files one run makes, byte for byte;
// each input is in exactly one shard's manifest, and the merge reports the whole batch, with the
// missing file and the second file of a taken name as its failures.
TEST_F(BatchManifest, ShardsTogetherMakeWhatOneRunMakes) {
    QStringList sounds;
    for (int i = 0; i < 9; ++i)
        sounds << sound(QStringLiteral("s%1.%2").arg(i).arg(i % 3 == 0   ? u"mp3"_qs
                                                            : i % 3 == 1 ? u"m4a"_qs
                                                                         : u"wav"_qs),
                        300 + 20 * i);
    sounds << sources.filePath(u"missing.mp3"_qs);
    // Another folder's file of the same name: its output is taken by the first, in one run as
    // in shards.
    ASSERT_TRUE(QDir(sources.path()).mkpath(u"other"_qs));
    sounds << sound(u"other/s0.mp3"_qs, 900);
    const QStringList clips{clip(u"a.mp4"_qs, 1), clip(u"b.mov"_qs, 1), clip(u"c.mp4"_qs, 1)};
    QStringList photos;
    for (int i = 0; i < 4; ++i) {
        const QString path = sources.filePath(QStringLiteral("p%1.jpg").arg(i));
        ASSERT_TRUE(testsupport::ffmpeg(
            {u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
             QStringLiteral("color=c=0x%1:s=32x24").arg(i * 40 + 20, 6, 16, QChar(u'0')),
             u"-frames:v"_qs, u"1"_qs, path}));
        photos << path;
    }
    struct Case {
        const char *name;
        QStringList arguments;
        int inputs;
        int failures;
    };
    const Case kCases[] = {
        {"save", QStringList{u"save"_qs, u"--title"_qs, u"New"_qs} + sounds, 11, 2},
        {"compress", QStringList{u"compress"_qs, u"--quality"_qs, u"low"_qs} + clips, 3, 0},
        {"photo-strip", QStringList{u"photo-strip"_qs, u"--remove"_qs, u"all"_qs} + photos, 4, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir single, sharded;
        const auto whole =
            run(cliPath(), QStringList{u"--storage"_qs, single.path()} + c.arguments);
        EXPECT_EQ(whole.exitCode, c.failures > 0 ? 1 : 0) << whole.err.constData();

        constexpr int kShards = 3;
        QObject owner;
        QList<QProcess *> shards;
        for (int k = 1; k <= kShards; ++k)
            shards << startCli(QStringList{u"--storage"_qs, sharded.path(), u"--shard"_qs,
                                           QStringLiteral("%1/%2").arg(k).arg(kShards)} +
                                   c.arguments,
                               &owner);
        for (QProcess *shard : shards)
            EXPECT_TRUE(shard->waitForFinished(120000));

        EXPECT_FALSE(outputsOf(single.path()).empty());
        EXPECT_EQ(outputsOf(sharded.path()), outputsOf(single.path()));
        std::map<QString, int> seen;
        for (const QJsonObject &entry : manifestEntries(sharded.path()))
            ++seen[entry.value(u"input").toString()];
        EXPECT_EQ(int(seen.size()), c.inputs);
        for (const auto &[input, times] : seen)
            EXPECT_EQ(times, 1) << input.toStdString();
        EXPECT_EQ(QDir(QDir(sharded.path()).filePath(kManifests)).entryList(QDir::Files).size(),
                  kShards);

        const auto merged = run(cliPath(), {u"--storage"_qs, sharded.path(), u"--json"_qs,
                                            u"manifest"_qs, u"merge"_qs});
        EXPECT_EQ(merged.exitCode, c.failures > 0 ? 1 : 0);
        const QJsonObject batch = QJsonDocument::fromJson(merged.out).array().at(0).toObject();
        EXPECT_EQ(batch.value(u"inputs").toInt(), c.inputs);
        EXPECT_EQ(batch.value(u"completed").toInt(), c.inputs - c.failures);
        EXPECT_EQ(batch.value(u"failed").toInt(), c.failures);
        EXPECT_EQ(batch.value(u"in_several_manifests").toInt(), 0);
    }
}

// A shard killed part way and run again with --resume finishes its share: the inputs done before
// the kill are not done again, and with the other shard the outputs are those of one run.
TEST_F(BatchManifest, KilledShardResumedCompletes) {
    const QString first = sound(u"seed.mp3"_qs, 440);
    QStringList inputs;
    for (int i = 0; i < 300; ++i) {
        const QString copy = sources.filePath(QStringLiteral("song %1.mp3").arg(i, 3, 10, u'0'));
        ASSERT_TRUE(QFile::copy(first, copy));
        inputs << copy;
    }
    const QStringList save = QStringList{u"save"_qs, u"--title"_qs, u"New"_qs} + inputs;
    QTemporaryDir single, sharded;
    ASSERT_EQ(run(cliPath(), QStringList{u"--storage"_qs, single.path()} + save).exitCode, 0);

    const QStringList shard1 = {u"--storage"_qs, sharded.path(), u"--shard"_qs, u"1/2"_qs};
    QObject owner;
    QProcess *killed = startCli(shard1 + save, &owner);
    // Killed once its manifest holds a finished item.
    const QString manifestFolder = QDir(sharded.path()).filePath(kManifests);
    while (killed->state() != QProcess::NotRunning && manifestEntries(sharded.path()).isEmpty())
        QThread::msleep(1);
    killed->kill();
    killed->waitForFinished();
    const qsizetype doneBeforeKill = manifestEntries(sharded.path()).size();
    EXPECT_GT(doneBeforeKill, 0);

    const auto resumed = run(cliPath(), QStringList{u"--resume"_qs} + shard1 + save);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    EXPECT_TRUE(resumed.err.contains(QByteArray::number(doneBeforeKill) + " input"))
        << resumed.err.constData();
    ASSERT_EQ(run(cliPath(),
                  QStringList{u"--storage"_qs, sharded.path(), u"--shard"_qs, u"2/2"_qs} + save)
                  .exitCode,
              0);

    EXPECT_EQ(outputsOf(sharded.path()), outputsOf(single.path()));
    std::map<QString, int> completed;
    for (const QJsonObject &entry : manifestEntries(sharded.path()))
        if (entry.value(u"status").toString() == u"completed")
            ++completed[entry.value(u"input").toString()];
    EXPECT_EQ(int(completed.size()), int(inputs.size()));
    for (const auto &[input, times] : completed)
        EXPECT_EQ(times, 1) << input.toStdString();
    EXPECT_TRUE(QDir(manifestFolder).exists());
}

// --resume keeps an earlier result only while it is as that run left it: an input changed since,
// or an output changed or gone, is done again; the rest are left alone.
TEST_F(BatchManifest, ResumeRedoesWhatNoLongerHolds) {
    QStringList inputs;
    for (int i = 0; i < 4; ++i)
        inputs << sound(QStringLiteral("s%1.mp3").arg(i), 500 + 50 * i);
    const QStringList save = QStringList{u"save"_qs, u"--title"_qs, u"New"_qs} + inputs;
    QTemporaryDir storage;
    const QStringList global{u"--storage"_qs, storage.path()};
    ASSERT_EQ(run(cliPath(), global + save).exitCode, 0);
    const auto before = outputsOf(storage.path());
    const QDir out(storage.path());

    // An output cut short, an output removed, an input written again.
    QFile::resize(out.filePath(u"s0.mp3"_qs), 100);
    QFile::remove(out.filePath(u"s1.mp3"_qs));
    {
        QFile input(inputs[2]);
        ASSERT_TRUE(input.open(QIODevice::Append));
        input.write(QByteArray(16, '\0'));
    }
    const QDateTime untouched = QFileInfo(out.filePath(u"s3.mp3"_qs)).lastModified();

    const auto resumed = run(cliPath(), global + QStringList{u"--resume"_qs} + save);
    EXPECT_EQ(resumed.exitCode, 0);
    EXPECT_TRUE(resumed.err.contains("1 input was done by an earlier run")) << resumed.err.data();
    const QStringList lines = QString::fromUtf8(resumed.out).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 3) << resumed.out.constData();
    const auto after = outputsOf(storage.path());
    EXPECT_EQ(after.at(u"s0.mp3"_qs), before.at(u"s0.mp3"_qs));
    EXPECT_EQ(after.at(u"s1.mp3"_qs), before.at(u"s1.mp3"_qs));
    EXPECT_EQ(QFileInfo(out.filePath(u"s3.mp3"_qs)).lastModified(), untouched);
}

// The job array script of the documentation, run as its tasks would be (the array's variables
// set, one after another here), makes what one run makes.
TEST_F(BatchManifest, TheJobArrayScriptSplitsTheBatchBetweenItsTasks) {
    const QStringList clips{clip(u"a.mp4"_qs, 1), clip(u"b.mp4"_qs, 1), clip(u"c.mp4"_qs, 1),
                            clip(u"d.mp4"_qs, 1)};
    QTemporaryDir single, sharded;
    ASSERT_EQ(run(cliPath(), QStringList{u"--storage"_qs, single.path(), u"compress"_qs,
                                         u"--quality"_qs, u"low"_qs} +
                                 clips)
                  .exitCode,
              0);
    constexpr int kTasks = 3;
    for (int task = 1; task <= kTasks; ++task) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_qs, QFileInfo(cliPath()).absolutePath() + u':' +
                                           environment.value(u"PATH"_qs));
        environment.insert(u"SOURCES"_qs, sources.path());
        environment.insert(u"STORAGE"_qs, sharded.path());
        environment.insert(u"SLURM_ARRAY_TASK_ID"_qs, QString::number(task));
        environment.insert(u"SLURM_ARRAY_TASK_COUNT"_qs, QString::number(kTasks));
        process.setProcessEnvironment(environment);
        process.start(u"bash"_qs,
                      {testsupport::sourceDir() + u"/docs/examples/clipharbor-array.sbatch"_qs});
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }
    EXPECT_EQ(outputsOf(sharded.path()).size(), size_t(clips.size()));
    EXPECT_EQ(outputsOf(sharded.path()), outputsOf(single.path()));
}

TEST(BatchOptions, UsageErrors) {
    struct Case {
        QStringList arguments;
        const char *message;
    };
    const Case kCases[] = {
        {{u"--shard"_qs, u"0/3"_qs, u"save"_qs, u"x.mp3"_qs}, "give K/N"},
        {{u"--shard"_qs, u"4/3"_qs, u"save"_qs, u"x.mp3"_qs}, "give K/N"},
        {{u"--shard=two"_qs, u"save"_qs, u"x.mp3"_qs}, "give K/N"},
        {{u"--resume"_qs, u"list"_qs, u"x.mp3"_qs}, "list does not run as a batch"},
        {{u"--shard"_qs, u"1/2"_qs, u"merge"_qs, u"x.mp4"_qs}, "merge does not run as a batch"},
    };
    for (const Case &c : kCases) {
        const auto result = run(cliPath(), c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
    }
}

} // namespace
