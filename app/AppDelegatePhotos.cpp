// The local photo browser: photos into the photo list (open panel, drop, folder imports of the
// media page), the browser's selection filling the property outline, the detail fields and the
// map, and the slide-in edit view.
#include "app/AppDelegate.h"

#include "app/PhotoBrowserModel.h"
#include "app/PhotoDateWindows.h"
#include "core/MediaKinds.h"
#include "library/Preferences.h"
#include "photo/ShownPhoto.h"
#include "photo/ThumbnailCache.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/image/ImageSource.h"
#include "platform/media/Asset.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTreeView>

namespace {
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;
// Where the edit view's left edge comes to rest over the photo page.
constexpr int kEditViewRestX = 500;

void appendNodes(QStandardItem *parent, const QList<photo::PropertyNode> &nodes) {
    for (const photo::PropertyNode &node : nodes) {
        auto *key = new QStandardItem(node.key);
        key->setToolTip(node.rawKey);
        auto *value = new QStandardItem(node.group ? QString() : photo::valueText(node.val));
        value->setToolTip(value->text());
        for (QStandardItem *cell : {key, value})
            cell->setEditable(false);
        appendNodes(key, node.children);
        parent->appendRow({key, value});
    }
}

} // namespace

void AppDelegate::bindPhotoBrowser() {
    photoThumbnails = new photo::ThumbnailCache(QSize(170, 170), this);
    localPhotoModel = new PhotoBrowserModel(localPhotoItems, *photoThumbnails, this);
    localImageBrowserView->setModel(localPhotoModel);
    connect(localImageBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { imageBrowserSelectionDidChange(); });
    connect(
        localImageBrowserView, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex &index) { imageBrowserCellWasDoubleClickedAtIndex(index.row()); });
    // Pictures found by a folder import of the media page join the photo list.
    connect(&localPhotoItemArray, &MediaList::photoFound, this,
            [this](const QString &path) { addLocalPhotos({path}); });
    // The browser's pictures fit in a square tile, captioned with the file's name.
    localImageBrowserView->setIconSize(QSize(96, 96));
    localTreeController->setHorizontalHeaderLabels({tr("Key"), tr("Value")});
    localOutlineView->header()->resizeSection(0, 210);
    currentlocalMapView->hide();
}

void AppDelegate::registerPhotoCommands() {
    registerCommand(QStringLiteral("OpenComputerFoldertoImportAction"),
                    [this](QAction *) { OpenComputerFoldertoImportAction(); });
    registerCommand(QStringLiteral("importPhotosFromDrop"), [this](QAction *) {
        QStringList paths;
        for (const QUrl &url : localImageBrowserView->geturlArray())
            if (url.isLocalFile())
                paths << NativePath::fromUrl(url);
        addLocalPhotos(paths);
        if (!localPhotoItems.isEmpty())
            localImageBrowserView->setCurrentIndex(localPhotoModel->index(0));
    });
    // A folder's pictures, to any depth, in name order.
    registerCommand(QStringLiteral("importPhotoFolder"), [this](QAction *) {
        const QString folder = hooks.chooseImportFolder(mainWindow.get());
        if (folder.isEmpty())
            return;
        QStringList paths;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (MediaKinds::isPicturePath(path))
                paths << path;
        }
        paths.sort();
        addLocalPhotos(paths);
    });
    registerCommand(QStringLiteral("ClearLeftPhotos"), [this](QAction *) { ClearLeftPhotos(); });
    registerCommand(QStringLiteral("AddDateOnPhotoAction"),
                    [this](QAction *) { AddDateOnPhotoAction(); });
    registerCommand(QStringLiteral("ClearSelectedLeftPhotos"),
                    [this](QAction *) { ClearSelectedLeftPhotos(); });
    registerCommand(QStringLiteral("StartEditViewAction"),
                    [this](QAction *) { StartEditViewAction(); });
    registerCommand(QStringLiteral("HideEditViewAction"),
                    [this](QAction *) { HideEditViewAction(); });
    // The date windows, the Dates menu's copies and the edit view's Apply.
    new PhotoDateWindows(*this);
}

void AppDelegate::OpenComputerFoldertoImportAction() {
    const QStringList paths = hooks.choosePaths(mainWindow.get());
    if (paths.isEmpty())
        return;
    addLocalPhotos(paths);
    localPhotoItemArray.setBlocalMode(true);
    Preferences::createStorageFolder(storagelocation);
}

void AppDelegate::addLocalPhotos(const QStringList &paths) {
    for (const QString &path : paths) {
        auto record = std::make_shared<IKImageItem>();
        const QString extension = QFileInfo(path).suffix();
        // Anything that is no video is listed as a picture; a file that shows none gets a tile.
        record->setFileType(MediaKinds::pictureExtensionIndex(extension) < 0 &&
                                    MediaKinds::videoExtensionIndex(extension) >= 0
                                ? QStringLiteral("Movie")
                                : QStringLiteral("Image"));
        record->setFileName(QFileInfo(path).fileName());
        record->setFilePath(path);
        localPhotoModel->append(std::move(record));
    }
    if (!paths.isEmpty())
        localPhotoItemArray.setBlocalMode(true);
}

QList<int> AppDelegate::selectedPhotoRows() const {
    QList<int> rows;
    for (const QModelIndex &index : localImageBrowserView->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void AppDelegate::ClearLeftPhotos() {
    localPhotoItems.clear();
    localPhotoModel->reload();
    for (QLineEdit *field : std::as_const(photoFieldOutlets))
        field->clear();
    shownPhotoFields = {};
    localTreeController->removeRows(0, localTreeController->rowCount());
    localPhotoImageView->clear();
    showPhotoMap(std::nullopt);
}

void AppDelegate::ClearSelectedLeftPhotos() {
    if (!blocalMode())
        return;
    const QList<int> rows = selectedPhotoRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        localPhotoItems.removeAt(*it);
    localPhotoModel->reload();
}

void AppDelegate::imageBrowserSelectionDidChange() {
    const QList<int> rows = selectedPhotoRows();
    if (rows.isEmpty() || rows.first() >= localPhotoItems.size())
        return;
    const IKImageItemPtr item = localPhotoItems.at(rows.first());
    if (item->fileType() == u"Movie") {
        // A movie shows nothing here; its metadata items go to the log.
        QString error;
        if (const auto asset = media::Asset::open(item->filePath(), &error))
            for (const media::MetadataItem &m : asset->metadata())
                Log::line(QStringLiteral("%1 %2").arg(m.identifier(), m.stringValue()));
        return;
    }
    showLocalPhoto(item, true);
}

void AppDelegate::imageBrowserCellWasDoubleClickedAtIndex(int index) {
    if (index < 0 || index >= localPhotoItems.size())
        return;
    showLocalPhoto(localPhotoItems.at(index), false);
}

void AppDelegate::showLocalPhoto(const IKImageItemPtr &item, bool fillFields) {
    const photo::ShownPhoto shown = photo::showPhoto(item->filePath());
    currentChooseFilePath = item->filePath();
    localTreeController->removeRows(0, localTreeController->rowCount());
    appendNodes(localTreeController->invisibleRootItem(), shown.tree);
    localOutlineView->expandToDepth(0);
    // The picture: the browser's thumbnail at once on selection, the decoded file on a
    // double-click.
    QImage picture;
    if (shown.readable && !fillFields) {
        if (const auto source = image::ImageSource::fromFile(item->filePath()))
            picture = source->picture(localPhotoImageView->size());
    } else if (shown.readable) {
        picture = photoThumbnails->thumbnail(item->filePath()).value_or(QImage());
    }
    if (picture.isNull())
        localPhotoImageView->clear();
    else
        localPhotoImageView->setPixmap(QPixmap::fromImage(picture.scaled(
            localPhotoImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The pin goes where the photo was taken, south and west signed on both paths.
    showPhotoMap(shown.fields.position);
    currentExifDictionary = shown.properties;
    currentFileName = item->fileName();
    if (!fillFields)
        return;
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows())
        if (QLineEdit *field = photoFieldOutlets.value(QString::fromLatin1(row.outlet)))
            field->setText(shown.fields.*row.member);
    photoFieldOutlets.value(QStringLiteral("photoDPIlab"))->setText(shown.fields.cameraModel);
    photoFieldOutlets.value(QStringLiteral("photoModDatelab"))->setText(shown.fields.cameraDate);
    shownPhotoFields = shown.fields;
    oldCameraMakeStr = shown.fields.cameraMake;
    oldCameraModeStr = shown.fields.cameraModel;
    oldCameraDateStr = shown.fields.cameraDate;
    oldGpsDateStr = shown.fields.gpsDate;
    oldGpsTimeStr = shown.fields.gpsTime;
    oldGpsAitStr = shown.fields.gpsAltitude;
    oldGpsLatiStr = shown.fields.gpsLatitude;
    oldGpsLongtStr = shown.fields.gpsLongitude;
}

void AppDelegate::showPhotoMap(const std::optional<QPointF> &position) {
    bMapPreview = position.has_value();
    if (!position) {
        currentlocalMapView->hide();
        currentlocalMapView->removeAllPins();
        return;
    }
    currentCoords = *position;
    currentlocalMapView->show();
    currentlocalMapView->setRegion(position->x(), position->y(), kLatitudeSpan, kLongitudeSpan,
                                   true);
    currentlocalMapView->setZoomEnabled(true);
    currentlocalMapView->removeAllPins();
    currentlocalMapView->addPin(position->x(), position->y());
}

void AppDelegate::StartEditViewAction() {
    basicInfoChange = false;
    gpsInfoChange = false;
    QWidget *stage = editView->parentWidget();
    // The edit view enters from the page's right edge and rests over its right part.
    const int width = std::max(stage->width() - kEditViewRestX, 320);
    editView->setGeometry(stage->width(), 0, width, stage->height());
    editView->show();
    editView->raise();
    // The photo being edited, large.
    if (auto *picture = editView->findChild<QLabel *>(QStringLiteral("editPhotoView"))) {
        picture->clear();
        if (const auto source = image::ImageSource::fromFile(currentChooseFilePath))
            picture->setPixmap(
                QPixmap::fromImage(source->picture(QSize(width - 60, stage->height() - 140))));
    }
    if (!editViewSlide)
        editViewSlide = new QPropertyAnimation(editView, "pos", this);
    editViewSlide->stop();
    editViewSlide->setDuration(200);
    editViewSlide->setStartValue(QPoint(stage->width(), 0));
    editViewSlide->setEndValue(QPoint(std::min(kEditViewRestX, stage->width() - width), 0));
    editViewSlide->start();
}

void AppDelegate::HideEditViewAction() {
    if (editViewSlide)
        editViewSlide->stop();
    editView->hide();
}
