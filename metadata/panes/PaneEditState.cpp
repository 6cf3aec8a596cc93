#include "metadata/panes/PaneEditState.h"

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
    if (magnitude == 0)
        return QString();
    return QString::asprintf("%lf", signedValue(magnitude, sign));
}

struct GroupEntry {
    const char *outlet;
    EditGroup group;
};

// Which flag an edit of each control sets; any other control sets none.
constexpr GroupEntry kControlGroups[] = {
    {"mediaTitle", EditGroup::Basic},      {"mediaAlumArtis", EditGroup::Basic},
    {"mediaArtist", EditGroup::Basic},     {"mediaMake", EditGroup::Basic},
    {"mediaModel", EditGroup::Basic},      {"mediaProducer", EditGroup::Basic},
    {"titlelab", EditGroup::Basic},        {"subtitlelab", EditGroup::Basic},
    {"artistlab", EditGroup::Basic},       {"abulmlab", EditGroup::Basic},
    {"ablumAristlab", EditGroup::Basic},   {"trackNumberField", EditGroup::Basic},
    {"composerlab", EditGroup::Basic},     {"mediaCreatedDate", EditGroup::Camera},
    {"mediaShootDate", EditGroup::Camera}, {"mediaReleaseYear", EditGroup::Camera},
    {"mediaCopyright", EditGroup::Camera}, {"mediaSoftware", EditGroup::Camera},
    {"mediakeywords", EditGroup::Camera},  {"audioCreateDatelab", EditGroup::Camera},
    {"recordDatelab", EditGroup::Camera},  {"releaseYearlab", EditGroup::Camera},
    {"copyrightlab", EditGroup::Camera},   {"publishlab", EditGroup::Camera},
    {"bandlab", EditGroup::Camera},        {"commentslab", EditGroup::Camera},
    {"lyricslab", EditGroup::Camera},      {"createdDatelab", EditGroup::Camera},
    {"mediaLatitude", EditGroup::Gps},     {"mediaLongtitude", EditGroup::Gps},
};

struct AudioEntry {
    AudioField field;
    QString AudioPane::*text;
    EditGroup group;
};

constexpr AudioEntry kAudioFields[] = {
    {AudioField::Title, &AudioPane::titlelab, EditGroup::Basic},
    {AudioField::Subtitle, &AudioPane::subtitlelab, EditGroup::Basic},
    {AudioField::Artist, &AudioPane::artistlab, EditGroup::Basic},
    {AudioField::Album, &AudioPane::abulmlab, EditGroup::Basic},
    {AudioField::AlbumArtist, &AudioPane::ablumAristlab, EditGroup::Basic},
    {AudioField::Track, &AudioPane::trackNumberField, EditGroup::Basic},
    {AudioField::Composer, &AudioPane::composerlab, EditGroup::Basic},
    {AudioField::RecordDate, &AudioPane::recordDatelab, EditGroup::Camera},
    {AudioField::ReleaseYear, &AudioPane::releaseYearlab, EditGroup::Camera},
    {AudioField::Copyright, &AudioPane::copyrightlab, EditGroup::Camera},
    {AudioField::Publisher, &AudioPane::publishlab, EditGroup::Camera},
    {AudioField::Band, &AudioPane::bandlab, EditGroup::Camera},
    {AudioField::Comments, &AudioPane::commentslab, EditGroup::Camera},
    {AudioField::Lyrics, &AudioPane::lyricslab, EditGroup::Camera},
};

struct VideoEntry {
    VideoField field;
    QString VideoPane::*text;
    QString PaneEditState::*remembered; // null for the position fields
    EditGroup group;
};

constexpr VideoEntry kVideoFields[] = {
    {VideoField::Title, &VideoPane::mediaTitle, &PaneEditState::oldMovieTitle, EditGroup::Basic},
    {VideoField::Album, &VideoPane::mediaAlumArtis, &PaneEditState::oldMovieAlbumArtist,
     EditGroup::Basic},
    {VideoField::Artist, &VideoPane::mediaArtist, &PaneEditState::oldMovieArtist, EditGroup::Basic},
    {VideoField::Director, &VideoPane::mediaMake, &PaneEditState::oldMovieMake, EditGroup::Basic},
    {VideoField::Actor, &VideoPane::mediaModel, &PaneEditState::oldMovieModel, EditGroup::Basic},
    {VideoField::Producer, &VideoPane::mediaProducer, &PaneEditState::oldMovieProducer,
     EditGroup::Basic},
    {VideoField::CreatedDate, &VideoPane::mediaCreatedDate, &PaneEditState::oldMovieCreatedDate,
     EditGroup::Camera},
    {VideoField::ShootDate, &VideoPane::mediaShootDate, &PaneEditState::oldMovieShootDate,
     EditGroup::Camera},
    {VideoField::Publisher, &VideoPane::mediaReleaseYear, &PaneEditState::oldMoviePublisher,
     EditGroup::Camera},
    {VideoField::Copyright, &VideoPane::mediaCopyright, &PaneEditState::oldMovieCopyright,
     EditGroup::Camera},
    {VideoField::Keywords, &VideoPane::mediakeywords, &PaneEditState::oldMovieKeywords,
     EditGroup::Camera},
    {VideoField::Description, &VideoPane::mediaSoftware, &PaneEditState::oldMovieDescription,
     EditGroup::Camera},
    {VideoField::Latitude, &VideoPane::mediaLatitude, nullptr, EditGroup::Gps},
    {VideoField::Longitude, &VideoPane::mediaLongtitude, nullptr, EditGroup::Gps},
    {VideoField::Altitude, &VideoPane::mediaAatitude, nullptr, EditGroup::None},
};

const AudioEntry &audioEntry(AudioField field) {
    for (const auto &entry : kAudioFields)
        if (entry.field == field)
            return entry;
    return kAudioFields[0];
}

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

void PaneEditState::showVideoItem(const IKImageItem &item) {
    basicInfoChange = false;
    cameraInfoChange = false;

    auto &labels = video.labels;
    labels.clear();
    labels[QStringLiteral("mediaFileNamelab")] = labelText("File Name:", item.fileName());
    labels[QStringLiteral("mediaMoidfyDatelab")] = labelText("Record Date:", item.shootDateStr());
    labels[QStringLiteral("mediaFileDimensionlab")] =
        item.filePixWidth() > 0 ? QStringLiteral("File Dimensions: %1 x %2")
                                      .arg(item.filePixWidth())
                                      .arg(item.filepixHeigh())
                                : QStringLiteral("File Dimensions:");
    labels[QStringLiteral("mediaFileSizelab")] = labelText("File Size:", item.fileSize());
    labels[QStringLiteral("mediaLocationlab")] = labelText("Location:", item.filePath());
    labels[QStringLiteral("mediaFileKindlab")] = labelText("Kind:", item.fileType());
    labels[QStringLiteral("mediaChannelCountlab")] = labelText("Channels:", item.fileChannels());
    labels[QStringLiteral("mediaDurationlab")] = labelText("Duration:", item.fileduratStr());
    labels[QStringLiteral("mediaBitratelab")] = labelText("Bitrate:", item.fileBitRate());
    labels[QStringLiteral("mediaSamRatelab")] = labelText("Sample Rate:", item.fileSampleRate());

    video.mediaTitle = item.fileTitle();
    oldMovieTitle = video.mediaTitle;
    video.mediaAlumArtis = item.fileAblumName();
    oldMovieAlbumArtist = video.mediaAlumArtis;
    video.mediaArtist = item.fileArist();
    oldMovieArtist = video.mediaArtist;
    video.mediaMake = item.fileDirector();
    oldMovieMake = video.mediaMake;
    video.mediaModel = item.fileActor();
    oldMovieModel = video.mediaModel;
    video.mediaProducer = item.fileproducer();
    oldMovieProducer = video.mediaProducer;

    video.showsPlaceholderArtwork = item.fileImage().isNull();
    video.artwork = item.fileImage();

    const bool hasCreated = item.fileCreateDate().isValid();
    video.mediaCreatedDate = hasCreated ? item.fileCreateDateStr() : QString();
    labels[QStringLiteral("mediaCreateDatelab")] =
        hasCreated ? labelText("Created Date:", item.fileCreateDateStr())
                   : QStringLiteral("Created Date:");
    oldMovieCreatedDate = video.mediaCreatedDate;
    video.mediaShootDate = item.shootDateStr();
    oldMovieShootDate = video.mediaShootDate;
    video.mediaReleaseYear = item.filePublisher();
    oldMoviePublisher = video.mediaReleaseYear;
    video.mediaCopyright = item.fileCopyright();
    oldMovieCopyright = video.mediaCopyright;
    video.mediakeywords = item.fileKeyWords();
    oldMovieKeywords = video.mediakeywords;
    video.mediaSoftware = item.fileDescription();
    oldMovieDescription = video.mediaSoftware;

    video.mediaLongtitude = coordinateText(item.filelongtitude(), item.longtitudeFormat());
    video.mediaLatitude = coordinateText(item.filelatitude(), item.latitudeFormat());
    video.mediaAatitude = coordinateText(item.fileAtitude(), item.AtitudeFormat());
    shownLatitude = video.mediaLatitude;
    shownLongitude = video.mediaLongtitude;
    shownAltitude = video.mediaAatitude;

    // The map shows a located item (a longitude other than 0) with one pin on it.
    video.mapShown = item.filelongtitude() != 0 && !item.filePath().isEmpty();
    if (video.mapShown)
        currentCoords = QPointF(signedValue(item.filelatitude(), item.latitudeFormat()),
                                signedValue(item.filelongtitude(), item.longtitudeFormat()));
}

void PaneEditState::showAudioItem(const IKImageItem &item) {
    basicInfoChange = false;
    cameraInfoChange = false;

    const bool hasCreated = item.fileCreateDate().isValid();
    auto &labels = audio.labels;
    labels.clear();
    labels[QStringLiteral("audioFileNamelab")] = labelText("File Name:", item.fileName());
    labels[QStringLiteral("audioMoidfyDatelab")] =
        labelText("Modified Date:", item.fileModifyDate().isValid()
                                        ? DateText::standardText(item.fileModifyDate())
                                        : QString());
    labels[QStringLiteral("audioFileSizelab")] = labelText("File Size:", item.fileSize());
    labels[QStringLiteral("audioLocationlab")] = labelText("Location:", item.filePath());
    labels[QStringLiteral("audioFileKindlab")] = labelText("Kind:", item.fileType());
    labels[QStringLiteral("audioChannelCountlab")] = labelText("Channels:", item.fileChannels());
    labels[QStringLiteral("audioDurationlab")] = labelText("Duration:", item.fileduratStr());
    labels[QStringLiteral("audioBitratelab")] = labelText("Bitrate:", item.fileBitRate());
    labels[QStringLiteral("audioSamRatelab")] = labelText("Sample Rate:", item.fileSampleRate());
    labels[QStringLiteral("audioCreateDatelab")] =
        hasCreated ? labelText("Created Date:", item.fileCreateDateStr())
                   : QStringLiteral("Created Date:");

    audio.titlelab = item.fileTitle();
    oldTitleStr = audio.titlelab;
    audio.subtitlelab = item.fileSubTitle();
    oldSubtitleStr = audio.subtitlelab;
    audio.abulmlab = item.fileAblumName();
    oldAlbumStr = audio.abulmlab;
    audio.artistlab = item.fileArist();
    oldArtistStr = audio.artistlab;
    audio.ablumAristlab = item.fileAlbumArist();
    oldAlbumArtistStr = audio.ablumAristlab;
    audio.trackNumberField = item.trackNumber();
    shownTrackNumber = audio.trackNumberField;
    audio.copyrightlab = item.fileCopyright();
    oldCopyrightStr = audio.copyrightlab;
    audio.releaseYearlab = item.fileReleasedYear();
    oldReleaseYearStr = audio.releaseYearlab;
    audio.commentslab = item.fileComments();
    oldCommentStr =
        item.fileComments().isEmpty() ? std::nullopt : std::optional<QString>(item.fileComments());
    audio.composerlab = item.fileComposer();
    oldComposerStr =
        item.fileComposer().isEmpty() ? std::nullopt : std::optional<QString>(item.fileComposer());
    // Without a creation date the field holds the bare label text, which the writers then take
    // as unchanged.
    audio.createdDatelab = hasCreated ? item.fileCreateDateStr() : QStringLiteral("Created Date:");
    oldCreateDateStr = audio.createdDatelab;
    audio.recordDatelab = item.shootDateStr();
    oldRecordDateStr = audio.recordDatelab;
    audio.publishlab = item.filePublisher();
    oldPublisherStr = audio.publishlab;
    audio.bandlab = item.fileBand();
    oldBandStr = audio.bandlab;
    audio.lyricslab = item.fileLyricist();
    oldLyricStr = audio.lyricslab;

    audio.showsPlaceholderArtwork = item.fileImage().isNull();
    audio.artwork = item.fileImage();
}

EditGroup PaneEditState::groupOfControl(const QString &outlet) {
    for (const auto &entry : kControlGroups)
        if (outlet == QLatin1String(entry.outlet))
            return entry.group;
    return EditGroup::None;
}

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
        currentCoords = QPointF(video.mediaLatitude.toDouble(), video.mediaLongtitude.toDouble());
        bMapPreview = true;
        video.mapShown = true;
        break;
    case EditGroup::None:
        break;
    }
    return true;
}

QString *PaneEditState::fieldText(const QString &outlet) {
    static const QHash<QString, QString AudioPane::*> audioFields = {
        {QStringLiteral("titlelab"), &AudioPane::titlelab},
        {QStringLiteral("subtitlelab"), &AudioPane::subtitlelab},
        {QStringLiteral("abulmlab"), &AudioPane::abulmlab},
        {QStringLiteral("artistlab"), &AudioPane::artistlab},
        {QStringLiteral("ablumAristlab"), &AudioPane::ablumAristlab},
        {QStringLiteral("trackNumberField"), &AudioPane::trackNumberField},
        {QStringLiteral("copyrightlab"), &AudioPane::copyrightlab},
        {QStringLiteral("releaseYearlab"), &AudioPane::releaseYearlab},
        {QStringLiteral("commentslab"), &AudioPane::commentslab},
        {QStringLiteral("composerlab"), &AudioPane::composerlab},
        {QStringLiteral("createdDatelab"), &AudioPane::createdDatelab},
        {QStringLiteral("recordDatelab"), &AudioPane::recordDatelab},
        {QStringLiteral("publishlab"), &AudioPane::publishlab},
        {QStringLiteral("bandlab"), &AudioPane::bandlab},
        {QStringLiteral("lyricslab"), &AudioPane::lyricslab},
    };
    static const QHash<QString, QString VideoPane::*> videoFields = {
        {QStringLiteral("mediaTitle"), &VideoPane::mediaTitle},
        {QStringLiteral("mediaAlumArtis"), &VideoPane::mediaAlumArtis},
        {QStringLiteral("mediaArtist"), &VideoPane::mediaArtist},
        {QStringLiteral("mediaMake"), &VideoPane::mediaMake},
        {QStringLiteral("mediaModel"), &VideoPane::mediaModel},
        {QStringLiteral("mediaProducer"), &VideoPane::mediaProducer},
        {QStringLiteral("mediaCreatedDate"), &VideoPane::mediaCreatedDate},
        {QStringLiteral("mediaShootDate"), &VideoPane::mediaShootDate},
        {QStringLiteral("mediaReleaseYear"), &VideoPane::mediaReleaseYear},
        {QStringLiteral("mediaCopyright"), &VideoPane::mediaCopyright},
        {QStringLiteral("mediakeywords"), &VideoPane::mediakeywords},
        {QStringLiteral("mediaSoftware"), &VideoPane::mediaSoftware},
        {QStringLiteral("mediaLatitude"), &VideoPane::mediaLatitude},
        {QStringLiteral("mediaLongtitude"), &VideoPane::mediaLongtitude},
        {QStringLiteral("mediaAatitude"), &VideoPane::mediaAatitude},
    };
    if (const auto a = audioFields.constFind(outlet); a != audioFields.cend())
        return &(audio.*(a.value()));
    if (const auto v = videoFields.constFind(outlet); v != videoFields.cend())
        return &(video.*(v.value()));
    return nullptr;
}

QString PaneEditState::textOf(const QString &outlet) const {
    const QString *text = const_cast<PaneEditState *>(this)->fieldText(outlet);
    return text ? *text : QString();
}

bool PaneEditState::writesField(const QString &outlet) const {
    const QString *text = const_cast<PaneEditState *>(this)->fieldText(outlet);
    if (!text)
        return false;
    for (const auto &entry : kAudioFields)
        if (&(audio.*entry.text) == text)
            return shouldWriteAudioField(entry.field);
    for (const auto &entry : kVideoFields)
        if (&(video.*entry.text) == text)
            return videoFieldChanged(entry.field);
    return false;
}

bool PaneEditState::typeInto(const QString &outlet, const QString &text) {
    QString *field = fieldText(outlet);
    if (!field)
        return false;
    *field = text;
    beginEditing(outlet);
    return true;
}

QString PaneEditState::audioText(AudioField field) const {
    return audio.*(audioEntry(field).text);
}

EditGroup PaneEditState::groupOf(AudioField field) {
    return audioEntry(field).group;
}

bool PaneEditState::audioFieldChanged(AudioField field) const {
    const EditGroup group = groupOf(field);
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
        return text != shownTrackNumber;
    case AudioField::Composer:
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
    return false;
}

bool PaneEditState::shouldWriteAudioField(AudioField field) const {
    if (!audioFieldChanged(field))
        return false;
    if (field == AudioField::Comments && !oldCommentStr)
        return !audio.commentslab.isEmpty();
    if (field == AudioField::Composer && !oldComposerStr)
        return !audio.composerlab.isEmpty();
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
    if (!entry.remembered)
        return false;
    if ((entry.group == EditGroup::Basic && !basicInfoChange) ||
        (entry.group == EditGroup::Camera && !cameraInfoChange))
        return false;
    return video.*(entry.text) != this->*(entry.remembered);
}

bool PaneEditState::forgetField(const QString &outlet) {
    QString *text = fieldText(outlet);
    if (!text)
        return false;
    text->clear();
    for (const auto &entry : kVideoFields)
        if (&(video.*entry.text) == text && entry.remembered)
            (this->*entry.remembered).clear();
    // A position counts as typed only when it differs from what the pane showed.
    if (text == &video.mediaLatitude)
        shownLatitude.clear();
    if (text == &video.mediaLongtitude)
        shownLongitude.clear();
    if (text == &video.mediaAatitude)
        shownAltitude.clear();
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
