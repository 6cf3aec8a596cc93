#pragma once

#include "app/RenameWorker.h"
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
class PRButton;
class PRUpdateController;
class PRClosedButton;
class PRCustomeWindow;
class PRDragTableView;
class PRArtworkImageView;
class PRImageView;
class NSDragImageBrowserView;
class PSHeadTableCell;
class MapView;
class MediaDateWindow;
class GpsWindow;
class QDialog;
class PlayerBar;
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
class QPropertyAnimation;
class QStandardItemModel;
class QTreeView;
class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;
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
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSlider;
class QPushButton;
class QStackedWidget;
class QWidget;

// The application controller: the one object that owns the main window and its panels as
// outlets, the media list, the detail panes' remembered values and change flags, and the
// preferences in force. Its actions gather their inputs and call the feature modules; the
// picture buttons reach it through notifications, menu items and plain controls directly.
//
// Start-up runs init(), awakeFromNib() and applicationDidFinishLaunching() in that order
// (launch() does all three and builds the window in between); tests construct it with their
// own defaults store and workspace and replace the modal parts through `hooks`.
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
    using Command = std::function<void(QAction *sender)>;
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
    // Stamps the selected photos with their dates into the storage location
    // (AppDelegateDateStamp.cpp).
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
    GpsWindow *changeGPSWindow = nullptr;
    QDialog *mapWindow = nullptr;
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
    using DeviceWrite = std::function<bool(const QString &copy, const QString &cameraFileName,
                                           QString *output, QString *error)>;
    void processCameraSelection(int kind, DeviceWrite write);
    // `path`, or a free name beside it when an earlier item of the running camera command already
    // wrote there (same-named photos of two camera folders).
    QString cameraOutputFor(const QString &path) const;
    camera::DeviceBrowser *deviceBrowser = nullptr;
    camera::CameraDevice *currentDevice = nullptr;
    PhotoBrowserModel *cameraPhotoModel = nullptr;
    QLabel *deviceNamelab = nullptr;
    MapView *currentMapView = nullptr;
    // The player of the item shown (video or audio pane), if any.
    QMediaPlayer *currentPlayer() const { return player_; }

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
    bool isRenaming() const { return renameWorker_.isRunning(); }

    // The XMP sidecar import (AppDelegateXmp.cpp): the sheet, the folder chooser, the run on
    // its worker and its end on the main thread.
    void WriteXMPMetadataToPhotosAction();
    void CanelXMPMetadataToPhotosAction();
    void BatchWriteXMPFileToVideoAction();
    // The folder chooser's end: return code 1 with the chosen paths starts a run.
    void openPanelDidEnd9(int returnCode, const QStringList &paths);
    void BatchScanXmpPhotosItemToMainThread(const tools::XmpImportReport &report);
    bool isImportingXmp() const { return xmpWorker_.isRunning(); }

    // ---- State set up at start ----
    QString storagelocation;
    QString currentFontname;
    int currentFontSize = 0;
    QColor currentFontColor = Qt::white;
    QVariantMap currentExifDictionary;
    QString currentChooseFilePath;
    QString currentFileName;
    // The detail panes' edit state; the program's names below refer into it.
    panes::PaneEditState editState;
    bool &basicInfoChange = editState.basicInfoChange;
    bool &cameraInfoChange = editState.cameraInfoChange;
    bool &gpsInfoChange = editState.gpsInfoChange;
    QPointF &currentCoords = editState.currentCoords;
    QString &oldTitleStr = editState.oldTitleStr;
    QString &oldMovieTitle = editState.oldMovieTitle;
    // Remembered values of the photo editors.
    QString oldCameraMakeStr, oldCameraModeStr, oldCameraDateStr, oldGpsDateStr, oldGpsTimeStr,
        oldGpsAitStr, oldGpsLatiStr, oldGpsLongtStr;
    QString writeXmplocation;
    // The photo list the local browser shows (photos and movies taken from the computer), and
    // the selected photo's detail fields as shown: the remembered values of the photo editors.
    QList<IKImageItemPtr> localPhotoItems;
    photo::PhotoFields shownPhotoFields;
    bool bMapPreview = false;
    // The media list and its folder-import mirror and mode (kept by the list itself).
    MediaList localPhotoItemArray;
    bool bImportLocalFolder() const { return localPhotoItemArray.bImportLocalFolder(); }
    const QString &bImportLocalPath() const { return localPhotoItemArray.bImportLocalPath(); }
    bool blocalMode() const { return localPhotoItemArray.blocalMode(); }
    // The table's model, refilled from the media list.
    MediaTableModel *mediaController = nullptr;
    // One direction flag per column, flipped by each header click.
    bool sortFlags[7] = {};
    QList<camera::CameraDevice *> mCameras;
    QByteArray theImageData;
    QList<std::shared_ptr<IKImageItem>> cameItemArray;
    bool bNeedViewExif = false;
    bool bDownloadandimportToEdit = false;
    bool bAddGPS = false;
    quint32 macOsVer = 0;
    // The title bar takes the older plain pictures only on a system of the 10.9 generation or
    // older, or one whose version cannot be read.
    bool bOldTitleBar = false;
    // Whether the storage location was first set up by this start (first start).
    bool firstStart = false;

    // ---- Outlets: main window ----
    std::unique_ptr<PRCustomeWindow> mainWindow;
    QMenuBar *mainMenuBar = nullptr;
    PRClosedButton *closedButton = nullptr;
    PRButton *minButton = nullptr;
    PRButton *maxButton = nullptr;
    QLabel *windowTitlelab = nullptr;
    PRImageView *deviceWindowImageView = nullptr;
    PRImageView *devicebottomWindowImageView = nullptr;
    PRImageView *hasDeviceImageView = nullptr;
    PRImageView *localPhotoViewImageView = nullptr;
    PRImageView *mediaGroudImageview = nullptr;
    PRImageView *editImageView = nullptr;
    PRImageView *writeXmpImgView = nullptr;
    PRImageView *addWaterMarkImgView = nullptr;
    PRImageView *addImgWaterMarkImgView = nullptr;
    QStackedWidget *modeStack = nullptr;
    QPushButton *mediaModeBtn = nullptr;
    QPushButton *photoModeBtn = nullptr;
    QWidget *videoToolGroup = nullptr;
    QWidget *leftContentView = nullptr;
    QWidget *leftTipView = nullptr;
    QWidget *leftphotoScrView = nullptr;
    QWidget *leftTipCameraImageView = nullptr;
    PRDragTableView *dragtableView = nullptr;
    PSHeadTableCell *mediaHeader = nullptr;
    QWidget *mediaContentView = nullptr;
    QWidget *mediaEmptyView = nullptr;
    QWidget *paneActionsView = nullptr;
    QWidget *videoContentView = nullptr;
    QWidget *audioContentView = nullptr;
    MapView *mediaMapView = nullptr;
    // The detail panes' text fields and labels by outlet ("mediaTitle", "audioFileNamelab").
    QHash<QString, QLineEdit *> fieldOutlets;
    QHash<QString, QLabel *> labelOutlets;
    PRArtworkImageView *mediaImageView = nullptr;
    PRArtworkImageView *audioArtImageView = nullptr;
    QWidget *theplayerView = nullptr;
    QWidget *audioPlayerView = nullptr;
    PlayerBar *videoPlayerBar = nullptr;
    PlayerBar *audioPlayerBar = nullptr;
    QWidget *localphotoView = nullptr;
    QWidget *editView = nullptr;
    MapView *currentlocalMapView = nullptr;
    PhotoBrowserModel *localPhotoModel = nullptr;
    photo::ThumbnailCache *photoThumbnails = nullptr;
    // The property outline and its content (Key and Value columns).
    QTreeView *localOutlineView = nullptr;
    QStandardItemModel *localTreeController = nullptr;
    // The selected photo's picture, and the photo detail fields by outlet ("photoNamelab",
    // "titlelab" ...; the photo page's own, apart from the audio pane's of the same names).
    QLabel *localPhotoImageView = nullptr;
    QHash<QString, QLineEdit *> photoFieldOutlets;
    QPropertyAnimation *editViewSlide = nullptr;
    NSDragImageBrowserView *imageBrowserView = nullptr;
    NSDragImageBrowserView *localImageBrowserView = nullptr;
    QProgressBar *taskProgressor = nullptr;
    QProgressBar *previewProgressor = nullptr;
    QProgressBar *camerataskProgressor = nullptr;
    QProgressBar *writeXmpProcesser = nullptr;
    // The XMP import sheet, and the line in it that shows writeXmplocation.
    QWidget *writeXmpWindow = nullptr;
    QLabel *writeXmpLocationLabel = nullptr;
    QProgressBar *applyVideoProcesser = nullptr;
    // Beside the batch progress: shown and enabled while a processing batch runs.
    QPushButton *stopBatchButton = nullptr;
    QLabel *statuslab = nullptr;
    // Over the pane's buttons: how many files an edit goes into, and where the last save of the
    // shown file went.
    QLabel *selectionNote = nullptr;
    QLabel *savedToLabel = nullptr;
    QPushButton *removeMetadataBtn = nullptr;
    QWidget *dateCustomView = nullptr;
    QWidget *dateChoosePhotoBtn = nullptr;
    QWidget *dateImageview = nullptr;
    QAction *changtoiOSmodemenu = nullptr;

    // Picture buttons.
    PRButton *opendeviceBtn = nullptr, *deletePhotoBtn = nullptr, *downloadPhotoBtn = nullptr,
             *importEditPhotoBtn = nullptr, *viewExifBtn = nullptr, *removeExifBtn = nullptr,
             *importPhotobtn = nullptr, *remoMetaDataLocalBtn = nullptr, *extractMetaBtn = nullptr,
             *convertAndCompressBtn = nullptr, *SaveMediaChangesBtn = nullptr,
             *editMetaDataLocalBtn = nullptr, *importandExportBtn = nullptr,
             *cameraphotoBtn = nullptr, *localphotoBtn = nullptr, *editBackBtn = nullptr,
             *editTemplateBtn = nullptr, *editApplyBtn = nullptr, *starteditBtn = nullptr,
             *localeditexifBtn = nullptr, *changePhotoDateBtn = nullptr,
             *changeMutiPhotoDateBtn = nullptr, *writeXmpBtn = nullptr, *CancelXmpBtn = nullptr,
             *videoRenameBtn = nullptr, *videoCompressBtn = nullptr, *videoConvertBtn = nullptr,
             *videoWaterMarkBtn = nullptr, *videoExtractBtn = nullptr, *videoEditBtn = nullptr,
             *addImgWaterMarkBtn = nullptr;

    // Menus popped under their buttons.
    QMenu *videoCompressMenu = nullptr, *VideoConvertMenu = nullptr, *videoWaterMarkMenu = nullptr,
          *videoExtractMenu = nullptr, *videoEditMenu = nullptr, *extractMetaMenu = nullptr,
          *convertAndCompressMenu = nullptr, *importandExportMenu = nullptr,
          *editExifMenu = nullptr, *removeExifMenu = nullptr, *importPhotoMenu = nullptr,
          *changePhotoDateMenu = nullptr, *changeMutiPhotoDateMenu = nullptr;

    // ---- Outlets: preferences, about and the panels ----
    std::unique_ptr<QDialog> preferenceWindow;
    QLabel *storePathlab = nullptr;
    QLabel *showFontlab = nullptr;
    QPushButton *colorwell = nullptr;
    QComboBox *postionBtn = nullptr;
    QComboBox *dateFormatBtn = nullptr;
    QCheckBox *replaceEarlierResultsBtn = nullptr;
    std::unique_ptr<QDialog> aboutWindow;
    PRUpdateController *updateController = nullptr; // made on the first check
    std::unique_ptr<QDialog> renameWindow;
    QAbstractButton *customerFileNameBtn = nullptr, *metaFileNameBtn = nullptr,
                    *keepFileNameBtn = nullptr, *replaceInvaidStrBtn = nullptr,
                    *seqNumBtn = nullptr;
    QComboBox *renameDateFormatBtn = nullptr;
    QComboBox *tagpostionButton = nullptr;
    QComboBox *addTagsButton = nullptr;
    QAbstractButton *keepCurrentFileNameBtn = nullptr, *checkStartNumber = nullptr;
    QLineEdit *customNamelab = nullptr, *filenameFormatstrlab = nullptr;
    // 1 in custom-text mode, 0 in metadata mode.
    bool useCustomName = true;
    std::unique_ptr<QDialog> dateChangeWindow;
    // The media list's several-files date window (AppDelegateDates.cpp).
    MediaDateWindow *mediaDateWindow = nullptr;
    QAbstractButton *AddTimeBtn = nullptr, *RemoveTimeBtn = nullptr;
    QComboBox *AddDateUnitBtn = nullptr;
    std::unique_ptr<QWidget> addWaterMarkWindow;
    std::unique_ptr<QWidget> addImgWaterMarkWindow;
    // The watermark dialogs' fields (AppDelegateWatermarks.cpp).
    QLineEdit *addWaterTextFiedllab = nullptr;
    QLabel *addWaterMarkFontlab = nullptr;
    QPushButton *addWaterMarkColorwell = nullptr;
    QColor addWaterMarkColor = Qt::white; // the colour well's colour
    QLineEdit *addWaterMarkPositionXlab = nullptr, *addWaterMarkPositionYlab = nullptr;
    QSlider *addWaterMarkSlider = nullptr;
    QLabel *addWaterMarkSliderlab = nullptr;
    QLineEdit *addImgWaterMarkPathlab = nullptr, *addImgWaterMarkWidthlab = nullptr,
              *addImgWaterMarkLongthlab = nullptr, *addImgWaterMarkPositionXlab = nullptr,
              *addImgWaterMarkPositionYlab = nullptr;
    QSlider *addImgWaterMarkSlider = nullptr;
    QLabel *addImgWaterMarkSliderlab = nullptr;

    // The watermark dialogs' actions.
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

private:
    void subscribeToNotifications();
    void fillPopUpButtons();
    void titleMediaColumns();
    void setUpStorageLocation();
    void setUpFont();
    void setUpPopUpSelections();
    void buildMenus();
    void refreshMenuAvailability();
    void registerBuiltInCommands();
    void popMenu(QMenu *menu, QAbstractButton *under, int down, int right);
    void showFontLabel();

    void bindMediaTable();
    void setUpKeyboardOrder();
    static QString importSummary(const MediaList::ImportCounts &counts, qsizetype listed);
    // With no row selected the pane shows its empty view and the item commands are off.
    void showEmptyPane();
    void updateSelectionActions();

    // The pane's unsaved edits (AppDelegateEdits.cpp).
    QStringList shownOutlets() const;
    void rememberShownPane();
    void refreshEditedMark();
    void showSelectionState(const QList<int> &rows, bool video);
    void showWhereSaved(const struct CommandOutcome &outcome);
    QHash<QString, QString> shownTexts_;
    qint64 shownArtworkKey_ = 0;
    QList<int> shownRows_;
    QString lastSavedCopy_;
    bool restoringSelection_ = false;
    void mediaListChanged();
    void showPaneFields(bool video);
    void attachPlayer(const IKImageItem &item, bool video);
    void registerMediaCommands();
    void registerPhotoCommands();
    void registerPhotoWriteCommands();
    // The property-list exports and imports of the Photos page (AppDelegatePhotoLists.cpp).
    void registerPhotoListCommands();
    QStringList selectedPhotoPaths() const;
    void showListExport(const photo::ListExport &result);
    void exportPhotoList(photo::ListGroup group);
    void importPhotoList(std::optional<photo::ListGroup> group);
    void openGpsWindow(bool editing);
    // The media list's metadata list and artwork commands (AppDelegateMetadataExport.cpp).
    void registerMetadataExportCommands();
    QList<IKImageItemPtr> selectedItems() const;
    void exportArtworkOf(const QList<IKImageItemPtr> &items);
    void exportMetadataListOf(const QList<IKImageItemPtr> &items,
                              const std::optional<QStringList> &fields);
    void bindPhotoBrowser();
    void registerCameraCommands();
    void bindCameraBrowser();
    // The downloads of one camera command: what is still to come and what arrived.
    enum class DownloadPurpose { Keep, Edit, ViewProperties, Process };
    void startDownloads(DownloadPurpose purpose, bool stopAtMovie, const QString &folder = {});
    DeviceWrite deviceWrite_;
    int deviceOutcomeKind_ = 0;
    std::shared_ptr<class QTemporaryDir> deviceScratch_;
    void finishDownloads();
    DownloadPurpose downloadPurpose_ = DownloadPurpose::Keep;
    int downloadsPending_ = 0;
    int downloadsAsked_ = 0;
    QStringList downloadOutputs_, downloadSources_;
    QList<std::pair<QString, QString>> downloadFailures_; // camera path, reason
    void showLocalPhoto(const IKImageItemPtr &item, bool fillFields);
    void showPhotoMap(const std::optional<QPointF> &position);

    void registerXmpCommands();
    RenameWorker xmpWorker_;

    void registerRenameCommands();
    // The media list's date commands and copies (AppDelegateDates.cpp).
    void registerDateCommands();
    void showRenamePreview();
    RenameWorker renameWorker_;
    // The records of the running rename, by their place in its snapshot.
    QList<std::weak_ptr<IKImageItem>> renameRecords_;
    int renameDone_ = 0;

    void followBatch(const std::shared_ptr<processing::BatchRun> &run);
    // Makes the window hooks of a batch on the main thread and runs the action over the media
    // list's selected rows.
    void startBatch(const std::function<std::shared_ptr<processing::BatchRun>(
                        const service::MediaService &, const QList<IKImageItemPtr> &,
                        const QList<int> &, const processing::WindowHooks &)> &action);
    void registerWatermarkCommands();
    std::vector<std::shared_ptr<processing::BatchRun>> runningBatches_;
    class QTimer *batchTimer_ = nullptr;

    BatchStatus *batchStatus_ = nullptr;
    QMediaPlayer *player_ = nullptr;
    QAudioOutput *audioOutput_ = nullptr;
    QVideoWidget *videoWidget_ = nullptr;
    IKImageItemPtr shownItem_;
    bool fillingPane_ = false;
    DefaultsStore &defaults_;
    std::shared_ptr<Workspace> workspace_;
    std::map<QString, Command> commands_;
};
