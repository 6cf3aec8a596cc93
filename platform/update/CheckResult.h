#pragma once

#include <QString>

namespace update {

// What one check found out. `checked` is false when the check itself failed (`error` says why);
// otherwise `latestVersion` and `releaseNotes` come from the version file.
struct CheckResult {
    bool checked = false;
    QString error;
    QString currentVersion;
    QString latestVersion;
    QString releaseNotes;
    bool newer = false;
};

} // namespace update
