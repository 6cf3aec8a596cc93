#include "app/BatchStatus.h"

#include "metadata/writers/WriteReport.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "processing/BatchRun.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QString files(int count) {
    return count == 1 ? tr("1 file") : tr("%1 files").arg(count);
}

QString videos(int count) {
    return count == 1 ? tr("1 video") : tr("%1 videos").arg(count);
}

QString photos(int count) {
    return count == 1 ? tr("1 photo") : tr("%1 photos").arg(count);
}

QString shownFolder(const QString &folder) {
    return QDir::toNativeSeparators(folder);
}

// "2 skipped: not a video; 1 skipped: no metadata to remove", grouped by reason in the order
// they first appear.
QString skippedText(const QList<CommandOutcome::Failure> &skipped) {
    // The order is kept in a separate list because QMap iterates by sorted key, not by first
    // appearance.
    QStringList reasons;
    QMap<QString, int> counts;
    for (const auto &s : skipped) {
        // This test has to come before the increment, which inserts the key.
        if (!counts.contains(s.reason))
            reasons << s.reason;
        ++counts[s.reason];
    }
    QStringList parts;
    // Reasons A, B, A give "2 files skipped: A; 1 file skipped: B".
    for (const QString &reason : reasons)
        parts << tr("%1 skipped: %2").arg(files(counts.value(reason)), reason);
    return parts.join(QStringLiteral("; "));
}

// The folder the outputs went to: their own when they share one (a subfolder of the storage
// location, "…/Long"), else the storage location.
QString outputFolder(const CommandOutcome &o) {
    QString common;
    for (const QString &output : o.outputs) {
        const QString folder = QFileInfo(output).absolutePath();
        if (common.isEmpty())
            common = folder;
        else if (folder != common)
            return shownFolder(o.storageFolder);
    }
    return shownFolder(common.isEmpty() ? o.storageFolder : common);
}

} // namespace

// The label must exist here, as it is used without a check; later it may be destroyed first, and
// label_ then becomes null.
BatchStatus::BatchStatus(QLabel *label, std::shared_ptr<Workspace> workspace, QWidget *dialogParent,
                         QObject *parent)
    : QObject(parent), label_(label), workspace_(std::move(workspace)),
      dialogParent_(dialogParent) {
    // Links must be reachable by the mouse and the keyboard, or linkActivated never fires.
    label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard |
                                    Qt::TextSelectableByMouse);
    // With the format fixed to rich text, every plain text has to be escaped before it is set, or
    // a file name containing "<" would be read as markup.
    label_->setTextFormat(Qt::RichText);
    connect(label_, &QLabel::linkActivated, this, &BatchStatus::linkActivated);
    // Assigning another function replaces the built-in dialog; an empty one makes the failures
    // link do nothing.
    showFailureList = [this](const QList<CommandOutcome::Failure> &failures) {
        defaultFailureList(failures);
    };
}

void BatchStatus::showText(const QString &text) {
    if (label_)
        label_->setText(text.toHtmlEscaped());
}

QString BatchStatus::summaryText(const CommandOutcome &o) {
    const int failed = int(o.failures.size());
    const int written = int(o.outputs.size());
    const int skipped = int(o.skipped.size());
    QString text;
    const QString pastTense = o.kind == CommandOutcome::Kind::Save     ? tr("saved")
                              : o.kind == CommandOutcome::Kind::Remove ? tr("cleaned")
                              : o.kind == CommandOutcome::Kind::Rename ? tr("renamed")
                                                                       : tr("written");
    if (o.stopped) {
        // "2 of 5 written — stopped; 1 cut short, 2 not started"
        const int interrupted = int(o.interrupted.size());
        const int notStarted = int(o.notStarted.size());
        QStringList parts;
        if (interrupted > 0)
            parts << tr("%1 cut short").arg(interrupted);
        if (notStarted > 0)
            parts << tr("%1 not started").arg(notStarted);
        if (failed > 0)
            parts << tr("%1 failed").arg(failed);
        // Counted in items where the total is known (a frame item writes several pictures).
        const int done =
            o.total > 0 ? o.total - failed - interrupted - notStarted - skipped : written;
        text = tr("%1 of %2 %3 \u2014 stopped")
                   .arg(done)
                   .arg(done + failed + interrupted + notStarted)
                   .arg(pastTense);
        if (!parts.isEmpty())
            text += QStringLiteral("; ") + parts.join(QStringLiteral(", "));
        if (skipped > 0)
            text += QStringLiteral(" (%1)").arg(skippedText(o.skipped));
        return text;
    }
    if (written == 0 && failed == 0 && skipped > 0)
        return skippedText(o.skipped);
    if (failed == 0) {
        switch (o.kind) {
        case CommandOutcome::Kind::Save:
            // One copy is named: "Saved tone.wav to /out".
            text = tr("Saved %1 to %2")
                       .arg(written == 1 ? QFileInfo(o.outputs.first()).fileName() : files(written),
                            outputFolder(o));
            break;
        case CommandOutcome::Kind::Remove:
            // A photo command says what it took out: "Removed GPS from 5 photos".
            text = o.work.isEmpty() ? tr("Removed the metadata of %1: the copies are in %2")
                                          .arg(files(written), outputFolder(o))
                                    : tr("%1 %2: the copies are in %3")
                                          .arg(o.work, photos(written), outputFolder(o));
            break;
        case CommandOutcome::Kind::Process:
            // One file is named: "Wrote metadata.plist to /out".
            text = o.work.isEmpty() && written == 1
                       ? tr("Wrote %1 to %2")
                             .arg(QFileInfo(o.outputs.first()).fileName(), outputFolder(o))
                   : o.work.isEmpty()
                       ? tr("%1 written to %2").arg(files(written), outputFolder(o))
                       : tr("%1 %2 into %3")
                             .arg(o.work, o.total > 0 ? videos(o.total - skipped) : files(written),
                                  outputFolder(o));
            break;
        case CommandOutcome::Kind::Rename:
            text = o.work.isEmpty() ? tr("Renamed %1").arg(files(written))
                                    : tr("%1 %2").arg(o.work, files(written));
            break;
        }
    } else {
        const int total = written + failed;
        text =
            tr("%1 of %2 %3 \u2014 %4 failed").arg(written).arg(total).arg(pastTense).arg(failed);
    }
    if (skipped > 0)
        text += QStringLiteral(" (%1)").arg(skippedText(o.skipped));
    return text;
}

void BatchStatus::showOutcome(const CommandOutcome &outcome) {
    // The stored values are set before the label is checked, so failures() and lastRevealPath()
    // are right even when the label is gone. outcomeShown is not called in that case.
    failures_ = outcome.failures + outcome.interrupted + outcome.notStarted;
    revealPath_ = outcome.outputs.isEmpty() ? QString() : outcome.outputs.first();
    revealRoot_ = outcome.storageFolder;
    if (!label_)
        return;
    // The summary is escaped before the links are added; escaping afterwards would show the link
    // tags as text.
    QString html = summaryText(outcome).toHtmlEscaped();
    const auto link = [](const char *target, const QString &text) {
        return QStringLiteral(" \u2014 <a href=\"%1\" style=\"color:#5aa0ff\">%2</a>")
            .arg(QLatin1String(target), text.toHtmlEscaped());
    };
    if (!revealPath_.isEmpty())
        html += link("reveal", tr("show in folder"));
    // Both links have the same target and open the same list. Only the wording differs, for a
    // stopped run in which nothing actually failed.
    if (!outcome.failures.isEmpty())
        html += link("failures", tr("show failures"));
    else if (!failures_.isEmpty())
        html += link("failures", tr("show what was not done"));
    label_->setText(html);
    if (outcomeShown)
        outcomeShown(outcome);
}

void BatchStatus::followReport(const std::shared_ptr<writers::WriteReport> &report, int expected,
                               CommandOutcome::Kind kind, const QString &storage,
                               const QList<CommandOutcome::Failure> &skipped) {
    following_.append(report);
    QPointer<BatchStatus> self(this);
    std::weak_ptr<writers::WriteReport> weak = report;
    auto update = [self, weak, expected, kind, storage, skipped] {
        QMetaObject::invokeMethod(qApp, [self, weak, expected, kind, storage, skipped] {
            const auto held = weak.lock();
            if (!self || !held)
                return;
            const QList<writers::OutputLine> lines = held->lines();
            if (lines.size() < expected) {
                self->showText(
                    kind == CommandOutcome::Kind::Save
                        ? tr("Saving\u2026 %1 of %2").arg(lines.size()).arg(expected)
                        : tr("Removing metadata\u2026 %1 of %2").arg(lines.size()).arg(expected));
                return;
            }
            CommandOutcome outcome;
            outcome.kind = kind;
            outcome.total = expected + int(skipped.size());
            outcome.storageFolder = storage;
            outcome.skipped = skipped;
            for (const writers::OutputLine &line : lines) {
                if (line.failed)
                    outcome.failures.append({line.source, line.reason});
                else if (line.skipped)
                    outcome.skipped.append({line.source, line.reason});
                else {
                    outcome.outputs.append(line.output);
                    outcome.outputSources.append(line.source);
                }
            }
            self->showOutcome(outcome);
            self->following_.removeAll(held);
        });
    };
    // The report owns its listener, and the listener holds the report only weakly.
    report->setListener([update](const writers::OutputLine &) { update(); });
    update();
}

void BatchStatus::linkActivated(const QString &link) {
    if (link == QLatin1String("failures")) {
        if (showFailureList)
            showFailureList(failures_);
    } else if (link == QLatin1String("reveal") && workspace_ && !revealPath_.isEmpty()) {
        workspace_->selectFile(revealPath_, revealRoot_);
    }
}

void BatchStatus::defaultFailureList(const QList<CommandOutcome::Failure> &failures) {
    QDialog dialog(dialogParent_);
    dialog.setObjectName(QStringLiteral("failureListWindow"));
    dialog.setWindowTitle(tr("Failed items"));
    dialog.resize(760, 360);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(failures.size() == 1
                                     ? tr("1 item was not done:")
                                     : tr("%1 items were not done:").arg(failures.size()),
                                 &dialog));
    auto *list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("failureList"));
    list->setColumnCount(2);
    list->setHeaderLabels({tr("File"), tr("Reason")});
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    // A reason is read whole ("no director or actor field in ID3; the other fields were
    // written"): it wraps instead of being cut; a long path keeps both of its ends.
    list->setWordWrap(true);
    list->setUniformRowHeights(false);
    list->setTextElideMode(Qt::ElideMiddle);
    for (const auto &failure : failures) {
        auto *row = new QTreeWidgetItem(list);
        row->setText(0, QDir::toNativeSeparators(failure.source));
        row->setText(1, failure.reason);
        row->setToolTip(0, row->text(0));
        row->setToolTip(1, row->text(1));
    }
    list->setColumnWidth(0, 330);
    list->header()->setStretchLastSection(true);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

// While batches run, the status line counts their exports and the bar shows their progress.
void BatchStatus::followRun(const std::shared_ptr<processing::BatchRun> &run) {
    runs_.push_back(run);
    if (!runTimer_) {
        runTimer_ = new QTimer(this);
        runTimer_->setInterval(400);
        connect(runTimer_, &QTimer::timeout, this, [this] {
            std::erase_if(runs_, [](const auto &r) {
                if (!r->isWorkerFinished() || r->outstandingExports() != 0)
                    return false;
                r->joinWorker(); // its walk is over: the thread is ending, and ends here
                return true;
            });
            if (runs_.empty()) {
                runTimer_->stop();
                progressBar_->hide();
                stopButton_->setEnabled(false);
                stopButton_->hide();
                return;
            }
            int outstanding = 0, started = 0;
            double progress = 0;
            for (const auto &r : runs_) {
                outstanding += r->outstandingExports();
                for (const processing::BatchExport &e : r->exports()) {
                    ++started;
                    progress +=
                        e.finished ? 1.0 : (e.progress ? std::clamp(e.progress(), 0.0, 1.0) : 0.0);
                }
            }
            progressBar_->show();
            progressBar_->setRange(0, 1000);
            progressBar_->setValue(started ? int(progress / started * 1000) : 0);
            const bool stopping = std::all_of(runs_.begin(), runs_.end(),
                                              [](const auto &r) { return r->isCancelled(); });
            showText(stopping ? tr("Stopping\u2026")
                              : tr("Exporting\u2026 %1 of %2 exports outstanding")
                                    .arg(outstanding)
                                    .arg(started));
        });
    }
    runTimer_->start();
    stopButton_->show();
    stopButton_->setEnabled(true);
}

void BatchStatus::stopRuns() {
    if (runs_.empty())
        return;
    // The runs stay followed: each is reaped, and its outcome shown, once its last export ended.
    // A run that has just ended is left alone and keeps its outcome on the status line; the
    // text goes first, as a run whose exports end within cancel() shows its outcome at once.
    std::vector<std::shared_ptr<processing::BatchRun>> live;
    for (const auto &run : runs_)
        if (!run->isWorkerFinished() || run->outstandingExports() > 0)
            live.push_back(run);
    stopButton_->setEnabled(false);
    if (!live.empty())
        showText(tr("Stopping\u2026"));
    for (const auto &run : live)
        run->cancel();
}

void BatchStatus::setProgressControls(QProgressBar *bar, QPushButton *stop) {
    progressBar_ = bar;
    stopButton_ = stop;
}

std::vector<std::shared_ptr<processing::BatchRun>> BatchStatus::cancelAllRuns() {
    if (runTimer_)
        runTimer_->stop();
    std::vector<std::shared_ptr<processing::BatchRun>> runs = std::exchange(runs_, {});
    for (const auto &run : runs)
        run->cancel();
    return runs;
}
