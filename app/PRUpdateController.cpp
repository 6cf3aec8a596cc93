/*
 * Asks whether a newer version exists and shows the answer in one of two windows that are built
 * once and reused. checkServerVersion starts the request, and its finished signal brings the
 * result to connectionDidFinishLoading, which fills and shows a window. The public flag
 * checkUpdate marks a check the user asked for: it has to be set before the result arrives, and
 * the handler clears it each time. Without it, failures go to the log alone and an up-to-date
 * answer stays silent, but a newer version is still offered.
 */
#include "app/PRUpdateController.h"

#include "library/Preferences.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Version.h"
#include "platform/Workspace.h"
#include "platform/update/UpdateCheck.h"
#include "platform/update/VersionFile.h"
#include "ui/Pictures.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The defaults are held by reference and must outlive this object. windowParent is captured as a
// bare pointer for the warning box, so it has to exist whenever the default reportFailure runs.
PRUpdateController::PRUpdateController(DefaultsStore &defaults,
                                       std::shared_ptr<Workspace> workspace, QWidget *windowParent,
                                       QObject *parent)
    : QObject(parent), defaults_(defaults), workspace_(std::move(workspace)),
      connect_(new update::UpdateCheck(this)) {
    currentVersion = QString::fromLatin1(clipharbor::kVersion);
    buildWindows(windowParent);
    reportFailure = [windowParent](const QString &message) {
        QMessageBox::warning(windowParent, tr("Check for Updates"), message);
    };
    connect(connect_, &update::UpdateCheck::finished, this,
            &PRUpdateController::connectionDidFinishLoading);
}

// The guarded pointers become null when their dialogs are destroyed elsewhere, and deleting null
// does nothing. The plain public pointers to the same dialogs would still hold the old addresses.
PRUpdateController::~PRUpdateController() {
    // The windows are the main window's children; they go with this controller unless the main
    // window took them first.
    delete ownedUpdateWindow_.data();
    delete ownedNoUpdateWindow_.data();
}

void PRUpdateController::buildWindows(QWidget *parent) {
    updateWindow = new QDialog(parent, Qt::Dialog);
    updateWindow->setObjectName(QStringLiteral("UpdateWindow"));
    updateWindow->setWindowTitle(tr("Software Update"));
    updateWindow->setMinimumWidth(520);
    auto *column = new QVBoxLayout(updateWindow);
    // No bottom margin, so that the picture strip added last sits on the window's lower edge.
    column->setContentsMargins(24, 20, 24, 0);
    newversionlab = new QLabel(updateWindow);
    newversionlab->setObjectName(QStringLiteral("hintTitle"));
    // The version text shown here comes out of the downloaded file; as plain text, any markup in
    // it is shown letter by letter.
    newversionlab->setTextFormat(Qt::PlainText);
    currentversionlab = new QLabel(updateWindow);
    currentversionlab->setObjectName(QStringLiteral("hintText"));
    currentversionlab->setTextFormat(Qt::PlainText);
    currentversionlab->setWordWrap(true);
    // The release notes come from the network: plain text only, never rich text or links.
    whatsnewContentView = new QPlainTextEdit(updateWindow);
    whatsnewContentView->setObjectName(QStringLiteral("whatsnewContentView"));
    whatsnewContentView->setReadOnly(true);
    whatsnewContentView->setMinimumHeight(160);
    whatsnewContentView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at the widget's width, so there is nothing to scroll sideways.
    whatsnewContentView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window style has no rule for text views; this one looks like the text fields.
    whatsnewContentView->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: #121315; color: #e4e6eb; border: 1px solid "
                       "#2c2e34; border-radius: 5px; padding: 4px; }"));
    column->addWidget(newversionlab);
    column->addWidget(currentversionlab);
    column->addWidget(new QLabel(tr("What's new:"), updateWindow));
    column->addWidget(whatsnewContentView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *notNow = new QPushButton(tr("Not Now"), updateWindow);
    auto *download = new QPushButton(tr("Download"), updateWindow);
    download->setDefault(true);
    buttons->addWidget(notNow);
    buttons->addWidget(download);
    column->addLayout(buttons);
    bottomImageView = new QLabel(updateWindow);
    bottomImageView->setPixmap(Pictures::named(QStringLiteral("mainBottomImage.png")));
    // Stretches the picture to the label's width at a fixed height of 20, without keeping its
    // proportions.
    bottomImageView->setScaledContents(true);
    bottomImageView->setFixedHeight(20);
    column->addWidget(bottomImageView);
    connect(download, &QPushButton::clicked, this, &PRUpdateController::ClickGoDownloadAction);
    connect(notNow, &QPushButton::clicked, this, &PRUpdateController::ClickNotNowAction);

    noUpdateWindow = new QDialog(parent, Qt::Dialog);
    noUpdateWindow->setObjectName(QStringLiteral("noUpdateWindow"));
    noUpdateWindow->setWindowTitle(tr("Software Update"));
    auto *plain = new QVBoxLayout(noUpdateWindow);
    plain->setContentsMargins(28, 22, 28, 18);
    auto *title = new QLabel(tr("You're up to date!"), noUpdateWindow);
    title->setObjectName(QStringLiteral("hintTitle"));
    noUpdateText = new QLabel(noUpdateWindow);
    noUpdateText->setObjectName(QStringLiteral("hintText"));
    noUpdateText->setTextFormat(Qt::PlainText);
    plain->addWidget(title);
    plain->addWidget(noUpdateText);
    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    auto *ok = new QPushButton(tr(" Ok "), noUpdateWindow);
    ok->setDefault(true);
    okRow->addWidget(ok);
    plain->addLayout(okRow);
    connect(ok, &QPushButton::clicked, this, &PRUpdateController::ClickOkAction);
    // Guarded copies for the destructor, which must be able to tell whether the parent has already
    // deleted the dialogs.
    ownedUpdateWindow_ = updateWindow;
    ownedNoUpdateWindow_ = noUpdateWindow;
}

bool PRUpdateController::CompareOneStringwithTwoString(const QString &first,
                                                       const QString &second) {
    return update::isNewerVersion(first, second);
}

bool PRUpdateController::isChecking() const {
    return connect_->isRunning();
}

// A request made during a running check starts nothing new. If checkUpdate was set meanwhile, the
// running check's result is still shown as an asked one, because the flag is read when the result
// arrives.
void PRUpdateController::checkServerVersion() {
    currentVersion = QString::fromLatin1(clipharbor::kVersion);
    if (connect_->isRunning())
        return; // the running check answers this request too
    connect_->start(QUrl(update::versionFileAddress(defaults_)), currentVersion);
}

void PRUpdateController::connectionDidFinishLoading(const update::CheckResult &result) {
    const bool asked = checkUpdate;
    // Cleared before any window opens: the default failure box runs its own event loop, in which a
    // new check can be asked for, and clearing the flag afterwards would lose that request.
    checkUpdate = false;
    if (!result.checked) {
        Log::line(QStringLiteral("update check failed: %1").arg(result.error));
        if (asked && reportFailure)
            reportFailure(tr("Could not check for updates: %1").arg(result.error));
        // With the default reportFailure this is emitted after the user has closed the box, since
        // the box blocks until then.
        emit checkFinished();
        return;
    }
    lastestVersion = result.latestVersion;
    whatsnewString = result.releaseNotes;
    // Stays null when nothing newer was found and nobody asked, so no window appears.
    QDialog *shown = nullptr;
    if (result.newer) {
        newversionlab->setText(tr("ClipHarbor %1 is available.").arg(lastestVersion));
        currentversionlab->setText(
            tr("You are using %1 version. Would you like to download it now?").arg(currentVersion));
        whatsnewContentView->setPlainText(whatsnewString);
        shown = updateWindow;
    } else if (asked) {
        noUpdateText->setText(
            tr("ClipHarbor %1 is currently the newest version available.").arg(currentVersion));
        shown = noUpdateWindow;
    }
    if (shown) {
        // The size is settled after the texts are set and before centring, because the position
        // depends on it. A 520 x 300 window over a 1000 x 800 owner at the origin lands at about
        // (240, 250).
        shown->adjustSize();
        if (QWidget *owner = shown->parentWidget()) {
            QRect frame = shown->frameGeometry();
            frame.moveCenter(owner->frameGeometry().center());
            shown->move(frame.topLeft());
        }
        // The window may still be open from an earlier check, perhaps behind others; raising and
        // activating it brings the new text to the front.
        shown->show();
        shown->raise();
        shown->activateWindow();
    }
    emit checkFinished();
}

// Hands the page to the workspace and leaves the update window open.
void PRUpdateController::ClickGoDownloadAction() {
    workspace_->openUrl(QUrl(Preferences::productPage(defaults_)));
}

// Hides without destroying, as the next check fills the same window again.
void PRUpdateController::ClickNotNowAction() {
    updateWindow->hide();
}

void PRUpdateController::ClickOkAction() {
    noUpdateWindow->hide();
}

// Unlike Not Now, this also sets currentVersion back to the built-in version, in case the public
// field was changed.
void PRUpdateController::hidUpdateWindow() {
    currentVersion = QString::fromLatin1(clipharbor::kVersion);
    updateWindow->hide();
}
