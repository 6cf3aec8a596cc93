#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class MediaList;

// The media table's model (the role of `mediaController`): the media list row for row, seven
// columns by identifier, white text, the Name column's picture, and rows dragged out as file
// URLs so that other programs can take the files.
class MediaTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MediaTableModel(MediaList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Qt::UserRole gives the column identifier ("Name" ...).
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // The Name column's picture of a record: its artwork, else a thumbnail of at most 16 x 16,
    // else the file's icon.
    static QIcon pictureFor(const class IKImageItem &item);

    // Shows the list as it is now: new rows inserted, every row redrawn.
    void syncNow();
    // Videos without artwork show a frame from `thumbnails` once it is decoded.
    void setVideoThumbnails(class VideoThumbnails *thumbnails);

private:
    void appended(qsizetype first, qsizetype last);
    void refreshed();

    MediaList &list_;
    int rows_ = 0;
    mutable QHash<QString, QIcon> pictures_;
    class VideoThumbnails *thumbnails_ = nullptr;
    class QTimer *thumbnailRefresh_ = nullptr;
};
