#pragma once

#include "library/IKImageItem.h"

#include <QList>
#include <QStringList>

namespace cli {

// The record of each path as the import makes it; a file that is no media gets a bare record
// (its path and name only), which the commands skip or report.
QList<IKImageItemPtr> recordsFor(const QStringList &paths);

} // namespace cli
