// The camera side of the Photos page: the switch between the computer's photos and the camera's,
// the device browser's events (a camera arrives, the last one goes), the camera's items in the
// camera browser, and its commands: download, download to edit, delete, and the properties of a
// downloaded photo. The camera itself is driven on the device browser's worker thread; every
// event below runs on the main thread.
#include "app/CameraPageController.h"

#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "app/PhotoBrowserModel.h"
#include "app/PhotoPageController.h"
#include "library/Preferences.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/SafeName.h"
#include "platform/Workspace.h"
#include "platform/camera/DeviceBrowser.h"
#include "processing/NoSelectionAlert.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

// How often the USB bus is probed for cameras.
constexpr int kCameraPollMs = 3000;

// The device's name in the photo bar, shortened in the middle when long; whole in its tip.
void showDeviceName(QLabel *label, const QString &name) {
    label->setToolTip(name);
    label->setText(
        label->fontMetrics().elidedText(name, Qt::ElideMiddle, label->maximumWidth() - 12));
}

} // namespace

CameraPageController::CameraPageController(AppDelegate &window, PhotoPageController &photos,
                                           QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()), photos_(photos) {}

CameraPageController::~CameraPageController() = default;

bool CameraPageController::showNoSelection() {
    const processing::NoSelectionAlert alert = processing::noSelectionAlert();
    window_.hooks.runAlert(alert.messageText, alert.defaultButton, QString(),
                           alert.informativeText);
    return false;
}

void CameraPageController::bind(photo::ThumbnailCache &thumbnails) {
    // Owned by the window, as the views that show them.
    model_ = new PhotoBrowserModel(items_, thumbnails, &window_);
    ui_.imageBrowserView->setModel(model_);
    ui_.imageBrowserView->setViewMode(QListView::IconMode);
    ui_.imageBrowserView->setResizeMode(QListView::Adjust);
    ui_.imageBrowserView->setMovement(QListView::Static);
    ui_.imageBrowserView->setGridSize(QSize(116, 128));
    ui_.imageBrowserView->setSpacing(6);
    ui_.imageBrowserView->setIconSize(QSize(96, 96));
    ui_.imageBrowserView->setUniformItemSizes(true);
    ui_.imageBrowserView->setWordWrap(false);
    ui_.imageBrowserView->setTextElideMode(Qt::ElideMiddle);
    ui_.imageBrowserView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.imageBrowserView->setStyleSheet(
        QStringLiteral("QListView#imageBrowserView::item { color: #e4e6eb; border-radius: 6px;"
                       " padding: 3px; }"
                       "QListView#imageBrowserView::item:selected { background: #2d5fae; }"));

    deviceBrowser_ = new camera::DeviceBrowser(&window_);
    connect(deviceBrowser_, &camera::DeviceBrowser::didAddDevice, &window_,
            &AppDelegate::deviceBrowserDidAddDevice);
    connect(deviceBrowser_, &camera::DeviceBrowser::didRemoveDevice, &window_,
            &AppDelegate::deviceBrowserDidRemoveDevice);
    deviceBrowser_->start(kCameraPollMs);
}

QList<int> CameraPageController::selectedRows() const {
    QList<int> rows;
    if (!ui_.imageBrowserView->selectionModel())
        return rows;
    for (const QModelIndex &index : ui_.imageBrowserView->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The tool bar holds the tools of the side shown: the camera's (its name, Open Device, Download,
// Delete, EXIF ...) or the computer's (Edit EXIF, Add Photos, Photo Metadata, Remove Metadata).
void CameraPageController::showToolsOf(bool camera) {
    for (QWidget *tool : std::initializer_list<QWidget *>{
             ui_.deviceNamelab, ui_.opendeviceBtn, ui_.downloadPhotoBtn, ui_.importEditPhotoBtn,
             ui_.deletePhotoBtn, ui_.viewExifBtn, ui_.removeExifBtn})
        tool->setVisible(camera);
    for (QWidget *tool :
         std::initializer_list<QWidget *>{ui_.localeditexifBtn, ui_.importPhotobtn,
                                          ui_.editMetaDataLocalBtn, ui_.remoMetaDataLocalBtn})
        tool->setVisible(!camera);
}

void CameraPageController::showComputerPhotos() {
    showToolsOf(false);
    window_.mediaList().setLocalMode(true);
    ui_.imageBrowserView->hide();
    ui_.localImageBrowserView->show();
    ui_.localImageBrowserView->raise();
}

void CameraPageController::showCameraPhotos() {
    showToolsOf(true);
    window_.mediaList().setLocalMode(false);
    ui_.localImageBrowserView->hide();
    ui_.imageBrowserView->show();
    ui_.imageBrowserView->raise();
    // With no camera the camera view says how to connect one (its placeholder text).
    ui_.imageBrowserView->setPlaceholderText(
        currentDevice_ ? tr("Choose Open Device to list the camera's photos")
                       : tr("Connect a camera and choose Open Device"));
    ui_.cameraphotoBtn->setImageNamed(QStringLiteral("cameraphotodown.png"));
    ui_.localphotoBtn->setImageNamed(QStringLiteral("localphotonom.png"));
}

void CameraPageController::addDevice(camera::CameraDevice *device) {
    showDeviceName(ui_.deviceNamelab, device->name());
    cameras_ << device;
    currentDevice_ = device;
    connect(device, &camera::CameraDevice::didAddItem, &window_,
            &AppDelegate::cameraDeviceDidAddItem);
    connect(device, &camera::CameraDevice::didDownloadFile, &window_,
            &AppDelegate::didDownloadFile);
    connect(device, &camera::CameraDevice::didOpenSession, this, [this](const QString &error) {
        if (!error.isEmpty()) {
            Log::line(error);
            window_.endProgress();
            window_.showStatus(tr("The camera cannot be opened: %1").arg(error));
        }
    });
    connect(device, &camera::CameraDevice::didCompleteContent, this,
            [this, device](const QString &error) {
                window_.endProgress();
                if (!error.isEmpty())
                    Log::line(error);
                window_.showStatus(tr("%1: %2 photos and movies")
                                       .arg(device->name())
                                       .arg(qsizetype(device->items().size())));
            });
    connect(device, &camera::CameraDevice::didRemoveItem, this,
            [this](camera::CameraItem *item, const QString &error) {
                // The record goes only when the camera has let the file go.
                if (!error.isEmpty()) {
                    Log::line(error);
                    window_.showStatus(tr("%1 was not deleted: %2").arg(item->info.name, error));
                    return;
                }
                for (qsizetype i = 0; i < items_.size(); ++i)
                    if (items_[i]->cameraItem() == item) {
                        items_.removeAt(i);
                        break;
                    }
                model_->reload();
            });
    ui_.changtoiOSmodemenu->setEnabled(true);
    if (ui_.imageBrowserView->isVisible())
        ui_.imageBrowserView->setPlaceholderText(
            tr("Choose Open Device to list the camera's photos"));
}

void CameraPageController::removeDevice(camera::CameraDevice *device) {
    cameras_.removeOne(device);
    const bool wasCurrent = currentDevice_ == device;
    if (wasCurrent) {
        // The records point into the device's items, which go with it.
        items_.clear();
        model_->reload();
        // Downloads still to come never will: the command ends with what arrived.
        if (pending_ > 0) {
            pending_ = 0;
            finishDownloads();
        }
        window_.endProgress();
    }
    if (cameras_.isEmpty()) {
        currentDevice_ = nullptr;
        items_.clear();
        model_->reload();
        ui_.imageBrowserView->update();
        showDeviceName(ui_.deviceNamelab, tr("No camera connected"));
        ui_.imageBrowserView->setPlaceholderText(tr("Connect a camera and choose Open Device"));
    } else if (wasCurrent) {
        // Another camera is still there: it becomes the current one.
        currentDevice_ = cameras_.last();
        showDeviceName(ui_.deviceNamelab, currentDevice_->name());
    }
}

void CameraPageController::addItem(camera::CameraItem *item) {
    // Every picture and movie is listed: the camera's preview, or a placeholder tile where the
    // camera has none. The thumbnail stays in memory; nothing is written for it.
    auto record = std::make_shared<IKImageItem>();
    record->setFileImage(item->thumbnail);
    record->setFileName(item->info.name);
    record->setFileType(item->info.kind == camera::ItemKind::Movie ? QStringLiteral("Movie")
                                                                   : QStringLiteral("Image"));
    record->setCameraItem(item);
    model_->append(std::move(record));
    window_.endProgress();
}

void CameraPageController::openDevice() {
    Preferences::createStorageFolder(window_.storageLocation());
    if (!currentDevice_) {
        // Said where the camera would show, on the Photos page; the tools stay disabled.
        showDeviceName(ui_.deviceNamelab, tr("No camera is connected"));
        ui_.imageBrowserView->setPlaceholderText(
            tr("No camera is connected. Connect a camera and choose Open Device"));
        for (PRButton *button :
             {ui_.deletePhotoBtn, ui_.downloadPhotoBtn, ui_.viewExifBtn, ui_.removeExifBtn})
            button->setEnabled(false);
        return;
    }
    window_.startProgreess();
    for (PRButton *button :
         {ui_.deletePhotoBtn, ui_.downloadPhotoBtn, ui_.viewExifBtn, ui_.removeExifBtn})
        button->setEnabled(true);
    currentDevice_->requestOpenSession();
    if (currentDevice_->hasOpenSession())
        window_.endProgress();
}

void CameraPageController::startDownloads(Purpose purpose, bool stopAtMovie,
                                          const QString &folder) {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !currentDevice_) {
        showNoSelection();
        return;
    }
    if (pending_ > 0) {
        window_.showStatus(tr("The camera is still busy with the last command"));
        return;
    }
    window_.startProgreess();
    purpose_ = purpose;
    outputs_.clear();
    sources_.clear();
    failures_.clear();
    asked_ = 0;
    for (int row : rows) {
        if (row >= items_.size())
            continue;
        const IKImageItemPtr &record = items_.at(row);
        if (stopAtMovie && record->fileName().endsWith(u"mov", Qt::CaseInsensitive))
            break;
        Preferences::createStorageFolder(window_.storageLocation());
        currentDevice_->requestDownloadFile(record->cameraItem(),
                                            folder.isEmpty() ? window_.storageLocation() : folder);
        ++pending_;
        ++asked_;
    }
    if (pending_ == 0)
        window_.endProgress();
}

void CameraPageController::download() {
    startDownloads(Purpose::Keep, false);
}

void CameraPageController::downloadToEdit() {
    startDownloads(Purpose::Edit, false);
    showComputerPhotos();
    ui_.cameraphotoBtn->setImageNamed(QStringLiteral("cameraphotonom.png"));
    ui_.localphotoBtn->setImageNamed(QStringLiteral("localphotodown.png"));
}

void CameraPageController::viewProperties() {
    if (window_.blocalMode()) {
        // The computer's photos: the selected one's properties, as a selection shows them.
        const QList<int> rows = window_.selectedPhotoRows();
        if (rows.isEmpty())
            return void(showNoSelection());
        window_.imageBrowserSelectionDidChange();
        return;
    }
    ui_.previewProgressor->show();
    startDownloads(Purpose::ViewProperties, true);
    if (pending_ == 0)
        ui_.previewProgressor->hide();
}

void CameraPageController::downloaded(camera::CameraItem *item, const QString &path,
                                      const QString &error) {
    if (pending_ > 0)
        --pending_;
    IKImageItemPtr record;
    for (const IKImageItemPtr &r : std::as_const(items_))
        if (r->cameraItem() == item)
            record = r;
    if (!error.isEmpty() || path.isEmpty()) {
        // A failed download adds no record and is counted in the outcome.
        Log::line(QStringLiteral("Download failed: %1").arg(error));
        failures_.append({item->info.path(), error});
    } else if (purpose_ == Purpose::Process) {
        // The private copy is the source; only the result stays.
        QString output, reason;
        if (deviceWrite_ &&
            deviceWrite_(path, SafeName::component(item->info.name), &output, &reason)) {
            outputs_ << output;
            sources_ << item->info.path();
        } else {
            failures_.append({item->info.path(), reason});
        }
        QFile::remove(path);
    } else {
        outputs_ << path;
        sources_ << item->info.path();
        // The camera record knows its local copy from now on.
        if (record)
            record->setFilePath(path);
        if (purpose_ == Purpose::Edit)
            window_.addLocalPhotos({path});
        if (purpose_ == Purpose::ViewProperties && record)
            photos_.showDownloaded(path);
        window_.workspace().selectFile(path, window_.storageLocation());
    }
    if (pending_ == 0)
        finishDownloads();
}

void CameraPageController::finishDownloads() {
    window_.endProgress();
    ui_.previewProgressor->hide();
    CommandOutcome outcome;
    outcome.kind = purpose_ == Purpose::Process ? CommandOutcome::Kind(outcomeKind_)
                                                : CommandOutcome::Kind::Save;
    outcome.total = asked_;
    outcome.outputs = outputs_;
    outcome.outputSources = sources_;
    deviceWrite_ = nullptr;
    scratch_.reset();
    outcome.storageFolder = window_.storageLocation();
    for (const auto &[source, reason] : std::as_const(failures_))
        outcome.failures.append({source, reason});
    window_.batchStatus()->showOutcome(outcome);
}

void CameraPageController::processSelection(int kind, DeviceWrite write) {
    if (selectedRows().isEmpty() || !currentDevice_)
        return void(showNoSelection());
    if (pending_ > 0) {
        window_.showStatus(tr("The camera is still busy with the last command"));
        return;
    }
    // A private folder (mode 0700) of this command's: nobody else sees or swaps the copies.
    scratch_ = std::make_shared<QTemporaryDir>();
    if (!scratch_->isValid()) {
        window_.showStatus(tr("No temporary folder can be made: %1").arg(scratch_->errorString()));
        scratch_.reset();
        return;
    }
    deviceWrite_ = std::move(write);
    outcomeKind_ = kind;
    startDownloads(Purpose::Process, false, scratch_->path());
}

QString CameraPageController::outputFor(const QString &path) const {
    if (!outputs_.contains(path))
        return path;
    return NativePath::freeName(path, [this](const QString &p) { return outputs_.contains(p); });
}

void CameraPageController::deleteSelected() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !currentDevice_)
        return void(showNoSelection());
    if (!window_.hooks.runAlert(tr("Are you sure you want to delete the selected photo ?"),
                                tr(" Delete "), tr("Cancel"), QString()))
        return;
    QList<camera::CameraItem *> items;
    for (int row : rows)
        if (row < items_.size())
            items << items_.at(row)->cameraItem();
    currentDevice_->requestDeleteFiles(items);
}
