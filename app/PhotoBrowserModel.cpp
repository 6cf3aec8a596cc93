#include "app/PhotoBrowserModel.h"

#include "photo/ThumbnailCache.h"

#include <QPainter>

PhotoBrowserModel::PhotoBrowserModel(QList<IKImageItemPtr> &photos,
                                     photo::ThumbnailCache &thumbnails, QObject *parent)
    : QAbstractListModel(parent), photos_(photos), thumbnails_(thumbnails),
      placeholder_(QSize(85, 85), QImage::Format_ARGB32_Premultiplied) {
    placeholder_.fill(Qt::transparent);
    QPainter painter(&placeholder_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 114, 112), 1.5));
    painter.setBrush(QColor(80, 74, 72));
    painter.drawRoundedRect(QRectF(8.5, 14.5, 68, 56), 6, 6);
    connect(&thumbnails_, &photo::ThumbnailCache::ready, this, &PhotoBrowserModel::thumbnailReady);
}

int PhotoBrowserModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(photos_.size());
}

QVariant PhotoBrowserModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= photos_.size())
        return {};
    const IKImageItemPtr &item = photos_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return role == Qt::ToolTipRole ? item->filePath() : item->fileName();
    case Qt::DecorationRole: {
        const auto thumbnail = thumbnails_.thumbnail(item->filePath());
        return thumbnail && !thumbnail->isNull() ? *thumbnail : placeholder_;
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

void PhotoBrowserModel::reload() {
    beginResetModel();
    endResetModel();
}

void PhotoBrowserModel::thumbnailReady(const QString &path) {
    for (int row = 0; row < photos_.size(); ++row)
        if (photos_.at(row)->filePath() == path)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}
