/*
 * Starts child programs, finds tools and paths, hashes files and switches the time zone for the
 * tests. Everything that launches a process goes through run(), which blocks until the child ends
 * or its time is up and reports trouble as exit code -1. The command-line program and source tree
 * come from environment variables first, then from values compiled in. Only ScopedTimeZone changes
 * the test process itself, and it undoes that in its destructor.
 */
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <ctime>

#include <gtest/gtest.h>

namespace testsupport {

RunResult run(const QString &program, const QStringList &arguments, int timeoutMs) {
    QProcess process;
    // A program run by a test under the sanitizers gets the third-party leak suppressions that
    // `ctest --preset test` sets, also when the suite runs without the preset.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value already set by the caller or the preset wins; the default is only a fallback.
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=%1/tests/lsan.supp:print_suppressions=0")
                               .arg(sourceDir()));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted(10000))
        return result;
    // With its input closed, a child that reads standard input sees the end of it instead of
    // waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed child to be gone before QProcess is destroyed. The result still
        // holds -1 and no output, so a timeout looks the same as a failed start.
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crashed child also gives -1, but unlike a timeout it keeps the output it wrote.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool haveTool(const QString &tool) {
    const bool found = !QStandardPaths::findExecutable(tool).isEmpty();
#ifdef CLIPHARBOR_REQUIRE_TEST_TOOLS
    // The oracles of the strongest round trips: their absence must not pass for a green run.
    if (!found && (tool == u"ffmpeg" || tool == u"ffprobe" || tool == u"exiftool"))
        ADD_FAILURE() << tool.toStdString()
                      << " is not installed; this build's tests need it (scripts/packages.txt)";
#endif
    return found;
}

bool ffmpeg(const QStringList &arguments) {
    // The -y lets ffmpeg overwrite an existing output file; it could not ask, as run() closes its
    // input.
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-y")};
    all += arguments;
    return run(QStringLiteral("ffmpeg"), all).exitCode == 0;
}

QString cliPath() {
    const QString fromEnvironment = qEnvironmentVariable("CLIPHARBOR_CLI");
    return fromEnvironment.isEmpty() ? QStringLiteral(CLIPHARBOR_CLI_DEFAULT) : fromEnvironment;
}

QString sourceDir() {
    const QString fromEnvironment = qEnvironmentVariable("CLIPHARBOR_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(CLIPHARBOR_SOURCE_DIR_DEFAULT)
                                     : fromEnvironment;
}

QByteArray fileHash(const QString &path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, which differs from the 64 hex digits of
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// The old value must be read before TZ is overwritten. hadPrevious_ is kept apart because an unset
// TZ and an empty one both read as an empty array.
ScopedTimeZone::ScopedTimeZone(const char *zone)
    : previous_(qgetenv("TZ")), hadPrevious_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    // The C library keeps its own copy of the zone, so it has to be told to read TZ again after
    // each change.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (hadPrevious_)
        qputenv("TZ", previous_);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace testsupport
