// The picture buttons' handlers: a press, and the pointer entering or leaving, arrive as
// notifications with the button as object; the tables below say what each button does.
#include "app/AppDelegate.h"
#include "app/CommandRegistry.h"

#include "platform/NotificationCenter.h"
#include "ui/PRButton.h"

#include <QMenu>

namespace {

// Picks the offsets pressPictureButton hands to its pop callback; popMenu then adds them to the
// button's lower-left corner. For a button 30 points high, ButtonHeightDown passes down 30 and
// right 0, so the menu opens 30 points below the button's lower edge, not at it.
enum class MenuPlace {
    UnderButton,      // the button's lower-left corner, 4 points lower
    ButtonHeightDown, // one button height lower (the EXIF menus)
    UnderAndRight,    // 4 points lower and 4 to the right (the video edit menu)
};

// One button's reaction to a press. The command is tested before the menu, so a row naming both
// would only run the command. Buttons and menus are held as pointers to members, which lets the
// table be constant and be resolved against whichever MainWindowUi the caller passes.
struct PressRow {
    PRButton *MainWindowUi::*button;
    const char *pressPicture; // null: the picture is left as it is
    const char *command;      // a command by name, or null when the row pops a menu
    QMenu *MainWindowUi::*menu;
    MenuPlace place;
    // Set once the command or the pop callback has returned. Null leaves the press picture
    // showing, as for the two photo source buttons, where the partner's row changes it back.
    const char *afterPicture;
    // A second button whose picture changes with the press (the photo source switch).
    PRButton *MainWindowUi::*otherButton;
    // Read only when otherButton is set: pressing cameraphotoBtn gives localphotoBtn
    // "localphotonom.png", and localphotoBtn's row mirrors it.
    const char *otherPicture;
};

using D = MainWindowUi;
// Keeps the rows short. Command rows carry it too, although place is read only when a menu is
// popped.
constexpr MenuPlace U = MenuPlace::UnderButton;

// Searched from the top, and the first match ends the search, so a second row for the same button
// would never be reached. Two buttons may share a menu, as viewExifBtn and editMetaDataLocalBtn
// do. The command text is passed on unchanged, so it has to equal the registered id to the letter,
// "SaveMeidaFileChangesAction" included.
const PressRow kPressRows[] = {
    {&MainWindowUi::opendeviceBtn, "opendevice.png", "OpenDeviceAction", nullptr, U,
     "opendevice.png", nullptr, nullptr},
    {&MainWindowUi::deletePhotoBtn, "delete.png", "DeletePhotoAction", nullptr, U, "delete.png",
     nullptr, nullptr},
    {&MainWindowUi::downloadPhotoBtn, "downloadphoto.png", "DownloadPhotoAction", nullptr, U,
     "downloadphoto.png", nullptr, nullptr},
    {&MainWindowUi::importEditPhotoBtn, "importphototoedit.png", "DownloadImportEditePhotoAction",
     nullptr, U, "importphototoedit.png", nullptr, nullptr},
    {&MainWindowUi::viewExifBtn, "editphotometa.png", nullptr, &MainWindowUi::editExifMenu,
     MenuPlace::ButtonHeightDown, "editphotometa.png", nullptr, nullptr},
    {&MainWindowUi::removeExifBtn, "deletemetadata.png", nullptr, &MainWindowUi::removeExifMenu,
     MenuPlace::ButtonHeightDown, "deletemetadata.png", nullptr, nullptr},
    {&MainWindowUi::importPhotobtn, nullptr, nullptr, &MainWindowUi::importPhotoMenu, U, nullptr,
     nullptr, nullptr},
    {&MainWindowUi::remoMetaDataLocalBtn, nullptr, nullptr, &MainWindowUi::removeExifMenu,
     MenuPlace::ButtonHeightDown, nullptr, nullptr, nullptr},
    {&MainWindowUi::extractMetaBtn, nullptr, nullptr, &MainWindowUi::extractMetaMenu, U, nullptr,
     nullptr, nullptr},
    {&MainWindowUi::convertAndCompressBtn, nullptr, nullptr, &MainWindowUi::convertAndCompressMenu,
     U, nullptr, nullptr, nullptr},
    {&MainWindowUi::SaveMediaChangesBtn, "extractmetadown.png", "SaveMeidaFileChangesAction",
     nullptr, U, "extractmetanom.png", nullptr, nullptr},
    {&MainWindowUi::editMetaDataLocalBtn, nullptr, nullptr, &MainWindowUi::editExifMenu,
     MenuPlace::ButtonHeightDown, nullptr, nullptr, nullptr},
    {&MainWindowUi::importandExportBtn, nullptr, nullptr, &MainWindowUi::importandExportMenu, U,
     nullptr, nullptr, nullptr},
    {&MainWindowUi::cameraphotoBtn, "cameraphotodown.png", "ChangeToImportiOSDevicePhoto", nullptr,
     U, nullptr, &MainWindowUi::localphotoBtn, "localphotonom.png"},
    {&MainWindowUi::localphotoBtn, "localphotodown.png", "ChangeToImportComputerPhoto", nullptr, U,
     nullptr, &MainWindowUi::cameraphotoBtn, "cameraphotonom.png"},
    {&MainWindowUi::editBackBtn, "backdown.png", "HideEditViewAction", nullptr, U, nullptr, nullptr,
     nullptr},
    {&MainWindowUi::editTemplateBtn, "templatedown.png", "ExportTemplateDataToPlist", nullptr, U,
     nullptr, nullptr, nullptr},
    {&MainWindowUi::editApplyBtn, "applydown.png", "ClickApplyChangeAction", nullptr, U, nullptr,
     nullptr, nullptr},
    {&MainWindowUi::starteditBtn, "editdown.png", "StartEditViewAction", nullptr, U, "editnom.png",
     nullptr, nullptr},
    {&MainWindowUi::localeditexifBtn, "editexifnom.png", "StartEditViewAction", nullptr, U,
     "editexifnom.png", nullptr, nullptr},
    {&MainWindowUi::changePhotoDateBtn, "savechanges.png", nullptr,
     &MainWindowUi::changePhotoDateMenu, U, "savechanges.png", nullptr, nullptr},
    {&MainWindowUi::changeMutiPhotoDateBtn, "savechanges.png", nullptr,
     &MainWindowUi::changeMutiPhotoDateMenu, U, "savechanges.png", nullptr, nullptr},
    {&MainWindowUi::writeXmpBtn, nullptr, "BatchWriteXMPFileToVideoAction", nullptr, U, nullptr,
     nullptr, nullptr},
    {&MainWindowUi::CancelXmpBtn, nullptr, "CanelXMPMetadataToPhotosAction", nullptr, U, nullptr,
     nullptr, nullptr},
    {&MainWindowUi::videoRenameBtn, "renamebtn.png", "ShowRenameWindowAction", nullptr, U,
     "renamebtn.png", nullptr, nullptr},
    {&MainWindowUi::videoCompressBtn, "compressbtn.png", nullptr, &MainWindowUi::videoCompressMenu,
     U, "compressbtn.png", nullptr, nullptr},
    {&MainWindowUi::videoConvertBtn, "convertbtn.png", nullptr, &MainWindowUi::VideoConvertMenu, U,
     "convertbtn.png", nullptr, nullptr},
    {&MainWindowUi::videoWaterMarkBtn, "watermarkbtn.png", nullptr,
     &MainWindowUi::videoWaterMarkMenu, U, "watermarkbtn.png", nullptr, nullptr},
    {&MainWindowUi::videoExtractBtn, "extractbtn.png", nullptr, &MainWindowUi::videoExtractMenu, U,
     "extractbtn.png", nullptr, nullptr},
    {&MainWindowUi::videoEditBtn, "editbtn.png", nullptr, &MainWindowUi::videoEditMenu,
     MenuPlace::UnderAndRight, "editbtn.png", nullptr, nullptr},
    {&MainWindowUi::addImgWaterMarkBtn, nullptr, "OpenPhototoAddWaterMarkAction", nullptr, U,
     nullptr, nullptr, nullptr},
};

// The pictures for the pointer coming and going. A null one would mean no change, since setPicture
// skips it.
struct HoverRow {
    PRButton *MainWindowUi::*button;
    const char *entered;
    const char *exited;
};

// Buttons without a row here are left alone by hovering. For editBackBtn, whose press row has no
// afterPicture, it is the exit picture here that puts "backnom.png" back after a press.
const HoverRow kHoverRows[] = {
    {&MainWindowUi::editBackBtn, "backdown.png", "backnom.png"},
    {&MainWindowUi::editTemplateBtn, "templatedown.png", "templatenom.png"},
    {&MainWindowUi::editApplyBtn, "applydown.png", "applynom.png"},
    {&MainWindowUi::starteditBtn, "editdown.png", "editnom.png"},
    {&MainWindowUi::remoMetaDataLocalBtn, "quickactdown.png", "quickactnom.png"},
    {&MainWindowUi::SaveMediaChangesBtn, "savechangedown.png", "savechangenom.png"},
    {&MainWindowUi::extractMetaBtn, "extractmetadown.png", "extractmetanom.png"},
    {&MainWindowUi::convertAndCompressBtn, "extractmetadown.png", "extractmetanom.png"},
};

// Accepts null on both sides, so table entries can be passed straight in: a null picture means no
// change, and a null button is passed over.
void setPicture(PRButton *button, const char *picture) {
    if (button && picture)
        button->setImageNamed(QString::fromLatin1(picture));
}

} // namespace

// Finds the row by comparing pointers and plays it in a fixed order: press picture, partner's
// picture, command or menu, after picture. An object that matches no row has no effect. Running
// and popping are handed in as callbacks, so the table logic needs nothing from AppDelegate
// itself.
void pressPictureButton(const MainWindowUi &ui, const QObject *pressed,
                        const std::function<void(const QString &id)> &run, const PopMenu &pop) {
    for (const PressRow &row : kPressRows) {
        // Member access binds tighter than .*, so this reads as ui.*(row.button).
        PRButton *button = ui.*row.button;
        // The null test has to stay: without it a null pressed object would equal an unset button
        // and play that button's row.
        if (!button || pressed != button)
            continue;
        // Comes before the command, so a picture the command sets itself is not overwritten by
        // this one.
        setPicture(button, row.pressPicture);
        if (row.otherButton)
            setPicture(ui.*row.otherButton, row.otherPicture);
        if (row.command) {
            // Open Device enables the camera's tools itself, and only when a camera is there.
            run(QString::fromLatin1(row.command));
        } else if (row.menu) {
            // The callback takes down before right, the reverse of QPoint's x, y order.
            switch (row.place) {
            case MenuPlace::UnderButton:
                pop(ui.*row.menu, button, 4, 0);
                break;
            case MenuPlace::ButtonHeightDown:
                pop(ui.*row.menu, button, button->height(), 0);
                break;
            case MenuPlace::UnderAndRight:
                pop(ui.*row.menu, button, 4, 4);
                break;
            }
        }
        // The button is used again after the command or menu callback returns, so it has to
        // outlive whatever that did.
        setPicture(button, row.afterPicture);
        return;
    }
}

// Returning the void call ends the loop at the first matching row. The null test keeps a null
// object from matching an unset button.
void hoverPictureButton(const MainWindowUi &ui, const QObject *button, bool entered) {
    for (const HoverRow &row : kHoverRows)
        if (ui.*row.button && button == ui.*row.button)
            return setPicture(ui.*row.button, entered ? row.entered : row.exited);
}

void AppDelegate::popMenu(QMenu *menu, QAbstractButton *under, int down, int right) {
    if (!menu || !under)
        return;
    // The point is in the button's own coordinates, with y growing downwards. A button 24 high at
    // screen position (100, 200) gives the corner (100, 224); down 4 and right 4 then make (104,
    // 228).
    const QPoint corner = under->mapToGlobal(QPoint(0, under->height()));
    hooks.popMenu(menu, corner + QPoint(right, down));
}

// Binds the press table to this controller: commands go to runCommand, menus through popMenu to
// the hook. The lambdas are used only during this call, so capturing this is enough.
void AppDelegate::MybuttonMouseDownHandle(const Notification &note) {
    pressPictureButton(
        ui_, note.object, [this](const QString &id) { runCommand(id); },
        [this](QMenu *menu, QAbstractButton *under, int down, int right) {
            popMenu(menu, under, down, right);
        });
}

void AppDelegate::PRbuttonMouseEnteredHandle(const Notification &note) {
    hoverPictureButton(ui_, note.object, true);
}

void AppDelegate::PRbuttonMouseExitedHandle(const Notification &note) {
    hoverPictureButton(ui_, note.object, false);
}

// Handled apart from the press table because its pictures depend on bOldTitleBar, which a constant
// row cannot express.
void AppDelegate::MyClosebuttonMouseDownHandle(const Notification &note) {
    if (!ui_.closedButton || note.object != ui_.closedButton)
        return;
    ui_.closedButton->setImageNamed(
        QString::fromLatin1(bOldTitleBar ? "titlebarreddown.png" : "Close_Down.png"));
    // The normal picture goes back after the close, so the pressed one does not linger if the
    // window is shown again. The button must therefore still exist when this call returns.
    CloseTheMainWindow();
    ui_.closedButton->setImageNamed(
        QString::fromLatin1(bOldTitleBar ? "titlebarred.png" : "Close_Nom.png"));
}
