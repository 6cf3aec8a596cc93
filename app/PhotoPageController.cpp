// The Photos page's local browser: photos into the photo list (open panel, drop, folder imports of
// the media page), the browser's selection filling the property outline, the detail fields and the
// map, and the slide-in edit view.
#include "app/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/MainWindowUi.h"
#include "app/PhotoBrowserModel.h"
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

PhotoPageController::PhotoPageController(AppDelegate &window, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()) {}

PhotoPageController::~PhotoPageController() = default;

void PhotoPageController::reset() {
    chosenProperties_.clear();
    chosenPath_.clear();
    remembered_ = {};
}

void PhotoPageController::alertNoSelection() {
    window_.hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                           tr("Please select at least one item to process."));
}

void PhotoPageController::bind() {
    // Owned by the window, as the views that show them.
    thumbnails_ = new photo::ThumbnailCache(QSize(170, 170), &window_);
    model_ = new PhotoBrowserModel(items_, *thumbnails_, &window_);
    ui_.localImageBrowserView->setModel(model_);
    connect(ui_.localImageBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged,
            this, [this] { window_.imageBrowserSelectionDidChange(); });
    connect(ui_.localImageBrowserView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) {
                window_.imageBrowserCellWasDoubleClickedAtIndex(index.row());
            });
    // Pictures found by a folder import of the media page join the photo list.
    connect(&window_.mediaList(), &MediaList::photoFound, this,
            [this](const QString &path) { addPhotos({path}); });
    // The browser's pictures fit in a square tile, captioned with the file's name.
    ui_.localImageBrowserView->setIconSize(QSize(96, 96));
    ui_.localTreeController->setHorizontalHeaderLabels({tr("Key"), tr("Value")});
    ui_.localOutlineView->header()->resizeSection(0, 210);
    ui_.currentlocalMapView->hide();
}

// A drop on the browser: its local files join the list and the first photo is current.
void PhotoPageController::importDrop() {
    QStringList paths;
    for (const QUrl &url : ui_.localImageBrowserView->geturlArray())
        if (url.isLocalFile())
            paths << NativePath::fromUrl(url);
    addPhotos(paths);
    if (!items_.isEmpty())
        ui_.localImageBrowserView->setCurrentIndex(model_->index(0));
}

// A folder's pictures, to any depth, in name order.
void PhotoPageController::importFolder() {
    const QString folder = window_.hooks.chooseImportFolder(ui_.mainWindow.get());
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
    addPhotos(paths);
}

void PhotoPageController::openFromComputer() {
    const QStringList paths = window_.hooks.choosePaths(ui_.mainWindow.get());
    if (paths.isEmpty())
        return;
    addPhotos(paths);
    window_.mediaList().setLocalMode(true);
    Preferences::createStorageFolder(window_.storageLocation());
}

void PhotoPageController::addPhotos(const QStringList &paths) {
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
        model_->append(std::move(record));
    }
    if (!paths.isEmpty())
        window_.mediaList().setLocalMode(true);
}

QList<int> PhotoPageController::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex &index : ui_.localImageBrowserView->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PhotoPageController::clear() {
    items_.clear();
    model_->reload();
    for (QLineEdit *field : std::as_const(ui_.photoFieldOutlets))
        field->clear();
    fields_ = {};
    ui_.localTreeController->removeRows(0, ui_.localTreeController->rowCount());
    ui_.localPhotoImageView->clear();
    showMap(std::nullopt);
}

void PhotoPageController::clearSelected() {
    if (!window_.blocalMode())
        return;
    const QList<int> rows = selectedRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        items_.removeAt(*it);
    model_->reload();
}

void PhotoPageController::selectionChanged() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || rows.first() >= items_.size())
        return;
    const IKImageItemPtr item = items_.at(rows.first());
    if (item->fileType() == u"Movie") {
        // A movie shows nothing here; its metadata items go to the log.
        QString error;
        if (const auto asset = media::Asset::open(item->filePath(), &error))
            for (const media::MetadataItem &m : asset->metadata())
                Log::line(QStringLiteral("%1 %2").arg(m.identifier(), m.stringValue()));
        return;
    }
    showPhoto(item, true);
}

void PhotoPageController::showAt(int index) {
    if (index < 0 || index >= items_.size())
        return;
    showPhoto(items_.at(index), false);
}

void PhotoPageController::showPhoto(const IKImageItemPtr &item, bool fillFields) {
    const photo::ShownPhoto shown = photo::showPhoto(item->filePath());
    chosenPath_ = item->filePath();
    ui_.localTreeController->removeRows(0, ui_.localTreeController->rowCount());
    appendNodes(ui_.localTreeController->invisibleRootItem(), shown.tree);
    ui_.localOutlineView->expandToDepth(0);
    // The picture: the browser's thumbnail at once on selection, the decoded file on a
    // double-click.
    QImage picture;
    if (shown.readable && !fillFields) {
        if (const auto source = image::ImageSource::fromFile(item->filePath()))
            picture = source->picture(ui_.localPhotoImageView->size());
    } else if (shown.readable) {
        picture = thumbnails_->thumbnail(item->filePath()).value_or(QImage());
    }
    if (picture.isNull())
        ui_.localPhotoImageView->clear();
    else
        ui_.localPhotoImageView->setPixmap(QPixmap::fromImage(picture.scaled(
            ui_.localPhotoImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The pin goes where the photo was taken, south and west signed on both paths.
    showMap(shown.fields.position);
    chosenProperties_ = shown.properties;
    chosenName_ = item->fileName();
    if (!fillFields)
        return;
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows())
        if (QLineEdit *field = ui_.photoFieldOutlets.value(QString::fromLatin1(row.outlet)))
            field->setText(shown.fields.*row.member);
    ui_.photoFieldOutlets.value(QStringLiteral("photoDPIlab"))->setText(shown.fields.cameraModel);
    ui_.photoFieldOutlets.value(QStringLiteral("photoModDatelab"))
        ->setText(shown.fields.cameraDate);
    fields_ = shown.fields;
    remembered_ = shown.fields;
}

void PhotoPageController::showMap(const std::optional<QPointF> &position) {
    showsMap_ = position.has_value();
    if (!position) {
        ui_.currentlocalMapView->hide();
        ui_.currentlocalMapView->removeAllPins();
        return;
    }
    window_.mediaPane().editState().currentCoords = *position;
    ui_.currentlocalMapView->show();
    ui_.currentlocalMapView->setRegion(position->x(), position->y(), kLatitudeSpan, kLongitudeSpan,
                                       true);
    ui_.currentlocalMapView->setZoomEnabled(true);
    ui_.currentlocalMapView->removeAllPins();
    ui_.currentlocalMapView->addPin(position->x(), position->y());
}

void PhotoPageController::startEditView() {
    window_.mediaPane().editState().basicInfoChange = false;
    window_.mediaPane().editState().gpsInfoChange = false;
    QWidget *stage = ui_.editView->parentWidget();
    // The edit view enters from the page's right edge and rests over its right part.
    const int width = std::max(stage->width() - kEditViewRestX, 320);
    ui_.editView->setGeometry(stage->width(), 0, width, stage->height());
    ui_.editView->show();
    ui_.editView->raise();
    // The photo being edited, large.
    if (auto *picture = ui_.editView->findChild<QLabel *>(QStringLiteral("editPhotoView"))) {
        picture->clear();
        if (const auto source = image::ImageSource::fromFile(chosenPath_))
            picture->setPixmap(
                QPixmap::fromImage(source->picture(QSize(width - 60, stage->height() - 140))));
    }
    if (!editViewSlide_)
        editViewSlide_ = new QPropertyAnimation(ui_.editView, "pos", this);
    editViewSlide_->stop();
    editViewSlide_->setDuration(200);
    editViewSlide_->setStartValue(QPoint(stage->width(), 0));
    editViewSlide_->setEndValue(QPoint(std::min(kEditViewRestX, stage->width() - width), 0));
    editViewSlide_->start();
}

void PhotoPageController::hideEditView() {
    if (editViewSlide_)
        editViewSlide_->stop();
    ui_.editView->hide();
}

void PhotoPageController::showDownloaded(const QString &path) {
    // The downloaded photo's properties, as a selection of it on the computer's side shows them.
    chosenName_ = QFileInfo(path).fileName();
    auto shown = std::make_shared<IKImageItem>();
    shown->setFilePath(path);
    shown->setFileName(chosenName_);
    showPhoto(shown, true);
}
