#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// Runs a program and returns its exit code (-1 when it could not start); output is captured.
struct RunResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
RunResult run(const QString &program, const QStringList &arguments, int timeoutMs = 120000);

// True when the tool is on PATH (ffmpeg, ffprobe, exiftool). Tests skip what needs a missing
// tool; in a build configured with CLIPHARBOR_REQUIRE_TEST_TOOLS (the test preset) a missing
// ffmpeg, ffprobe or exiftool also fails the test that asked.
bool haveTool(const QString &tool);

// Runs the ffmpeg tool quietly with `arguments`; true on success.
bool ffmpeg(const QStringList &arguments);

// The clipharbor-cli program under test.
QString cliPath();
// The top of the source tree (for tests/fixtures).
QString sourceDir();

// The SHA-256 of a file's bytes, hex.
QByteArray fileHash(const QString &path);

// Sets the process time zone for the life of the object (TZ and tzset), then restores it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone);
    ~ScopedTimeZone();

private:
    QByteArray previous_;
    bool hadPrevious_;
};

} // namespace testsupport
