// The rename window's actions and the rename run: the window gathers the options, a snapshot of
// the selected records goes to a worker that renames the files (tools/BatchRename), and each
// result comes back to the main thread, where the record follows its file.
#include "app/RenameController.h"

#include "platform/NativePath.h"
#include "tools/NoReplaceMove.h"

#include "app/AppDelegate.h"

#include "app/BatchStatus.h"

#include "app/MediaTableModel.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "tools/BatchRename.h"
#include "ui/DropTargets.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QUrl>

namespace {

const QString kExistingFileName = QStringLiteral("{Existing File Name}");
const QString kInsertTagResting = QStringLiteral("Insert media metadata tag(s)");
const QString kAtBeginning = QStringLiteral("the beginning of filename");

// The worker's reveal of the first renamed file, handed to the controller's workspace on the
// main thread (the desktop's file viewer is asked from there, as every window request is).
class MainThreadWorkspace : public Workspace {
public:
    MainThreadWorkspace(QObject *context, std::shared_ptr<Workspace> workspace)
        : context_(context), workspace_(std::move(workspace)) {}
    bool selectFile(const QString &path, const QString &rootFolder) override {
        QMetaObject::invokeMethod(
            context_, [w = workspace_, path, rootFolder] { w->selectFile(path, rootFolder); },
            Qt::QueuedConnection);
        return true;
    }
    bool openUrl(const QUrl &url) override {
        QMetaObject::invokeMethod(
            context_, [w = workspace_, url] { w->openUrl(url); }, Qt::QueuedConnection);
        return true;
    }

private:
    QObject *context_;
    std::shared_ptr<Workspace> workspace_;
};

// The tokens the insert pop-up offers (every item but its resting one).
bool isInsertableToken(const QString &title) {
    return title != kInsertTagResting && tools::templateTokenNames().contains(title);
}

} // namespace

RenameController::RenameController(AppDelegate &window, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()) {}

void RenameController::bind() {
    // The example line follows every setting of the window.
    for (QLineEdit *field : {ui_.customNamelab, ui_.filenameFormatstrlab})
        connect(field, &QLineEdit::textChanged, this, [this] { showPreview(); });
    // A "{Camera Date}" typed into the template wakes the date pop-up as an inserted one does.
    connect(ui_.filenameFormatstrlab, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!customText_ && text.contains(u"{Camera Date}"))
            ui_.renameDateFormatBtn->setEnabled(true);
    });
    for (QAbstractButton *box : {ui_.checkStartNumber, ui_.seqNumBtn, ui_.replaceInvaidStrBtn,
                                 ui_.customerFileNameBtn, ui_.metaFileNameBtn})
        connect(box, &QAbstractButton::toggled, this, [this] { showPreview(); });
    connect(ui_.renameDateFormatBtn, &QComboBox::currentIndexChanged, this,
            [this] { showPreview(); });
}

void RenameController::showWindow() {
    if (isRunning()) {
        window_.showStatus(tr("A rename is still running."));
        return;
    }
    // The window stays open beside the table: its example follows the selection.
    if (QItemSelectionModel *selection = ui_.dragtableView->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &RenameController::showPreview, Qt::UniqueConnection);
    ui_.renameWindow->show();
    ui_.renameWindow->raise();
    ui_.renameWindow->activateWindow();
    window_.ClickRenamewithCustomtextAction();
}

void RenameController::useCustomText() {
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui_.addTagsButton, ui_.tagpostionButton, ui_.filenameFormatstrlab, ui_.keepFileNameBtn,
             ui_.replaceInvaidStrBtn, ui_.seqNumBtn, ui_.renameDateFormatBtn})
        control->setEnabled(false);
    ui_.renameDateFormatBtn->setCurrentText(
        tools::cameraDateFormTitle(tools::CameraDateForm::AsItStands));
    ui_.seqNumBtn->setChecked(false);
    ui_.customNamelab->setEnabled(true);
    ui_.checkStartNumber->setEnabled(true);
    ui_.customNamelab->clear();
    customText_ = true;
    ui_.customerFileNameBtn->setChecked(true);
    ui_.keepCurrentFileNameBtn->setChecked(false);
    // The text starts as the first selected file's name, ready to be changed.
    const QList<int> rows = window_.selectedRows();
    if (!rows.isEmpty() && rows.first() < window_.mediaList().size())
        ui_.customNamelab->setText(
            tools::splitExtension(window_.mediaList().at(rows.first())->fileName()).stem);
    showPreview();
}

void RenameController::useTemplate() {
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui_.addTagsButton, ui_.tagpostionButton, ui_.filenameFormatstrlab, ui_.keepFileNameBtn,
             ui_.replaceInvaidStrBtn, ui_.seqNumBtn})
        control->setEnabled(true);
    ui_.customNamelab->setEnabled(false);
    ui_.checkStartNumber->setEnabled(false);
    customText_ = false;
    ui_.metaFileNameBtn->setChecked(true);
    ui_.keepCurrentFileNameBtn->setChecked(false);
    // The date pop-up waits for a "{Camera Date}" token.
    ui_.renameDateFormatBtn->setEnabled(
        ui_.filenameFormatstrlab->text().contains(u"{Camera Date}"));
    showPreview();
}

void RenameController::keepExistingName() {
    ui_.filenameFormatstrlab->setText(ui_.keepFileNameBtn->isChecked() ? kExistingFileName
                                                                       : QString());
}

void RenameController::insertToken() {
    const QString title = ui_.addTagsButton->currentText();
    if (isInsertableToken(title)) {
        const QString token = u'{' + title + u'}';
        const QString old = ui_.filenameFormatstrlab->text();
        // An empty template takes the token alone, without a blank that would end the name.
        if (old.isEmpty())
            ui_.filenameFormatstrlab->setText(token);
        else if (ui_.tagpostionButton->currentText() == kAtBeginning)
            ui_.filenameFormatstrlab->setText(token + u' ' + old);
        else
            ui_.filenameFormatstrlab->setText(old + u' ' + token);
        if (title == u"Camera Date")
            ui_.renameDateFormatBtn->setEnabled(true);
    }
    ui_.addTagsButton->setCurrentText(kInsertTagResting);
}

void RenameController::closeWindow() {
    ui_.filenameFormatstrlab->setText(kExistingFileName);
    ui_.keepFileNameBtn->setChecked(true);
    ui_.renameWindow->hide();
}

tools::RenameOptions RenameController::options() const {
    tools::RenameOptions options;
    options.mode = customText_ ? tools::RenameMode::CustomText : tools::RenameMode::Template;
    options.customText = ui_.customNamelab->text();
    options.nameTemplate = ui_.filenameFormatstrlab->text();
    options.appendNumber =
        customText_ ? ui_.checkStartNumber->isChecked() : ui_.seqNumBtn->isChecked();
    options.dateForm = tools::cameraDateFormNamed(ui_.renameDateFormatBtn->currentText())
                           .value_or(tools::CameraDateForm::AsItStands);
    options.replaceInvalidCharacters = !customText_ && ui_.replaceInvaidStrBtn->isChecked();
    return options;
}

void RenameController::showPreview() {
    if (!ui_.renameWindow->isVisible())
        return;
    auto *example = ui_.renameWindow->findChild<QLabel *>(QStringLiteral("renamePreview"));
    if (!example)
        return;
    const tools::RenameOptions options = this->options();
    const QList<int> rows = window_.selectedRows();
    if (const auto refusal = tools::refusalOf(options)) {
        example->setStyleSheet(QStringLiteral("color: #f0a35e;"));
        example->setText(tr(refusal->toUtf8().constData()));
        return;
    }
    example->setStyleSheet(QStringLiteral("color: #9da1aa;"));
    if (rows.isEmpty() || rows.first() >= window_.mediaList().size()) {
        example->setText(tr("Select the files to rename in the media list."));
        return;
    }
    // The plan of the run itself, moving nothing: every selected file's old and new name, where
    // it goes when that is another folder, and why a file does not get its first choice.
    tools::RenameRequest plan;
    plan.options = options;
    plan.storageLocation = window_.storageLocation();
    plan.dryRun = true;
    for (const int row : rows)
        if (row < window_.mediaList().size())
            plan.sources.append(tools::RenameSource::of(*window_.mediaList().at(row)));
    const tools::RenameReport report = tools::renameFiles(plan);
    QStringList lines{rows.size() == 1 ? tr("1 file selected:")
                                       : tr("%1 files selected:").arg(rows.size())};
    for (const tools::RenameOutcome &outcome : report.outcomes)
        lines << tools::planLine(outcome);
    example->setText(lines.join(u'\n'));
}

void RenameController::start() {
    if (isRunning())
        return;
    const tools::RenameOptions options = this->options();
    if (const auto refusal = tools::refusalOf(options)) {
        window_.hooks.runAlert(tr("Please enter a valid file name."), tr(" Ok "), QString(),
                               tr(refusal->toUtf8().constData()));
        return;
    }
    tools::RenameRequest request;
    request.options = options;
    request.storageLocation = window_.storageLocation();
    request.workspace = std::make_shared<MainThreadWorkspace>(&window_, window_.workspacePointer());
    // The worker reads this snapshot only; the records stay with the list on the main thread.
    records_.clear();
    for (const int row : window_.selectedRows()) {
        const IKImageItemPtr record = window_.mediaList().at(row);
        if (!record)
            continue;
        request.sources.append(tools::RenameSource::of(*record));
        records_.append(record);
    }
    ui_.renameWindow->hide();
    done_ = 0;
    if (request.sources.isEmpty()) {
        window_.RenamePhotoFinishedHanderToMainThread(tools::RenameReport{});
        return;
    }
    ui_.taskProgressor->setRange(0, int(request.sources.size()));
    ui_.taskProgressor->setValue(0);
    ui_.taskProgressor->show();
    window_.showStatus(tr("Renaming %1 files\u2026").arg(request.sources.size()));
    worker_.start([this, request](const std::atomic_bool &cancel) {
        window_.ReNameLocalphotowithFileThreader(request, cancel);
    });
}

void RenameController::renameFiles(const tools::RenameRequest &request,
                                   const std::atomic_bool &cancel) {
    // Every call below is queued to the controller on the main thread, in order; the worker
    // does not wait, since it reads nothing but its snapshot.
    const tools::RenameReport report = tools::renameFiles(
        request,
        [this](const tools::RenameOutcome &outcome) {
            QMetaObject::invokeMethod(
                this, [this, outcome] { window_.RefreshRenamePhotoProcessToMainThread(outcome); },
                Qt::QueuedConnection);
        },
        &cancel);
    QMetaObject::invokeMethod(
        this, [this, report] { window_.RenamePhotoFinishedHanderToMainThread(report); },
        Qt::QueuedConnection);
}

void RenameController::fileRenamed(const tools::RenameOutcome &outcome) {
    ++done_;
    // The record follows its file: path and name together, only when the file moved, and only
    // while the record still names the file the run moved.
    const IKImageItemPtr record =
        outcome.index < records_.size() ? records_[outcome.index].lock() : nullptr;
    if (outcome.succeeded() && record && record->filePath() == outcome.oldPath) {
        record->setFilePath(outcome.newPath);
        record->setFileName(outcome.newName());
        if (record == window_.mediaPane().shownItem()) {
            for (const char *label : {"mediaFileNamelab", "audioFileNamelab"})
                if (QLabel *shown = ui_.labelOutlets.value(QString::fromLatin1(label)))
                    shown->setText(tr("File Name:") + u' ' + record->fileName());
            if (QLabel *location = ui_.labelOutlets.value(QStringLiteral("mediaLocationlab")))
                location->setText(tr("Location:") + u' ' + record->filePath());
        }
    }
    ui_.taskProgressor->setValue(done_);
    // The table's refreshes are coalesced, so that a long run stays smooth.
    window_.mediaList().scheduleRefresh();
}

void RenameController::finished(const tools::RenameReport &report) {
    worker_.join();
    records_.clear();
    ui_.renameWindow->hide();
    ui_.keepFileNameBtn->setChecked(true);
    ui_.filenameFormatstrlab->setText(kExistingFileName);
    ui_.taskProgressor->hide();
    window_.mediaTableModel()->syncNow();

    const int total = report.renamed + report.failed;
    if (total == 0) {
        window_.showStatus(tr("No item has been selected"));
        return;
    }
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Rename;
    outcome.total = total;
    lastMoves_.clear();
    for (const tools::RenameOutcome &renamed : report.outcomes) {
        if (renamed.succeeded() && renamed.newPath != renamed.oldPath)
            lastMoves_.append({renamed.newPath, renamed.oldPath});
        if (renamed.succeeded()) {
            outcome.outputs << renamed.newPath;
            outcome.outputSources << renamed.oldPath;
        } else {
            outcome.failures.append({renamed.oldPath, renamed.error});
        }
    }
    outcome.storageFolder = outcome.outputs.isEmpty()
                                ? window_.storageLocation()
                                : QFileInfo(outcome.outputs.first()).absolutePath();
    window_.batchStatus()->showOutcome(outcome);
}

void RenameController::undoLastRename() {
    if (!canUndo())
        return;
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Rename;
    outcome.work = tr("Moved back");
    const QList<Move> moves = lastMoves_;
    lastMoves_.clear();
    // The last move first, so that a chain of names (a to b, b to c) unwinds in order.
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        const tools::MoveResult moved = tools::moveWithoutReplacing(it->from, it->to);
        if (moved.status != tools::MoveStatus::Moved) {
            outcome.failures.append(
                {it->from, moved.status == tools::MoveStatus::TargetExists
                               ? tr("%1 is taken by another file; this file was not moved back")
                                     .arg(QFileInfo(it->to).fileName())
                               : moved.error});
            continue;
        }
        outcome.outputs << it->to;
        outcome.outputSources << it->from;
        for (const IKImageItemPtr &record : window_.mediaList().items())
            if (record && record->filePath() == it->from) {
                record->setFilePath(it->to);
                record->setFileName(QFileInfo(it->to).fileName());
            }
    }
    outcome.total = int(moves.size());
    outcome.storageFolder = outcome.outputs.isEmpty()
                                ? window_.storageLocation()
                                : QFileInfo(outcome.outputs.first()).absolutePath();
    window_.mediaList().scheduleRefresh();
    window_.mediaTableModel()->syncNow();
    window_.batchStatus()->showOutcome(outcome);
}
