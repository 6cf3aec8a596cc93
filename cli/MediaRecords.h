#pragma once

#include "cli/Command.h"
#include "core/IKImageItem.h"
#include "metadata/writers/WriteReport.h"
#include "service/MediaService.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// What the media commands of the command line share: the records of the files given, as the
// import makes them, the files they cannot run over, and the printing of the report.
namespace cli {

// The service the commands run through: the run's storage location, the media engine's
// exports, and no file viewer (the outputs are printed instead).
service::MediaService serviceFor(const Context &context);

// The record of each path as the import makes it (MediaService::recordsFor).
QList<IKImageItemPtr> recordsFor(const QStringList &paths);

// The rows (indexes into items) of ordinary media files; every other one is reported as failed
// (a missing file, a FIFO or device, a file of no media kind).
QList<int> mediaRows(const QList<IKImageItemPtr> &items, writers::WriteReport &report);

// The writers of this command leave their syncs to syncResults (one sync of the storage
// location's file system for the whole command instead of one a file).
void deferSyncs(const Context &context);
// Syncs every output of the command to the disk; when that fails, every line that succeeded
// becomes a failure with the reason (the results may not be on the disk), and false.
bool syncResults(QList<writers::OutputLine> &lines);

// The report's lines in the order of `items` (exports finish in any order).
QList<writers::OutputLine> inGivenOrder(const QList<IKImageItemPtr> &items,
                                        QList<writers::OutputLine> lines);
// The lines as a JSON array of {source, output, failed, reason}.
QJsonArray linesToJson(const QList<writers::OutputLine> &lines);

// One line per item in the order given (exports finish in any order): the output, or
// "... failed: reason"; with --json an array of {source, output, failed, reason}.
void printLines(Context &context, const QList<IKImageItemPtr> &items,
                QList<writers::OutputLine> lines);

} // namespace cli
