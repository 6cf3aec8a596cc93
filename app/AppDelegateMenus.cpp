// The menus: the main menu bar and the menus popped under the picture buttons. Each item runs a
// command by name; an item whose command this build does not have is shown disabled.
#include "app/CommandRegistry.h"

#include "app/MainWindowUi.h"

#include "platform/Localization.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// One menu item: its title (commands that read the title rely on it exactly), the command it
// runs, and a shortcut. A null title is a separator; a title with a null command opens a
// submenu made of the rows that follow up to the next row with `endSubmenu` set.
struct Item {
    // Kept in English: fill shows its translation but stores this text in the action's data, so
    // rewording a title also changes what a command reads from it.
    const char *title;
    // Also becomes the action's object name, which refreshMenuAvailability looks up in the
    // registry. It must match the registered name letter for letter, odd spellings included, or
    // the item stays disabled.
    const char *command;
    // UnknownKey means that no platform key is asked for, and only the shortcut text below can
    // give the item a key.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    // Used only when the standard key is unknown or has no binding on the running platform, so it
    // never overrides the platform's own choice.
    const char *shortcut = nullptr;
    const char *hint = nullptr; // what the item does beyond its title, shown as its tip
};
// The null title alone makes fill add a separator and move on, so the null command is never turned
// into a string.
constexpr Item kSeparator{nullptr, nullptr};

using Items = std::initializer_list<Item>;

// These lists live at namespace scope, so the arrays behind them last for the whole program and
// passing Items by value copies only a light handle. The three rows here share one command, and
// the title carried by the action is what tells the quality levels apart.
const Items kCompress = {
    {"High video quality", "CompressSelectedMediaFileAction", QKeySequence::UnknownKey, nullptr,
     "Keeps the picture size"},
    {"Medium video quality", "CompressSelectedMediaFileAction", QKeySequence::UnknownKey, nullptr,
     "Scales the picture to at most 1280x720"},
    {"Low video quality", "CompressSelectedMediaFileAction", QKeySequence::UnknownKey, nullptr,
     "Scales the picture to at most 640x360"},
};
const Items kConvert = {
    {"Convert to MP4", "ConvertSelectedMediaFileFormatAction"},
    {"Convert to MOV", "ConvertSelectedMediaFileFormatAction"},
    {"Convert to M4V", "ConvertSelectedMediaFileFormatAction"},
    kSeparator,
    {"Convert to GIF", "ConvertSelectedMediaFileToGIFAction"},
};
const Items kWatermark = {
    {"Add Text Watermark\u2026", "ClickShowAddWaterMarktoVideoFileAction"},
    {"Add Image Watermark\u2026", "ClickShowImageWaterMarktoVideoFileAction"},
};
// Five image rows run the same command and differ only in their title, so the interval reaches the
// command through the action that fill passes along.
const Items kExtract = {
    {"Extract Audio (M4A)", "ExtractSelectedMediaFileAction"},
    kSeparator,
    {"5 pics per second", "ExtractImagesSelectedMediaFileAction"},
    {"1 pic per second", "ExtractImagesSelectedMediaFileAction"},
    {"1 pic every 5 seconds", "ExtractImagesSelectedMediaFileAction"},
    {"1 pic every 10 seconds", "ExtractImagesSelectedMediaFileAction"},
    {"1 pic every 30 seconds", "ExtractImagesSelectedMediaFileAction"},
};
const Items kRotate = {
    {"right (clockwise) by 90 degrees", "RotateVideoMediaFileAction"},
    {"right (clockwise) by 180 degrees", "RotateVideoMediaFileAction"},
    {"right (clockwise) by 270 degrees", "RotateVideoMediaFileAction"},
};
// 0.2X and 0.5X also stand in the slow-down list under another command, so a title identifies a
// speed only together with its command name.
const Items kSpeedUp = {
    {"0.2X", "SpeedSelectedMediaFileFormatAction"}, {"0.5X", "SpeedSelectedMediaFileFormatAction"},
    {"1X", "SpeedSelectedMediaFileFormatAction"},   {"2X", "SpeedSelectedMediaFileFormatAction"},
    {"4X", "SpeedSelectedMediaFileFormatAction"},   {"8X", "SpeedSelectedMediaFileFormatAction"},
};
const Items kSlowDown = {
    {"0.2X", "SlowdownSelectedMediaFileFormatAction"},
    {"0.5X", "SlowdownSelectedMediaFileFormatAction"},
};
// The plain rows that follow the Rotate, Speed Up and Slow Down submenus. They are kept apart from
// those lists so that the pop-up edit menu and the Video menu can both end with them.
const Items kEditTail = {
    {"Merge Videos", "MergeSelectedMediaFileFormatAction"},
    kSeparator,
    {"Remove Sound", "removeSoundFromMediaFileFormatAction"},
    {"Sepia Effect", "AddVideoEffectsMediaFileAction"},
    {"Remove Captions", "removeCaptionMediaFileFormatAction"},
};
const Items kImportExport = {
    {"Add Media Files\u2026", "ClickImportPhotosAction"},
    {"Add Folder\u2026", "ClickImportFolderAction"},
    {"Clear List and Add Media Files\u2026", "ClickClearandImportPhotosAction"},
    kSeparator,
    {"Import XMP Sidecars\u2026", "WriteXMPMetadataToPhotosAction"},
    {"Reload Metadata from List\u2026", "ReloadMetaDataPlistAction"},
    kSeparator,
    {"Export All Metadata of Selected Items\u2026", "ExportSelectedItemsMetadataAction"},
    {"Export Chosen Metadata of Selected Items\u2026", "ExportSelectedItemSelectedmetadataAction"},
    {"Export All Metadata of Selected Items to Spreadsheet (CSV)\u2026",
     "ExportSelectedItemsAllMetadataToTable"},
    {"Export Chosen Metadata of Selected Items to Spreadsheet (CSV)\u2026",
     "ExportSelectedItemsChosenMetadataToTable"},
    {"Export All Metadata of All Items\u2026", "ExportSelectedItemAllmetadataAction"},
    {"Export Artwork of Selected Items", "ExportSelectedArtWokrmetadataAction"},
    {"Export Artwork of All Items", "ExportAllArtWokrmetadataAction"},
};
// The two copy rows are registered in registerDateCommands along with the date copies, although
// they are shown here and not in the Dates menu.
const Items kMetadataTools = {
    {"Rename\u2026", "ShowRenameWindowAction"},
    kSeparator,
    {"Copy Title to File Name", "CopyvideoTitletoFileNameAction"},
    {"Copy File Name to Title", "CopyvideofilenametoTitleAction"},
    {"Tags from File Names\u2026", "ShowTagsFromNameWindowAction"},
    kSeparator,
    {"Remove Metadata of Selected Items", "RemoveSelectedMediaFileAction"},
    {"Remove Metadata of All Items", "RemoveAllMediaFileAction"},
    kSeparator,
    {"Geotag from Track Log\u2026", "GeotagFromTrackLogAction"},
    {"Add Place Names", "AddPlaceNamesAction"},
    {"Export Positions as GPX", "ExportPositionsGpxAction"},
};
// All five names are registered by registerDateCommands. For example, "Copy Camera Date to Created
// Date" runs ClickCopyVideoExifDateToCreateDateAction, which ends in
// tools::copyCameraDateToFileDates.
const Items kDates = {
    {"Change Dates\u2026", "EditvideofileDateInfoAction"},
    {"Set Dates from File Names", "ClickSetVideoDateFromFileNameAction"},
    kSeparator,
    {"Copy Created Date to Camera Date", "ClickCopyVideoCreatedDateToCameraDateAction"},
    {"Copy Camera Date to Created Date", "ClickCopyVideoExifDateToCreateDateAction"},
};
// The first row spells out UnknownKey because the members are filled by position: without it,
// "Ctrl+E" would land in the standard key's place and not compile.
const Items kEditExif = {
    {"Edit Photo Fields\u2026", "StartEditViewAction", QKeySequence::UnknownKey, "Ctrl+E"},
    {"Fields from File Names\u2026", "ShowPhotoTagsFromNameWindowAction"},
    {"View EXIF", "ViewExifData"},
    {"Edit GPS\u2026", "EditeGPSExifDataPhoto"},
    {"Add GPS\u2026", "AddGPSExifDataPhoto"},
    {"Show on Map", "ShowMapAction"},
    {"Geotag from Track Log\u2026", "GeotagPhotosFromTrackLogAction"},
    {"Add Place Names", "AddPlaceNamesToPhotosAction"},
    {"Export Positions as GPX", "ExportPhotoPositionsGpxAction"},
    {"Add Date Stamp", "AddDateOnPhotoAction"},
    kSeparator,
    {"Export EXIF to List\u2026", "ExportExiftoPlistAction"},
    {"Export TIFF to List\u2026", "ExportTIFFtoPlistAction"},
    {"Export EXIF and TIFF to List\u2026", "ExportExifAndIiFFDataToPlist"},
    {"Export EXIF and GPS to List\u2026", "ExportExifAndGPSDataToPlist"},
    {"Export All Metadata to List\u2026", "WriteExifDataToPlist"},
    {"Export EXIF to Spreadsheet (CSV)\u2026", "ExportExifToTable"},
    {"Export TIFF to Spreadsheet (CSV)\u2026", "ExportTiffToTable"},
    {"Export EXIF and TIFF to Spreadsheet (CSV)\u2026", "ExportExifAndTiffToTable"},
    {"Export EXIF and GPS to Spreadsheet (CSV)\u2026", "ExportExifAndGpsToTable"},
    {"Export All Metadata to Spreadsheet (CSV)\u2026", "ExportAllMetadataToTable"},
    {"Export Metadata of Shown Photo\u2026", "WriteSelectedItemsExifDataToPlist"},
    {"Import EXIF from List\u2026", "ImportExiFtoPlistAction"},
    {"Import TIFF from List\u2026", "ImportTIFFtoPlistAction"},
    {"Import EXIF and GPS from List\u2026", "ImportExiFAndGPSPlistAction"},
    {"Import EXIF and TIFF from List\u2026", "ImportExiFAndTiffPlistAction"},
    {"Import All Metadata from List\u2026", "ImportMetaDataPlistAction"},
    {"Apply Template\u2026", "ImportTemplateDataPlistAction"},
};
const Items kRemoveExif = {
    {"Remove EXIF", "RemoveExifDataFromPhoto"},
    {"Remove GPS", "RemoveGPSDataFromPhoto"},
    {"Remove EXIF and GPS", "DeleteExifAndGPSData"},
    {"Remove IPTC", "RemoveIPTCDataFromPhoto"},
    {"Remove All Metadata", "DeleteAllPhotoMetadataData"},
};
const Items kImportPhoto = {
    {"Add Photos\u2026", "OpenComputerFoldertoImportAction"},
    {"Add Photo Folder\u2026", "importPhotoFolder"},
    kSeparator,
    {"Remove Selected Photos", "ClearSelectedLeftPhotos"},
    {"Clear Photos", "ClearLeftPhotos"},
};
// These act on photos and have command names of their own. Some titles, such as "Copy Created Date
// to Camera Date", also appear in the media list's dates, so the command name is what keeps the
// two apart.
const Items kPhotoDate = {
    {"Change Photo Date\u2026", "ChangeDateExifFromPhoto"},
    kSeparator,
    {"Copy EXIF Date to Created Date", "ClickCopyExifDateToCreateDateAction"},
    {"Copy Created Date to Camera Date", "ClickCopyCreatedDateToCameraDateAction"},
    {"Copy Modified Date to Created Date", "ClickCopyModiyDateToCreateDateAction"},
    {"Copy Created Date to Modified Date", "ClickCopyCreatedDateToModifyDateAction"},
    {"Copy File Name to Comments", "ClickCopyFileNameToCommentsAction"},
};
// Runs the same command as the first row of the photo dates under a different title, for the
// pop-up menu only; the menu bar reaches the command through Photo, Dates.
const Items kMultiPhotoDate = {
    {"Change Dates of Selected Photos\u2026", "ChangeDateExifFromPhoto"},
};

} // namespace

namespace {

// Appends the rows to whatever the menu already holds, so several calls on one menu build it from
// top to bottom. Everything needed later is copied into the actions, which is why a list written
// inline in the call may vanish afterwards.
void fill(QObject *context, const RunCommand &run, QMenu *menu, Items items) {
    for (const Item &item : items) {
        // This test must come first, because the lines below build strings from the title and the
        // command. The separator gets no object name, and refreshMenuAvailability passes over it
        // for that reason.
        if (!item.title) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(tr(item.title));
        // Commands that read their item's title read the untranslated one.
        action->setData(QString::fromUtf8(item.title));
        const QString command = QString::fromLatin1(item.command);
        // Several actions may carry the same name, as the three Compress rows do, so a search by
        // name for a single action finds just one of them.
        action->setObjectName(command);
        // The platform's key where it has one, else ours (Preferences has none on Linux).
        QKeySequence key = item.standardKey != QKeySequence::UnknownKey
                               ? QKeySequence(item.standardKey)
                               : QKeySequence();
        // "Open Folder…" has no standard key, so key is empty and "Ctrl+Shift+O" is used. "Save
        // Changes" takes the platform's Save key and falls back to "Ctrl+S" only where there is
        // none. With neither, the empty sequence leaves the item without a shortcut.
        if (key.isEmpty() && item.shortcut)
            key = QKeySequence(QString::fromLatin1(item.shortcut));
        action->setShortcut(key);
        if (item.hint) {
            action->setToolTip(tr(item.hint));
            action->setStatusTip(tr(item.hint));
            // Qt menus do not show tool tips by default, so one row with a hint switches them on
            // for its whole menu. The status tip is set as well, for a status bar that shows it.
            menu->setToolTipsVisible(true);
        }
        // The lambda owns copies of the callback and the name, while the action is the sender and
        // so exists whenever this runs. Passing the action lets rows with a shared command be told
        // apart. With context as receiver, Qt drops the connection when that object is destroyed.
        QObject::connect(action, &QAction::triggered, context,
                         [run, command, action] { run(command, action); });
    }
}

QMenu *popUpMenu(MainWindowUi &ui, QObject *context, const RunCommand &run, const char *name,
                 Items items) {
    // The main window as parent owns the menu, and it also puts the menu's actions within reach of
    // the findChildren search in refreshMenuAvailability.
    auto *menu = new QMenu(ui.mainWindow.get());
    menu->setObjectName(QString::fromLatin1(name));
    fill(context, run, menu, items);
    return menu;
}

} // namespace

// The main window and the menu bar must exist before this is called: the window becomes the parent
// of the pop-up menus, and the bar is dereferenced without a check. Each call creates new menus
// and adds to the bar again, so it is meant to run once per window.
void buildCommandMenus(MainWindowUi &ui, QObject *context, const RunCommand &run) {
    ui.videoCompressMenu = popUpMenu(ui, context, run, "videoCompressMenu", kCompress);
    ui.VideoConvertMenu = popUpMenu(ui, context, run, "VideoConvertMenu", kConvert);
    ui.videoWaterMarkMenu = popUpMenu(ui, context, run, "videoWaterMarkMenu", kWatermark);
    ui.videoExtractMenu = popUpMenu(ui, context, run, "videoExtractMenu", kExtract);
    // Built by hand because submenus come first: popUpMenu can only make a flat list. The order of
    // the calls is the order on screen, with the tail rows below the three submenus.
    ui.videoEditMenu = new QMenu(ui.mainWindow.get());
    ui.videoEditMenu->setObjectName(QStringLiteral("videoEditMenu"));
    fill(context, run, ui.videoEditMenu->addMenu(tr("Rotate")), kRotate);
    fill(context, run, ui.videoEditMenu->addMenu(tr("Speed Up")), kSpeedUp);
    fill(context, run, ui.videoEditMenu->addMenu(tr("Slow Down")), kSlowDown);
    fill(context, run, ui.videoEditMenu, kEditTail);
    ui.importandExportMenu = popUpMenu(ui, context, run, "importandExportMenu", kImportExport);
    ui.extractMetaMenu = popUpMenu(ui, context, run, "extractMetaMenu", kMetadataTools);
    // Despite its name, this menu holds the date commands; compressing and converting are in
    // videoCompressMenu and VideoConvertMenu.
    ui.convertAndCompressMenu = popUpMenu(ui, context, run, "convertAndCompressMenu", kDates);
    ui.editExifMenu = popUpMenu(ui, context, run, "editExifMenu", kEditExif);
    ui.removeExifMenu = popUpMenu(ui, context, run, "removeExifMenu", kRemoveExif);
    ui.importPhotoMenu = popUpMenu(ui, context, run, "importPhotoMenu", kImportPhoto);
    ui.changePhotoDateMenu = popUpMenu(ui, context, run, "changePhotoDateMenu", kPhotoDate);
    ui.changeMutiPhotoDateMenu =
        popUpMenu(ui, context, run, "changeMutiPhotoDateMenu", kMultiPhotoDate);

    // The main menu bar: the same commands where a user looks for them, with the usual keys;
    // each menu opens with Alt and its underlined letter, and every command of the toolbar's
    // menu buttons is in one of them.
    QMenu *file = ui.mainMenuBar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // The File menu is filled in two calls with the import and export submenu added between them,
    // since rows are placed in the order they are added.
    fill(
        context, run, file,
        {{"Open\u2026", "ClickImportPhotosAction", QKeySequence::Open, "Ctrl+O"},
         {"Open Folder\u2026", "ClickImportFolderAction", QKeySequence::UnknownKey, "Ctrl+Shift+O"},
         {"Clear List and Open\u2026", "ClickClearandImportPhotosAction"},
         kSeparator,
         {"Save Changes", "SaveMeidaFileChangesAction", QKeySequence::Save, "Ctrl+S"},
         {"Add Results to the List", "ToggleAddResultsToListAction"}});
    QMenu *importExport = file->addMenu(tr("&Import && Export"));
    importExport->setObjectName(QStringLiteral("importAndExportSubmenu"));
    fill(context, run, importExport, kImportExport);
    // Starts with a separator to set these rows off from the submenu just above.
    fill(context, run, file,
         {kSeparator,
          {"Remove from List", "RemoveMediaFileAction", QKeySequence::Delete, "Del"},
          kSeparator,
          {"Preferences\u2026", "ShowPreferenceSetting", QKeySequence::Preferences, "Ctrl+,"},
          kSeparator,
          {"Quit", "CloseTheMainWindow", QKeySequence::Quit, "Ctrl+Q"}});
    QMenu *edit = ui.mainMenuBar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // Previous and Next File have no standard key, so their Alt+Up and Alt+Down are used as
    // written, while Undo and Redo prefer the platform's keys.
    fill(context, run, edit,
         {{"Undo", "UndoPaneEditAction", QKeySequence::Undo, "Ctrl+Z"},
          {"Redo", "RedoPaneEditAction", QKeySequence::Redo, "Ctrl+Shift+Z"},
          kSeparator,
          {"Revert", "RevertPaneEditsAction"},
          {"Undo Last Rename", "UndoLastRenameAction"},
          kSeparator,
          {"Previous File", "SelectPreviousMediaFileAction", QKeySequence::UnknownKey, "Alt+Up"},
          {"Next File", "SelectNextMediaFileAction", QKeySequence::UnknownKey, "Alt+Down"}});
    QMenu *metadataMenu = ui.mainMenuBar->addMenu(tr("&Metadata"));
    // The bar reuses the lists of the pop-up menus, but every fill makes new actions. A change to
    // one action's state does not reach its twin, so code that enables or checks an item has to
    // treat both.
    fill(context, run, metadataMenu, kMetadataTools);
    QMenu *dates = ui.mainMenuBar->addMenu(tr("&Dates"));
    fill(context, run, dates, kDates);
    QMenu *video = ui.mainMenuBar->addMenu(tr("&Video"));
    fill(context, run, video->addMenu(tr("Compress")), kCompress);
    fill(context, run, video->addMenu(tr("Convert")), kConvert);
    fill(context, run, video->addMenu(tr("Watermark")), kWatermark);
    fill(context, run, video->addMenu(tr("Extract")), kExtract);
    fill(context, run, video->addMenu(tr("Rotate")), kRotate);
    fill(context, run, video->addMenu(tr("Speed Up")), kSpeedUp);
    fill(context, run, video->addMenu(tr("Slow Down")), kSlowDown);
    fill(context, run, video, kEditTail);
    QMenu *photo = ui.mainMenuBar->addMenu(tr("&Photo"));
    fill(context, run, photo, kImportPhoto);
    photo->addSeparator();
    // Made without fill because ui keeps a pointer to this action. Its object name differs from
    // the command it runs, and it carries no title in its data.
    ui.changtoiOSmodemenu = photo->addAction(tr("Camera Mode"));
    ui.changtoiOSmodemenu->setObjectName(QStringLiteral("changtoiOSmodemenu"));
    QAction *cameraMode = ui.changtoiOSmodemenu;
    // The pointer is copied into a local so that the lambda holds the action itself and not ui,
    // which is only a reference parameter here.
    QObject::connect(cameraMode, &QAction::triggered, context, [run, cameraMode] {
        run(QStringLiteral("ChangeToImportiOSDevicePhoto"), cameraMode);
    });
    photo->addSeparator();
    fill(context, run, photo->addMenu(tr("EXIF")), kEditExif);
    fill(context, run, photo->addMenu(tr("Remove Metadata")), kRemoveExif);
    fill(context, run, photo->addMenu(tr("Dates")), kPhotoDate);
    fill(context, run, ui.mainMenuBar->addMenu(tr("&Help")),
         {{"About ClipHarbor", "ClickAbout"},
          {"ClipHarbor Website", "OpenProductPage"},
          {"Contact Support\u2026", "CLICkSupport"},
          {"Check for Updates\u2026", "CheckforUpdateAction"}});
    // The menus were added after the bar was created, so it is resized to fit them.
    ui.mainMenuBar->adjustSize();
}

// An item is enabled when its command exists in this build.
void refreshMenuAvailability(const MainWindowUi &ui, const CommandRegistry &commands) {
    // Without a main window there are no menus to walk, so the call does nothing.
    if (!ui.mainWindow)
        return;
    // The search goes through all levels, so it reaches rows inside submenus and both copies of a
    // command that is in a pop-up menu and in the bar.
    for (QAction *action : ui.mainWindow->findChildren<QAction *>()) {
        // Unnamed actions are mostly separators, and an action with a menu only opens a submenu,
        // so neither stands for a command. Camera Mode is left out because its object name is not
        // its command's name, and a lookup would judge it by the wrong key.
        if (action->objectName().isEmpty() || action->menu() || action == ui.changtoiOSmodemenu)
            continue;
        // Applies to any other named action under the main window too: giving one an object name
        // that is not a registered command disables it here. Call this again after commands are
        // registered, since the state is not updated by itself.
        action->setEnabled(commands.contains(action->objectName()));
    }
}
