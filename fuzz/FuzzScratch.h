#pragma once

#include <QDir>
#include <QString>

#include <unistd.h>

// The scratch folder of one fuzzer process, for the inputs that must be files: in memory
// (/dev/shm) where the system has it, named by the fuzzer and the process, made on first use.
inline QString fuzzScratchFolder(const char *fuzzer) {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = QDir(base).filePath(
        QStringLiteral("clipharbor-fuzz-%1-%2").arg(QLatin1String(fuzzer)).arg(::getpid()));
    QDir().mkpath(path);
    return path;
}
