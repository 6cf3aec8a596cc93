/*
 * Checks how an edit pane decides which metadata fields a save should write. Showing an item fills
 * the visible texts and stores old copies beside them; beginning an edit raises the flag of the
 * control's group (basic, camera or position). A field counts as changed only when its group's
 * flag is up and its text differs from the old copy, so the tests show an item first, then type,
 * then ask. Both conditions are tested apart, for video and for audio.
 */
#include "metadata/panes/PaneEditState.h"

#include <gtest/gtest.h>

using panes::AudioField;
using panes::PaneEditState;
using panes::VideoField;

namespace {

IKImageItem locatedVideo() {
    IKImageItem item;
    item.setFileName(QStringLiteral("trip.mp4"));
    item.setFilePath(QStringLiteral("/videos/trip.mp4"));
    item.setFileTitle(QStringLiteral("Harbour"));
    item.setFileAblumName(QStringLiteral("Summer"));
    item.setFilePixWidth(1920);
    item.setFilepixHeigh(1080);
    item.setLatitudeFormat(QStringLiteral("-"));
    item.setFilelatitude(33.86);
    item.setLongtitudeFormat(QStringLiteral("-"));
    item.setFilelongtitude(70.5);
    return item;
}

} // namespace

TEST(VideoPane, ShowsAndRemembersTheRecord) {
    PaneEditState pane;
    // All three flags start raised, so a false afterwards proves that showing the item cleared it.
    pane.basicInfoChange = pane.cameraInfoChange = pane.gpsInfoChange = true;
    pane.showVideoItem(locatedVideo());

    EXPECT_FALSE(pane.basicInfoChange);
    EXPECT_FALSE(pane.cameraInfoChange);
    EXPECT_TRUE(pane.gpsInfoChange); // the position flag keeps its value
    EXPECT_EQ(pane.video.title, u"Harbour");
    EXPECT_EQ(pane.oldMovieTitle, u"Harbour");
    EXPECT_EQ(pane.oldMovieAlbum, u"Summer");
    EXPECT_EQ(pane.video.labels[u"mediaFileDimensionlab"_qs], u"File Dimensions: 1920 x 1080");
    EXPECT_EQ(pane.video.labels[u"mediaCreateDatelab"_qs], u"Created Date:");
    EXPECT_TRUE(pane.video.createdDate.isEmpty());
    EXPECT_EQ(pane.video.latitude, u"-33.860000");
    EXPECT_EQ(pane.video.longitude, u"-70.500000");
    EXPECT_TRUE(pane.video.altitude.isEmpty()); // altitude 0 shows empty
    EXPECT_TRUE(pane.video.mapShown);
    // x holds the signed latitude and y the longitude.
    EXPECT_DOUBLE_EQ(pane.currentCoords.x(), -33.86);
    EXPECT_TRUE(pane.video.showsPlaceholderArtwork);

    // An empty record clears the pane back to its bare labels.
    pane.showVideoItem(IKImageItem());
    // The same pane is used again, so a value left over from the first item would be caught here.
    EXPECT_EQ(pane.video.labels[u"mediaFileDimensionlab"_qs], u"File Dimensions:");
    EXPECT_EQ(pane.video.labels[u"mediaFileNamelab"_qs], u"File Name:");
    EXPECT_TRUE(pane.video.title.isEmpty());
    EXPECT_FALSE(pane.video.mapShown);
}

TEST(VideoPane, AnEditCountsOnlyUnderItsGroupsFlag) {
    PaneEditState pane;
    pane.showVideoItem(locatedVideo());
    // Assigning the text directly bypasses the begin of an edit: the title now differs from
    // "Harbour", but the basic flag is still down.
    pane.video.title = QStringLiteral("Typed without an edit beginning");
    EXPECT_FALSE(pane.videoFieldChanged(VideoField::Title));

    ASSERT_TRUE(pane.typeInto(QStringLiteral("mediaTitle"), QStringLiteral("New")));
    EXPECT_TRUE(pane.basicInfoChange);
    EXPECT_TRUE(pane.videoFieldChanged(VideoField::Title));
    EXPECT_FALSE(pane.videoFieldChanged(VideoField::Album)); // same text as remembered

    // Showing another item clears the flag, so an immediate save writes no title.
    pane.showVideoItem(locatedVideo());
    pane.video.title = QStringLiteral("New");
    EXPECT_FALSE(pane.videoFieldChanged(VideoField::Title));
}

TEST(EditBegin, EachControlSetsItsGroupsFlag) {
    struct Case {
        const char *outlet;
        bool basic, camera, gps;
    };
    // The last two rows raise no flag, yet beginning an edit on them must still return true.
    const Case kCases[] = {
        {"mediaTitle", true, false, false},         {"mediaProducer", true, false, false},
        {"titlelab", true, false, false},           {"composerlab", true, false, false},
        {"ablumAristlab", true, false, false},      {"mediaCreatedDate", false, true, false},
        {"mediakeywords", false, true, false},      {"recordDatelab", false, true, false},
        {"lyricslab", false, true, false},          {"createdDatelab", false, true, false},
        {"audioCreateDatelab", false, true, false}, {"mediaLatitude", false, false, true},
        {"mediaLongtitude", false, false, true},    {"mediaAatitude", false, false, false},
        {"somethingElse", false, false, false},
    };
    for (const auto &c : kCases) {
        // A fresh pane per row keeps a flag raised by one control from hiding a wrong result for
        // the next.
        PaneEditState pane;
        EXPECT_TRUE(pane.beginEditing(QString::fromLatin1(c.outlet))) << c.outlet;
        EXPECT_EQ(pane.basicInfoChange, c.basic) << c.outlet;
        EXPECT_EQ(pane.cameraInfoChange, c.camera) << c.outlet;
        EXPECT_EQ(pane.gpsInfoChange, c.gps) << c.outlet;
    }
    PaneEditState pane;
    // No item is shown here: the position comes from the typed texts alone, which must be in place
    // before the edit begins.
    pane.video.latitude = QStringLiteral("48.85");
    pane.video.longitude = QStringLiteral("2.35");
    pane.beginEditing(QStringLiteral("mediaLatitude"));
    EXPECT_TRUE(pane.video.mapShown);
    EXPECT_DOUBLE_EQ(pane.currentCoords.y(), 2.35);
}

TEST(AudioPane, RemembersCommentAndComposerFromTheItem) {
    IKImageItem item;
    item.setFileName(QStringLiteral("a.wav"));
    item.setFileTitle(QStringLiteral("Song"));
    PaneEditState pane;
    pane.showAudioItem(item);

    EXPECT_EQ(pane.audio.createdDate, u"Created Date:"); // no creation date
    // Without a date the bare label is both shown and remembered, so the two match and the date
    // does not count as edited.
    EXPECT_EQ(pane.oldCreateDateStr, u"Created Date:");
    EXPECT_FALSE(pane.oldCommentStr.has_value());
    EXPECT_FALSE(pane.oldComposerStr.has_value());
    EXPECT_FALSE(pane.audioCreatedDateEdited());

    // No edit began: nothing counts as changed.
    EXPECT_FALSE(pane.audioFieldChanged(AudioField::Comments));
    // Any edit of the camera group makes the absent comment count as changed (written empty);
    // the unchanged title stays unwritten.
    pane.typeInto(QStringLiteral("copyrightlab"), QStringLiteral("(c) Us"));
    EXPECT_TRUE(pane.audioFieldChanged(AudioField::Comments));
    EXPECT_TRUE(pane.audioFieldChanged(AudioField::Copyright));
    EXPECT_FALSE(pane.audioFieldChanged(AudioField::Title));
    // The composer is absent just as the comment is; only the group flag tells them apart here.
    EXPECT_FALSE(pane.audioFieldChanged(AudioField::Composer)); // basic group not edited

    item.setFileComments(QStringLiteral("kept"));
    pane.showAudioItem(item);
    pane.typeInto(QStringLiteral("copyrightlab"), QStringLiteral("(c) Us"));
    EXPECT_FALSE(pane.audioFieldChanged(AudioField::Comments));
}
