#pragma once

#include "app/CameraPageController.h"
#include "app/CommandRegistry.h"
#include "app/MainWindowUi.h"
#include "app/MediaPaneController.h"
#include "app/MediaTableController.h"
#include "app/MetadataListController.h"
#include "app/PhotoPageController.h"
#include "app/PreferencesController.h"
#include "app/RenameController.h"
#include "app/WatermarkController.h"
#include "app/XmpImportController.h"
#include "core/IKImageItem.h"
#include "library/MediaList.h"
#include "metadata/panes/PaneEditState.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoPlist.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class BatchStatus;
class DefaultsStore;
class Workspace;
struct Notification;
class PRUpdateController;
class MapView;
class MediaDateWindow;
class MediaTableModel;
class PhotoBrowserModel;
namespace photo {
class ThumbnailCache;
}
namespace camera {
class CameraDevice;
class CameraItem;
class DeviceBrowser;
} // namespace camera
class QMediaPlayer;
namespace media {
class Exporter;
}
namespace service {
class MediaService;
}
namespace processing {
class BatchRun;
struct BatchInput;
struct WindowHooks;
} // namespace processing
namespace writers {
class WriteReport;
struct WriterContext;
} // namespace writers
namespace tools {
struct RenameOptions;
struct RenameOutcome;
struct RenameReport;
struct RenameRequest;
struct XmpImportReport;
} // namespace tools
class QAbstractButton;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class TagsFromNameWindow;
class QWidget;

// The application controller: the surface that keeps the program's actions by their names
// (ShowPreferenceSetting, tableViewSelectionDidChange, ReloadMetaDataPlistAction ...) over a
// handful of collaborators, which hold the work and the state:
//   - MainWindowUi: the window's controls by outlet name, filled by the window description;
//   - CommandRegistry: the commands by id, run by the menu and button tables;
//   - MediaPaneController: the detail pane's binding, edit state, player, map and unsaved edits;
//   - PreferencesController: the preferences in force and the preferences window's logic;
//   - BatchStatus: the status line, the running batches' progress and the failure list;
//   - MediaTableController: the media table's model, column widths, sort, selection and removal;
//   - PhotoPageController: the Photos page's photo list, the photo shown, the edit view, and its
//     copies, GPS window, map window and property lists;
//   - CameraPageController: the cameras, the open camera's files and the downloads;
//   - RenameController: the rename window's mode, the rename run and its records;
//   - WatermarkController: the watermark dialogs' colour, read-outs and batches;
//   - XmpImportController: the XMP sidecar import's sheet, run and last folder;
//   - MetadataListController: the metadata list and artwork exports and the list's reload.
// The controller itself keeps the media list, the question about the pane's unsaved edits and
// the start of the processing batches. The picture buttons reach it through notifications, menu
// items and plain controls directly.
//
// Start-up runs init(), awakeFromNib() and applicationDidFinishLaunching() in that order
// (launch() does all three and builds the window in between); tests construct it with their
// own defaults store and workspace and replace the modal parts through `hooks`.
// The preference behind "Add Results to the List": saved copies join the media list.
inline constexpr const char *kAddResultsToListKey = "addResultsToList";

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The answers to "Save changes to clip.mp4?".
    enum class UnsavedAnswer { Save, Discard, Cancel };

    // What the modal and system parts of a command do; the defaults show real dialogs.
    struct Hooks {
        // An alert with message, default button, alternate button and informative text;
        // returns true for the default button.
        std::function<bool(const QString &message, const QString &defaultButton,
                           const QString &alternateButton, const QString &informative)>
            runAlert;
        // A folder chooser as a sheet on `parent`; the chosen path, or empty on Cancel.
        std::function<QString(QWidget *parent)> chooseFolder;
        // Shows a menu at a global position and returns when it closes.
        std::function<void(QMenu *menu, const QPoint &globalPosition)> popMenu;
        // Ends the application.
        std::function<void()> quit;
        // Files chosen in the open panel (files and folders, several).
        std::function<QStringList(QWidget *parent)> choosePaths;
        // The font panel, opened on `initial`; no value when it was cancelled.
        std::function<std::optional<QFont>(QWidget *parent, const QFont &initial)> chooseFont;
        // The colour well's panel; an invalid colour when it was cancelled.
        std::function<QColor(QWidget *parent, const QColor &initial)> chooseColor;
        // The picture chooser of the image watermark (one file); empty on Cancel.
        std::function<QString(QWidget *parent)> choosePicture;
        // A folder to import (the open panel's folder form).
        std::function<QString(QWidget *parent)> chooseImportFolder;
        // The property list an import applies (one file); empty on Cancel. Null shows the
        // open panel.
        std::function<QString(QWidget *parent)> chooseList;
        // The fields "Export Chosen Metadata" writes, out of `keys`; none when cancelled. Null
        // shows the field chooser.
        std::function<std::optional<QStringList>(QWidget *parent, const QStringList &keys)>
            chooseListFields;
        // The reference photo of the several-photo date window (empty: a file dialog).
        std::function<QString(QWidget *parent)> chooseReferencePhoto;
        // Asked before the pane's unsaved edits of the named file would be lost.
        std::function<UnsavedAnswer(const QString &fileName)> askToSaveChanges;
        // The folder of the XMP import ("Choose a xmp folder to open."); empty on Cancel. Null
        // shows the open panel.
        std::function<QString(QWidget *parent)> chooseXmpFolder;
        // Runs a window modally (the GPS window); null runs it with exec().
        std::function<void(QDialog *window)> runModal;
        // Whether shown items get a media player (off in tests without a media back end).
        bool makePlayers = true;
        // Whether the table shows frames of videos (decoded by the FFmpeg module).
        bool videoThumbnails = true;
        // The exporter of the window's commands (saves, removals, video jobs); null uses the
        // media engine's.
        std::shared_ptr<media::Exporter> videoExporter;
    };

    AppDelegate(DefaultsStore &defaults, std::shared_ptr<Workspace> workspace,
                QObject *parent = nullptr);
    ~AppDelegate() override;

    // The one controller, recorded during init().
    static AppDelegate *GetAppDelegater();

    // Class-level helpers, forwarding to the extension lists and size texts.
    static int GetImageType(const QString &extension);
    static int GetDragImageType(const QString &extension);
    static int GetViedoType(const QString &extension);
    static int GetAudioType(const QString &extension);
    static QString size_to_unit(std::uint64_t bytes);
    static std::uint64_t sizeFormString(const QString &text);
    static QString getMediaDuration(int seconds);

    void launch();
    // Quitting: stops the running imports and batches after their current file, interrupts the
    // running exports (their temporary files are removed) and waits for all of them to end.
    // The destructor calls it; calling it again does nothing more.
    void stopBackgroundWork();
    // The status bar's Stop (and Escape while it is shown): the running processing batches
    // start no further item and their exports under way stop; each ends with its outcome.
    void stopRunningBatches();
    void init();
    void loadWindowDescription();
    void awakeFromNib();
    void applicationDidFinishLaunching();
    // The running system's version; false (and 10.0.0, logged) when it cannot tell.
    static bool getSystemVersionMajor(quint32 &major, quint32 &minor, quint32 &bugFix);

    Hooks hooks;
    DefaultsStore &defaults() const { return defaults_; }
    Workspace &workspace() const { return *workspace_; }
    std::shared_ptr<Workspace> workspacePointer() const { return workspace_; }
    // The service the window's commands run through: the storage location, the exporter, the
    // workspace, "Replace earlier results" and the folder-import mirror as they are now.
    service::MediaService mediaService() const;

    // Preferences window.
    void ShowPreferenceSetting();
    void ChangeStoreLocation();
    void ResetPreferenceSetting();
    void CancelPreferenceSetting();
    // Says in the status line where results go, or why the storage location cannot take them.
    void showStorageState();
    // Whether results whose name is taken get a free name (the "Replace earlier results"
    // preference is off).
    bool keepsEarlierResults() const;
    // The preferences in force (storage location, font, colour, date stamp position and format).
    PreferencesController &preferences() { return preferences_; }
    const PreferencesController &preferences() const { return preferences_; }
    const QString &storageLocation() const { return preferences_.storageLocation(); }
    // The font panel of the text watermark and date stamp font, and its answer: the name and
    // the whole point size become the current font, are shown and are stored together.
    void ShowFontPanelAction();
    void changeFont(const QFont &font);
    void changeColor(const QColor &colour);

    // Window and application.
    void CloseTheMainWindow();
    bool windowShouldClose();
    void ClickAbout();
    void CLICkProductGuide();
    void CLICkSupport();
    // The update check, on demand only (AppDelegateUpdate.cpp).
    void CheckforUpdateAction();
    static QUrl supportMailUrl(const QString &address, const QString &subject, const QString &body);
    void startProgreess();
    void endProgress();

    // Notification handlers.
    void MybuttonMouseDownHandle(const Notification &note);
    void PRbuttonMouseEnteredHandle(const Notification &note);
    void PRbuttonMouseExitedHandle(const Notification &note);
    void MyClosebuttonMouseDownHandle(const Notification &note);
    void PRDragOperationImageNoteHandle(const Notification &note);
    void PRDragOperationMediaNoteHandle(const Notification &note);
    void NSDragOperationImageViewNoteHandle(const Notification &note);

    // Commands by the names the program gives them. A menu item or a button runs one through
    // runCommand(); a command that this build does not have yet says so in the status line.
    using Command = CommandRegistry::Command;
    void registerCommand(const QString &name, Command command);
    bool hasCommand(const QString &name) const;
    void runCommand(const QString &name, QAction *sender = nullptr);
    void showStatus(const QString &text);
    // The status line's outcomes and failure list.
    BatchStatus *batchStatus() const { return batchStatus_; }
    // Imports files and folders as a drop on the media table would.
    void importPaths(const QStringList &paths);
    // Whether the pane holds edits not saved yet.
    bool paneHasEdits() const;
    // Asks "Save changes to clip.mp4?" when the pane holds unsaved edits (Save saves them into
    // the files they were made for and waits for the copies); Discard when there are none.
    UnsavedAnswer askAboutUnsavedEdits();
    // Saves the pane's edits into the given rows' files; the report, or null when none routed.
    std::shared_ptr<writers::WriteReport> saveEdits(const QList<int> &rows, bool wait = false);
    // Shows the copy the last save of the shown file made.
    void revealLastSavedCopy();

    // The media table (AppDelegateMedia.cpp).
    QList<int> selectedRows() const;
    void tableViewDidClickTableColumn(int column);
    void tableViewSelectionDidChange();
    void RemoveMediaFileAction();
    void ShowVideoViewWithItem(const IKImageItem &item);
    void ShowAudioViewWithItem(const IKImageItem &item);
    // The edit-begin rule of the panes' fields: records the group's flag; always allows.
    bool textShouldBeginEditing(QLineEdit *control);
    void showMapPreview(double latitude, double longitude);
    // The local photo browser (AppDelegatePhotos.cpp).
    void OpenComputerFoldertoImportAction();
    // Appends a record per path to the photo list: kind "Movie" for videos, "Image" otherwise.
    void addLocalPhotos(const QStringList &paths);
    void ClearLeftPhotos();
    void ClearSelectedLeftPhotos();
    QList<int> selectedPhotoRows() const;
    void imageBrowserSelectionDidChange();
    void imageBrowserCellWasDoubleClickedAtIndex(int index);
    void StartEditViewAction();
    void HideEditViewAction();
    // Stamps the selected photos with their dates into the storage location.
    void AddDateOnPhotoAction();
    // Copies of the selected photos without metadata, and the GPS window
    // (AppDelegatePhotoWrites.cpp).
    void stripSelectedPhotos(const QString &action);
    void EditeGPSExifDataPhoto();
    void AddGPSExifDataPhoto();
    void PreviewCurrentGPSInMap();
    void ClickCancleSaveGPSAction();
    void ClickSaveChangeGPSAction();
    void ShowMapAction();
    // Cameras (AppDelegateCamera.cpp): the device view switch, the device browser's and the
    // camera's events, and the camera browser's commands.
    void ChangeToImportComputerPhoto();
    void ChangeToImportiOSDevicePhoto();
    void deviceBrowserDidAddDevice(camera::CameraDevice *device, bool moreComing);
    void deviceBrowserDidRemoveDevice(camera::CameraDevice *device, bool moreGoing);
    void cameraDeviceDidAddItem(camera::CameraItem *item);
    void OpenDeviceAction();
    void DownloadPhotoAction();
    void DownloadImportEditePhotoAction();
    void didDownloadFile(camera::CameraItem *item, const QString &path, const QString &error);
    void DeletePhotoAction();
    void ViewExifData();
    QList<int> selectedCameraRows() const;
    // The photo tools in camera mode: each selected camera file is downloaded into a private
    // temporary folder and `write` makes the result from that copy (its output path, or false
    // with the reason); the outcome is shown once the last download has been handled.
    using DeviceWrite = CameraPageController::DeviceWrite;
    void processCameraSelection(int kind, DeviceWrite write);
    // `path`, or a free name beside it when an earlier item of the running camera command already
    // wrote there (same-named photos of two camera folders).
    QString cameraOutputFor(const QString &path) const;
    // The player of the item shown (video or audio pane), if any.
    QMediaPlayer *currentPlayer() const { return mediaPane_.player(); }

    // The metadata list and artwork exports and the reload (AppDelegateMetadataExport.cpp). The
    // reload asks for a list and writes each selected file that has an entry through the reload
    // writer of its kind.
    void ReloadMetaDataPlistAction();
    // The list chooser's end: return code 1 with the chosen path.
    void openPanelDidEnd16(int returnCode, const QStringList &paths);
    void ReloadMp3MetadateItem(const IKImageItem &item, const QVariant &entry,
                               const writers::WriterContext &context);
    void ReloadChangedFlaCAuidoExifItem(const IKImageItem &item, const QVariant &entry,
                                        const writers::WriterContext &context);
    void ReloadChangedAuidoExifDateItem(const IKImageItem &item, const QVariant &entry,
                                        const writers::WriterContext &context);
    void ReloadChangedVideoExifDateAction(const IKImageItem &item, const QVariant &entry,
                                          const writers::WriterContext &context);

    // The rename window (AppDelegateRename.cpp). The window always opens in custom-text mode.
    void ShowRenameWindowAction();
    void ClickRenamewithCustomtextAction();
    void ClickRenamewithMetadataAction();
    void KeepExistingFileNameAction();
    void InsertPhotoTagsFileNameAction();
    void CloseRenameWindowAction();
    void SaveChangesRenameWindowAction();
    // Runs on the rename worker: renames the snapshot's files and hands every result to the
    // main thread.
    void ReNameLocalphotowithFileThreader(const tools::RenameRequest &request,
                                          const std::atomic_bool &cancel);
    // Main thread, after each file: the record follows its file; the table is refreshed.
    void RefreshRenamePhotoProcessToMainThread(const tools::RenameOutcome &outcome);
    // Main thread, once at the end of a run.
    void RenamePhotoFinishedHanderToMainThread(const tools::RenameReport &report);
    // The rename window's settings as they stand.
    tools::RenameOptions renameOptions() const;
    bool isRenaming() const { return renamer_.isRunning(); }

    // The XMP sidecar import (AppDelegateXmp.cpp): the sheet, the folder chooser, the run on
    // its worker and its end on the main thread.
    void WriteXMPMetadataToPhotosAction();
    void CanelXMPMetadataToPhotosAction();
    void BatchWriteXMPFileToVideoAction();
    // The folder chooser's end: return code 1 with the chosen paths starts a run.
    void openPanelDidEnd9(int returnCode, const QStringList &paths);
    void BatchScanXmpPhotosItemToMainThread(const tools::XmpImportReport &report);
    bool isImportingXmp() const { return xmp_.isRunning(); }

    // The watermark dialogs' actions (AppDelegateWatermarks.cpp).
    void ClickShowAddWaterMarktoVideoFileAction();
    void CancelAddTextWaterMarktoVideoFileAction();
    void AddTextWaterMarktoVideoFileAction();
    void moveSliderOpacityFileAction();
    void ClickShowImageWaterMarktoVideoFileAction();
    void OpenPhototoAddWaterMarkAction();
    // The picture chooser's end: return code 1 with the chosen paths.
    void openPanelDidEndwateMark(int returnCode, const QStringList &paths);
    void moveImageSliderOpacityFileAction();
    void CancelImgWaterMarktoVideoFileAction();
    void AddImageWaterMarktoVideoFileAction();
    // Makes the window hooks of a batch on the main thread and runs the action over the media
    // list's selected rows.
    void startBatch(const std::function<std::shared_ptr<processing::BatchRun>(
                        const service::MediaService &, const QList<IKImageItemPtr> &,
                        const QList<int> &, const processing::WindowHooks &)> &action,
                    const QString &work = QString());

    // ---- The collaborators and the state, read by the window's helpers and by tests ----
    // The media list and its folder-import mirror and mode (kept by the list itself), and the
    // table's model over it.
    MediaList &mediaList() { return localPhotoItemArray; }
    const MediaList &mediaList() const { return localPhotoItemArray; }
    bool bImportLocalFolder() const { return localPhotoItemArray.folderImported(); }
    const QString &bImportLocalPath() const { return localPhotoItemArray.importParent(); }
    bool blocalMode() const { return localPhotoItemArray.localMode(); }
    MediaTableModel *mediaTableModel() const { return mediaTable_.model(); }
    MediaTableController &mediaTableController() { return mediaTable_; }
    // The window that fills fields from file names, once it was opened.
    TagsFromNameWindow *tagsFromNameWindow() const { return tagsFromNameWindow_; }
    // The media page's detail pane: its edit state, the item shown and its player.
    MediaPaneController &mediaPane() { return mediaPane_; }
    const MediaPaneController &mediaPane() const { return mediaPane_; }
    // The Photos page: the photo list, the selected photo's path, name and fields as shown,
    // the remembered latitude of the GPS editor, whether the photo's map is shown, and the
    // folder of the last XMP import.
    const PhotoPageController &photoPage() const { return photoPage_; }
    const QList<IKImageItemPtr> &photoItems() const { return photoPage_.items(); }
    const QString &chosenPhotoPath() const { return photoPage_.chosenPath(); }
    const QString &chosenPhotoName() const { return photoPage_.chosenName(); }
    const photo::PhotoFields &photoFields() const { return photoPage_.fields(); }
    const QString &rememberedGpsLatitude() const {
        return photoPage_.rememberedFields().gpsLatitude;
    }
    bool showsMapPreview() const { return photoPage_.showsMapPreview(); }
    const QString &xmpFolder() const { return xmp_.folder(); }
    // The map window of "Show on Map" and its map (made on first use).
    QDialog *mapPreviewWindow() const { return photoPage_.mapWindow(); }
    MapView *mapPreviewView() const { return photoPage_.mapWindowView(); }
    // Cameras: the connected ones, the one open, its files and their model.
    const CameraPageController &cameraPage() const { return cameraPage_; }
    const QList<camera::CameraDevice *> &cameras() const { return cameraPage_.cameras(); }
    camera::CameraDevice *currentCamera() const { return cameraPage_.currentCamera(); }
    const QList<IKImageItemPtr> &cameraItems() const { return cameraPage_.items(); }
    PhotoBrowserModel *cameraListModel() const { return cameraPage_.model(); }
    // The window's controls by outlet name, as the window description built them.
    const MainWindowUi &ui() const { return ui_; }
    // The photo browser's model and its thumbnails, the update window's controller (made on
    // the first check), the media list's date window (made on first use), the rename window's
    // mode and the text watermark's colour.
    PhotoBrowserModel *photoListModel() const { return photoPage_.model(); }
    photo::ThumbnailCache *thumbnails() const { return photoPage_.thumbnails(); }
    PRUpdateController *updateWindow() const { return updateController; }
    MediaDateWindow *mediaDatesWindow() const { return mediaDateWindow; }
    bool renamesWithCustomText() const { return renamer_.usesCustomText(); }
    QColor textWatermarkColour() const { return watermarks_.textColour(); }

private:
    // ---- State set up at start ----
    // The media list and its folder-import mirror and mode (kept by the list itself).
    MediaList localPhotoItemArray;
    quint32 macOsVer = 0;
    // The title bar takes the older plain pictures only on a system of the 10.9 generation or
    // older, or one whose version cannot be read.
    bool bOldTitleBar = false;

    PRUpdateController *updateController = nullptr; // made on the first check
    // The media list's several-files date window (AppDelegateDates.cpp).
    MediaDateWindow *mediaDateWindow = nullptr;
    TagsFromNameWindow *tagsFromNameWindow_ = nullptr; // a child of the main window
    void showTagsFromNameWindow();
    // The same window over the Photos page's selection, writing through the photo editors.
    void showPhotoTagsFromNameWindow();
    MainWindowUi ui_;
    PreferencesController preferences_;
    // The storage location in force, by the name the commands use.
    const QString &storagelocation = preferences_.storageLocation();
    MediaPaneController mediaPane_{ui_, localPhotoItemArray};
    // The detail panes' edit state; the program's names below refer into it.
    panes::PaneEditState &editState = mediaPane_.editState();
    bool &basicInfoChange = editState.basicInfoChange;
    bool &cameraInfoChange = editState.cameraInfoChange;
    bool &gpsInfoChange = editState.gpsInfoChange;
    QPointF &currentCoords = editState.currentCoords;
    QString &oldTitleStr = editState.oldTitleStr;
    QString &oldMovieTitle = editState.oldMovieTitle;
    // The media table: its model, sort and selection.
    MediaTableController mediaTable_{*this, localPhotoItemArray, mediaPane_};
    // The Photos page's computer side: the photo list, the photo shown, the edit view.
    PhotoPageController photoPage_{*this};
    // The Photos page's camera side: the cameras, their files and the downloads.
    CameraPageController cameraPage_{*this, photoPage_};
    // The rename window's mode and the rename run.
    RenameController renamer_{*this};
    // The watermark dialogs' colour and their batches' settings.
    WatermarkController watermarks_{*this};
    // The XMP sidecar import's run and the folder of the last sidecar read.
    XmpImportController xmp_{*this};
    // The metadata list and artwork exports and the reload.
    MetadataListController metadataLists_{*this};

    void subscribeToNotifications();
    void connectOutlets();
    void connectWatermarkDialogs();
    void fillPopUpButtons();
    void titleMediaColumns();
    void buildMenus();
    void refreshMenuAvailability();
    void registerBuiltInCommands();
    void popMenu(QMenu *menu, QAbstractButton *under, int down, int right);

    // The pane's unsaved edits (AppDelegateEdits.cpp).
    void rememberShownPane();
    void registerMediaCommands();
    void registerPhotoCommands();
    void registerPhotoWriteCommands();
    // The property-list exports and imports of the Photos page (AppDelegatePhotoLists.cpp).
    void registerPhotoListCommands();
    // The media list's metadata list and artwork commands (AppDelegateMetadataExport.cpp).
    void registerMetadataExportCommands();
    QList<IKImageItemPtr> selectedItems() const;
    void exportArtworkOf(const QList<IKImageItemPtr> &items);
    void exportMetadataListOf(const QList<IKImageItemPtr> &items,
                              const std::optional<QStringList> &fields);
    void registerCameraCommands();

    void registerXmpCommands();

    void registerRenameCommands();
    // The media list's date commands and copies (AppDelegateDates.cpp).
    void registerDateCommands();

    void followBatch(const std::shared_ptr<processing::BatchRun> &run);
    void registerWatermarkCommands();

    BatchStatus *batchStatus_ = nullptr;
    DefaultsStore &defaults_;
    std::shared_ptr<Workspace> workspace_;
    CommandRegistry commands_;
};
