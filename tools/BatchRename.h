#pragma once

#include "tools/RenameNames.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class Workspace;

// The batch rename: every selected file gets its new name in its own folder. When the name is
// taken, custom-text mode tries the name with the next running number (" 3") in the same
// folder, and template mode the name with the file's own number in the storage location; a
// second taken name fails that file. No file is ever replaced.
namespace tools {

struct RenameRequest {
    QList<RenameSource> sources; // the selected records in list order
    RenameOptions options;
    QString storageLocation;
    // Work out and report every new name, move nothing.
    bool dryRun = false;
    // Reveals the first renamed file in the file viewer; none when null.
    std::shared_ptr<Workspace> workspace;
};

struct RenameOutcome {
    int index = 0; // position in RenameRequest::sources
    QString oldPath;
    QString newPath;     // where the file is now (or would be, in a dry run); empty on failure
    QString error;       // empty on success
    bool copied = false; // moved to another file system by a copy
    // Why the file does not get its first-choice name: it is the file's own name (the file goes
    // to the next choice: the storage location in template mode) or another file holds it.
    enum class Detour { None, OwnName, Taken } detour = Detour::None;
    QString firstChoice; // the first-choice path

    bool succeeded() const { return error.isEmpty(); }
    QString newName() const;
};

struct RenameReport {
    QList<RenameOutcome> outcomes;
    int renamed = 0;
    int failed = 0;
    bool cancelled = false;
};

// What a line of the plan adds to "old → new": why the file does not get its first choice
// ("its name does not change: it goes to the storage location", "Trip.mov is taken"); empty
// when it does.
QString detourNote(const RenameOutcome &outcome);

// One line of a plan: "a.mp4 → a 1.mp4 in /storage (the name does not change, so it goes to the
// storage location)", the folder only when it is another, or "a.mp4: not renamed: why".
QString planLine(const RenameOutcome &outcome);

// Runs the request, calling `afterEach` after every file (on the calling thread). Stops before
// the next file when `cancel` becomes true.
RenameReport renameFiles(const RenameRequest &request,
                         const std::function<void(const RenameOutcome &)> &afterEach = {},
                         const std::atomic_bool *cancel = nullptr);

} // namespace tools
