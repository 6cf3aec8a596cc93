// Tags from file names: patterns of the rename's tokens or of the fields' plain names, matched
// against names and folders.
#include "tools/TagsFromName.h"

#include <gtest/gtest.h>

namespace {

using F = metadata::MetadataField;

struct MatchCase {
    const char *pattern;
    const char *path;
    QMap<F, QString> fields; // empty: the name does not match
};

TEST(TagsFromName, FillsTheTokensFieldsFromNameAndFolders) {
    const MatchCase cases[] = {
        {"{Track} - {Artist} - {Title}",
         "/m/03 - Ann Lee - Blue Song.mp3",
         {{F::Track, "03"}, {F::Artist, "Ann Lee"}, {F::Title, "Blue Song"}}},
        {"%{track} - %{artist} - %{title}",
         "/m/3 - Ann - Blue - Live.flac",
         {{F::Track, "3"}, {F::Artist, "Ann"}, {F::Title, "Blue - Live"}}},
        // A folder level per "/": the album from the folder the file is in.
        {"{Album}/{Track} {Title}",
         "/music/Harbour Nights/07 Low Tide.m4a",
         {{F::Album, "Harbour Nights"}, {F::Track, "07"}, {F::Title, "Low Tide"}}},
        // Labels and plain names in any case and spacing; dots stay in the name.
        {"{ALBUM ARTIST} ({Release Year}) {Title}",
         "/m/The Band (1999) v1.2 mix.wav",
         {{F::AlbumArtist, "The Band"}, {F::ReleaseYear, "1999"}, {F::Title, "v1.2 mix"}}},
        {"{Ignore}_{Title}", "/v/IMG_0042_Harbour.mp4", {{F::Title, "0042_Harbour"}}},
        // Names that do not match are not guessed: a track must be a number, literal text must
        // be there, and a pattern cannot take more folders than the path has.
        {"{Track} - {Title}", "/m/Intro - Song.mp3", {}},
        {"{Track} - {Title}", "/m/03 Song.mp3", {}},
        {"{Artist}/{Album}/{Title}", "/Song.mp3", {}},
        {"{Track} {Title}", "/m/12/3 A.mp3", {{F::Track, "3"}, {F::Title, "A"}}},
    };
    for (const MatchCase &c : cases) {
        QString error;
        const auto pattern = tools::parseNamePattern(QString::fromUtf8(c.pattern), &error);
        ASSERT_TRUE(pattern) << c.pattern << ": " << error.toStdString();
        const auto fields = tools::fieldsFromName(*pattern, QString::fromUtf8(c.path));
        if (c.fields.isEmpty()) {
            EXPECT_FALSE(fields) << c.pattern << " on " << c.path;
            continue;
        }
        ASSERT_TRUE(fields) << c.pattern << " on " << c.path;
        EXPECT_EQ(*fields, c.fields) << c.pattern << " on " << c.path;
    }
}

TEST(TagsFromName, RefusesPatternsThatCannotFillAField) {
    const struct {
        const char *pattern;
        const char *reason;
    } cases[] = {
        {"{Track} - {Nonsense}", "unknown token {Nonsense}"},
        {"just text", "names no field"},
        {"{Ignore} - {Ignore}", "names no field"},
        {"{Title} {title}", "named twice"},
        {"{Title", "no closing brace"},
        {"{Latitude}", "unknown token"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(tools::parseNamePattern(QString::fromUtf8(c.pattern), &error)) << c.pattern;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason)))
            << c.pattern << ": " << error.toStdString();
    }
}

} // namespace
