#pragma once

#include <QString>

// When the outputs a writer has finished reach the disk. By default each writer syncs its output
// before it reports it (the window's saves). A program that runs a whole command over many files
// (the command line) defers the syncs instead: the writers then only note the file system of
// each output, and the program syncs each of those file systems once, after the last write and
// before it reports any result, so that a batch of small saves pays one sync, not one a file.
namespace outputsync {

// From now on, this process's writers leave the sync to syncDeferred(). The file system of
// `storage` (the folder the outputs go to) is noted at once, so that a write error there from
// now on is reported by syncDeferred() even when it happened before.
void deferSyncs(const QString &storage);
bool syncsDeferred();

// A writer's output at `path` (or open as `fd`) is written: synced now, or, when deferred, its
// file system noted. False with `error` when the sync failed.
bool syncOrDefer(const QString &path, QString *error);
bool syncOrDefer(int fd, QString *error);

// Syncs (syncfs) every file system noted since deferSyncs() or the last call: the storage
// location's and each output's. False with `error` when one failed: the outputs there may not
// be on the disk.
bool syncDeferred(QString *error);

} // namespace outputsync
