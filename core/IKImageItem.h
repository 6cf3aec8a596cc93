#pragma once

#include "platform/media/MetadataItem.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>

namespace camera {
class CameraItem;
}

// How the photo browser should load an item's representation.
enum class ImageRepresentationType {
    IKImageBrowserPathRepresentationType,
    IKImageBrowserQTMoviePathRepresentationType,
    IKImageBrowserQuickLookPathRepresentationType,
};

// One listed file: a video or audio file of the media list, or a photo or movie of the photo
// browser. It holds the file's identity, the facts found at import and the metadata fields read
// from its container; a position is held as three signs and three magnitudes. A new record has
// every field empty, numbers 0 and fileType "Image".
class IKImageItem {
public:
    // Artwork or thumbnail shown in the Name column and the detail panes.
    const QImage &fileImage() const { return fileImage_; }
    void setFileImage(const QImage &value) { fileImage_ = value; }

    // Path of the picture file last dropped as artwork on a detail pane.
    const QString &fileImagePath() const { return fileImagePath_; }
    void setFileImagePath(const QString &value) { fileImagePath_ = value; }

    // Full path of the file: the item's identity.
    const QString &filePath() const { return filePath_; }
    void setFilePath(const QString &value) { filePath_ = value; }

    // Kind: "Image" at creation, "Movie" or "Audio", then the index's kind text.
    const QString &fileType() const { return fileType_; }
    void setFileType(const QString &value) { fileType_ = value; }

    // Unused flag kept with the record.
    bool bhasCopy() const { return bhasCopy_; }
    void setBhasCopy(bool value) { bhasCopy_ = value; }

    // Unused text kept with the record.
    const QString &hasCopy() const { return hasCopy_; }
    void setHasCopy(const QString &value) { hasCopy_ = value; }

    // Last path component of filePath.
    const QString &fileName() const { return fileName_; }
    void setFileName(const QString &value) { fileName_ = value; }

    // Unused object kept with the record.
    const QVariant &fileNode() const { return fileNode_; }
    void setFileNode(const QVariant &value) { fileNode_ = value; }

    // Size text made by formatSize.
    const QString &fileSize() const { return fileSize_; }
    void setFileSize(const QString &value) { fileSize_ = value; }

    // Camera (shooting) date text as read from the container.
    const QString &shootDateStr() const { return shootDateStr_; }
    void setShootDateStr(const QString &value) { shootDateStr_ = value; }

    // The shooting date parsed.
    const QDateTime &shootDate() const { return shootDate_; }
    void setShootDate(const QDateTime &value) { shootDate_ = value; }

    // File creation date.
    const QDateTime &fileCreateDate() const { return fileCreateDate_; }
    void setFileCreateDate(const QDateTime &value) { fileCreateDate_ = value; }

    // Modification date (read by the audio pane).
    const QDateTime &fileModifyDate() const { return fileModifyDate_; }
    void setFileModifyDate(const QDateTime &value) { fileModifyDate_ = value; }

    // fileCreateDate in the colon form; shown in the Date column.
    const QString &fileCreateDateStr() const { return fileCreateDateStr_; }
    void setFileCreateDateStr(const QString &value) { fileCreateDateStr_ = value; }

    // Release year.
    const QString &fileReleasedYear() const { return fileReleasedYear_; }
    void setFileReleasedYear(const QString &value) { fileReleasedYear_ = value; }

    // Album.
    const QString &fileAblumName() const { return fileAblumName_; }
    void setFileAblumName(const QString &value) { fileAblumName_ = value; }

    // Duration in seconds.
    double fileduration() const { return fileduration_; }
    void setFileduration(double value) { fileduration_ = value; }

    // Duration text made by formatDuration.
    const QString &fileduratStr() const { return fileduratStr_; }
    void setFileduratStr(const QString &value) { fileduratStr_ = value; }

    // Pixel width.
    qint32 filePixWidth() const { return filePixWidth_; }
    void setFilePixWidth(qint32 value) { filePixWidth_ = value; }

    // Pixel height.
    qint32 filepixHeigh() const { return filepixHeigh_; }
    void setFilepixHeigh(qint32 value) { filepixHeigh_ = value; }

    // Artist.
    const QString &fileArist() const { return fileArist_; }
    void setFileArist(const QString &value) { fileArist_ = value; }

    // Copyright.
    const QString &fileCopyright() const { return fileCopyright_; }
    void setFileCopyright(const QString &value) { fileCopyright_ = value; }

    // Title.
    const QString &fileTitle() const { return fileTitle_; }
    void setFileTitle(const QString &value) { fileTitle_ = value; }

    // Camera make.
    const QString &fileMake() const { return fileMake_; }
    void setFileMake(const QString &value) { fileMake_ = value; }

    // Camera model.
    const QString &fileModel() const { return fileModel_; }
    void setFileModel(const QString &value) { fileModel_ = value; }

    // Unused text kept with the record.
    const QString &fileSoftware() const { return fileSoftware_; }
    void setFileSoftware(const QString &value) { fileSoftware_ = value; }

    // Unused text kept with the record.
    const QString &fileFormat() const { return fileFormat_; }
    void setFileFormat(const QString &value) { fileFormat_ = value; }

    // Keywords.
    const QString &fileKeyWords() const { return fileKeyWords_; }
    void setFileKeyWords(const QString &value) { fileKeyWords_ = value; }

    // Publisher.
    const QString &filePublisher() const { return filePublisher_; }
    void setFilePublisher(const QString &value) { filePublisher_ = value; }

    // Description.
    const QString &fileDescription() const { return fileDescription_; }
    void setFileDescription(const QString &value) { fileDescription_ = value; }

    // Audio bit rate, "%@ bps".
    const QString &fileBitRate() const { return fileBitRate_; }
    void setFileBitRate(const QString &value) { fileBitRate_ = value; }

    // Sample rate, "%@ Hz".
    const QString &fileSampleRate() const { return fileSampleRate_; }
    void setFileSampleRate(const QString &value) { fileSampleRate_ = value; }

    // Channel count as the index gives it.
    const QString &fileChannels() const { return fileChannels_; }
    void setFileChannels(const QString &value) { fileChannels_ = value; }

    // Sign of the latitude, "+" or "-".
    const QString &latitudeFormat() const { return latitudeFormat_; }
    void setLatitudeFormat(const QString &value) { latitudeFormat_ = value; }

    // Sign of the longitude, "+" or "-".
    const QString &longtitudeFormat() const { return longtitudeFormat_; }
    void setLongtitudeFormat(const QString &value) { longtitudeFormat_ = value; }

    // Sign of the altitude, "+" or "-".
    const QString &AtitudeFormat() const { return AtitudeFormat_; }
    void setAtitudeFormat(const QString &value) { AtitudeFormat_ = value; }

    // Latitude magnitude in degrees.
    // The position signed: negative south of the equator and west of Greenwich.
    double signedLatitude() const { return latitudeFormat_ == u"-" ? -filelatitude_ : filelatitude_; }
    double signedLongitude() const {
        return longtitudeFormat_ == u"-" ? -filelongtitude_ : filelongtitude_;
    }
    double signedAltitude() const { return AtitudeFormat_ == u"-" ? -fileAtitude_ : fileAtitude_; }
    double filelatitude() const { return filelatitude_; }
    void setFilelatitude(double value) { filelatitude_ = value; }

    // Longitude magnitude in degrees.
    double filelongtitude() const { return filelongtitude_; }
    void setFilelongtitude(double value) { filelongtitude_ = value; }

    // Altitude magnitude in metres.
    double fileAtitude() const { return fileAtitude_; }
    void setFileAtitude(double value) { fileAtitude_ = value; }

    // The camera device's item for photos listed from a camera; not owned.
    camera::CameraItem *cameraItem() const { return cameraItem_; }
    void setCameraItem(camera::CameraItem *value) { cameraItem_ = value; }

    // Comments.
    const QString &fileComments() const { return fileComments_; }
    void setFileComments(const QString &value) { fileComments_ = value; }

    // Subtitle.
    const QString &fileSubTitle() const { return fileSubTitle_; }
    void setFileSubTitle(const QString &value) { fileSubTitle_ = value; }

    // Band.
    const QString &fileBand() const { return fileBand_; }
    void setFileBand(const QString &value) { fileBand_ = value; }

    // Composer.
    const QString &fileComposer() const { return fileComposer_; }
    void setFileComposer(const QString &value) { fileComposer_ = value; }

    // Lyricist.
    const QString &fileLyricist() const { return fileLyricist_; }
    void setFileLyricist(const QString &value) { fileLyricist_ = value; }

    // Album artist.
    const QString &fileAlbumArist() const { return fileAlbumArist_; }
    void setFileAlbumArist(const QString &value) { fileAlbumArist_ = value; }

    // Track number as the file states it ("3", "3/12"): TRCK, trkn, TRACKNUMBER, ITRK.
    const QString &trackNumber() const { return trackNumber_; }
    void setTrackNumber(const QString &value) { trackNumber_ = value; }

    // Disc number as the file states it ("1", "1/2"): TPOS, disk, DISCNUMBER, WM/PartOfSet.
    const QString &discNumber() const { return discNumber_; }
    void setDiscNumber(const QString &value) { discNumber_ = value; }

    // Genre as a name ("Rock"): TCON (a numbered ID3v1 genre by its name), \u00a9gen or gnre,
    // GENRE, IGNR, WM/Genre.
    const QString &fileGenre() const { return fileGenre_; }
    void setFileGenre(const QString &value) { fileGenre_ = value; }

    // Director.
    const QString &fileDirector() const { return fileDirector_; }
    void setFileDirector(const QString &value) { fileDirector_ = value; }

    // Actor (performer).
    const QString &fileActor() const { return fileActor_; }
    void setFileActor(const QString &value) { fileActor_ = value; }

    // Producer.
    const QString &fileproducer() const { return fileproducer_; }
    void setFileproducer(const QString &value) { fileproducer_ = value; }

    // The asset's full list of metadata items (single-file video import).
    // Why the file could not be read as the media its name says ("the file has no movie box"),
    // or empty: shown as an error mark with this reason in the media table.
    const QString &readError() const { return readError_; }
    void setReadError(const QString &value) { readError_ = value; }

    const media::MetadataItemList &fileMetaArray() const { return fileMetaArray_; }
    void setFileMetaArray(const media::MetadataItemList &value) { fileMetaArray_ = value; }

    // The image-browser item queries.
    QString imageUID() const { return filePath_; }
    QString imageRepresentation() const { return filePath_; }
    QString imageTitle() const { return fileName_; }
    ImageRepresentationType imageRepresentationType() const;

private:
    QImage fileImage_;
    QString fileImagePath_;
    QString filePath_;
    QString fileType_ = QStringLiteral("Image");
    bool bhasCopy_ = false;
    QString hasCopy_;
    QString fileName_;
    QVariant fileNode_;
    QString fileSize_;
    QString shootDateStr_;
    QDateTime shootDate_;
    QDateTime fileCreateDate_;
    QDateTime fileModifyDate_;
    QString fileCreateDateStr_;
    QString fileReleasedYear_;
    QString fileAblumName_;
    double fileduration_ = 0;
    QString fileduratStr_;
    qint32 filePixWidth_ = 0;
    qint32 filepixHeigh_ = 0;
    QString fileArist_;
    QString fileCopyright_;
    QString fileTitle_;
    QString fileMake_;
    QString fileModel_;
    QString fileSoftware_;
    QString fileFormat_;
    QString fileKeyWords_;
    QString filePublisher_;
    QString fileDescription_;
    QString fileBitRate_;
    QString fileSampleRate_;
    QString fileChannels_;
    QString latitudeFormat_;
    QString longtitudeFormat_;
    QString AtitudeFormat_;
    double filelatitude_ = 0;
    double filelongtitude_ = 0;
    double fileAtitude_ = 0;
    camera::CameraItem *cameraItem_ = nullptr;
    QString fileComments_;
    QString fileSubTitle_;
    QString fileBand_;
    QString fileComposer_;
    QString fileLyricist_;
    QString fileAlbumArist_;
    QString trackNumber_;
    QString discNumber_;
    QString fileGenre_;
    QString fileDirector_;
    QString fileActor_;
    QString fileproducer_;
    media::MetadataItemList fileMetaArray_;
    QString readError_;
};

using IKImageItemPtr = std::shared_ptr<IKImageItem>;
