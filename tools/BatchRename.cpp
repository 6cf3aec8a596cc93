/*
 * Renames a list of files one after another, trying at most two target paths for a file, or works
 * out the same result without moving anything. The outer loop hands each source to a helper that
 * builds the candidates, tries them in order and returns an outcome with either a new path or an
 * error; the loop then counts it, logs failures and passes it to the callback. A dry run shares
 * one record of planned names across the whole loop, so sources must be handled in list order. Two
 * formatting functions turn an outcome into readable plan text.
 */
#include "tools/BatchRename.h"

#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"
#include "tools/NoReplaceMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace tools {
namespace {

// A candidate is kept as folder and name because the length limit is checked on the name alone,
// against the folder's own limit.
struct Target {
    QString folder;
    QString name;
};

// A dry run moves nothing, so it keeps the names its earlier files would have taken and freed.
class PlannedNames {
public:
    // Planned moves overrule the disk. If b was planned to become c, then b counts as free
    // although it still exists, and c as taken although it does not. Only a path in neither set is
    // looked up.
    bool isTaken(const QString &path) const {
        if (taken_.contains(path))
            return true;
        if (freed_.contains(path))
            return false;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a missing target still occupies its
        // name.
        return ::lstat(NativePath::toNative(path).constData(), &info) == 0;
    }
    void move(const QString &from, const QString &to) {
        // Keeps a path in at most one of the two sets. The old name must leave taken_, which is
        // asked first, or a name planned and then given up would stay blocked.
        taken_.remove(from);
        freed_.insert(from);
        freed_.remove(to);
        taken_.insert(to);
    }

private:
    QSet<QString> taken_;
    QSet<QString> freed_;
};

RenameOutcome renameOne(const RenameRequest &request, int index, PlannedNames &planned) {
    const RenameSource &source = request.sources[index];
    const RenameOptions &options = request.options;
    // Numbers count from 1 by list position, so a file that fails still uses up its number.
    const int number = index + 1;
    RenameOutcome outcome;
    outcome.index = index;
    outcome.oldPath = source.filePath;

    const QFileInfo file(source.filePath);
    const QString current = QDir::cleanPath(file.absoluteFilePath());
    // A name that is not UTF-8 is opened through a stand-in elsewhere; the file is renamed in
    // its real folder, by its real bytes.
    const QString folder = NativePath::folderOf(source.filePath);
    const QString extension = splitExtension(file.fileName()).extension;
    const QString base = newBaseName(source, options, number);

    // For the third source (index 2, number 3) the second choice ends in " 4" in custom-text mode
    // and in " 3" in the storage location otherwise. Without a storage location, that other mode
    // has a single target.
    QList<Target> targets{{folder, withExtension(base, extension)}};
    if (options.mode == RenameMode::CustomText)
        targets.append(
            {folder, withExtension(base + u' ' + QString::number(number + 1), extension)});
    else if (!request.storageLocation.isEmpty())
        targets.append({QDir::cleanPath(request.storageLocation),
                        withExtension(base + u' ' + QString::number(number), extension)});

    QStringList tried;
    for (const Target &target : targets) {
        // The limit is compared in encoded bytes, not characters: an accented letter can take two.
        // It is asked per target because the storage location may be on another file system. A
        // name that is too long ends the file at once, without trying the next target.
        const qsizetype bytes = QFile::encodeName(target.name).size();
        const qsizetype longest = longestNameIn(target.folder);
        if (bytes > longest) {
            outcome.error = QStringLiteral("the name \"%1\" is too long for the file system "
                                           "(%2 bytes, at most %3)")
                                .arg(target.name)
                                .arg(bytes)
                                .arg(longest);
            return outcome;
        }
        const QString path = NativePath::inFolderNamedLike(QDir::cleanPath(target.folder),
                                                           target.name, source.filePath);
        tried << NativePath::shown(path);
        if (outcome.firstChoice.isEmpty())
            outcome.firstChoice = path;
        // Only the first choice sets the detour; a second clash must not overwrite the reason.
        const bool first = tried.size() == 1;
        // The file's own name counts as taken, as any other existing name does.
        if (path == current || NativePath::toNative(path) == NativePath::toNative(current)) {
            if (first)
                outcome.detour = RenameOutcome::Detour::OwnName;
            continue;
        }
        if (request.dryRun) {
            if (planned.isTaken(path)) {
                if (first)
                    outcome.detour = RenameOutcome::Detour::Taken;
                continue;
            }
            planned.move(current, path);
            outcome.newPath = path;
            return outcome;
        }
        // No existence check comes before the real move: its own status tells a taken name, which
        // leads to the next target, from any other failure, which ends the file.
        const MoveResult moved = moveWithoutReplacing(source.filePath, path);
        if (moved.status == MoveStatus::TargetExists) {
            if (first)
                outcome.detour = RenameOutcome::Detour::Taken;
            continue;
        }
        if (moved.status == MoveStatus::Failed) {
            outcome.error = moved.error;
            return outcome;
        }
        outcome.newPath = path;
        outcome.copied = moved.copied;
        return outcome;
    }
    // Reached only when every target was the file's own name or taken; the wording follows whether
    // one or two paths were tried.
    outcome.error =
        tried.size() == 1
            ? QStringLiteral("%1 already exists").arg(tried[0])
            : QStringLiteral("%1 already exist").arg(tried.join(QStringLiteral(" and ")));
    return outcome;
}

} // namespace

QString detourNote(const RenameOutcome &outcome) {
    switch (outcome.detour) {
    case RenameOutcome::Detour::OwnName:
        // The storage location is mentioned only if the file really ended up in another folder; a
        // failure or a new number in the same folder gets the short note.
        return outcome.succeeded() && QFileInfo(outcome.newPath).absolutePath() !=
                                          QFileInfo(outcome.oldPath).absolutePath()
                   ? QStringLiteral("the name does not change, so it goes to the storage "
                                    "location")
                   : QStringLiteral("the name does not change");
    case RenameOutcome::Detour::Taken:
        return QStringLiteral("%1 is taken")
            .arg(QFileInfo(NativePath::shown(outcome.firstChoice)).fileName());
    case RenameOutcome::Detour::None:
        break;
    }
    return {};
}

QString planLine(const RenameOutcome &outcome) {
    const QString oldName = QFileInfo(NativePath::shown(outcome.oldPath)).fileName();
    // A failed file's line gives the error alone, without the detour. Both texts go into one arg
    // call, so a "%2" inside a file name stays plain text.
    if (!outcome.succeeded())
        return QStringLiteral("%1: not renamed: %2").arg(oldName, outcome.error);
    const QFileInfo target(NativePath::shown(outcome.newPath));
    QString line = QStringLiteral("%1 \u2192 %2").arg(oldName, target.fileName());
    if (QFileInfo(outcome.oldPath).absolutePath() != QFileInfo(outcome.newPath).absolutePath())
        line += QStringLiteral(" in %1").arg(target.absolutePath());
    if (const QString note = detourNote(outcome); !note.isEmpty())
        line += QStringLiteral(" (%1)").arg(note);
    return line;
}

QString RenameOutcome::newName() const {
    return QFileInfo(newPath).fileName();
}

RenameReport renameFiles(const RenameRequest &request,
                         const std::function<void(const RenameOutcome &)> &afterEach,
                         const std::atomic_bool *cancel) {
    RenameReport report;
    PlannedNames planned;
    bool revealed = false;
    for (int i = 0; i < request.sources.size(); ++i) {
        // Checked between files only, so a file already begun is finished; after a cancel,
        // outcomes holds fewer entries than sources.
        if (cancel && cancel->load()) {
            report.cancelled = true;
            break;
        }
        RenameOutcome outcome = renameOne(request, i, planned);
        if (outcome.succeeded()) {
            ++report.renamed;
            // The flag limits the reveal to the first success, made while later files may still be
            // waiting.
            if (!request.dryRun && !revealed && request.workspace) {
                request.workspace->selectFile(outcome.newPath, request.storageLocation);
                revealed = true;
            }
        } else {
            ++report.failed;
            Log::line(QStringLiteral("Rename failed: %1: %2").arg(outcome.oldPath, outcome.error));
        }
        // The callback must run before the append, which moves the outcome's contents away.
        if (afterEach)
            afterEach(outcome);
        report.outcomes.append(std::move(outcome));
    }
    return report;
}

} // namespace tools
