#pragma once

#include "core/IKImageItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>

namespace photo {
class ThumbnailCache;
}

// The local photo browser's data source: the photo list row for row, each shown by its name and
// its thumbnail, which the cache decodes off the main thread (a neutral tile until then, and for
// files that show no picture).
class PhotoBrowserModel : public QAbstractListModel {
    Q_OBJECT
public:
    PhotoBrowserModel(QList<IKImageItemPtr> &photos, photo::ThumbnailCache &thumbnails,
                      QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Photos dragged out of the browser (onto a map, another program) carry their files.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // Appends a record to the list, announcing the new row.
    void append(IKImageItemPtr item);
    // Inserts a record at `row`, announcing it.
    void insert(int row, IKImageItemPtr item);
    // The list changed as a whole (cleared, rows removed).
    void reload();

private:
    void thumbnailReady(const QString &path);

    QList<IKImageItemPtr> &photos_;
    photo::ThumbnailCache &thumbnails_;
    QIcon placeholder_;
    // Icons made from the cache's thumbnails, so that a repaint converts nothing.
    mutable QHash<QString, QIcon> icons_;
};
