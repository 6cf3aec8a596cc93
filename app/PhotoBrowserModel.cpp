/*
 * Presents a photo list owned elsewhere as a Qt list model, with names and files read straight
 * from the list and pictures arriving later. data() asks the thumbnail cache for a picture and
 * answers with a drawn tile until the cache's ready signal reaches thumbnailReady(), which makes
 * the view ask again. Finished icons stay in icons_. Code that changes the list has to use
 * append() or insert(), or call reload() afterwards, or the view's rows stop matching it.
 */
#include "app/PhotoBrowserModel.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "photo/ThumbnailCache.h"

#include <QPainter>

PhotoBrowserModel::PhotoBrowserModel(QList<IKImageItemPtr> &photos,
                                     photo::ThumbnailCache &thumbnails, QObject *parent)
    : QAbstractListModel(parent), photos_(photos), thumbnails_(thumbnails) {
    // Drawn once and shared by the waiting rows. The pixmap made from it needs a running GUI
    // application.
    QImage tile(QSize(96, 96), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 114, 112), 1.5));
    painter.setBrush(QColor(80, 74, 72));
    painter.drawRoundedRect(QRectF(8.5, 16.5, 79, 63), 6, 6);
    painter.end();
    placeholder_ = QIcon(QPixmap::fromImage(tile));
    connect(&thumbnails_, &photo::ThumbnailCache::ready, this, &PhotoBrowserModel::thumbnailReady);
}

int PhotoBrowserModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(photos_.size());
}

QVariant PhotoBrowserModel::data(const QModelIndex &index, int role) const {
    // The list is a reference and can have become shorter than the view believes.
    if (!index.isValid() || index.row() >= photos_.size())
        return {};
    const IKImageItemPtr &item = photos_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return role == Qt::ToolTipRole ? item->filePath() : item->fileName();
    case Qt::DecorationRole: {
        // A record that brings its own picture (a camera's thumbnail) shows it.
        if (!item->fileImage().isNull()) {
            // Such pictures are keyed by the record's address behind a control character, which
            // keeps them apart from path keys.
            const QString key = QStringLiteral("\x01%1").arg(quintptr(item.get()));
            const auto own = icons_.constFind(key);
            if (own != icons_.cend())
                return *own;
            return *icons_.insert(key, QIcon(QPixmap::fromImage(item->fileImage())));
        }
        const auto icon = icons_.constFind(item->filePath());
        if (icon != icons_.cend())
            return *icon;
        // The tile is returned without being stored, so the next request asks the cache again.
        const auto thumbnail = thumbnails_.thumbnail(item->filePath());
        if (!thumbnail || thumbnail->isNull())
            return placeholder_;
        return *icons_.insert(item->filePath(), QIcon(QPixmap::fromImage(*thumbnail)));
    }
    default:
        return {};
    }
}

void PhotoBrowserModel::append(IKImageItemPtr item) {
    const int row = int(photos_.size());
    beginInsertRows({}, row, row);
    photos_.append(std::move(item));
    endInsertRows();
}

Qt::ItemFlags PhotoBrowserModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid() && index.row() < photos_.size() &&
        !photos_.at(index.row())->filePath().isEmpty())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList PhotoBrowserModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData *PhotoBrowserModel::mimeData(const QModelIndexList &indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.row() < photos_.size() &&
            !photos_.at(index.row())->filePath().isEmpty())
            urls << QUrl::fromLocalFile(photos_.at(index.row())->filePath());
    // A null result tells the view that there is nothing to drag.
    if (urls.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void PhotoBrowserModel::insert(int row, IKImageItemPtr item) {
    // Out of range rows are moved to the nearest end: with four photos, -1 becomes 0 and 10
    // becomes 4.
    row = std::clamp(row, 0, int(photos_.size()));
    beginInsertRows({}, row, row);
    photos_.insert(row, std::move(item));
    endInsertRows();
}

void PhotoBrowserModel::reload() {
    icons_.clear();
    beginResetModel();
    endResetModel();
}

void PhotoBrowserModel::thumbnailReady(const QString &path) {
    // Must come before the signal, since data() would otherwise answer with the old icon. The loop
    // goes on after a match because a path can be listed twice.
    icons_.remove(path);
    for (int row = 0; row < photos_.size(); ++row)
        if (photos_.at(row)->filePath() == path)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}
