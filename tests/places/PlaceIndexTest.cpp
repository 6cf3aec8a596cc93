// Place names of known positions from the installed GeoNames data.

#include "places/PlaceIndex.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace places;

namespace {

// Loads the data on the first call and keeps it for the rest of the process. A failed load is kept
// as well: later calls return null without trying again, and the warning appears once. The static
// owns the index, so callers must not delete the pointer.
const PlaceIndex *loaded() {
    static std::unique_ptr<PlaceIndex> index = [] {
        QString error;
        auto i = PlaceIndex::load(QStringLiteral(CLIPHARBOR_PLACES_DATA_FILE), &error);
        if (!i)
            qWarning("%s", qPrintable(error));
        return i;
    }();
    return index.get();
}

// A macro rather than a function, because FAIL and GTEST_SKIP return from the function they stand
// in and have to end the test itself. It may name requirePlaces before its declaration, since the
// name is looked up where the macro is used.
#define REQUIRE_PLACES()                                                                           \
    do {                                                                                           \
        if (!loaded()) {                                                                           \
            if (requirePlaces)                                                                     \
                FAIL() << "no place-name data at " CLIPHARBOR_PLACES_DATA_FILE                     \
                          " (scripts/make-places.sh makes it)";                                    \
            GTEST_SKIP() << "no place-name data (scripts/make-places.sh makes it)";                \
        }                                                                                          \
    } while (false)

#ifdef CLIPHARBOR_REQUIRE_PLACES_DATA
constexpr bool requirePlaces = true;
#else
constexpr bool requirePlaces = false;
#endif

// One position and the answer expected for it. When city is null, the other expected names are not
// read.
struct KnownPlace {
    const char *what;
    double latitude, longitude;
    const char *city; // null: no place within the radius
    const char *countryCode;
    const char *country;
    double radiusKm = kDefaultPlaceRadiusKm;
};

// The two border positions share a longitude and lie 0.019° of latitude apart, about 2 km, yet
// must give different countries. The date line row is 0.74° from Labasa going across 180°, but
// 359.26° by plain subtraction; that is roughly 79 km, hence its own radius of 150.
const KnownPlace kKnown[] = {
    {"a city centre", 38.7100, -9.1400, "Lisbon", "PT", "Portugal"},
    {"a village", 47.5800, 13.5400, "Gosau", "AT", "Austria"},
    {"open sea", 40.0, -40.0, nullptr, nullptr, nullptr},
    // Labasa lies at 179.36° east; the position is west of 180° and the nearest place is across.
    {"across the date line", -16.4300, -179.9000, "Labasa", "FJ", "Fiji", 150},
    {"a border town, Spanish side", 42.0470, -8.6440, "Tui", "ES", "Spain"},
    {"a border town, Portuguese side", 42.0280, -8.6440, "Valença", "PT", "Portugal"},
    {"a letter-coded region", 35.0840, -106.6500, "Albuquerque", "US", "United States of America"},
};

} // namespace

TEST(PlaceIndex, NamesKnownPositions) {
    REQUIRE_PLACES();
    EXPECT_GT(loaded()->size(), 100'000u);
    for (const KnownPlace &k : kKnown) {
        SCOPED_TRACE(k.what);
        const auto place = loaded()->nearest(k.latitude, k.longitude, k.radiusKm);
        if (!k.city) {
            // The message dereferences place only when the check fails, which is just when a place
            // was found.
            EXPECT_FALSE(place) << place->city.toStdString();
            continue;
        }
        // Fatal, so a missing place ends the test and the rows after it go unchecked.
        ASSERT_TRUE(place);
        EXPECT_EQ(place->city, QString::fromUtf8(k.city));
        EXPECT_EQ(place->countryCode, QLatin1String(k.countryCode));
        EXPECT_EQ(place->country, QString::fromUtf8(k.country));
        EXPECT_LE(place->distanceKm, k.radiusKm);
    }
}

TEST(PlaceIndex, GivesLetterRegionCodesOnly) {
    REQUIRE_PLACES();
    const auto albuquerque = loaded()->nearest(35.084, -106.65, 5);
    ASSERT_TRUE(albuquerque);
    EXPECT_EQ(albuquerque->region, u"NM"_qs);
    const auto lisbon = loaded()->nearest(38.71, -9.14, 5);
    ASSERT_TRUE(lisbon);
    // A null and an empty QString compare equal, so either one passes.
    EXPECT_EQ(lisbon->region, QString()); // GeoNames' "14" names no region for a reader
}

// The two refusals must be told apart by their messages. Both loads share one error string, so the
// second has to replace the text left by the first.
TEST(PlaceIndex, RefusesAMissingOrForeignDataFile) {
    QString error;
    EXPECT_FALSE(PlaceIndex::load(QStringLiteral("/nonexistent/places.tsv"), &error));
    EXPECT_TRUE(error.contains(u"cannot be read"_qs));
    QTemporaryDir dir;
    QFile foreign(dir.filePath(u"cities.tsv"_qs));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("name\tlat\tlon\n");
    // Closed before loading so that the header line is on disk; otherwise the loader could meet an
    // empty file.
    foreign.close();
    EXPECT_FALSE(PlaceIndex::load(foreign.fileName(), &error));
    EXPECT_TRUE(error.contains(u"no place-name data file"_qs));
}
