#pragma once

#include "app/RenameWorker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class AppDelegate;
struct MainWindowUi;
namespace tools {
struct XmpImportReport;
}

// The XMP sidecar import in the window: the sheet, the folder chooser, the run on its own
// worker (which hands the path it reads and its end to the main thread), the end of a run, and
// the folder of the last sidecar read.
class XmpImportController : public QObject {
    Q_OBJECT
public:
    explicit XmpImportController(AppDelegate &window, QObject *parent = nullptr);

    // The sheet: shown with the last folder read, hidden unless a run is going on.
    void showSheet();
    void cancelSheet();
    // Asks for the folder of sidecars and starts the run on it.
    void chooseFolder();
    // The folder chooser's end: return code 1 with the chosen paths starts a run.
    void folderChosen(int returnCode, const QStringList &paths);
    // Main thread, once at the end of a run.
    void finished(const tools::XmpImportReport &report);

    bool isRunning() const { return worker_.isRunning(); }
    // The last sidecar read (start-up clears it).
    const QString &folder() const { return folder_; }
    void clearFolder() { folder_.clear(); }

private:
    AppDelegate &window_;
    const MainWindowUi &ui_;
    QString folder_;
    RenameWorker worker_;
};
