// The picture buttons' handlers: a press, and the pointer entering or leaving, arrive as
// notifications with the button as object; the tables below say what each button does.
#include "app/AppDelegate.h"

#include "platform/NotificationCenter.h"
#include "ui/PRButton.h"

#include <QMenu>

namespace {

// Connects button notifications to what the buttons do, by looking the notification's object up in
// constant tables of pointers to AppDelegate members. A press goes to the first row whose button
// matches: its picture changes, then a named command runs or a menu pops up, then a last picture
// may be set. Entering and leaving use a second, smaller table that only swaps pictures. The
// window's close button is handled outside the tables, because its pictures depend on the title
// bar style. Rows name members rather than objects, so each button and menu is looked up when the
// notification arrives, and one that is still null is passed over.
enum class MenuPlace {
    UnderButton,      // the button's lower-left corner, 4 points lower
    ButtonHeightDown, // one button height lower (the EXIF menus)
    UnderAndRight,    // 4 points lower and 4 to the right (the video edit menu)
};

// One button's reaction to a press. The command is tested first, so the menu and its place count
// only when the command is null.
struct PressRow {
    PRButton *AppDelegate::*button;
    const char *pressPicture; // null: the picture is left as it is
    const char *command;      // a command by name, or null when the row pops a menu
    QMenu *AppDelegate::*menu;
    MenuPlace place;
    // Set after the command or menu call has returned. Null leaves the press picture standing,
    // which is how the chosen side of the photo source switch stays down.
    const char *afterPicture;
    // A second button whose picture changes with the press (the photo source switch).
    PRButton *AppDelegate::*otherButton;
    const char *otherPicture;
};

using D = AppDelegate;
constexpr MenuPlace U = MenuPlace::UnderButton;

// Command names are plain strings that the compiler cannot check, so each must equal its
// registered name letter for letter, odd spellings included; DownloadImportEditePhotoAction is one
// that registerCameraCommands registers. Each button has a single row, but a menu or command may
// serve two buttons, as editExifMenu and StartEditViewAction do.
const PressRow kPressRows[] = {
    {&D::opendeviceBtn, "opendevice.png", "OpenDeviceAction", nullptr, U, "opendevice.png", nullptr,
     nullptr},
    {&D::deletePhotoBtn, "delete.png", "DeletePhotoAction", nullptr, U, "delete.png", nullptr,
     nullptr},
    {&D::downloadPhotoBtn, "downloadphoto.png", "DownloadPhotoAction", nullptr, U,
     "downloadphoto.png", nullptr, nullptr},
    {&D::importEditPhotoBtn, "importphototoedit.png", "DownloadImportEditePhotoAction", nullptr, U,
     "importphototoedit.png", nullptr, nullptr},
    {&D::viewExifBtn, "editphotometa.png", nullptr, &D::editExifMenu, MenuPlace::ButtonHeightDown,
     "editphotometa.png", nullptr, nullptr},
    {&D::removeExifBtn, "deletemetadata.png", nullptr, &D::removeExifMenu,
     MenuPlace::ButtonHeightDown, "deletemetadata.png", nullptr, nullptr},
    {&D::importPhotobtn, nullptr, nullptr, &D::importPhotoMenu, U, nullptr, nullptr, nullptr},
    {&D::remoMetaDataLocalBtn, nullptr, nullptr, &D::removeExifMenu, MenuPlace::ButtonHeightDown,
     nullptr, nullptr, nullptr},
    {&D::extractMetaBtn, nullptr, nullptr, &D::extractMetaMenu, U, nullptr, nullptr, nullptr},
    {&D::convertAndCompressBtn, nullptr, nullptr, &D::convertAndCompressMenu, U, nullptr, nullptr,
     nullptr},
    {&D::SaveMediaChangesBtn, "extractmetadown.png", "SaveMeidaFileChangesAction", nullptr, U,
     "extractmetanom.png", nullptr, nullptr},
    {&D::editMetaDataLocalBtn, nullptr, nullptr, &D::editExifMenu, MenuPlace::ButtonHeightDown,
     nullptr, nullptr, nullptr},
    {&D::importandExportBtn, nullptr, nullptr, &D::importandExportMenu, U, nullptr, nullptr,
     nullptr},
    {&D::cameraphotoBtn, "cameraphotodown.png", "ChangeToImportiOSDevicePhoto", nullptr, U, nullptr,
     &D::localphotoBtn, "localphotonom.png"},
    {&D::localphotoBtn, "localphotodown.png", "ChangeToImportComputerPhoto", nullptr, U, nullptr,
     &D::cameraphotoBtn, "cameraphotonom.png"},
    {&D::editBackBtn, "backdown.png", "HideEditViewAction", nullptr, U, nullptr, nullptr, nullptr},
    {&D::editTemplateBtn, "templatedown.png", "ExportTemplateDataToPlist", nullptr, U, nullptr,
     nullptr, nullptr},
    {&D::editApplyBtn, "applydown.png", "ClickApplyChangeAction", nullptr, U, nullptr, nullptr,
     nullptr},
    {&D::starteditBtn, "editdown.png", "StartEditViewAction", nullptr, U, "editnom.png", nullptr,
     nullptr},
    {&D::localeditexifBtn, "editexifnom.png", "StartEditViewAction", nullptr, U, "editexifnom.png",
     nullptr, nullptr},
    {&D::changePhotoDateBtn, "savechanges.png", nullptr, &D::changePhotoDateMenu, U,
     "savechanges.png", nullptr, nullptr},
    {&D::changeMutiPhotoDateBtn, "savechanges.png", nullptr, &D::changeMutiPhotoDateMenu, U,
     "savechanges.png", nullptr, nullptr},
    {&D::writeXmpBtn, nullptr, "BatchWriteXMPFileToVideoAction", nullptr, U, nullptr, nullptr,
     nullptr},
    {&D::CancelXmpBtn, nullptr, "CanelXMPMetadataToPhotosAction", nullptr, U, nullptr, nullptr,
     nullptr},
    {&D::videoRenameBtn, "renamebtn.png", "ShowRenameWindowAction", nullptr, U, "renamebtn.png",
     nullptr, nullptr},
    {&D::videoCompressBtn, "compressbtn.png", nullptr, &D::videoCompressMenu, U, "compressbtn.png",
     nullptr, nullptr},
    {&D::videoConvertBtn, "convertbtn.png", nullptr, &D::VideoConvertMenu, U, "convertbtn.png",
     nullptr, nullptr},
    {&D::videoWaterMarkBtn, "watermarkbtn.png", nullptr, &D::videoWaterMarkMenu, U,
     "watermarkbtn.png", nullptr, nullptr},
    {&D::videoExtractBtn, "extractbtn.png", nullptr, &D::videoExtractMenu, U, "extractbtn.png",
     nullptr, nullptr},
    {&D::videoEditBtn, "editbtn.png", nullptr, &D::videoEditMenu, MenuPlace::UnderAndRight,
     "editbtn.png", nullptr, nullptr},
    {&D::addImgWaterMarkBtn, nullptr, "OpenPhototoAddWaterMarkAction", nullptr, U, nullptr, nullptr,
     nullptr},
};

// Pictures for the pointer being over a button and away from it; neither is null in the rows
// below.
struct HoverRow {
    PRButton *AppDelegate::*button;
    const char *entered;
    const char *exited;
};

// For editBackBtn the entered picture is also the press picture, so after a press the button stays
// as it is until the pointer leaves. A button with no row here ignores the pointer.
const HoverRow kHoverRows[] = {
    {&D::editBackBtn, "backdown.png", "backnom.png"},
    {&D::editTemplateBtn, "templatedown.png", "templatenom.png"},
    {&D::editApplyBtn, "applydown.png", "applynom.png"},
    {&D::starteditBtn, "editdown.png", "editnom.png"},
    {&D::remoMetaDataLocalBtn, "quickactdown.png", "quickactnom.png"},
    {&D::SaveMediaChangesBtn, "savechangedown.png", "savechangenom.png"},
    {&D::extractMetaBtn, "extractmetadown.png", "extractmetanom.png"},
    {&D::convertAndCompressBtn, "extractmetadown.png", "extractmetanom.png"},
};

// Accepts a null button or picture and then does nothing, so table rows can leave either out
// without a test at each call.
void setPicture(PRButton *button, const char *picture) {
    if (button && picture)
        button->setImageNamed(QString::fromLatin1(picture));
}

} // namespace

// The offsets are added to the button's lower-left corner in screen coordinates. For a button 30
// high, down 4 puts the menu 34 below the button's top edge.
void AppDelegate::popMenu(QMenu *menu, QAbstractButton *under, int down, int right) {
    if (!menu || !under)
        return;
    const QPoint corner = under->mapToGlobal(QPoint(0, under->height()));
    // QPoint takes x first, so right comes before down here, the reverse of the parameter order.
    hooks.popMenu(menu, corner + QPoint(right, down));
}

void AppDelegate::MybuttonMouseDownHandle(const Notification &note) {
    for (const PressRow &row : kPressRows) {
        PRButton *button = this->*row.button;
        // The null test comes first so that a button not yet created cannot match a notification
        // without an object.
        if (!button || note.object != button)
            continue;
        setPicture(button, row.pressPicture);
        if (row.otherButton)
            setPicture(this->*row.otherButton, row.otherPicture);
        if (row.command) {
            runCommand(QString::fromLatin1(row.command));
            // Runs whether or not OpenDeviceAction found a camera, so the download and delete
            // commands test currentDevice themselves.
            if (row.button == &AppDelegate::opendeviceBtn)
                for (PRButton *photo :
                     {deletePhotoBtn, downloadPhotoBtn, viewExifBtn, removeExifBtn})
                    photo->setEnabled(true);
        } else if (row.menu) {
            switch (row.place) {
            case MenuPlace::UnderButton:
                popMenu(this->*row.menu, button, 4, 0);
                break;
            case MenuPlace::ButtonHeightDown:
                // The offset starts from the lower edge, so a button 30 high gets its menu 60
                // below its top.
                popMenu(this->*row.menu, button, button->height(), 0);
                break;
            case MenuPlace::UnderAndRight:
                popMenu(this->*row.menu, button, 4, 4);
                break;
            }
        }
        setPicture(button, row.afterPicture);
        // Stops at the matching row; a press handles one row at most.
        return;
    }
}

void AppDelegate::PRbuttonMouseEnteredHandle(const Notification &note) {
    for (const HoverRow &row : kHoverRows)
        if (this->*row.button && note.object == this->*row.button)
            return setPicture(this->*row.button, row.entered);
}

// Sets the resting picture whatever a press left on the button.
void AppDelegate::PRbuttonMouseExitedHandle(const Notification &note) {
    for (const HoverRow &row : kHoverRows)
        if (this->*row.button && note.object == this->*row.button)
            return setPicture(this->*row.button, row.exited);
}

// Shows the pressed picture while CloseTheMainWindow runs and the normal one afterwards. The
// button is used again after that call, so closing the window must not destroy it.
void AppDelegate::MyClosebuttonMouseDownHandle(const Notification &note) {
    if (!closedButton || note.object != closedButton)
        return;
    closedButton->setImageNamed(
        QString::fromLatin1(bOldTitleBar ? "titlebarreddown.png" : "Close_Down.png"));
    CloseTheMainWindow();
    closedButton->setImageNamed(
        QString::fromLatin1(bOldTitleBar ? "titlebarred.png" : "Close_Nom.png"));
}
