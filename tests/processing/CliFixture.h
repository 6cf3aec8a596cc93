#pragma once

// The fixture of the processing commands' end-to-end tests: a sources folder and a storage
// location in a temporary folder, and clipharbor-cli run with that storage location.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ProcessingCliFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("ffprobe"))
            GTEST_SKIP() << "needs ffmpeg and ffprobe";
        ASSERT_TRUE(dir.isValid());
        storage = QDir(dir.path()).filePath("storage");
        sources = QDir(dir.path()).filePath("sources");
        QDir().mkpath(storage);
        QDir().mkpath(sources);
    }
    QString source(const QString &name) const { return QDir(sources).filePath(name); }
    QString stored(const QString &name) const { return QDir(storage).filePath(name); }
    testsupport::RunResult cli(const QStringList &arguments) const {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{"--storage", storage} + arguments);
    }
    static QStringList lines(const QByteArray &out) {
        return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString storage;
    QString sources;
};
