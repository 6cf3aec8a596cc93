/*
 * Takes the application's controller from construction to a ready main window, and holds the
 * column table behind the media table's headers and cell texts. launch() sets the order: init()
 * resets the state and subscribes to notifications, loadWindowDescription() comes next,
 * awakeFromNib() dresses the controls, and applicationDidFinishLaunching() binds the pages and
 * applies the preferences. The later steps depend on the earlier ones, since they use the outlets
 * in ui_ and the title bar choice made in awakeFromNib(). The column functions are free functions,
 * so header titles and identifiers come from one table. The destructor stops the background work
 * before it takes the controller out of reach.
 */
#include "app/AppDelegate.h"

#include "app/DefaultHooks.h"
#include "app/MainWindowBuilder.h"
#include "app/MediaColumns.h"
#include "core/DateText.h"
#include "core/MediaKinds.h"
#include "library/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "service/MediaService.h"
#include "ui/DropRules.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"
#include "ui/Pictures.h"
#include "ui/WindowViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QOperatingSystemVersion>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QSysInfo>

namespace {
// Set by init(), not by the constructor, so a controller that was only constructed is not yet
// reachable through GetAppDelegater().
AppDelegate *theDelegate = nullptr;
}

// Members are initialised in the order the header declares them, so preferences_ comes before
// workspace_. It therefore has to use the parameter `workspace`, which is still intact at that
// point; the move into workspace_ happens afterwards.
AppDelegate::AppDelegate(DefaultsStore &defaults, std::shared_ptr<Workspace> workspace,
                         QObject *parent)
    : QObject(parent), preferences_(defaults, *workspace, ui_), defaults_(defaults),
      workspace_(std::move(workspace)) {
    installDefaultHooks(*this);
}

AppDelegate::~AppDelegate() {
    // Before any member goes: the batches' last calls to the main thread still find the window.
    stopBackgroundWork();
    // The subscribed handlers capture `this`, so a notification posted after destruction would
    // call into a dead object.
    NotificationCenter::defaultCenter().removeObserver(this);
    mediaPane_.detachPlayer();
    // Cleared only if it still points here: another controller whose init() ran later has replaced
    // the pointer and must stay reachable.
    if (theDelegate == this)
        theDelegate = nullptr;
}

// Null until init() has run and again after the recorded controller is destroyed, so callers
// outside that span must check it.
AppDelegate *AppDelegate::GetAppDelegater() {
    return theDelegate;
}

// Searches the raw photo extensions alone, while GetDragImageType() searches the picture
// extensions; the two are not interchangeable.
int AppDelegate::GetImageType(const QString &e) {
    return MediaKinds::rawPhotoExtensionIndex(e);
}
int AppDelegate::GetDragImageType(const QString &e) {
    return MediaKinds::pictureExtensionIndex(e);
}
int AppDelegate::GetViedoType(const QString &e) {
    return MediaKinds::videoExtensionIndex(e);
}
int AppDelegate::GetAudioType(const QString &e) {
    return MediaKinds::audioExtensionIndex(e);
}
QString AppDelegate::size_to_unit(std::uint64_t bytes) {
    return MediaKinds::formatSize(bytes);
}
std::uint64_t AppDelegate::sizeFormString(const QString &text) {
    return MediaKinds::sizeFromText(text);
}
QString AppDelegate::getMediaDuration(int seconds) {
    return MediaKinds::formatDuration(seconds);
}

void AppDelegate::launch() {
    init();
    loadWindowDescription();
    awakeFromNib();
    applicationDidFinishLaunching();
}

// launch() calls this before the window description is loaded, so code added here must not touch
// the outlets in ui_.
void AppDelegate::init() {
    subscribeToNotifications();
    // Recorded before the window is built, so code run by the later start-up steps can already
    // find the controller.
    theDelegate = this;
    basicInfoChange = cameraInfoChange = gpsInfoChange = false;
    photoPage_.reset();
    localPhotoItemArray.setLocalMode(true);
    localPhotoItemArray.setImporter(&service::MediaService::importPaths);
    cameraPage_.clearCameras();
    // Assigns into the existing object instead of replacing it, which keeps the header's reference
    // members, such as basicInfoChange and currentCoords, bound to valid fields.
    editState = panes::PaneEditState{};
    xmp_.clearFolder();
}

// Ties each notification name to a member function through one table. A new notification needs a
// row here and a handler with the same signature.
void AppDelegate::subscribeToNotifications() {
    using Handler = void (AppDelegate::*)(const Notification &);
    struct Subscription {
        const char *name;
        Handler handler;
    };
    static constexpr Subscription kSubscriptions[] = {
        {"MyClosebuttonMouseDown", &AppDelegate::MyClosebuttonMouseDownHandle},
        {"MybuttonMouseDown", &AppDelegate::MybuttonMouseDownHandle},
        {"PRbuttonMouseEntered", &AppDelegate::PRbuttonMouseEnteredHandle},
        {"PRbuttonMouseExited", &AppDelegate::PRbuttonMouseExitedHandle},
        {"NSDragOperationImageNote", &AppDelegate::PRDragOperationImageNoteHandle},
        {"NSDragOperationMediaNote", &AppDelegate::PRDragOperationMediaNoteHandle},
        {"NSDragOperationImageViewNote", &AppDelegate::NSDragOperationImageViewNoteHandle},
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Dropping earlier subscriptions first means a second init() does not leave each handler
    // registered twice.
    center.removeObserver(this);
    for (const Subscription &s : kSubscriptions) {
        const Handler handler = s.handler;
        center.addObserver(this, QString::fromLatin1(s.name),
                           [this, handler](const Notification &note) { (this->*handler)(note); });
    }
}

// Asks Qt first, then falls back to the kernel release, and fills all three outputs even on
// failure. On Linux the numbers are therefore the kernel's, not the distribution's.
bool AppDelegate::getSystemVersionMajor(quint32 &major, quint32 &minor, quint32 &bugFix) {
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    int values[3] = {os.majorVersion(), os.minorVersion(), os.microVersion()};
    // Qt gives -1 for a version number it does not know.
    if (values[0] < 0) {
        // Linux reports no product version to Qt: the kernel's release stands in.
        const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
        // Takes the leading number of each dotted part: a release of the form 6.8.0-45-generic
        // splits into "6", "8" and "0-45-generic", and gives 6, 8 and 0.
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int value =
                i < parts.size() ? parts[i].section(QLatin1Char('-'), 0, 0).toInt(&ok) : 0;
            // Only an unreadable first part counts as failure and becomes -1; a missing or
            // unreadable later part becomes 0.
            values[i] = ok ? value : (i == 0 ? -1 : 0);
        }
    }
    if (values[0] < 0) {
        Log::line(QStringLiteral("Unable to obtain system version: %1").arg(-1));
        major = 10, minor = 0, bugFix = 0;
        return false;
    }
    // Qt may know the major number but not the others. Without qMax, a -1 would turn into
    // 4294967295 in the unsigned result.
    major = quint32(values[0]), minor = quint32(qMax(values[1], 0)),
    bugFix = quint32(qMax(values[2], 0));
    return true;
}

void AppDelegate::awakeFromNib() {
    quint32 major = 0, minor = 0, bugFix = 0;
    const bool known = getSystemVersionMajor(major, minor, bugFix);
    // Only the minor number is kept, so macOsVer alone cannot tell 10.x from a later major
    // version.
    macOsVer = minor;
    // On macOS, 10.9 gives the old title bar, while 10.10 and 11.0 do not. The system type is
    // checked as well, so a Linux kernel number cannot match by chance.
    bOldTitleBar =
        !known || (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::MacOS &&
                   major == 10 && minor <= 9);

    ui_.deviceWindowImageView->setImageNamed(QStringLiteral("mainwindow.png"));
    ui_.devicebottomWindowImageView->setImageNamed(QStringLiteral("bottomwindow.png"));
    for (PRImageView *view : {ui_.hasDeviceImageView, ui_.localPhotoViewImageView,
                              ui_.addWaterMarkImgView, ui_.addImgWaterMarkImgView})
        view->setImageNamed(QStringLiteral("bgroud.png"));
    ui_.editImageView->setImageNamed(QStringLiteral("editimageview.png"));
    ui_.writeXmpImgView->setImageNamed(QStringLiteral("editimageview.png"));
    ui_.mediaGroudImageview->setImageNamed(QStringLiteral("blackground.png"));

    // The media table takes audio files, videos and folders, judged by the first file.
    ui_.dragtableView->setFirstFileRule(&DropRules::isMediaFileOrFolder);

    for (NSDragImageBrowserView *browser : {ui_.imageBrowserView, ui_.localImageBrowserView}) {
        browser->setIconSize(QSize(85, 85));
        // Changes a copy of the browser's own palette, so only the background behind the items
        // differs and the other colours stay.
        QPalette palette = browser->palette();
        palette.setColor(QPalette::Base, QColor(63, 58, 57));
        browser->setPalette(palette);
    }

    for (PRButton *button :
         {ui_.deletePhotoBtn, ui_.downloadPhotoBtn, ui_.viewExifBtn, ui_.removeExifBtn})
        button->setEnabled(false);
    ui_.taskProgressor->hide();
    ui_.taskProgressor->setValue(0);
    ui_.previewProgressor->hide();
    ui_.camerataskProgressor->hide();
    ui_.changtoiOSmodemenu->setEnabled(false);

    ui_.dateChoosePhotoBtn->setParent(ui_.dateCustomView);
    ui_.dateImageview->setParent(ui_.dateCustomView);
    // QWidget::setParent() hides the widget it moves, so the button needs an explicit show() to
    // appear in its new parent.
    ui_.dateChoosePhotoBtn->show();
    ui_.dateImageview->hide();

    struct Title {
        QAbstractButton *button;
        const char *text;
    };
    const Title titles[] = {
        {ui_.customerFileNameBtn, "Rename media(s) by replacing filenames with custom text:"},
        {ui_.metaFileNameBtn, "Rename media(s) with media metadata tag(s):"},
        {ui_.keepFileNameBtn, "Keep existing file name text"},
        {ui_.replaceInvaidStrBtn, "Replace invalid characters with _"},
        {ui_.seqNumBtn, "Start number at: 1"},
        {ui_.AddTimeBtn, "Add Time"},
        {ui_.RemoveTimeBtn, "Subtract Time"},
    };
    for (const Title &t : titles) {
        t.button->setText(tr(t.text));
        // Starts from the application font, so family and style follow it and only the size is
        // fixed at 12 pixels.
        QFont font = QApplication::font();
        font.setPixelSize(12);
        t.button->setFont(font);
    }

    fillPopUpButtons();
    titleMediaColumns();
    ui_.addWaterMarkWindow->setStyleSheet(QStringLiteral("background: black;"));
    ui_.addImgWaterMarkWindow->setStyleSheet(QStringLiteral("background: black;"));
}

// Fills the choice lists with fixed, untranslated texts and picks a starting entry. It has to run
// before the preferences apply their own selections in applicationDidFinishLaunching().
void AppDelegate::fillPopUpButtons() {
    struct PopUp {
        QComboBox *button;
        std::initializer_list<const char *> items;
        const char *selected;
    };
    const PopUp popUps[] = {
        {ui_.postionBtn,
         {"Upper left corner", "Upper right corner", "Lower left corner", "Lower right corner"},
         "Lower left corner"},
        {ui_.dateFormatBtn,
         {"MM/DD/YYYY HH:MM", "DD/MM/YYYY HH:MM", "YYYY/MM/DD HH:MM"},
         "MM/DD/YYYY HH:MM"},
        {ui_.renameDateFormatBtn,
         {"Please Choose Date format", "MM:DD:YYYY HH:MM:ss", "DD:MM:YYYY HH:MM:ss",
          "YYYY:MM:DD HH:MM:ss", "YYYY_MM_DD HH.MM.ss", "MM_DD_YYYY HH.MM.ss",
          "DD_MM_YYYY HH.MM.ss", "YYYY_MM_DD", "YYYYMMDD HHMMss", "MMDDYYYY HHMMss",
          "DDMMYYYY HHMMss"},
         "Please Choose Date format"},
        {ui_.tagpostionButton,
         {"the beginning of filename", "the end of filename"},
         "the beginning of filename"},
        {ui_.addTagsButton,
         {"Title", "Artist", "Description", "Copyright", "Dimensions", "Keywords", "Camera Make",
          "Camera Model", "Camera Date", "Genre", "Disc", "Insert media metadata tag(s)"},
         "Insert media metadata tag(s)"},
        {ui_.AddDateUnitBtn, {"Second", "Minute", "Hour"}, "Second"},
    };
    for (const PopUp &p : popUps) {
        // Clearing first keeps a repeated call from doubling the entries.
        p.button->clear();
        for (const char *item : p.items)
            p.button->addItem(QString::fromUtf8(item));
        // Selects by text, so `selected` must match an item exactly. "Lower left corner" picks
        // index 2 of the positions; in a list that is not editable, a text without a match would
        // leave the first entry chosen.
        p.button->setCurrentText(QString::fromUtf8(p.selected));
    }
}

// The column identifiers of the media table, in order, their header titles and texts.
std::span<const MediaColumn> mediaColumns() {
    // Static because the returned span only points at the array, which must outlive the call. The
    // row order is the default column order.
    static const MediaColumn columns[] = {
        {"Name", "Media Name", [](const IKImageItem &i) { return i.fileName(); }},
        {"Size", "Media Size", [](const IKImageItem &i) { return i.fileSize(); }},
        {"Time", "Media Length",
         [](const IKImageItem &i) {
             return MediaKinds::shownDuration(i.fileduratStr(), i.fileduration());
         }},
        {"Type", "Media Kind", [](const IKImageItem &i) { return i.fileType(); }},
        {"Artist", "Media Artist", [](const IKImageItem &i) { return i.fileArist(); }},
        {"Album", "Media Album", [](const IKImageItem &i) { return i.fileAblumName(); }},
        {"Date", "Media Created Date",
         [](const IKImageItem &i) {
             // A date that was parsed is shown in the common format; otherwise the item's own date
             // text is shown as it stands.
             return i.fileCreateDate().isValid() ? DateText::shownText(i.fileCreateDate())
                                                 : i.fileCreateDateStr();
         }},
        {"Title", "Title", [](const IKImageItem &i) { return i.fileTitle(); }, true},
        {"Track", "Track", [](const IKImageItem &i) { return i.trackNumber(); }, true},
        {"Folder", "Folder",
         [](const IKImageItem &i) {
             return QDir::toNativeSeparators(QFileInfo(i.filePath()).absolutePath());
         },
         true},
    };
    return columns;
}

// Finds the title by exact identifier, so "Time" gives "Media Length". An unknown identifier gives
// a null string, not an error.
QString headerTitleForColumn(const QString &identifier) {
    for (const MediaColumn &column : mediaColumns())
        if (identifier == QLatin1String(column.identifier))
            return tr(column.title);
    return QString();
}

// Goes by the identifiers the table reports, so each title lands on the section that holds its
// column.
void AppDelegate::titleMediaColumns() {
    const QStringList identifiers = mediaColumnIdentifiers(*this);
    for (int i = 0; i < identifiers.size(); ++i)
        ui_.mediaHeader->setSectionTitle(i, headerTitleForColumn(identifiers[i]));
}

// Prefers the identifiers of the table's model and falls back to the fixed table, which lets it
// work before a model is set.
QStringList mediaColumnIdentifiers(const AppDelegate &delegate) {
    QStringList identifiers;
    const QAbstractItemModel *model =
        delegate.ui().dragtableView ? delegate.ui().dragtableView->model() : nullptr;
    if (model) {
        // The identifier is read from the header's user role, apart from the title on display, so
        // it does not change with the language.
        for (int i = 0; i < model->columnCount(); ++i)
            identifiers << model->headerData(i, Qt::Horizontal, Qt::UserRole).toString();
    }
    // Covers a missing model, a model without columns and one that gives no identifiers. Only the
    // first entry is tested, so a blank one further on is kept.
    if (identifiers.isEmpty() || identifiers.first().isEmpty()) {
        identifiers.clear();
        for (const MediaColumn &column : mediaColumns())
            identifiers << QString::fromLatin1(column.identifier);
    }
    return identifiers;
}

void AppDelegate::applicationDidFinishLaunching() {
    ui_.writeXmpProcesser->hide();
    cameraPage_.clearItems();
    localPhotoItemArray.clear();
    // Reads the hook once, here: a test that wants no video thumbnails must set it before this
    // step.
    mediaTable_.bind(defaults_, hooks.videoThumbnails);
    photoPage_.bind();
    // The camera page receives the photo page's thumbnail cache by reference, so photoPage_.bind()
    // has to come first.
    cameraPage_.bind(*photoPage_.thumbnails());

    ui_.localphotoView->move(0, 0);
    // Reparenting hides these views too, which is why the visibility of each is set again below.
    for (QWidget *view : {ui_.leftphotoScrView, ui_.leftTipView, ui_.leftTipCameraImageView})
        view->setParent(ui_.leftContentView);
    ui_.leftphotoScrView->hide();
    ui_.leftTipCameraImageView->hide();
    ui_.leftTipView->show();

    ui_.mainWindow->setBackgroundColor(Qt::black);
    ui_.dragtableView->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Relies on awakeFromNib() having set bOldTitleBar; before that it is false and the newer
    // pictures would be chosen.
    if (!bOldTitleBar) {
        ui_.closedButton->setImageNamed(QStringLiteral("Close_Nom.png"));
        ui_.minButton->setImageNamed(QStringLiteral("Min_Nom.png"));
        ui_.maxButton->setImageNamed(QStringLiteral("Resize_Nom.png"));
    } else {
        ui_.closedButton->setImageNamed(QStringLiteral("titlebarred.png"));
        ui_.minButton->setImageNamed(QStringLiteral("titlebaryellow.png"));
        ui_.maxButton->setImageNamed(QStringLiteral("titlebargreen.png"));
    }

    // With no item selected yet, the detail pane starts on its empty view, without players,
    // actions, edit view or map.
    ui_.videoContentView->hide();
    ui_.audioContentView->hide();
    ui_.mediaEmptyView->show();
    ui_.paneActionsView->hide();
    ui_.editView->hide();
    ui_.currentlocalMapView->hide();

    ui_.mainWindow->raise();
    ui_.mainWindow->activateWindow();

    preferences_.setUpStorageLocation();
    preferences_.setUpFont();
    preferences_.setUpPopUpSelections();

    ui_.renameDateFormatBtn->setEnabled(false);
    ui_.applyVideoProcesser->hide();
    // Comes after setUpStorageLocation(), because it reports on `storagelocation`, a reference to
    // the value the preferences hold.
    showStorageState();
}

// An empty problem text means the folder can be used; any other text is shown to the user as the
// reason.
void AppDelegate::showStorageState() {
    const QString problem = Preferences::storageFolderProblem(storagelocation);
    if (problem.isEmpty())
        showStatus(tr("Results are written to %1").arg(QDir::toNativeSeparators(storagelocation)));
    else
        showStatus(tr("The storage location %1 cannot be used: %2. Choose another one in the "
                      "preferences.")
                       .arg(QDir::toNativeSeparators(storagelocation), problem));
}
