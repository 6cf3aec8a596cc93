// Cameras on the Photos page: the switch between the computer's photos and the camera's, the
// device browser's events (a camera arrives, the last one goes), the camera's items in the camera
// browser, and its commands: download, download to edit, delete, and the properties of a
// downloaded photo. The camera itself is driven on the device browser's worker thread; every
// event below runs on the main thread.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "app/PhotoBrowserModel.h"
#include "library/Preferences.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "platform/camera/DeviceBrowser.h"
#include "processing/NoSelectionAlert.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"

#include "platform/NativePath.h"
#include "platform/SafeName.h"

#include <QAction>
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

bool showNoSelection(AppDelegate &d) {
    const processing::NoSelectionAlert alert = processing::noSelectionAlert();
    d.hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
    return false;
}

} // namespace

void AppDelegate::registerCameraCommands() {
    const std::pair<const char *, void (AppDelegate::*)()> commands[] = {
        {"ChangeToImportComputerPhoto", &AppDelegate::ChangeToImportComputerPhoto},
        {"ChangeToImportiOSDevicePhoto", &AppDelegate::ChangeToImportiOSDevicePhoto},
        {"OpenDeviceAction", &AppDelegate::OpenDeviceAction},
        {"DownloadPhotoAction", &AppDelegate::DownloadPhotoAction},
        {"DownloadImportEditePhotoAction", &AppDelegate::DownloadImportEditePhotoAction},
        {"DeletePhotoAction", &AppDelegate::DeletePhotoAction},
        {"ViewExifData", &AppDelegate::ViewExifData},
    };
    for (const auto &[name, action] : commands)
        registerCommand(QString::fromLatin1(name),
                        [this, action](QAction *) { (this->*action)(); });
}

void AppDelegate::bindCameraBrowser() {
    cameraPhotoModel = new PhotoBrowserModel(cameItemArray, *photoThumbnails, this);
    ui_.imageBrowserView->setModel(cameraPhotoModel);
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

    deviceBrowser = new camera::DeviceBrowser(this);
    connect(deviceBrowser, &camera::DeviceBrowser::didAddDevice, this,
            &AppDelegate::deviceBrowserDidAddDevice);
    connect(deviceBrowser, &camera::DeviceBrowser::didRemoveDevice, this,
            &AppDelegate::deviceBrowserDidRemoveDevice);
    deviceBrowser->start(kCameraPollMs);
}

QList<int> AppDelegate::selectedCameraRows() const {
    QList<int> rows;
    if (!ui_.imageBrowserView->selectionModel())
        return rows;
    for (const QModelIndex &index : ui_.imageBrowserView->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void AppDelegate::ChangeToImportComputerPhoto() {
    localPhotoItemArray.setBlocalMode(true);
    ui_.imageBrowserView->hide();
    ui_.localImageBrowserView->show();
    ui_.localImageBrowserView->raise();
}

void AppDelegate::ChangeToImportiOSDevicePhoto() {
    localPhotoItemArray.setBlocalMode(false);
    ui_.localImageBrowserView->hide();
    ui_.imageBrowserView->show();
    ui_.imageBrowserView->raise();
    // With no camera the camera view says how to connect one (its placeholder text).
    ui_.imageBrowserView->setPlaceholderText(
        currentDevice ? tr("Choose Open Device to list the camera's photos")
                      : tr("Connect a camera and choose Open Device"));
    ui_.cameraphotoBtn->setImageNamed(QStringLiteral("cameraphotodown.png"));
    ui_.localphotoBtn->setImageNamed(QStringLiteral("localphotonom.png"));
}

void AppDelegate::deviceBrowserDidAddDevice(camera::CameraDevice *device, bool moreComing) {
    Q_UNUSED(moreComing);
    showDeviceName(ui_.deviceNamelab, device->name());
    mCameras << device;
    currentDevice = device;
    connect(device, &camera::CameraDevice::didAddItem, this, &AppDelegate::cameraDeviceDidAddItem);
    connect(device, &camera::CameraDevice::didDownloadFile, this, &AppDelegate::didDownloadFile);
    connect(device, &camera::CameraDevice::didOpenSession, this, [this](const QString &error) {
        if (!error.isEmpty()) {
            Log::line(error);
            endProgress();
            showStatus(tr("The camera cannot be opened: %1").arg(error));
        }
    });
    connect(device, &camera::CameraDevice::didCompleteContent, this,
            [this, device](const QString &error) {
                endProgress();
                if (!error.isEmpty())
                    Log::line(error);
                showStatus(tr("%1: %2 photos and movies")
                               .arg(device->name())
                               .arg(qsizetype(device->items().size())));
            });
    connect(device, &camera::CameraDevice::didRemoveItem, this,
            [this](camera::CameraItem *item, const QString &error) {
                // The record goes only when the camera has let the file go.
                if (!error.isEmpty()) {
                    Log::line(error);
                    showStatus(tr("%1 was not deleted: %2").arg(item->info.name, error));
                    return;
                }
                for (qsizetype i = 0; i < cameItemArray.size(); ++i)
                    if (cameItemArray[i]->cameraItem() == item) {
                        cameItemArray.removeAt(i);
                        break;
                    }
                cameraPhotoModel->reload();
            });
    ui_.changtoiOSmodemenu->setEnabled(true);
    if (ui_.imageBrowserView->isVisible())
        ui_.imageBrowserView->setPlaceholderText(
            tr("Choose Open Device to list the camera's photos"));
}

void AppDelegate::deviceBrowserDidRemoveDevice(camera::CameraDevice *device, bool moreGoing) {
    Q_UNUSED(moreGoing);
    mCameras.removeOne(device);
    const bool wasCurrent = currentDevice == device;
    if (wasCurrent) {
        // The records point into the device's items, which go with it.
        cameItemArray.clear();
        cameraPhotoModel->reload();
        // Downloads still to come never will: the command ends with what arrived.
        if (downloadsPending_ > 0) {
            downloadsPending_ = 0;
            finishDownloads();
        }
        endProgress();
    }
    if (mCameras.isEmpty()) {
        currentDevice = nullptr;
        cameItemArray.clear();
        cameraPhotoModel->reload();
        ui_.imageBrowserView->update();
        showDeviceName(ui_.deviceNamelab, tr("No camera connected"));
        ui_.imageBrowserView->setPlaceholderText(tr("Connect a camera and choose Open Device"));
    } else if (wasCurrent) {
        // Another camera is still there: it becomes the current one.
        currentDevice = mCameras.last();
        showDeviceName(ui_.deviceNamelab, currentDevice->name());
    }
}

void AppDelegate::cameraDeviceDidAddItem(camera::CameraItem *item) {
    // Every picture and movie is listed: the camera's preview, or a placeholder tile where the
    // camera has none. The thumbnail stays in memory; nothing is written for it.
    auto record = std::make_shared<IKImageItem>();
    record->setFileImage(item->thumbnail);
    record->setFileName(item->info.name);
    record->setFileType(item->info.kind == camera::ItemKind::Movie ? QStringLiteral("Movie")
                                                                   : QStringLiteral("Image"));
    record->setCameraItem(item);
    cameraPhotoModel->append(std::move(record));
    endProgress();
}

void AppDelegate::OpenDeviceAction() {
    Preferences::createStorageFolder(storagelocation);
    if (!currentDevice) {
        showStatus(tr("No camera is connected"));
        return;
    }
    startProgreess();
    for (PRButton *button :
         {ui_.deletePhotoBtn, ui_.downloadPhotoBtn, ui_.viewExifBtn, ui_.removeExifBtn})
        button->setEnabled(true);
    currentDevice->requestOpenSession();
    if (currentDevice->hasOpenSession())
        endProgress();
}

void AppDelegate::startDownloads(DownloadPurpose purpose, bool stopAtMovie, const QString &folder) {
    const QList<int> rows = selectedCameraRows();
    if (rows.isEmpty() || !currentDevice) {
        showNoSelection(*this);
        return;
    }
    if (downloadsPending_ > 0) {
        showStatus(tr("The camera is still busy with the last command"));
        return;
    }
    startProgreess();
    downloadPurpose_ = purpose;
    downloadOutputs_.clear();
    downloadSources_.clear();
    downloadFailures_.clear();
    downloadsAsked_ = 0;
    for (int row : rows) {
        if (row >= cameItemArray.size())
            continue;
        const IKImageItemPtr &record = cameItemArray.at(row);
        if (stopAtMovie && record->fileName().endsWith(u"mov", Qt::CaseInsensitive))
            break;
        Preferences::createStorageFolder(storagelocation);
        currentDevice->requestDownloadFile(record->cameraItem(),
                                           folder.isEmpty() ? storagelocation : folder);
        ++downloadsPending_;
        ++downloadsAsked_;
    }
    if (downloadsPending_ == 0)
        endProgress();
}

void AppDelegate::DownloadPhotoAction() {
    bDownloadandimportToEdit = false;
    startDownloads(DownloadPurpose::Keep, false);
}

void AppDelegate::DownloadImportEditePhotoAction() {
    bDownloadandimportToEdit = true;
    startDownloads(DownloadPurpose::Edit, false);
    ChangeToImportComputerPhoto();
    ui_.cameraphotoBtn->setImageNamed(QStringLiteral("cameraphotonom.png"));
    ui_.localphotoBtn->setImageNamed(QStringLiteral("localphotodown.png"));
}

void AppDelegate::ViewExifData() {
    if (blocalMode()) {
        // The computer's photos: the selected one's properties, as a selection shows them.
        const QList<int> rows = selectedPhotoRows();
        if (rows.isEmpty())
            return void(showNoSelection(*this));
        imageBrowserSelectionDidChange();
        return;
    }
    ui_.previewProgressor->show();
    startDownloads(DownloadPurpose::ViewProperties, true);
    if (downloadsPending_ == 0)
        ui_.previewProgressor->hide();
}

void AppDelegate::didDownloadFile(camera::CameraItem *item, const QString &path,
                                  const QString &error) {
    if (downloadsPending_ > 0)
        --downloadsPending_;
    IKImageItemPtr record;
    for (const IKImageItemPtr &r : std::as_const(cameItemArray))
        if (r->cameraItem() == item)
            record = r;
    if (!error.isEmpty() || path.isEmpty()) {
        // A failed download adds no record and is counted in the outcome.
        Log::line(QStringLiteral("Download failed: %1").arg(error));
        downloadFailures_.append({item->info.path(), error});
    } else if (downloadPurpose_ == DownloadPurpose::Process) {
        // The private copy is the source; only the result stays.
        QString output, reason;
        if (deviceWrite_ &&
            deviceWrite_(path, SafeName::component(item->info.name), &output, &reason)) {
            downloadOutputs_ << output;
            downloadSources_ << item->info.path();
        } else {
            downloadFailures_.append({item->info.path(), reason});
        }
        QFile::remove(path);
    } else {
        downloadOutputs_ << path;
        downloadSources_ << item->info.path();
        // The camera record knows its local copy from now on.
        if (record)
            record->setFilePath(path);
        if (downloadPurpose_ == DownloadPurpose::Edit)
            addLocalPhotos({path});
        if (downloadPurpose_ == DownloadPurpose::ViewProperties && record) {
            currentFileName = QFileInfo(path).fileName();
            auto shown = std::make_shared<IKImageItem>();
            shown->setFilePath(path);
            shown->setFileName(currentFileName);
            showLocalPhoto(shown, true);
        }
        workspace_->selectFile(path, storagelocation);
    }
    if (downloadsPending_ == 0)
        finishDownloads();
}

void AppDelegate::finishDownloads() {
    endProgress();
    ui_.previewProgressor->hide();
    bDownloadandimportToEdit = false;
    CommandOutcome outcome;
    outcome.kind = downloadPurpose_ == DownloadPurpose::Process
                       ? CommandOutcome::Kind(deviceOutcomeKind_)
                       : CommandOutcome::Kind::Save;
    outcome.total = downloadsAsked_;
    outcome.outputs = downloadOutputs_;
    outcome.outputSources = downloadSources_;
    deviceWrite_ = nullptr;
    deviceScratch_.reset();
    outcome.storageFolder = storagelocation;
    for (const auto &[source, reason] : std::as_const(downloadFailures_))
        outcome.failures.append({source, reason});
    batchStatus()->showOutcome(outcome);
}

void AppDelegate::processCameraSelection(int kind, DeviceWrite write) {
    if (selectedCameraRows().isEmpty() || !currentDevice)
        return void(showNoSelection(*this));
    if (downloadsPending_ > 0) {
        showStatus(tr("The camera is still busy with the last command"));
        return;
    }
    // A private folder (mode 0700) of this command's: nobody else sees or swaps the copies.
    deviceScratch_ = std::make_shared<QTemporaryDir>();
    if (!deviceScratch_->isValid()) {
        showStatus(tr("No temporary folder can be made: %1").arg(deviceScratch_->errorString()));
        deviceScratch_.reset();
        return;
    }
    deviceWrite_ = std::move(write);
    deviceOutcomeKind_ = kind;
    startDownloads(DownloadPurpose::Process, false, deviceScratch_->path());
}

QString AppDelegate::cameraOutputFor(const QString &path) const {
    if (!downloadOutputs_.contains(path))
        return path;
    return NativePath::freeName(path,
                                [this](const QString &p) { return downloadOutputs_.contains(p); });
}

void AppDelegate::DeletePhotoAction() {
    const QList<int> rows = selectedCameraRows();
    if (rows.isEmpty() || !currentDevice)
        return void(showNoSelection(*this));
    if (!hooks.runAlert(tr("Are you sure you want to delete the selected photo ?"), tr(" Delete "),
                        tr("Cancel"), QString()))
        return;
    QList<camera::CameraItem *> items;
    for (int row : rows)
        if (row < cameItemArray.size())
            items << cameItemArray.at(row)->cameraItem();
    currentDevice->requestDeleteFiles(items);
}
