// The modal parts as the desktop shows them: alerts, folder and file choosers, menus, quit.
#include "app/DefaultHooks.h"

#include "app/AppDelegate.h"
#include "app/FileDialogs.h"
#include "platform/Localization.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

// The lambdas that capture the delegate hold a reference to it, so it has to outlive them. They
// read the window, storage location and defaults when called, not here.
void installDefaultHooks(AppDelegate &d) {
    d.hooks.runAlert = [&d](const QString &message, const QString &defaultButton,
                            const QString &alternateButton, const QString &informative) {
        QMessageBox box(d.ui().mainWindow.get());
        box.setIconPixmap(Pictures::named(QStringLiteral("clipharbor.png"))
                              .scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        box.setText(message);
        box.setInformativeText(informative);
        QPushButton *primary = box.addButton(defaultButton, QMessageBox::AcceptRole);
        // Without an alternate title the alert has one button.
        if (!alternateButton.isEmpty())
            box.addButton(alternateButton, QMessageBox::RejectRole);
        box.setDefaultButton(primary);
        box.exec();
        // Qt treats a sole button as the escape button, so Escape in a one-button alert also
        // answers true. With two buttons Escape picks the alternate one and the answer is false.
        return box.clickedButton() == primary;
    };
    d.hooks.chooseFolder = [&d](QWidget *parent) {
        return FileDialogs::chooseStorageFolder(parent, d.storageLocation());
    };
    // Blocks until the menu closes. The chosen action is not returned, so it has to act through
    // its own triggered signal.
    d.hooks.popMenu = [](QMenu *menu, const QPoint &at) { menu->exec(at); };
    d.hooks.askToSaveChanges = [&d](const QString &fileName) {
        QMessageBox box(d.ui().mainWindow.get());
        box.setIcon(QMessageBox::Question);
        box.setText(tr("Save changes to %1?").arg(fileName));
        box.setInformativeText(
            tr("The edited fields are written into copies in the storage location."));
        QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
        QPushButton *discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        // Compared by pointer after exec. Escape activates Cancel, the one button with the reject
        // role, so dismissing the question discards nothing.
        if (box.clickedButton() == save)
            return AppDelegate::UnsavedAnswer::Save;
        if (box.clickedButton() == discard)
            return AppDelegate::UnsavedAnswer::Discard;
        return AppDelegate::UnsavedAnswer::Cancel;
    };
    d.hooks.quit = [] { QApplication::quit(); };
    d.hooks.chooseFont = [](QWidget *parent, const QFont &initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, parent, tr("Fonts"));
        // On cancel getFont still returns a font, the initial one, so the flag alone tells a
        // choice from a cancel.
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    d.hooks.chooseColor = [](QWidget *parent, const QColor &initial) {
        // A cancelled colour panel returns an invalid QColor, so callers have to check isValid
        // before using it.
        return QColorDialog::getColor(initial, parent, tr("Colors"));
    };
    d.hooks.choosePicture = [](QWidget *parent) {
        // Cancelling returns an empty string.
        return QFileDialog::getOpenFileName(parent,
                                            tr("Please select an image to as a video watermark."));
    };
    d.hooks.chooseImportFolder = [&d](QWidget *parent) {
        return FileDialogs::chooseImportFolder(parent, d.defaults());
    };
    d.hooks.choosePaths = [&d](QWidget *parent) {
        return FileDialogs::chooseMediaPaths(parent, d.defaults());
    };
}
