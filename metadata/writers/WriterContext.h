#pragma once

#include "metadata/writers/MediaExporter.h"
#include "metadata/writers/WriteReport.h"
#include "platform/Workspace.h"

#include <QString>

#include <memory>

namespace writers {

// What every writer and remover is given besides the item and the pane: the storage location,
// the exporter, the report that collects each output, and the workspace that reveals it.
struct WriterContext {
    QString storagelocation;
    std::shared_ptr<MediaExporter> exporter;
    std::shared_ptr<WriteReport> report;
    std::shared_ptr<Workspace> workspace;
    // Folder-import mirror: the remover reproduces the imported folder's structure.
    bool bImportLocalFolder = false;
    QString bImportLocalPath;

    // The standard exporter, a fresh report and the shared workspace.
    static WriterContext standard(const QString &storage);
};

} // namespace writers
