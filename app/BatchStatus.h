#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class Workspace;
namespace writers {
class WriteReport;
}
namespace processing {
class BatchRun;
}

// What one finished command did, as the status line tells it.
struct CommandOutcome {
    enum class Kind { Save, Remove, Process, Rename };
    Kind kind = Kind::Save;
    int total = 0; // items the command was run on
    // Written outputs, in the order they finished, and the source each was written from.
    QStringList outputs;
    QStringList outputSources;
    // One line per failed or refused item: "source: reason".
    struct Failure {
        QString source;
        QString reason;
    };
    QList<Failure> failures;
    // Items left alone with the reason ("not a video"); each counts neither as written nor as
    // failed.
    QList<Failure> skipped;
    // Set when the user stopped the command: the items it cut short (their partial output
    // removed) and the items it never started.
    bool stopped = false;
    QList<Failure> interrupted;
    QList<Failure> notStarted;
    QString storageFolder;
    // What a processing command did, in the past tense, as the status names it ("Compressed",
    // "Removed GPS from"); empty for a plain "written".
    QString work;
};

// The status line under the media table: progress texts while commands run, and every
// command's final outcome with an action to reveal what it wrote and a list of what failed, with
// the reasons.
class BatchStatus : public QObject {
    Q_OBJECT
public:
    BatchStatus(QLabel *label, std::shared_ptr<Workspace> workspace, QWidget *dialogParent,
                QObject *parent = nullptr);

    void showText(const QString &text);
    void showOutcome(const CommandOutcome &outcome);

    // Follows a save or removal: its report stays alive until `expected` lines are in (the
    // exports of video and M4A files end after the command has returned), then the outcome is
    // shown, with `skipped` among the items left alone. Safe to feed from any thread.
    void followReport(const std::shared_ptr<writers::WriteReport> &report, int expected,
                      CommandOutcome::Kind kind, const QString &storage,
                      const QList<CommandOutcome::Failure> &skipped = {});

    // The processing batches running: the progress bar shows their exports' progress and the
    // status line counts them; the Stop button is shown and enabled while one runs.
    void setProgressControls(QProgressBar *bar, QPushButton *stop);
    void followRun(const std::shared_ptr<processing::BatchRun> &run);
    // The status bar's Stop (and Escape while it is shown): the runs start no further item and
    // their exports under way stop; each ends with its outcome.
    void stopRuns();
    // Quitting: the runs are no longer followed and each is cancelled; they are handed back to
    // be waited for.
    std::vector<std::shared_ptr<processing::BatchRun>> cancelAllRuns();

    // The texts of an outcome: "Saved 3 files to /x", "2 of 3 saved \u2014 1 failed".
    static QString summaryText(const CommandOutcome &outcome);

    // What the "show failures" link lists: the failed files with their reasons (after a stop,
    // also the items it cut short or never started).
    const QList<CommandOutcome::Failure> &failures() const { return failures_; }
    QString lastRevealPath() const { return revealPath_; }
    // Follows a link of the status line ("failures", "reveal"), as a click does.
    void linkActivated(const QString &link);
    // Called with every outcome shown.
    std::function<void(const CommandOutcome &)> outcomeShown;
    // The failure list as the user sees it; tests replace it.
    std::function<void(const QList<CommandOutcome::Failure> &)> showFailureList;

private:
    void defaultFailureList(const QList<CommandOutcome::Failure> &failures);

    QPointer<QLabel> label_;
    std::shared_ptr<Workspace> workspace_;
    QPointer<QWidget> dialogParent_;
    QList<CommandOutcome::Failure> failures_;
    QString revealPath_;
    QString revealRoot_;
    // Reports still waiting for their last line; held here so that late exports still reach
    // the status line.
    QList<std::shared_ptr<writers::WriteReport>> following_;
    QPointer<QProgressBar> progressBar_;
    QPointer<QPushButton> stopButton_;
    std::vector<std::shared_ptr<processing::BatchRun>> runs_;
    QTimer *runTimer_ = nullptr;
};
