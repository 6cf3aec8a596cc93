// The window's own commands: building it, closing and quitting, about and support, the
// progress indicator, the command registry and the drop notifications.
#include "app/AppDelegate.h"
#include "app/PlacesController.h"

#include "app/BatchStatus.h"
#include "app/CommandRegistry.h"

#include "app/MainWindowBuilder.h"
#include "app/MediaTableModel.h"
#include "library/Preferences.h"
#include "metadata/panes/ArtworkDrop.h"
#include "platform/DefaultsStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

void AppDelegate::loadWindowDescription() {
    buildMainWindow(ui_);
    buildPanels(ui_);
    // The web map link of the panes' maps opens through the window's workspace.
    for (MapView *map : {ui_.mediaMapView, ui_.currentlocalMapView})
        map->setWorkspace(workspace_);
    connectOutlets();
    registerBuiltInCommands();
    registerMediaCommands();
    registerRenameCommands();
    registerDateCommands();
    registerPhotoCommands();
    registerWatermarkCommands();
    registerPhotoWriteCommands();
    registerPhotoListCommands();
    registerMetadataExportCommands();
    registerXmpCommands();
    registerCameraCommands();
    registerPlaceCommands(*this);
    buildMenus();
}

// The controls that call the controller's actions, connected once the window is built.
void AppDelegate::connectOutlets() {
    ui_.mainWindow->setCloseHandler([this] { return windowShouldClose(); });
    connect(ui_.stopBatchButton, &QPushButton::clicked, this, [this] { stopRunningBatches(); });
    connect(ui_.savedToLabel, &QLabel::linkActivated, this, [this] { revealLastSavedCopy(); });
    connect(ui_.removeMetadataBtn, &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("RemoveSelectedMediaFileAction")); });

    // Preferences.
    connect(ui_.fontButton, &QPushButton::clicked, this, [this] { ShowFontPanelAction(); });
    connect(ui_.colorwell, &QPushButton::clicked, this, [this] {
        changeColor(hooks.chooseColor(ui_.preferenceWindow.get(), preferences_.fontColour()));
    });
    connect(ui_.storeLocationButton, &QPushButton::clicked, this,
            [this] { ChangeStoreLocation(); });
    connect(ui_.preferencesOkButton, &QPushButton::clicked, this,
            [this] { ResetPreferenceSetting(); });
    connect(ui_.preferencesCancelButton, &QPushButton::clicked, this,
            [this] { CancelPreferenceSetting(); });
    // Closing the window by its frame is a Cancel; the window is hidden, never destroyed.
    connect(ui_.preferenceWindow.get(), &QDialog::rejected, this,
            [this] { CancelPreferenceSetting(); });

    // The rename window.
    connect(ui_.customerFileNameBtn, &QAbstractButton::clicked, this,
            [this] { ClickRenamewithCustomtextAction(); });
    connect(ui_.metaFileNameBtn, &QAbstractButton::clicked, this,
            [this] { ClickRenamewithMetadataAction(); });
    connect(ui_.keepFileNameBtn, &QAbstractButton::clicked, this,
            [this] { KeepExistingFileNameAction(); });
    connect(ui_.addTagsButton, &QComboBox::activated, this,
            [this] { InsertPhotoTagsFileNameAction(); });
    connect(ui_.renameCancelButton, &QPushButton::clicked, this,
            [this] { CloseRenameWindowAction(); });
    connect(ui_.renameButton, &QPushButton::clicked, this,
            [this] { SaveChangesRenameWindowAction(); });
    // Closing the window by its frame is a Cancel; the window is hidden, never destroyed.
    connect(ui_.renameWindow.get(), &QDialog::rejected, this, [this] {
        if (!isRenaming())
            CloseRenameWindowAction();
    });

    connectWatermarkDialogs();
}

// The names are the exact keys that runCommand looks up, odd capitals included, so a changed
// letter here makes a caller with the old name get the "not available" text.
void AppDelegate::registerBuiltInCommands() {
    registerCommand(QStringLiteral("ShowPreferenceSetting"),
                    [this](QAction *) { ShowPreferenceSetting(); });
    registerCommand(QStringLiteral("CloseTheMainWindow"),
                    [this](QAction *) { CloseTheMainWindow(); });
    registerCommand(QStringLiteral("ClickAbout"), [this](QAction *) { ClickAbout(); });
    registerCommand(QStringLiteral("CLICkProductGuide"),
                    [this](QAction *) { CLICkProductGuide(); });
    // The product guide does nothing; the Help menu offers the product's web page instead.
    registerCommand(QStringLiteral("OpenProductPage"), [this](QAction *) {
        // The page address is read from the preferences when the command runs, not when it is
        // registered.
        workspace_->openUrl(QUrl(Preferences::productPage(defaults_)));
    });
    registerCommand(QStringLiteral("CLICkSupport"), [this](QAction *) { CLICkSupport(); });
    registerCommand(QStringLiteral("CheckforUpdateAction"),
                    [this](QAction *) { CheckforUpdateAction(); });
}

void AppDelegate::registerCommand(const QString &name, Command command) {
    commands_.add(name, std::move(command));
    refreshMenuAvailability();
}

bool AppDelegate::hasCommand(const QString &name) const {
    return commands_.contains(name);
}

void AppDelegate::runCommand(const QString &name, QAction *sender) {
    if (commands_.run(name, sender))
        return;
    // Not a silent no-op: the user sees that this build lacks the command.
    Log::line(QStringLiteral("command not available: %1").arg(name));
    showStatus(tr("This command is not available in this version yet."));
}

void AppDelegate::buildMenus() {
    buildCommandMenus(ui_, this,
                      [this](const QString &id, QAction *sender) { runCommand(id, sender); });
    // Ctrl with the arrows moves between files as Alt does; F10 opens the menu bar.
    const std::pair<const char *, QStringList> stepKeys[] = {
        {"SelectPreviousMediaFileAction", {QStringLiteral("Alt+Up"), QStringLiteral("Ctrl+Up")}},
        {"SelectNextMediaFileAction", {QStringLiteral("Alt+Down"), QStringLiteral("Ctrl+Down")}},
    };
    for (const auto &[name, keys] : stepKeys)
        for (QAction *action : ui_.mainWindow->findChildren<QAction *>(QString::fromLatin1(name))) {
            QList<QKeySequence> sequences;
            for (const QString &key : keys)
                sequences << QKeySequence(key);
            action->setShortcuts(sequences);
        }
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), ui_.mainWindow.get());
    menuKey->setObjectName(QStringLiteral("menuBarKey"));
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (ui_.mainMenuBar && !ui_.mainMenuBar->actions().isEmpty()) {
            ui_.mainMenuBar->setFocus(Qt::ShortcutFocusReason);
            ui_.mainMenuBar->setActiveAction(ui_.mainMenuBar->actions().first());
        }
    });
    for (QAction *action :
         ui_.mainWindow->findChildren<QAction *>(QStringLiteral("ToggleAddResultsToListAction"))) {
        action->setCheckable(true);
        action->setChecked(defaults_.value(QLatin1String(kAddResultsToListKey)).toBool());
    }
    refreshMenuAvailability();
}

void AppDelegate::refreshMenuAvailability() {
    ::refreshMenuAvailability(ui_, commands_);
}

void AppDelegate::showStatus(const QString &text) {
    if (batchStatus_)
        batchStatus_->showText(text);
    else if (ui_.statuslab)
        ui_.statuslab->setText(text.toHtmlEscaped());
}

void AppDelegate::CloseTheMainWindow() {
    if (paneHasEdits()) {
        // The question about the edits stands in for the exit confirmation.
        if (askAboutUnsavedEdits() != UnsavedAnswer::Cancel)
            hooks.quit();
        // Returns after Cancel as well, so the user is never asked a second question.
        return;
    }
    const bool exit =
        hooks.runAlert(tr("Are you sure you want to Exit ?"), tr(" Exit "), tr("Cancel"), tr(""));
    if (exit)
        hooks.quit();
}

// There is no paneHasEdits test here, so askAboutUnsavedEdits must itself answer something other
// than Cancel when nothing was edited, or the window could not be closed.
bool AppDelegate::windowShouldClose() {
    // Closing the window other than by its close button asks only about unsaved edits.
    if (askAboutUnsavedEdits() == UnsavedAnswer::Cancel)
        return false;
    hooks.quit();
    return true;
}

void AppDelegate::ClickAbout() {
    if (!ui_.aboutWindow->isVisible())
        ui_.aboutWindow->show();
}

// The command is registered all the same, so running it does not bring up the "not available"
// status.
void AppDelegate::CLICkProductGuide() {}

QUrl AppDelegate::supportMailUrl(const QString &address, const QString &subject,
                                 const QString &body) {
    // Each value is percent-escaped as UTF-8 before it is placed; the address keeps its "@".
    const QByteArray to = QUrl::toPercentEncoding(address, "@+");
    // Escaping keeps the fields apart: the subject "A & B" becomes "A%20%26%20B", whereas a bare
    // "&" would end the subject and begin another field.
    const QByteArray subjectPart = "SUBJECT=" + QUrl::toPercentEncoding(subject);
    const QByteArray bodyPart = "BODY=" + QUrl::toPercentEncoding(body);
    // The parts are already escaped, so they are joined as bytes and parsed as encoded. Strict
    // mode yields an invalid URL for malformed input instead of repairing it.
    return QUrl::fromEncoded("mailto:" + to + "?" + subjectPart + "&" + bodyPart, QUrl::StrictMode);
}

void AppDelegate::CLICkSupport() {
    workspace_->openUrl(supportMailUrl(Preferences::supportAddress(defaults_),
                                       QStringLiteral("ClipHarbor"),
                                       QStringLiteral("ClipHarbor Feedback")));
}

void AppDelegate::startProgreess() {
    ui_.camerataskProgressor->show();
    ui_.camerataskProgressor->setRange(0, 0);
}

void AppDelegate::endProgress() {
    ui_.camerataskProgressor->hide();
    ui_.camerataskProgressor->setRange(0, 1);
}

void AppDelegate::PRDragOperationImageNoteHandle(const Notification &note) {
    if (note.object != ui_.localImageBrowserView && note.object != ui_.imageBrowserView)
        return;
    runCommand(QStringLiteral("importPhotosFromDrop"));
}

void AppDelegate::PRDragOperationMediaNoteHandle(const Notification &note) {
    if (note.object != ui_.dragtableView)
        return;
    QStringList paths;
    for (const QUrl &url : ui_.dragtableView->geturlArray())
        if (url.isLocalFile())
            paths << NativePath::fromUrl(url);
    importPaths(paths);
}

void AppDelegate::NSDragOperationImageViewNoteHandle(const Notification &note) {
    auto *view = qobject_cast<PRArtworkImageView *>(note.object);
    if (!view || (view != ui_.mediaImageView && view != ui_.audioArtImageView))
        return;
    // The dropped picture becomes the artwork of every selected record.
    panes::dropArtwork(view->DragFilePath,
                       view == ui_.mediaImageView ? panes::ArtworkView::Video
                                                  : panes::ArtworkView::Audio,
                       editState, localPhotoItemArray.items(), selectedRows());
    mediaTable_.model()->syncNow();
    mediaPane_.refreshEditedMark();
}
