#pragma once

#include "core/IKImageItem.h"

#include <QImage>
#include <QMap>
#include <QPointF>
#include <QString>

#include <optional>

// The detail panes' edit state apart from their widgets: what each text field holds, the values
// remembered when an item was shown, the change flags set when an edit begins, and whether the
// artwork view shows the placeholder. The window binds its widgets to this state by outlet name;
// the tests read and drive it directly. A save takes the edit it amounts to (panes/PaneEdit.h).
namespace panes {

// The placeholder picture an artwork view shows for an item without artwork.
inline constexpr const char *PlaceholderArtworkName = "artworkimage";

// The editable fields of the audio pane, named after what they hold.
enum class AudioField {
    Title,       // titlelab
    Subtitle,    // subtitlelab
    Artist,      // artistlab
    Album,       // abulmlab
    AlbumArtist, // ablumAristlab
    Track,       // trackNumberField
    DiscNumber,  // discNumberField
    Composer,    // composerlab
    Genre,       // genrelab
    RecordDate,  // recordDatelab
    ReleaseYear, // releaseYearlab
    Copyright,   // copyrightlab
    Publisher,   // publishlab
    Band,        // bandlab
    Comments,    // commentslab
    Lyrics,      // lyricslab
};

// The editable fields of the video pane.
enum class VideoField {
    Title,       // mediaTitle
    Album,       // mediaAlumArtis
    Artist,      // mediaArtist
    Director,    // mediaMake
    Actor,       // mediaModel
    Producer,    // mediaProducer
    CreatedDate, // mediaCreatedDate
    ShootDate,   // mediaShootDate
    Publisher,   // mediaReleaseYear
    Copyright,   // mediaCopyright
    Keywords,    // mediakeywords
    Description, // mediaSoftware
    Genre,       // mediaGenre
    Latitude,    // mediaLatitude
    Longitude,   // mediaLongtitude
    Altitude,    // mediaAatitude
};

// Which group's flag an edit of a control sets.
enum class EditGroup { None, Basic, Camera, Gps };

struct AudioPane {
    // The editable fields, each bound to its outlet (fieldText): title "titlelab", subtitle
    // "subtitlelab", album "abulmlab", artist "artistlab", album artist "ablumAristlab", copyright
    // "copyrightlab", release year "releaseYearlab", comments "commentslab", composer
    // "composerlab", created date "createdDatelab", record date "recordDatelab", publisher
    // "publishlab", band "bandlab", lyrics "lyricslab".
    QString title, subtitle, album, artist, albumArtist, copyright, releaseYear, comments, composer,
        createdDate, recordDate, publisher, band, lyrics;
    // The track number ("3", "3/12"), its own field beside the album artist ("trackNumberField").
    QString track;
    // The disc number ("1", "1/2", "discNumberField") and the genre ("genrelab").
    QString disc, genre;
    // Read-only labels by outlet name ("audioFileNamelab" -> "File Name: a.mp3").
    QMap<QString, QString> labels;
    // The artwork view: the item's picture, or the placeholder.
    QImage artwork;
    bool showsPlaceholderArtwork = true;
};

struct VideoPane {
    // The editable fields, each bound to its outlet (fieldText): title "mediaTitle", album
    // "mediaAlumArtis", artist "mediaArtist", director "mediaMake", actor "mediaModel", producer
    // "mediaProducer", created date "mediaCreatedDate", shoot date "mediaShootDate", publisher
    // "mediaReleaseYear", copyright "mediaCopyright", keywords "mediakeywords", description
    // "mediaSoftware", genre "mediaGenre", and the position "mediaLatitude", "mediaLongtitude",
    // "mediaAatitude".
    QString title, album, artist, director, actor, producer, createdDate, shootDate, publisher,
        copyright, keywords, description, genre, latitude, longitude, altitude;
    QMap<QString, QString> labels;
    QImage artwork;
    bool showsPlaceholderArtwork = true;
    // The map: shown for a located item, centred on currentCoords with one pin.
    bool mapShown = false;
};

class PaneEditState {
public:
    AudioPane audio;
    VideoPane video;

    // Change flags: an edit began in a field of the group since the last item was shown.
    bool basicInfoChange = false;
    bool cameraInfoChange = false;
    bool gpsInfoChange = false;
    // Set by an edit of the coordinates: the map preview shows the typed position.
    bool bMapPreview = false;
    QPointF currentCoords; // x latitude, y longitude

    // Remembered values of the video pane.
    QString oldMovieTitle, oldMovieAlbum, oldMovieArtist, oldMovieDirector, oldMovieActor,
        oldMovieProducer, oldMovieCreatedDate, oldMovieShootDate, oldMoviePublisher,
        oldMovieCopyright, oldMovieKeywords, oldMovieDescription, oldMovieGenre;

    // The position texts the video pane showed for its item. Nothing in the writing rules
    // remembers them; a save compares against them so that a location is written only where the
    // user typed one, never copied from the shown item into the other selected ones.
    QString shownLatitude, shownLongitude, shownAltitude;

    // Remembered values of the audio pane. The comment and composer are remembered from the item
    // itself, so an item without one remembers nothing and its field counts as changed.
    QString oldTitleStr, oldSubtitleStr, oldAlbumStr, oldArtistStr, oldAlbumArtistStr,
        oldCopyrightStr, oldReleaseYearStr;
    std::optional<QString> oldCommentStr, oldComposerStr;
    QString oldCreateDateStr, oldRecordDateStr, oldPublisherStr, oldBandStr, oldLyricStr;
    QString shownTrackNumber;
    QString shownDiscNumber, oldGenreStr;

    void showVideoItem(const IKImageItem &item);
    void showAudioItem(const IKImageItem &item);

    // The edit-begin rule: records the group of the control about to be edited (outlet name)
    // and always allows the edit.
    bool beginEditing(const QString &outlet);
    static EditGroup groupOfControl(const QString &outlet);

    // The text field of an outlet (either pane), or null for an unknown name.
    QString *fieldText(const QString &outlet);
    QString textOf(const QString &outlet) const;
    // Whether a save writes the field of `outlet` (either pane): shouldWriteAudioField or
    // videoFieldChanged. False for an unknown outlet and for the position fields.
    bool writesField(const QString &outlet) const;
    // What typing into a field does: the edit begins (setting its group's flag), then the text
    // is replaced. False for an unknown outlet.
    bool typeInto(const QString &outlet, const QString &text);

    // The audio field's text, and whether a writer should write it: its group's flag is set
    // and its text differs from the remembered value.
    QString audioText(AudioField field) const;
    bool audioFieldChanged(AudioField field) const;
    static EditGroup groupOf(AudioField field);
    // What the writers write: a changed field, except an empty comment or composer whose item had
    // none (nothing to clear in the shown file, and other selected files keep their own).
    bool shouldWriteAudioField(AudioField field) const;

    QString videoText(VideoField field) const;
    // Gated video fields: flag set and text differs from the remembered value (the position
    // fields, which nothing remembers, never count as changed here).
    bool videoFieldChanged(VideoField field) const;
    static EditGroup groupOf(VideoField field);

    // For a field whose value differs between the selected files: its text and its remembered
    // value become empty, so that it counts as unchanged (and is written into none of them)
    // until the user types into it. False for an unknown outlet.
    bool forgetField(const QString &outlet);
    // True when a position field holds other text than the pane showed for its item.
    bool videoLocationEdited() const {
        return video.latitude != shownLatitude || video.longitude != shownLongitude ||
               video.altitude != shownAltitude;
    }

    // The remembered created date of the pane that last showed an item.
    bool audioCreatedDateEdited() const { return audio.createdDate != oldCreateDateStr; }
    bool videoCreatedDateEdited() const { return video.createdDate != oldMovieCreatedDate; }
};

// The signed value of a magnitude and its sign text ("-" negates).
double signedValue(double magnitude, const QString &sign);

} // namespace panes
