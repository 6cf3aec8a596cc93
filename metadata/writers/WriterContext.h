#pragma once

#include "metadata/writers/WriteReport.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"
#include "platform/media/Exporter.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace writers {

// The outputs one command has written or started, so that two selected files of the same name
// do not race for one output (the second is refused and reported).
class OutputClaims {
public:
    // False when `path` was claimed before.
    bool claim(const QString &path);
    bool isClaimed(const QString &path) const;

private:
    mutable QMutex mutex_;
    QSet<QString> paths_;
};

// What every writer and remover is given besides the item and the pane: the storage location,
// the exporter, the report that collects each output, and the workspace that reveals it.
struct WriterContext {
    QString storageLocation;
    std::shared_ptr<media::Exporter> exporter;
    std::shared_ptr<WriteReport> report;
    std::shared_ptr<Workspace> workspace;
    // Outputs claimed by the command in progress (the commands set a fresh set for each run);
    // none: not checked.
    std::shared_ptr<OutputClaims> claims;
    // Every file of the list the command runs over (the commands set it for each run): no output
    // may replace one of them.
    std::shared_ptr<const NativePath::PlaceSet> listedSources;
    // An output whose name is taken goes to a free name ("clip 2.mp4") instead of replacing an
    // earlier result (the window, unless "Replace earlier results" is on).
    bool keepEarlierResults = false;
    // Folder-import mirror: the remover reproduces the imported folder's structure.
    bool folderImported = false;
    QString importParent;
    // Whether the writers' outputs reproduce it too (the caller makes the folders first).
    bool mirrorImportedFolder = false;

    // The standard exporter, a fresh report and `workspace` (none reveals nothing).
    static WriterContext standard(const QString &storage, std::shared_ptr<Workspace> workspace);
};

} // namespace writers
