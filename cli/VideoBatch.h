#pragma once

#include "cli/Command.h"
#include "processing/BatchJobFrame.h"

#include <functional>
#include <memory>

namespace cli {

// Reads "--name VALUE" or "--name=VALUE" out of the arguments; the rest stay.
bool takeBatchOption(QStringList &arguments, const QString &name, QString *value);

// Runs a video batch over the given files as if they were the selected rows, waits for every
// export and prints one result line per output (or the JSON array); the exit code says whether
// any item failed.
int runVideoBatch(Context &context, const QStringList &paths,
                  const std::function<std::shared_ptr<processing::BatchRun>(
                      const processing::BatchInput &, const processing::WindowHooks &)> &action);

} // namespace cli
