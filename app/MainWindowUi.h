#pragma once

#include <QHash>
#include <QString>

#include <memory>

class PRButton;
class PRClosedButton;
class PRCustomeWindow;
class PRDragTableView;
class PRArtworkImageView;
class PRImageView;
class NSDragImageBrowserView;
class PSHeadTableCell;
class MapView;
class PlayerBar;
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
class QPushButton;
class QSlider;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class QWidget;

// The main window, its panels and their controls by outlet name, as the window description
// builds them (MainWindowBuilder.h). The struct owns the top-level windows; every other control
// belongs to its window. Nothing here behaves: the controller connects the controls to its
// actions and reads and fills them.
struct MainWindowUi {
    MainWindowUi();
    ~MainWindowUi();
    MainWindowUi(const MainWindowUi &) = delete;
    MainWindowUi &operator=(const MainWindowUi &) = delete;

    // ---- Main window ----
    QLabel *deviceNamelab = nullptr;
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
    // Over the media table: shows only the rows whose name, title, artist, album or place
    // matches what is typed.
    QLineEdit *mediaSearchField = nullptr;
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
    // The property outline and its content (Key and Value columns).
    QTreeView *localOutlineView = nullptr;
    QStandardItemModel *localTreeController = nullptr;
    // The selected photo's picture, and the photo detail fields by outlet ("photoNamelab",
    // "titlelab" ...; the photo page's own, apart from the audio pane's of the same names).
    QLabel *localPhotoImageView = nullptr;
    QHash<QString, QLineEdit *> photoFieldOutlets;
    // The file's facts ("photoNamelab", "photoCreateDatelab", "photoFileSizelab",
    // "photoImageSizelab"), shown as text, and the note of how many photos are selected.
    QHash<QString, QLabel *> photoFactOutlets;
    QLabel *photoSelectionlab = nullptr;
    // The Photos page's tools, shown in the tool bar while that page is up.
    QWidget *photoToolGroup = nullptr;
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

    // ---- Preferences, about and the panels ----
    std::unique_ptr<QDialog> preferenceWindow;
    QLabel *storePathlab = nullptr;
    QLabel *showFontlab = nullptr;
    QPushButton *colorwell = nullptr;
    QComboBox *postionBtn = nullptr;
    QComboBox *dateFormatBtn = nullptr;
    QCheckBox *replaceEarlierResultsBtn = nullptr;
    // The preferences window's buttons: the storage folder's "Change…", the font chooser, OK
    // and Cancel.
    QPushButton *storeLocationButton = nullptr, *fontButton = nullptr,
                *preferencesOkButton = nullptr, *preferencesCancelButton = nullptr;
    std::unique_ptr<QDialog> aboutWindow;
    std::unique_ptr<QDialog> renameWindow;
    QAbstractButton *customerFileNameBtn = nullptr, *metaFileNameBtn = nullptr,
                    *keepFileNameBtn = nullptr, *replaceInvaidStrBtn = nullptr,
                    *seqNumBtn = nullptr;
    QComboBox *renameDateFormatBtn = nullptr;
    QComboBox *tagpostionButton = nullptr;
    QComboBox *addTagsButton = nullptr;
    QAbstractButton *keepCurrentFileNameBtn = nullptr, *checkStartNumber = nullptr;
    QLineEdit *customNamelab = nullptr, *filenameFormatstrlab = nullptr;
    QPushButton *renameCancelButton = nullptr, *renameButton = nullptr;
    std::unique_ptr<QDialog> dateChangeWindow;
    QAbstractButton *AddTimeBtn = nullptr, *RemoveTimeBtn = nullptr;
    QComboBox *AddDateUnitBtn = nullptr;
    std::unique_ptr<QWidget> addWaterMarkWindow;
    std::unique_ptr<QWidget> addImgWaterMarkWindow;
    // The watermark dialogs' fields (AppDelegateWatermarks.cpp).
    QLineEdit *addWaterTextFiedllab = nullptr;
    QLabel *addWaterMarkFontlab = nullptr;
    QPushButton *addWaterMarkColorwell = nullptr;
    QLineEdit *addWaterMarkPositionXlab = nullptr, *addWaterMarkPositionYlab = nullptr;
    QSlider *addWaterMarkSlider = nullptr;
    QLabel *addWaterMarkSliderlab = nullptr;
    // The mark over a frame of the first selected video, as the settings stand.
    QLabel *addWaterMarkPreview = nullptr;
    QPushButton *watermarkFontButton = nullptr, *textWatermarkCancelButton = nullptr,
                *textWatermarkAddButton = nullptr;
    QLineEdit *addImgWaterMarkPathlab = nullptr, *addImgWaterMarkWidthlab = nullptr,
              *addImgWaterMarkLongthlab = nullptr, *addImgWaterMarkPositionXlab = nullptr,
              *addImgWaterMarkPositionYlab = nullptr;
    QSlider *addImgWaterMarkSlider = nullptr;
    QLabel *addImgWaterMarkSliderlab = nullptr;
    QPushButton *imageWatermarkCancelButton = nullptr, *imageWatermarkAddButton = nullptr;
};
