/*
 * Builds the context a command starts from; `claims` and `listedSources` stay null and the flags
 * false until a caller sets them.
 */
#include "metadata/writers/WriterContext.h"

namespace writers {

WriterContext WriterContext::standard(const QString &storage,
                                      std::shared_ptr<Workspace> workspace) {
    WriterContext context;
    context.storageLocation = storage;
    context.exporter = media::Exporter::standard();
    context.report = std::make_shared<WriteReport>();
    context.workspace = std::move(workspace);
    return context;
}

} // namespace writers
