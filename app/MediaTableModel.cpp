/*
 * Presents the media list to a Qt table view, keeping its own count of the rows the view has been
 * told about. The list's signals end in syncNow() or, when the list shrank, in a model reset, and
 * both bring that count level with the list. Cell texts and headers are looked up in the shared
 * column table on each request, while the small pictures are decoded on demand and cached by file
 * path. Video frames come from a separate thumbnail source, whose arrivals are gathered by a timer
 * into one redraw.
 */
#include "app/MediaTableModel.h"

#include "app/VideoThumbnails.h"
#include "core/MediaKinds.h"

#include "app/MediaColumns.h"
#include "library/MediaList.h"

#include <QApplication>
#include <QColor>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QUrl>

// The count starts at the list's present size, so files already listed show without an insert
// signal.
MediaTableModel::MediaTableModel(MediaList &list, QObject *parent)
    : QAbstractTableModel(parent), list_(list), rows_(int(list.size())) {
    connect(&list_, &MediaList::rowsAppended, this, &MediaTableModel::appended);
    connect(&list_, &MediaList::refreshed, this, &MediaTableModel::refreshed);
}

int MediaTableModel::rowCount(const QModelIndex &parent) const {
    // A table's cells have no children, so a valid parent must report no rows.
    return parent.isValid() ? 0 : rows_;
}

int MediaTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(mediaColumns().size());
}

// The range in the signal is ignored: syncNow() works out what is new from the two counts, so
// several signals for one growth do no harm.
void MediaTableModel::appended(qsizetype, qsizetype) {
    syncNow();
}

// A refresh that leaves the row count as it is only redraws, so that the selection stays
// (imports refresh many times while the user works in the table).
void MediaTableModel::refreshed() {
    if (rows_ <= list_.size())
        return syncNow();
    // Rows went away and it is not known which, so the model resets; views drop their selection
    // with it.
    beginResetModel();
    rows_ = int(list_.size());
    pictures_.clear();
    endResetModel();
}

void MediaTableModel::syncNow() {
    const int size = int(list_.size());
    if (size > rows_) {
        // Qt needs the count to change between the begin and end calls. With 5 rows shown and 8
        // listed, rows 5 to 7 are announced.
        beginInsertRows({}, rows_, size - 1);
        rows_ = size;
        endInsertRows();
    } else if (size < rows_) {
        return refreshed();
    }
    // Artwork may have changed under the same path, so cached pictures are dropped before the
    // redraw asks for them again.
    pictures_.clear();
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void MediaTableModel::setVideoThumbnails(VideoThumbnails *thumbnails) {
    thumbnails_ = thumbnails;
    if (!thumbnailRefresh_) {
        // Frames arrive one by one; the Name column is redrawn once for a burst of them.
        thumbnailRefresh_ = new QTimer(this);
        thumbnailRefresh_->setSingleShot(true);
        // Each new frame restarts the 150 ms wait, so the redraw follows the last frame of a
        // burst.
        thumbnailRefresh_->setInterval(150);
        connect(thumbnailRefresh_, &QTimer::timeout, this, [this] {
            if (rows_ > 0)
                emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::DecorationRole});
        });
    }
    if (thumbnails_)
        connect(thumbnails_, &VideoThumbnails::ready, thumbnailRefresh_,
                [this] { thumbnailRefresh_->start(); });
}

QIcon MediaTableModel::pictureFor(const IKImageItem &item) {
    if (!item.fileImage().isNull())
        return QIcon(QPixmap::fromImage(
            item.fileImage().scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    QImageReader reader(item.filePath());
    if (reader.canRead()) {
        QSize size = reader.size();
        if (size.isValid()) {
            // Scaling during the read avoids holding the full picture: 4000 x 3000 is read as 16 x
            // 12. A format that reports no size is read whole and scaled afterwards.
            size.scale(QSize(16, 16), Qt::KeepAspectRatio);
            reader.setScaledSize(size);
        }
        const QImage thumbnail = reader.read();
        if (!thumbnail.isNull())
            return QIcon(QPixmap::fromImage(
                thumbnail.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    static QFileIconProvider icons;
    return icons.icon(QFileInfo(item.filePath()));
}

QVariant MediaTableModel::data(const QModelIndex &index, int role) const {
    // The list can already be shorter than the count given to the view, so the row is checked
    // against both.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= list_.size())
        return {};
    const IKImageItemPtr item = list_.at(index.row());
    if (!item)
        return {};
    if (role == Qt::ForegroundRole)
        return QColor(Qt::white);
    if (role == Qt::ToolTipRole && index.column() > 0)
        return data(index, Qt::DisplayRole); // a cut text read whole
    if (role == Qt::ToolTipRole && index.column() == 0)
        return item->readError().isEmpty() ? item->filePath()
                                           : tr("%1\nThis file cannot be read: %2")
                                                 .arg(item->filePath(), item->readError());
    if (role == Qt::DecorationRole && index.column() == 0 && !item->readError().isEmpty()) {
        // The error mark of a file that cannot be read.
        static const QIcon mark = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return mark;
    }
    if (role == Qt::DecorationRole && index.column() == 0) {
        // Frames are asked for before the cache is consulted and are not put in it; otherwise the
        // icon cached while waiting would hide the finished frame.
        if (thumbnails_ && item->fileImage().isNull() &&
            MediaKinds::isVideoPath(item->filePath()) &&
            !MediaKinds::isAudioPath(item->filePath())) {
            // A frame of the video once it is decoded; the file's icon until then.
            const QImage frame = thumbnails_->thumbnail(item->filePath());
            if (!frame.isNull())
                return QIcon(QPixmap::fromImage(frame));
        }
        auto found = pictures_.constFind(item->filePath());
        if (found == pictures_.constEnd())
            found = pictures_.insert(item->filePath(), pictureFor(*item));
        return *found;
    }
    if (role != Qt::DisplayRole)
        return {};
    const auto columns = mediaColumns();
    if (index.column() < 0 || index.column() >= int(columns.size()))
        return {};
    return columns[size_t(index.column())].text(*item);
}

QVariant MediaTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(mediaColumns().size()))
        return {};
    if (role == Qt::UserRole)
        return QString::fromLatin1(mediaColumns()[size_t(section)].identifier);
    if (role == Qt::DisplayRole)
        return headerTitleForColumn(
            QString::fromLatin1(mediaColumns()[size_t(section)].identifier));
    return {};
}

Qt::ItemFlags MediaTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList MediaTableModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData *MediaTableModel::mimeData(const QModelIndexList &indexes) const {
    QList<int> rows;
    // A selected row arrives as one index per cell, so rows are gathered once each: indexes in
    // rows 4, 4, 2, 2 give files 2 and 4, in table order.
    for (const QModelIndex &index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (int row : rows)
        if (const IKImageItemPtr item = list_.at(row))
            urls << QUrl::fromLocalFile(item->filePath());
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}
