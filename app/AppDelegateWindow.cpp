// The window's own commands: building it, closing and quitting, about and support, the
// progress indicator, the command registry and the drop notifications.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"

#include "app/MainWindowBuilder.h"
#include "app/MediaTableModel.h"
#include "library/Preferences.h"
#include "metadata/panes/ArtworkDrop.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>

// The widgets are built first, then the command registry is filled, and the menus come last, when
// the names registered here are already in commands_. Each registration also calls
// refreshMenuAvailability, so that method runs here before buildMenus has been called and must
// cope with that.
void AppDelegate::loadWindowDescription() {
    buildMainWindow(*this);
    buildPanels(*this);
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
    buildMenus();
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

// A second registration under the same name replaces the first handler.
void AppDelegate::registerCommand(const QString &name, Command command) {
    commands_[name] = std::move(command);
    refreshMenuAvailability();
}

bool AppDelegate::hasCommand(const QString &name) const {
    return commands_.count(name) != 0;
}

void AppDelegate::runCommand(const QString &name, QAction *sender) {
    const auto found = commands_.find(name);
    // The lookup uses find because operator[] would insert an empty entry, after which hasCommand
    // would report the name as present.
    if (found == commands_.end()) {
        // Not a silent no-op: the user sees that this build lacks the command.
        Log::line(QStringLiteral("command not available: %1").arg(name));
        showStatus(tr("This command is not available in this version yet."));
        return;
    }
    found->second(sender);
}

// The text goes to batchStatus_ unescaped, since showText escapes it itself; escaping twice would
// show "&" as "&amp;". With neither a status object nor a label, the text is dropped.
void AppDelegate::showStatus(const QString &text) {
    if (batchStatus_)
        batchStatus_->showText(text);
    else if (statuslab)
        statuslab->setText(text.toHtmlEscaped());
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
    if (!aboutWindow->isVisible())
        aboutWindow->show();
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
    camerataskProgressor->show();
    // Equal minimum and maximum put a QProgressBar in its busy state, which shows activity without
    // a percentage.
    camerataskProgressor->setRange(0, 0);
}

void AppDelegate::endProgress() {
    camerataskProgressor->hide();
    // A range with different ends takes the bar out of the busy state.
    camerataskProgressor->setRange(0, 1);
}

void AppDelegate::PRDragOperationImageNoteHandle(const Notification &note) {
    if (note.object != localImageBrowserView && note.object != imageBrowserView)
        return;
    // Going through the registry means a missing import command is logged and shown to the user
    // like any other.
    runCommand(QStringLiteral("importPhotosFromDrop"));
}

void AppDelegate::PRDragOperationMediaNoteHandle(const Notification &note) {
    if (note.object != dragtableView)
        return;
    QStringList paths;
    for (const QUrl &url : dragtableView->geturlArray())
        if (url.isLocalFile())
            paths << NativePath::fromUrl(url);
    // Links that are not local files were left out above, so the list can be empty here, and
    // importPaths has to accept that.
    importPaths(paths);
}

void AppDelegate::NSDragOperationImageViewNoteHandle(const Notification &note) {
    // The cast gives null for an object of another type, so the test below must check for null
    // before the drop path is read from the view.
    auto *view = qobject_cast<PRArtworkImageView *>(note.object);
    if (!view || (view != mediaImageView && view != audioArtImageView))
        return;
    // The dropped picture becomes the artwork of every selected record.
    panes::dropArtwork(view->DragFilePath,
                       view == mediaImageView ? panes::ArtworkView::Video
                                              : panes::ArtworkView::Audio,
                       editState, localPhotoItemArray.localPhotoItemArray(), selectedRows());
    mediaController->syncNow();
    refreshEditedMark();
}
