#pragma once

#include "app/RenameWorker.h"
#include "core/IKImageItem.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

class AppDelegate;
struct MainWindowUi;
namespace tools {
struct RenameOptions;
struct RenameOutcome;
struct RenameReport;
struct RenameRequest;
} // namespace tools

// The rename window and the rename run: the window's two modes and the example line that
// follows its settings, the options gathered from it, and the run itself: a snapshot of the
// selected records goes to a worker that renames the files (tools/BatchRename), and each result
// comes back to the main thread, where the record follows its file.
class RenameController : public QObject {
    Q_OBJECT
public:
    explicit RenameController(AppDelegate &window, QObject *parent = nullptr);

    // Connects the window's settings to the example line.
    void bind();

    // The window's actions.
    void showWindow();
    void useCustomText();
    void useTemplate();
    void keepExistingName();
    void insertToken();
    void closeWindow();
    void start();

    // Runs on the worker: renames the snapshot's files and hands every result to the main
    // thread.
    void renameFiles(const tools::RenameRequest &request, const std::atomic_bool &cancel);
    // Main thread, after each file: the record follows its file; the table is refreshed.
    void fileRenamed(const tools::RenameOutcome &outcome);
    // Main thread, once at the end of a run.
    void finished(const tools::RenameReport &report);

    // The window's settings as they stand.
    tools::RenameOptions options() const;
    bool isRunning() const { return worker_.isRunning(); }
    // True in custom-text mode, false in metadata mode.
    bool usesCustomText() const { return customText_; }
    // Asks the running rename to stop after its current file and waits for it.
    void stop() { worker_.stop(); }
    // Whether the last rename moved files that an undo can move back.
    bool canUndo() const { return !lastMoves_.isEmpty() && !isRunning(); }
    // Moves the files of the last rename back to their old names, never over a file that took
    // one meanwhile (that file is listed as not moved back); the records follow their files.
    void undoLastRename();

private:
    void showPreview();

    AppDelegate &window_;
    const MainWindowUi &ui_;
    bool customText_ = true;
    RenameWorker worker_;
    // The records of the running rename, by their place in its snapshot.
    QList<std::weak_ptr<IKImageItem>> records_;
    int done_ = 0;
    // The moves of the last rename that succeeded, as (from, to) of an undo.
    struct Move {
        QString from, to;
    };
    QList<Move> lastMoves_;
};
