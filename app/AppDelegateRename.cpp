// The rename window's actions and the rename run: the window gathers the options, a snapshot of
// the selected records goes to a worker that renames the files (tools/BatchRename), and each
// result comes back to the main thread, where the record follows its file.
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

void AppDelegate::registerRenameCommands() {
    registerCommand(QStringLiteral("ShowRenameWindowAction"),
                    [this](QAction *) { ShowRenameWindowAction(); });
    // The example line follows every setting of the window.
    for (QLineEdit *field : {ui_.customNamelab, ui_.filenameFormatstrlab})
        connect(field, &QLineEdit::textChanged, this, [this] { showRenamePreview(); });
    // A "{Camera Date}" typed into the template wakes the date pop-up as an inserted one does.
    connect(ui_.filenameFormatstrlab, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!useCustomName && text.contains(u"{Camera Date}"))
            ui_.renameDateFormatBtn->setEnabled(true);
    });
    for (QAbstractButton *box : {ui_.checkStartNumber, ui_.seqNumBtn, ui_.replaceInvaidStrBtn,
                                 ui_.customerFileNameBtn, ui_.metaFileNameBtn})
        connect(box, &QAbstractButton::toggled, this, [this] { showRenamePreview(); });
    connect(ui_.renameDateFormatBtn, &QComboBox::currentIndexChanged, this,
            [this] { showRenamePreview(); });
}

void AppDelegate::ShowRenameWindowAction() {
    if (isRenaming()) {
        showStatus(tr("A rename is still running."));
        return;
    }
    // The window stays open beside the table: its example follows the selection.
    if (QItemSelectionModel *selection = ui_.dragtableView->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &AppDelegate::showRenamePreview, Qt::UniqueConnection);
    ui_.renameWindow->show();
    ui_.renameWindow->raise();
    ui_.renameWindow->activateWindow();
    ClickRenamewithCustomtextAction();
}

void AppDelegate::ClickRenamewithCustomtextAction() {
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
    useCustomName = true;
    ui_.customerFileNameBtn->setChecked(true);
    ui_.keepCurrentFileNameBtn->setChecked(false);
    // The text starts as the first selected file's name, ready to be changed.
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && rows.first() < localPhotoItemArray.size())
        ui_.customNamelab->setText(
            tools::splitExtension(localPhotoItemArray.at(rows.first())->fileName()).stem);
    showRenamePreview();
}

void AppDelegate::ClickRenamewithMetadataAction() {
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui_.addTagsButton, ui_.tagpostionButton, ui_.filenameFormatstrlab, ui_.keepFileNameBtn,
             ui_.replaceInvaidStrBtn, ui_.seqNumBtn})
        control->setEnabled(true);
    ui_.customNamelab->setEnabled(false);
    ui_.checkStartNumber->setEnabled(false);
    useCustomName = false;
    ui_.metaFileNameBtn->setChecked(true);
    ui_.keepCurrentFileNameBtn->setChecked(false);
    // The date pop-up waits for a "{Camera Date}" token.
    ui_.renameDateFormatBtn->setEnabled(
        ui_.filenameFormatstrlab->text().contains(u"{Camera Date}"));
    showRenamePreview();
}

void AppDelegate::KeepExistingFileNameAction() {
    ui_.filenameFormatstrlab->setText(ui_.keepFileNameBtn->isChecked() ? kExistingFileName
                                                                       : QString());
}

void AppDelegate::InsertPhotoTagsFileNameAction() {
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

void AppDelegate::CloseRenameWindowAction() {
    ui_.filenameFormatstrlab->setText(kExistingFileName);
    ui_.keepFileNameBtn->setChecked(true);
    ui_.renameWindow->hide();
}

tools::RenameOptions AppDelegate::renameOptions() const {
    tools::RenameOptions options;
    options.mode = useCustomName ? tools::RenameMode::CustomText : tools::RenameMode::Template;
    options.customText = ui_.customNamelab->text();
    options.nameTemplate = ui_.filenameFormatstrlab->text();
    options.appendNumber =
        useCustomName ? ui_.checkStartNumber->isChecked() : ui_.seqNumBtn->isChecked();
    options.dateForm = tools::cameraDateFormNamed(ui_.renameDateFormatBtn->currentText())
                           .value_or(tools::CameraDateForm::AsItStands);
    options.replaceInvalidCharacters = !useCustomName && ui_.replaceInvaidStrBtn->isChecked();
    return options;
}

void AppDelegate::showRenamePreview() {
    if (!ui_.renameWindow->isVisible())
        return;
    auto *example = ui_.renameWindow->findChild<QLabel *>(QStringLiteral("renamePreview"));
    if (!example)
        return;
    const tools::RenameOptions options = renameOptions();
    const QList<int> rows = selectedRows();
    if (const auto refusal = tools::refusalOf(options)) {
        example->setStyleSheet(QStringLiteral("color: #f0a35e;"));
        example->setText(tr(refusal->toUtf8().constData()));
        return;
    }
    example->setStyleSheet(QStringLiteral("color: #9da1aa;"));
    if (rows.isEmpty() || rows.first() >= localPhotoItemArray.size()) {
        example->setText(tr("Select the files to rename in the media list."));
        return;
    }
    const tools::RenameSource first =
        tools::RenameSource::of(*localPhotoItemArray.at(rows.first()));
    const QString name =
        tools::withExtension(tools::newBaseName(first, options, 1),
                             tools::splitExtension(QFileInfo(first.filePath).fileName()).extension);
    const QString count = rows.size() == 1 ? tr("1 file") : tr("%1 files").arg(rows.size());
    example->setText(tr("%1 selected. The first becomes: %2 \u2192 %3")
                         .arg(count, QFileInfo(first.filePath).fileName(), name));
}

void AppDelegate::SaveChangesRenameWindowAction() {
    if (isRenaming())
        return;
    const tools::RenameOptions options = renameOptions();
    if (const auto refusal = tools::refusalOf(options)) {
        hooks.runAlert(tr("Please enter a valid file name."), tr(" Ok "), QString(),
                       tr(refusal->toUtf8().constData()));
        return;
    }
    tools::RenameRequest request;
    request.options = options;
    request.storageLocation = storagelocation;
    request.workspace = std::make_shared<MainThreadWorkspace>(this, workspace_);
    // The worker reads this snapshot only; the records stay with the list on the main thread.
    renameRecords_.clear();
    for (const int row : selectedRows()) {
        const IKImageItemPtr record = localPhotoItemArray.at(row);
        if (!record)
            continue;
        request.sources.append(tools::RenameSource::of(*record));
        renameRecords_.append(record);
    }
    ui_.renameWindow->hide();
    renameDone_ = 0;
    if (request.sources.isEmpty()) {
        RenamePhotoFinishedHanderToMainThread(tools::RenameReport{});
        return;
    }
    ui_.taskProgressor->setRange(0, int(request.sources.size()));
    ui_.taskProgressor->setValue(0);
    ui_.taskProgressor->show();
    showStatus(tr("Renaming %1 files\u2026").arg(request.sources.size()));
    renameWorker_.start([this, request](const std::atomic_bool &cancel) {
        ReNameLocalphotowithFileThreader(request, cancel);
    });
}

void AppDelegate::ReNameLocalphotowithFileThreader(const tools::RenameRequest &request,
                                                   const std::atomic_bool &cancel) {
    // Every call below is queued to the controller on the main thread, in order; the worker
    // does not wait, since it reads nothing but its snapshot.
    const tools::RenameReport report = tools::renameFiles(
        request,
        [this](const tools::RenameOutcome &outcome) {
            QMetaObject::invokeMethod(
                this, [this, outcome] { RefreshRenamePhotoProcessToMainThread(outcome); },
                Qt::QueuedConnection);
        },
        &cancel);
    QMetaObject::invokeMethod(
        this, [this, report] { RenamePhotoFinishedHanderToMainThread(report); },
        Qt::QueuedConnection);
}

void AppDelegate::RefreshRenamePhotoProcessToMainThread(const tools::RenameOutcome &outcome) {
    ++renameDone_;
    // The record follows its file: path and name together, only when the file moved, and only
    // while the record still names the file the run moved.
    const IKImageItemPtr record =
        outcome.index < renameRecords_.size() ? renameRecords_[outcome.index].lock() : nullptr;
    if (outcome.succeeded() && record && record->filePath() == outcome.oldPath) {
        record->setFilePath(outcome.newPath);
        record->setFileName(outcome.newName());
        if (record == mediaPane_.shownItem()) {
            for (const char *label : {"mediaFileNamelab", "audioFileNamelab"})
                if (QLabel *shown = ui_.labelOutlets.value(QString::fromLatin1(label)))
                    shown->setText(tr("File Name:") + u' ' + record->fileName());
            if (QLabel *location = ui_.labelOutlets.value(QStringLiteral("mediaLocationlab")))
                location->setText(tr("Location:") + u' ' + record->filePath());
        }
    }
    ui_.taskProgressor->setValue(renameDone_);
    // The table's refreshes are coalesced, so that a long run stays smooth.
    localPhotoItemArray.scheduleRefresh();
}

void AppDelegate::RenamePhotoFinishedHanderToMainThread(const tools::RenameReport &report) {
    renameWorker_.join();
    renameRecords_.clear();
    ui_.renameWindow->hide();
    ui_.keepFileNameBtn->setChecked(true);
    ui_.filenameFormatstrlab->setText(kExistingFileName);
    ui_.taskProgressor->hide();
    mediaTable_.model()->syncNow();

    const int total = report.renamed + report.failed;
    if (total == 0) {
        showStatus(tr("No item has been selected"));
        return;
    }
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Rename;
    outcome.total = total;
    for (const tools::RenameOutcome &renamed : report.outcomes) {
        if (renamed.succeeded()) {
            outcome.outputs << renamed.newPath;
            outcome.outputSources << renamed.oldPath;
        } else {
            outcome.failures.append({renamed.oldPath, renamed.error});
        }
    }
    outcome.storageFolder = outcome.outputs.isEmpty()
                                ? storagelocation
                                : QFileInfo(outcome.outputs.first()).absolutePath();
    batchStatus_->showOutcome(outcome);
}
