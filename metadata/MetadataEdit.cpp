#include "metadata/MetadataEdit.h"

#include "metadata/panes/PaneEditState.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/SaveDispatcher.h"

#include <QFileInfo>

#include <algorithm>

namespace metadata {
namespace {

using F = MetadataField;

} // namespace

std::optional<Container> containerOf(const QString &path) {
    // The save's own routing decides; of the kinds written in their own tag format, WAV and
    // AIFF are named apart (their text chunks, and an ID3 chunk for the rest).
    using writers::ContainerKind;
    switch (writers::extensionKindOf(path)) {
    case ContainerKind::Mp3:
        return Container::Id3;
    case ContainerKind::Flac:
        return Container::Vorbis;
    case ContainerKind::Mpeg4Audio:
        return Container::Mpeg4Audio;
    case ContainerKind::OtherAudio: {
        const QString extension = QFileInfo(path).suffix().toLower();
        if (extension == u"wav")
            return Container::RiffWave;
        if (extension == u"aif" || extension == u"aiff")
            return Container::Aiff;
        return Container::OtherAudio;
    }
    case ContainerKind::Mxf:
        return Container::Mxf;
    case ContainerKind::Video:
        return Container::Video;
    case ContainerKind::None:
        break;
    }
    return std::nullopt;
}

QStringList fieldsNotHeld(const MetadataEdit &edit, Container container) {
    QStringList labels;
    for (const FieldFacts &f : fieldTable())
        if (edit.fields.contains(f.field) && !f.identifiers[static_cast<int>(container)])
            labels << QString::fromUtf8(f.label).toLower();
    return labels;
}

QList<FieldWrite> audioFieldWrites(const panes::PaneEditState &pane, Container container) {
    QList<FieldWrite> writes;
    for (const FieldFacts &f : fieldTable()) {
        const char *identifier = f.identifiers[static_cast<int>(container)];
        if (!identifier || !f.audioOutlet || !pane.writesField(QLatin1String(f.audioOutlet)))
            continue;
        writes.append(
            {f.field, QString::fromUtf8(identifier), pane.textOf(QLatin1String(f.audioOutlet))});
    }
    // A place written twice keeps the album artist's text (the band yields to it).
    const auto albumArtist = std::find_if(writes.cbegin(), writes.cend(), [](const FieldWrite &w) {
        return w.field == F::AlbumArtist;
    });
    if (albumArtist != writes.cend()) {
        const QString place = albumArtist->identifier;
        writes.removeIf(
            [&place](const FieldWrite &w) { return w.field == F::Band && w.identifier == place; });
    }
    return writes;
}

namespace {

std::optional<ArtworkEdit> droppedArtwork(bool showsPlaceholder, const IKImageItem *shown) {
    if (!shown)
        return std::nullopt;
    const auto artwork = writers::artworkToWrite(*shown, showsPlaceholder);
    if (!artwork)
        return std::nullopt;
    return ArtworkEdit{artwork->bytes, artwork->mimeType};
}

} // namespace

MetadataEdit MetadataEdit::fromAudioPane(const panes::PaneEditState &pane,
                                         const IKImageItem *shown) {
    MetadataEdit edit;
    for (const FieldFacts &f : fieldTable())
        if (f.audioOutlet && pane.writesField(QLatin1String(f.audioOutlet)))
            edit.fields.insert(f.field, pane.textOf(QLatin1String(f.audioOutlet)));
    if (pane.audioCreatedDateEdited())
        edit.createdDate = pane.audio.createdDatelab;
    edit.artwork = droppedArtwork(pane.audio.showsPlaceholderArtwork, shown);
    return edit;
}

MetadataEdit MetadataEdit::fromVideoPane(const panes::PaneEditState &pane,
                                         const IKImageItem *shown) {
    MetadataEdit edit;
    for (const FieldFacts &f : fieldTable())
        if (f.videoOutlet && pane.writesField(QLatin1String(f.videoOutlet)))
            edit.fields.insert(f.field, pane.textOf(QLatin1String(f.videoOutlet)));
    // A typed position is written whole: the three texts together make one location.
    if (pane.videoLocationEdited()) {
        edit.fields.insert(F::Latitude, pane.video.mediaLatitude);
        edit.fields.insert(F::Longitude, pane.video.mediaLongtitude);
        edit.fields.insert(F::Altitude, pane.video.mediaAatitude);
    }
    if (pane.videoCreatedDateEdited())
        edit.createdDate = pane.video.mediaCreatedDate;
    edit.artwork = droppedArtwork(pane.video.showsPlaceholderArtwork, shown);
    return edit;
}

} // namespace metadata
