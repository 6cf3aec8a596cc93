#pragma once

#include "cli/Command.h"
#include "processing/BatchJobFrame.h"
#include "service/MediaService.h"

#include <functional>
#include <memory>

namespace cli {

// Reads "--name VALUE" or "--name=VALUE" out of the arguments; the rest stay.
bool takeBatchOption(QStringList &arguments, const QString &name, QString *value);

// Starts a batch through the command line's service over the records of the given files, every
// row selected.
using BatchAction = std::function<std::shared_ptr<processing::BatchRun>(
    const service::MediaService &service, const QList<IKImageItemPtr> &items,
    const QList<int> &rows, const processing::WindowHooks &hooks)>;

// Runs a video batch over the given files as if they were the selected rows, waits for every
// export and prints one result line per output (or the JSON array); the exit code says whether
// any item failed.
int runVideoBatch(Context &context, const QStringList &paths, const BatchAction &action);

} // namespace cli
