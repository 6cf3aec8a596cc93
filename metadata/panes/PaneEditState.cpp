/*
 * Holds what the detail panes show and decides which of it counts as edited. Showing an item
 * copies its values into the pane's texts, keeps a remembered copy of each editable text, and
 * lowers two group flags. Typing into a control replaces the text and raises the flag of the
 * control's group. Apart from the position, a field then counts as changed when its group's flag
 * is up and its text differs from the remembered copy. Both panes share these flags, and tables of
 * member pointers tie control names, fields and texts together.
 */
#include "metadata/panes/PaneEditState.h"

#include "core/MediaKinds.h"

#include "core/DateText.h"

#include <QHash>

#include <array>
#include <utility>

namespace panes {
namespace {

// "Format: value" when the value is there, else the bare label.
QString labelText(const char *bare, const QString &value) {
    const QString label = QString::fromUtf8(bare);
    if (value.isEmpty())
        return label;
    return label + QLatin1Char(' ') + value;
}

// "%lf" of the signed value; empty when the magnitude is 0.
QString coordinateText(double magnitude, const QString &sign) {
    // A stored 0 is taken as no position, so a coordinate of exactly 0 also shows as an empty
    // field.
    if (magnitude == 0)
        return QString();
    // The format prints six decimals: 12.5 with the sign "-" gives "-12.500000". The shown copy
    // takes this same text, so the rounding does not make the two differ.
    return QString::asprintf("%lf", signedValue(magnitude, sign));
}

// Ties a control's outlet name to its flag. Names are matched exactly, so an odd spelling such as
// "ablumAristlab" must stay the same here, in fieldText and in forgetField.
struct GroupEntry {
    const char *outlet;
    EditGroup group;
};

// Which flag an edit of each control sets; any other control sets none.
constexpr GroupEntry kControlGroups[] = {
    {"mediaTitle", EditGroup::Basic},
    {"mediaAlumArtis", EditGroup::Basic},
    {"mediaArtist", EditGroup::Basic},
    {"mediaMake", EditGroup::Basic},
    {"mediaModel", EditGroup::Basic},
    {"mediaProducer", EditGroup::Basic},
    {"titlelab", EditGroup::Basic},
    {"subtitlelab", EditGroup::Basic},
    {"artistlab", EditGroup::Basic},
    {"abulmlab", EditGroup::Basic},
    {"ablumAristlab", EditGroup::Basic},
    {"trackNumberField", EditGroup::Basic},
    {"composerlab", EditGroup::Basic},
    {"discNumberField", EditGroup::Basic},
    {"genrelab", EditGroup::Basic},
    {"mediaCreatedDate", EditGroup::Camera},
    {"mediaShootDate", EditGroup::Camera},
    {"mediaReleaseYear", EditGroup::Camera},
    {"mediaCopyright", EditGroup::Camera},
    {"mediaSoftware", EditGroup::Camera},
    {"mediaGenre", EditGroup::Basic},
    {"mediakeywords", EditGroup::Camera},
    {"audioCreateDatelab", EditGroup::Camera},
    {"recordDatelab", EditGroup::Camera},
    {"releaseYearlab", EditGroup::Camera},
    {"copyrightlab", EditGroup::Camera},
    {"publishlab", EditGroup::Camera},
    {"bandlab", EditGroup::Camera},
    {"commentslab", EditGroup::Camera},
    {"lyricslab", EditGroup::Camera},
    {"createdDatelab", EditGroup::Camera},
    {"mediaLatitude", EditGroup::Gps},
    {"mediaLongtitude", EditGroup::Gps},
};

// Where an audio field's text lives in the pane and which flag gates it. The member also serves as
// a key, since writesField finds the field by comparing addresses, so two entries must not share
// one.
struct AudioEntry {
    AudioField field;
    QString AudioPane::*text;
    EditGroup group;
};

// The audio created date has no entry here. A new AudioField needs an entry and a case in
// audioFieldChanged; without the entry, audioEntry would answer with the title's.
constexpr AudioEntry kAudioFields[] = {
    {AudioField::Title, &AudioPane::title, EditGroup::Basic},
    {AudioField::Subtitle, &AudioPane::subtitle, EditGroup::Basic},
    {AudioField::Artist, &AudioPane::artist, EditGroup::Basic},
    {AudioField::Album, &AudioPane::album, EditGroup::Basic},
    {AudioField::AlbumArtist, &AudioPane::albumArtist, EditGroup::Basic},
    {AudioField::Track, &AudioPane::track, EditGroup::Basic},
    {AudioField::DiscNumber, &AudioPane::disc, EditGroup::Basic},
    {AudioField::Composer, &AudioPane::composer, EditGroup::Basic},
    {AudioField::Genre, &AudioPane::genre, EditGroup::Basic},
    {AudioField::RecordDate, &AudioPane::recordDate, EditGroup::Camera},
    {AudioField::ReleaseYear, &AudioPane::releaseYear, EditGroup::Camera},
    {AudioField::Copyright, &AudioPane::copyright, EditGroup::Camera},
    {AudioField::Publisher, &AudioPane::publisher, EditGroup::Camera},
    {AudioField::Band, &AudioPane::band, EditGroup::Camera},
    {AudioField::Comments, &AudioPane::comments, EditGroup::Camera},
    {AudioField::Lyrics, &AudioPane::lyrics, EditGroup::Camera},
};

// Unlike the audio entry, this one also names the remembered copy, so videoFieldChanged can
// compare through the table without a switch.
struct VideoEntry {
    VideoField field;
    QString VideoPane::*text;
    QString PaneEditState::*remembered; // null for the position fields
    EditGroup group;
};

// Each group must agree with the one kControlGroups gives the field's control. If they differed,
// typing would raise one flag while the change test waited for the other.
constexpr VideoEntry kVideoFields[] = {
    {VideoField::Title, &VideoPane::title, &PaneEditState::oldMovieTitle, EditGroup::Basic},
    {VideoField::Album, &VideoPane::album, &PaneEditState::oldMovieAlbum, EditGroup::Basic},
    {VideoField::Artist, &VideoPane::artist, &PaneEditState::oldMovieArtist, EditGroup::Basic},
    {VideoField::Director, &VideoPane::director, &PaneEditState::oldMovieDirector,
     EditGroup::Basic},
    {VideoField::Actor, &VideoPane::actor, &PaneEditState::oldMovieActor, EditGroup::Basic},
    {VideoField::Producer, &VideoPane::producer, &PaneEditState::oldMovieProducer,
     EditGroup::Basic},
    {VideoField::CreatedDate, &VideoPane::createdDate, &PaneEditState::oldMovieCreatedDate,
     EditGroup::Camera},
    {VideoField::ShootDate, &VideoPane::shootDate, &PaneEditState::oldMovieShootDate,
     EditGroup::Camera},
    {VideoField::Publisher, &VideoPane::publisher, &PaneEditState::oldMoviePublisher,
     EditGroup::Camera},
    {VideoField::Copyright, &VideoPane::copyright, &PaneEditState::oldMovieCopyright,
     EditGroup::Camera},
    {VideoField::Keywords, &VideoPane::keywords, &PaneEditState::oldMovieKeywords,
     EditGroup::Camera},
    {VideoField::Description, &VideoPane::description, &PaneEditState::oldMovieDescription,
     EditGroup::Camera},
    {VideoField::Genre, &VideoPane::genre, &PaneEditState::oldMovieGenre, EditGroup::Basic},
    {VideoField::Latitude, &VideoPane::latitude, nullptr, EditGroup::Gps},
    {VideoField::Longitude, &VideoPane::longitude, nullptr, EditGroup::Gps},
    {VideoField::Altitude, &VideoPane::altitude, nullptr, EditGroup::None},
};

// Returns a reference into the static table, never a copy or a null. A field without an entry
// yields the first one, the title.
const AudioEntry &audioEntry(AudioField field) {
    for (const auto &entry : kAudioFields)
        if (entry.field == field)
            return entry;
    return kAudioFields[0];
}

// Falls back to the title entry in the same way, so callers can use the result without a check.
const VideoEntry &videoEntry(VideoField field) {
    for (const auto &entry : kVideoFields)
        if (entry.field == field)
            return entry;
    return kVideoFields[0];
}

} // namespace

double signedValue(double magnitude, const QString &sign) {
    return sign == u"-" ? -magnitude : magnitude;
}

// Loads the video texts from the item together with their remembered copies, so right after the
// call no video field counts as changed. The texts of the audio pane are left alone.
void PaneEditState::showVideoItem(const IKImageItem &item) {
    // Edits begun on the item shown before must not open the change test for this one.
    basicInfoChange = false;
    cameraInfoChange = false;

    auto &labels = video.labels;
    labels.clear();
    labels[QStringLiteral("mediaFileNamelab")] = labelText("File Name:", item.fileName());
    labels[QStringLiteral("mediaMoidfyDatelab")] = labelText("Record Date:", item.shootDateStr());
    // Only the width decides: 1920 and 1080 give "File Dimensions: 1920 x 1080", while a width of
    // 0 leaves the bare label.
    labels[QStringLiteral("mediaFileDimensionlab")] =
        item.filePixWidth() > 0 ? QStringLiteral("File Dimensions: %1 x %2")
                                      .arg(item.filePixWidth())
                                      .arg(item.filepixHeigh())
                                : QStringLiteral("File Dimensions:");
    labels[QStringLiteral("mediaFileSizelab")] = labelText("File Size:", item.fileSize());
    labels[QStringLiteral("mediaLocationlab")] = labelText("Location:", item.filePath());
    labels[QStringLiteral("mediaFileKindlab")] = labelText("Kind:", item.fileType());
    labels[QStringLiteral("mediaChannelCountlab")] = labelText("Channels:", item.fileChannels());
    labels[QStringLiteral("mediaDurationlab")] =
        labelText("Duration:", MediaKinds::shownDuration(item.fileduratStr(), item.fileduration()));
    labels[QStringLiteral("mediaBitratelab")] = labelText("Bitrate:", item.fileBitRate());
    labels[QStringLiteral("mediaSamRatelab")] = labelText("Sample Rate:", item.fileSampleRate());

    // Each pair from here on fills the text and then copies it to its remembered twin. A new
    // editable field needs both, or it would count as changed as soon as its group's flag is up.
    video.title = item.fileTitle();
    oldMovieTitle = video.title;
    video.album = item.fileAblumName();
    oldMovieAlbum = video.album;
    video.artist = item.fileArist();
    oldMovieArtist = video.artist;
    video.director = item.fileDirector();
    oldMovieDirector = video.director;
    video.actor = item.fileActor();
    oldMovieActor = video.actor;
    video.producer = item.fileproducer();
    oldMovieProducer = video.producer;

    // Besides the display, this flag matters to a save: paneArtwork passes it to the artwork
    // lookup.
    video.showsPlaceholderArtwork = item.fileImage().isNull();
    video.artwork = item.fileImage();

    // An invalid date leaves the field empty, unlike in the audio pane, which puts label text
    // there. The label formats the date through DateText, while the field takes the item's own
    // date string.
    const bool hasCreated = item.fileCreateDate().isValid();
    video.createdDate = hasCreated ? item.fileCreateDateStr() : QString();
    labels[QStringLiteral("mediaCreateDatelab")] =
        hasCreated ? labelText("Created Date:", DateText::shownText(item.fileCreateDate()))
                   : QStringLiteral("Created Date:");
    oldMovieCreatedDate = video.createdDate;
    video.shootDate = item.shootDateStr();
    oldMovieShootDate = video.shootDate;
    video.publisher = item.filePublisher();
    oldMoviePublisher = video.publisher;
    video.copyright = item.fileCopyright();
    oldMovieCopyright = video.copyright;
    video.keywords = item.fileKeyWords();
    oldMovieKeywords = video.keywords;
    video.description = item.fileDescription();
    oldMovieDescription = video.description;
    video.genre = item.fileGenre();
    oldMovieGenre = video.genre;

    // The position has no remembered member in kVideoFields; the three shown copies set below take
    // that part.
    video.longitude = coordinateText(item.filelongtitude(), item.longtitudeFormat());
    video.latitude = coordinateText(item.filelatitude(), item.latitudeFormat());
    video.altitude = coordinateText(item.fileAtitude(), item.AtitudeFormat());
    shownLatitude = video.latitude;
    shownLongitude = video.longitude;
    shownAltitude = video.altitude;

    // The map shows a located item (a longitude other than 0) with one pin on it.
    video.mapShown = item.filelongtitude() != 0 && !item.filePath().isEmpty();
    // The point holds latitude as x and longitude as y, the order beginEditing uses as well. While
    // the map is hidden, the point keeps its earlier value.
    if (video.mapShown)
        currentCoords = QPointF(signedValue(item.filelatitude(), item.latitudeFormat()),
                                signedValue(item.filelongtitude(), item.longtitudeFormat()));
}

// Does for the audio pane what showVideoItem does for the video pane, with two differences: an
// empty comment or composer is remembered as absent, and a missing created date is replaced by
// label text.
void PaneEditState::showAudioItem(const IKImageItem &item) {
    // These are the flags the video pane uses too, so showing an item in either pane closes the
    // group test for both.
    basicInfoChange = false;
    cameraInfoChange = false;

    const bool hasCreated = item.fileCreateDate().isValid();
    auto &labels = audio.labels;
    labels.clear();
    labels[QStringLiteral("audioFileNamelab")] = labelText("File Name:", item.fileName());
    labels[QStringLiteral("audioMoidfyDatelab")] =
        labelText("Modified Date:", DateText::shownText(item.fileModifyDate()));
    labels[QStringLiteral("audioFileSizelab")] = labelText("File Size:", item.fileSize());
    labels[QStringLiteral("audioLocationlab")] = labelText("Location:", item.filePath());
    labels[QStringLiteral("audioFileKindlab")] = labelText("Kind:", item.fileType());
    labels[QStringLiteral("audioChannelCountlab")] = labelText("Channels:", item.fileChannels());
    labels[QStringLiteral("audioDurationlab")] =
        labelText("Duration:", MediaKinds::shownDuration(item.fileduratStr(), item.fileduration()));
    labels[QStringLiteral("audioBitratelab")] = labelText("Bitrate:", item.fileBitRate());
    labels[QStringLiteral("audioSamRatelab")] = labelText("Sample Rate:", item.fileSampleRate());
    labels[QStringLiteral("audioCreateDatelab")] =
        hasCreated ? labelText("Created Date:", DateText::shownText(item.fileCreateDate()))
                   : QStringLiteral("Created Date:");

    audio.title = item.fileTitle();
    oldTitleStr = audio.title;
    audio.subtitle = item.fileSubTitle();
    oldSubtitleStr = audio.subtitle;
    audio.album = item.fileAblumName();
    oldAlbumStr = audio.album;
    audio.artist = item.fileArist();
    oldArtistStr = audio.artist;
    audio.albumArtist = item.fileAlbumArist();
    oldAlbumArtistStr = audio.albumArtist;
    audio.track = item.trackNumber();
    shownTrackNumber = audio.track;
    audio.disc = item.discNumber();
    shownDiscNumber = audio.disc;
    audio.genre = item.fileGenre();
    oldGenreStr = audio.genre;
    audio.copyright = item.fileCopyright();
    oldCopyrightStr = audio.copyright;
    audio.releaseYear = item.fileReleasedYear();
    oldReleaseYearStr = audio.releaseYear;
    audio.comments = item.fileComments();
    // Keeps absent apart from empty: a comment "live" is remembered as "live", while an empty one
    // leaves no value. audioFieldChanged takes that as different from any text, and
    // shouldWriteAudioField then settles whether there is something to write.
    oldCommentStr =
        item.fileComments().isEmpty() ? std::nullopt : std::optional<QString>(item.fileComments());
    audio.composer = item.fileComposer();
    oldComposerStr =
        item.fileComposer().isEmpty() ? std::nullopt : std::optional<QString>(item.fileComposer());
    // Without a creation date the field holds the bare label text, which the writers then take
    // as unchanged.
    audio.createdDate = hasCreated ? item.fileCreateDateStr() : QStringLiteral("Created Date:");
    // Copied after the label text has been chosen, so text and copy are equal even when the item
    // has no date.
    oldCreateDateStr = audio.createdDate;
    audio.recordDate = item.shootDateStr();
    oldRecordDateStr = audio.recordDate;
    audio.publisher = item.filePublisher();
    oldPublisherStr = audio.publisher;
    audio.band = item.fileBand();
    oldBandStr = audio.band;
    audio.lyrics = item.fileLyricist();
    oldLyricStr = audio.lyrics;

    audio.showsPlaceholderArtwork = item.fileImage().isNull();
    audio.artwork = item.fileImage();
}

// A name outside the table gives None. "mediaAatitude" is one such name, although fieldText knows
// it.
EditGroup PaneEditState::groupOfControl(const QString &outlet) {
    for (const auto &entry : kControlGroups)
        if (outlet == QLatin1String(entry.outlet))
            return entry.group;
    return EditGroup::None;
}

// Raises the flag of the control's group and never lowers one; lowering is left to the show
// methods. A control without a group, such as the altitude, changes nothing here, and the result
// is true for any name.
bool PaneEditState::beginEditing(const QString &outlet) {
    switch (groupOfControl(outlet)) {
    case EditGroup::Basic:
        basicInfoChange = true;
        break;
    case EditGroup::Camera:
        cameraInfoChange = true;
        break;
    case EditGroup::Gps:
        gpsInfoChange = true;
        // The map preview follows the typed position.
        currentCoords = QPointF(video.latitude.toDouble(), video.longitude.toDouble());
        bMapPreview = true;
        // For an item without a position showVideoItem had hidden the map; typing one brings it
        // up.
        video.mapShown = true;
        break;
    case EditGroup::None:
        break;
    }
    return true;
}

// Resolves a control name to the text it edits, or null for an unknown name. The pointer leads
// into this object: a write through it changes the pane at once but raises no flag, which is why
// typeInto calls beginEditing as well.
QString *PaneEditState::fieldText(const QString &outlet) {
    // Built once, on the first call. It holds member pointers and not addresses, so one table
    // serves every PaneEditState.
    static const QHash<QString, QString AudioPane::*> audioFields = {
        {QStringLiteral("titlelab"), &AudioPane::title},
        {QStringLiteral("subtitlelab"), &AudioPane::subtitle},
        {QStringLiteral("abulmlab"), &AudioPane::album},
        {QStringLiteral("artistlab"), &AudioPane::artist},
        {QStringLiteral("ablumAristlab"), &AudioPane::albumArtist},
        {QStringLiteral("trackNumberField"), &AudioPane::track},
        {QStringLiteral("discNumberField"), &AudioPane::disc},
        {QStringLiteral("genrelab"), &AudioPane::genre},
        {QStringLiteral("copyrightlab"), &AudioPane::copyright},
        {QStringLiteral("releaseYearlab"), &AudioPane::releaseYear},
        {QStringLiteral("commentslab"), &AudioPane::comments},
        {QStringLiteral("composerlab"), &AudioPane::composer},
        {QStringLiteral("createdDatelab"), &AudioPane::createdDate},
        {QStringLiteral("recordDatelab"), &AudioPane::recordDate},
        {QStringLiteral("publishlab"), &AudioPane::publisher},
        {QStringLiteral("bandlab"), &AudioPane::band},
        {QStringLiteral("lyricslab"), &AudioPane::lyrics},
    };
    // Several names do not match what they hold: "mediaMake" is the director, "mediaModel" the
    // actor, "mediaReleaseYear" the publisher and "mediaSoftware" the description. Go by the
    // member.
    static const QHash<QString, QString VideoPane::*> videoFields = {
        {QStringLiteral("mediaTitle"), &VideoPane::title},
        {QStringLiteral("mediaAlumArtis"), &VideoPane::album},
        {QStringLiteral("mediaArtist"), &VideoPane::artist},
        {QStringLiteral("mediaMake"), &VideoPane::director},
        {QStringLiteral("mediaModel"), &VideoPane::actor},
        {QStringLiteral("mediaProducer"), &VideoPane::producer},
        {QStringLiteral("mediaCreatedDate"), &VideoPane::createdDate},
        {QStringLiteral("mediaShootDate"), &VideoPane::shootDate},
        {QStringLiteral("mediaReleaseYear"), &VideoPane::publisher},
        {QStringLiteral("mediaCopyright"), &VideoPane::copyright},
        {QStringLiteral("mediakeywords"), &VideoPane::keywords},
        {QStringLiteral("mediaSoftware"), &VideoPane::description},
        {QStringLiteral("mediaGenre"), &VideoPane::genre},
        {QStringLiteral("mediaLatitude"), &VideoPane::latitude},
        {QStringLiteral("mediaLongtitude"), &VideoPane::longitude},
        {QStringLiteral("mediaAatitude"), &VideoPane::altitude},
    };
    // No name is in both tables, so the order of the two lookups does not matter.
    if (const auto a = audioFields.constFind(outlet); a != audioFields.cend())
        return &(audio.*(a.value()));
    if (const auto v = videoFields.constFind(outlet); v != videoFields.cend())
        return &(video.*(v.value()));
    return nullptr;
}

QString PaneEditState::textOf(const QString &outlet) const {
    // fieldText is not const because it hands out a writable pointer; here the pointer is only
    // read. An unknown name gives the same empty text as an empty field, so a caller cannot tell
    // them apart.
    const QString *text = const_cast<PaneEditState *>(this)->fieldText(outlet);
    return text ? *text : QString();
}

// Goes from name to text to field: "bandlab" resolves to audio.band, whose address matches the
// Band entry, so shouldWriteAudioField(Band) decides. The audio created date matches no entry and
// ends at the final false.
bool PaneEditState::writesField(const QString &outlet) const {
    const QString *text = const_cast<PaneEditState *>(this)->fieldText(outlet);
    if (!text)
        return false;
    for (const auto &entry : kAudioFields)
        if (&(audio.*entry.text) == text)
            return shouldWriteAudioField(entry.field);
    // Video copies are plain strings and never absent, so the change test alone is enough here.
    for (const auto &entry : kVideoFields)
        if (&(video.*entry.text) == text)
            return videoFieldChanged(entry.field);
    return false;
}

// Sets the text as if it had been typed and marks its group as edited. For an unknown control it
// returns false and changes nothing.
bool PaneEditState::typeInto(const QString &outlet, const QString &text) {
    QString *field = fieldText(outlet);
    if (!field)
        return false;
    *field = text;
    // Must follow the assignment: for a position control beginEditing reads the texts to place the
    // map point.
    beginEditing(outlet);
    return true;
}

QString PaneEditState::audioText(AudioField field) const {
    return audio.*(audioEntry(field).text);
}

EditGroup PaneEditState::groupOf(AudioField field) {
    return audioEntry(field).group;
}

// Tests the flag first, then the text. With the title "A" remembered, typing "B" counts as a
// change and typing "A" again does not.
bool PaneEditState::audioFieldChanged(AudioField field) const {
    const EditGroup group = groupOf(field);
    // One flag covers a whole group: editing the title opens the test for the album too, whose
    // equal text still gives false.
    if ((group == EditGroup::Basic && !basicInfoChange) ||
        (group == EditGroup::Camera && !cameraInfoChange))
        return false;
    const QString text = audioText(field);
    // An absent remembered comment or composer differs from every text, the empty one too.
    switch (field) {
    case AudioField::Title:
        return text != oldTitleStr;
    case AudioField::Subtitle:
        return text != oldSubtitleStr;
    case AudioField::Artist:
        return text != oldArtistStr;
    case AudioField::Album:
        return text != oldAlbumStr;
    case AudioField::AlbumArtist:
        return text != oldAlbumArtistStr;
    case AudioField::Track:
        // Numbers are compared as text, so "3" and "03" differ.
        return text != shownTrackNumber;
    case AudioField::DiscNumber:
        return text != shownDiscNumber;
    case AudioField::Genre:
        return text != oldGenreStr;
    case AudioField::Composer:
        // The test for an absent copy must come first, as reading an optional without a value is
        // undefined.
        return !oldComposerStr || text != *oldComposerStr;
    case AudioField::RecordDate:
        return text != oldRecordDateStr;
    case AudioField::ReleaseYear:
        return text != oldReleaseYearStr;
    case AudioField::Copyright:
        return text != oldCopyrightStr;
    case AudioField::Publisher:
        return text != oldPublisherStr;
    case AudioField::Band:
        return text != oldBandStr;
    case AudioField::Comments:
        return !oldCommentStr || text != *oldCommentStr;
    case AudioField::Lyrics:
        return text != oldLyricStr;
    }
    // Reached only by a value outside the cases above.
    return false;
}

// Narrows audioFieldChanged for the two fields whose copy can be absent. If an item has no comment
// and its band is edited, the Camera flag is up and the empty comment counts as changed; it is
// held back here, while a typed "live" is written.
bool PaneEditState::shouldWriteAudioField(AudioField field) const {
    if (!audioFieldChanged(field))
        return false;
    if (field == AudioField::Comments && !oldCommentStr)
        return !audio.comments.isEmpty();
    if (field == AudioField::Composer && !oldComposerStr)
        return !audio.composer.isEmpty();
    // A comment or composer that was there and has been emptied gets here, so its removal is
    // written.
    return true;
}

QString PaneEditState::videoText(VideoField field) const {
    return video.*(videoEntry(field).text);
}

EditGroup PaneEditState::groupOf(VideoField field) {
    return videoEntry(field).group;
}

bool PaneEditState::videoFieldChanged(VideoField field) const {
    const VideoEntry &entry = videoEntry(field);
    // Without a copy it is a position field; videoPaneEdit asks videoLocationEdited about those
    // instead.
    if (!entry.remembered)
        return false;
    if ((entry.group == EditGroup::Basic && !basicInfoChange) ||
        (entry.group == EditGroup::Camera && !cameraInfoChange))
        return false;
    return video.*(entry.text) != this->*(entry.remembered);
}

// Empties a field and its remembered copy together, so the field reads as unchanged until
// something is typed into it again. The group flags stay as they are, and an unknown name returns
// false with nothing cleared.
bool PaneEditState::forgetField(const QString &outlet) {
    QString *text = fieldText(outlet);
    if (!text)
        return false;
    text->clear();
    // The address matches at most one entry, and none when the control belongs to the audio pane.
    for (const auto &entry : kVideoFields)
        if (&(video.*entry.text) == text && entry.remembered)
            (this->*entry.remembered).clear();
    // A position counts as typed only when it differs from what the pane showed.
    if (text == &video.latitude)
        shownLatitude.clear();
    if (text == &video.longitude)
        shownLongitude.clear();
    if (text == &video.altitude)
        shownAltitude.clear();
    // AudioEntry names no remembered copy, so this table finds it by control name. The comment and
    // composer copies are optionals, a type this member pointer cannot take, and are handled after
    // the loop.
    struct Remembered {
        const char *outlet;
        QString PaneEditState::*text;
    };
    static constexpr Remembered kAudioRemembered[] = {
        {"titlelab", &PaneEditState::oldTitleStr},
        {"subtitlelab", &PaneEditState::oldSubtitleStr},
        {"abulmlab", &PaneEditState::oldAlbumStr},
        {"artistlab", &PaneEditState::oldArtistStr},
        {"ablumAristlab", &PaneEditState::oldAlbumArtistStr},
        {"trackNumberField", &PaneEditState::shownTrackNumber},
        {"discNumberField", &PaneEditState::shownDiscNumber},
        {"genrelab", &PaneEditState::oldGenreStr},
        {"copyrightlab", &PaneEditState::oldCopyrightStr},
        {"releaseYearlab", &PaneEditState::oldReleaseYearStr},
        {"createdDatelab", &PaneEditState::oldCreateDateStr},
        {"recordDatelab", &PaneEditState::oldRecordDateStr},
        {"publishlab", &PaneEditState::oldPublisherStr},
        {"bandlab", &PaneEditState::oldBandStr},
        {"lyricslab", &PaneEditState::oldLyricStr},
    };
    for (const auto &entry : kAudioRemembered)
        if (outlet == QLatin1String(entry.outlet))
            (this->*entry.text).clear();
    // The comment and composer remember an empty text: an empty field then equals it.
    if (outlet == QLatin1String("commentslab"))
        oldCommentStr = QString();
    if (outlet == QLatin1String("composerlab"))
        oldComposerStr = QString();
    return true;
}

} // namespace panes
