// The Photos page's local browser: photos into the photo list (open panel, drop, folder imports of
// the media page), the browser's selection filling the property outline, the detail fields and the
// map, and the slide-in edit view.
#include "app/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/MainWindowUi.h"
#include "app/MediaSort.h"
#include "app/PhotoBrowserModel.h"
#include "core/MediaKinds.h"
#include "library/Preferences.h"
#include "photo/PhotoGps.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;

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

bool PhotoPageController::isFieldEdited(const QString &outlet, const QString &text) const {
    if (mixed_.contains(outlet))
        return !text.isEmpty();
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows())
        if (outlet == QLatin1String(row.outlet))
            return text != fields_.*row.member;
    return false;
}

void PhotoPageController::bind() {
    // Owned by the window, as the views that show them.
    thumbnails_ = new photo::ThumbnailCache(QSize(170, 170), &window_);
    model_ = new PhotoBrowserModel(items_, *thumbnails_, &window_);
    ui_.localImageBrowserView->setModel(model_);
    // Selected photos can be dragged onto the map to place them all.
    ui_.localImageBrowserView->setDragEnabled(true);
    ui_.localImageBrowserView->setDragDropMode(QAbstractItemView::DragDrop);
    ui_.localImageBrowserView->setDefaultDropAction(Qt::CopyAction);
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
    // The page's map places the selected photos: a click, a drag of the pin, or photos dropped
    // on it.
    ui_.currentlocalMapView->setPicksPositions(true);
    connect(ui_.currentlocalMapView, &MapView::positionPicked, this,
            &PhotoPageController::pickPosition);
    connect(ui_.currentlocalMapView, &MapView::filesDropped, this, &PhotoPageController::dropOnMap);
    // Typing a position moves the pin.
    for (const char *outlet : {"gpsLatilab", "gpsLongtlab"})
        connect(ui_.photoFieldOutlets.value(QString::fromLatin1(outlet)), &QLineEdit::textEdited,
                this, [this] {
                    QString ignored;
                    const auto typed = photo::parseGpsTexts(
                        {ui_.photoFieldOutlets.value(QStringLiteral("gpsLatilab"))->text(),
                         ui_.photoFieldOutlets.value(QStringLiteral("gpsLongtlab"))->text(),
                         {},
                         {},
                         {}},
                        &ignored);
                    if (typed && typed->latitude && typed->longitude)
                        showMap(QPointF(*typed->latitude, *typed->longitude));
                });
    for (QLineEdit *field : std::as_const(ui_.photoFieldOutlets))
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            if (!editing_)
                return;
            const QString outlet = field->objectName();
            auto &state = window_.mediaPane().editState();
            if (outlet.startsWith(u"gps"))
                state.gpsInfoChange = true;
            else if (outlet.startsWith(u"camera"))
                state.cameraInfoChange = true;
            else
                state.basicInfoChange = true;
        });
    setFieldsEditable(false);
}

void PhotoPageController::setFieldsEditable(bool editable) {
    editing_ = editable;
    for (QLineEdit *field : std::as_const(ui_.photoFieldOutlets)) {
        field->setReadOnly(!editable);
        // Read-only fields look like the text they are; open for typing they look like inputs.
        field->setProperty("shownAsText", !editable);
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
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
        // The browser keeps its photos in name order, as the media table sorts names.
        const auto at =
            std::upper_bound(items_.cbegin(), items_.cend(), record,
                             [](const IKImageItemPtr &a, const IKImageItemPtr &b) {
                                 return MediaSort::compareTexts(a->fileName(), b->fileName()) < 0;
                             });
        model_->insert(int(at - items_.cbegin()), std::move(record));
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
    for (QLineEdit *field : std::as_const(ui_.photoFieldOutlets)) {
        field->clear();
        field->setPlaceholderText(QString());
    }
    for (QLabel *fact : std::as_const(ui_.photoFactOutlets))
        fact->clear();
    ui_.photoSelectionlab->clear();
    fields_ = {};
    mixed_.clear();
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
    QList<IKImageItemPtr> photos;
    for (int row : rows)
        if (row < items_.size() && items_.at(row)->fileType() != u"Movie")
            photos << items_.at(row);
    showPhoto(item, true);
    if (photos.size() > 1)
        showSelection(photos);
}

void PhotoPageController::showSelection(const QList<IKImageItemPtr> &photos) {
    QList<photo::PhotoFields> all;
    all.reserve(photos.size());
    for (const IKImageItemPtr &p : photos)
        all << photo::showPhoto(p->filePath()).fields;
    photo::PhotoFields common = all.first();
    mixed_.clear();
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows()) {
        const QString outlet = QString::fromLatin1(row.outlet);
        const bool same = std::all_of(all.cbegin(), all.cend(), [&](const photo::PhotoFields &f) {
            return f.*row.member == all.first().*row.member;
        });
        if (!same) {
            mixed_.insert(outlet);
            common.*row.member = QString();
        }
        if (QLineEdit *field = ui_.photoFieldOutlets.value(outlet)) {
            field->setText(common.*row.member);
            field->setPlaceholderText(same ? QString() : tr("multiple values"));
        } else if (QLabel *fact = ui_.photoFactOutlets.value(outlet)) {
            fact->setText(same ? common.*row.member : tr("multiple values"));
        }
    }
    const QString count = tr("%1 photos selected").arg(photos.size());
    ui_.photoSelectionlab->setText(count);
    // Every located photo's pin; the map centres on the first.
    ui_.currentlocalMapView->removeAllPins();
    std::optional<QPointF> first;
    for (const photo::PhotoFields &f : all)
        if (f.position) {
            if (!first)
                first = f.position;
            ui_.currentlocalMapView->addPin(f.position->x(), f.position->y());
        }
    if (first && !mixed_.contains(QStringLiteral("gpsLatilab")) &&
        !mixed_.contains(QStringLiteral("gpsLongtlab")))
        showMap(first);
    common.position = first;
    fields_ = common;
    remembered_ = common;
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
    // The key column fits its longest key, up to half the outline; a longer key is cut in its
    // middle, so that both its start and its end stay readable.
    ui_.localOutlineView->resizeColumnToContents(0);
    const int half = std::max(ui_.localOutlineView->width() / 2, 160);
    if (ui_.localOutlineView->columnWidth(0) > half)
        ui_.localOutlineView->setColumnWidth(0, half);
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
    mixed_.clear();
    ui_.photoSelectionlab->clear();
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows()) {
        const QString outlet = QString::fromLatin1(row.outlet);
        if (QLineEdit *field = ui_.photoFieldOutlets.value(outlet)) {
            field->setText(shown.fields.*row.member);
            field->setPlaceholderText(QString());
        } else if (QLabel *fact = ui_.photoFactOutlets.value(outlet)) {
            fact->setText(shown.fields.*row.member);
        }
    }
    ui_.photoFieldOutlets.value(QStringLiteral("photoDPIlab"))->setText(shown.fields.cameraModel);
    ui_.photoFieldOutlets.value(QStringLiteral("photoModDatelab"))
        ->setText(shown.fields.cameraDate);
    fields_ = shown.fields;
    remembered_ = shown.fields;
}

void PhotoPageController::showMap(const std::optional<QPointF> &position) {
    showsMap_ = position.has_value();
    if (!position) {
        // A photo without a position shows the world, to click where it was taken.
        ui_.currentlocalMapView->show();
        ui_.currentlocalMapView->showWorld();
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
    window_.mediaPane().editState().cameraInfoChange = false;
    setFieldsEditable(true);
    QWidget *stage = ui_.editView->parentWidget();
    // The edit view enters from the page's right edge and rests over the browser and the
    // outline, so that the detail fields beside it take the edits.
    const QWidget *details = ui_.photoFactOutlets.value(QStringLiteral("photoNamelab"));
    while (details && details->parentWidget() != stage)
        details = details->parentWidget();
    const int detailsWidth = details ? details->width() : 0;
    const int width = std::max(stage->width() - detailsWidth - 1, 320);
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
    editViewSlide_->setEndValue(QPoint(0, 0));
    editViewSlide_->start();
    // The edit view shows the photo large: the column's small picture gives its room to the
    // fields, and the title (the first field typed into) comes into view.
    ui_.localPhotoImageView->hide();
    if (QLineEdit *title = ui_.photoFieldOutlets.value(QStringLiteral("titlelab"))) {
        title->setFocus();
        if (auto *scroll =
                ui_.mainWindow->findChild<QScrollArea *>(QStringLiteral("photoDetailScroll")))
            scroll->ensureWidgetVisible(title);
    }
}

void PhotoPageController::hideEditView() {
    if (editViewSlide_)
        editViewSlide_->stop();
    ui_.editView->hide();
    ui_.localPhotoImageView->show();
    // The column shows its photo again from the top.
    if (auto *scroll =
            ui_.mainWindow->findChild<QScrollArea *>(QStringLiteral("photoDetailScroll")))
        scroll->verticalScrollBar()->setValue(0);
    setFieldsEditable(false);
    // Edits not applied are dropped: the fields show the photos again.
    selectionChanged();
}

void PhotoPageController::pickPosition(double latitude, double longitude) {
    if (selectedRows().isEmpty()) {
        alertNoSelection();
        return;
    }
    if (!editing_)
        startEditView();
    const auto put = [this](const char *outlet, double value) {
        QLineEdit *field = ui_.photoFieldOutlets.value(QString::fromLatin1(outlet));
        field->setText(QString::number(value, 'f', 6));
        field->setPlaceholderText(QString());
    };
    put("gpsLatilab", latitude);
    put("gpsLongtlab", longitude);
    window_.mediaPane().editState().gpsInfoChange = true;
    showsMap_ = true;
    ui_.currentlocalMapView->removeAllPins();
    ui_.currentlocalMapView->addPin(latitude, longitude);
    window_.showStatus(tr("Position %1, %2 set for %3 — Apply writes it")
                           .arg(latitude, 0, 'f', 5)
                           .arg(longitude, 0, 'f', 5)
                           .arg(selectedRows().size() == 1
                                    ? chosenName_
                                    : tr("%1 photos").arg(selectedRows().size())));
}

void PhotoPageController::dropOnMap(double latitude, double longitude, const QStringList &paths) {
    // The dropped photos of the list become the selection, then take the position.
    QItemSelection selection;
    for (int row = 0; row < items_.size(); ++row)
        if (paths.contains(items_.at(row)->filePath()))
            selection.select(model_->index(row), model_->index(row));
    if (selection.isEmpty())
        return;
    ui_.localImageBrowserView->selectionModel()->select(selection,
                                                        QItemSelectionModel::ClearAndSelect);
    pickPosition(latitude, longitude);
}

void PhotoPageController::showDownloaded(const QString &path) {
    // The downloaded photo's properties, as a selection of it on the computer's side shows them.
    chosenName_ = QFileInfo(path).fileName();
    auto shown = std::make_shared<IKImageItem>();
    shown->setFilePath(path);
    shown->setFileName(chosenName_);
    showPhoto(shown, true);
}
