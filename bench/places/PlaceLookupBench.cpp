// Times the place-name data's load and the nearest-place lookup of random positions over land
// and sea alike.
//   places_lookup_bench [DATA_FILE] [LOOKUPS]
#include "places/PlaceIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <random>

// Loads the index under one timer, draws the positions next, then looks each one up under the
// restarted timer, so that neither the load nor the drawing of numbers counts in the lookup
// figures. A load that fails prints its error and ends with 1.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1])
                                                : places::PlaceIndex::defaultDataPath();
    const int lookups = argc > 2 ? std::atoi(argv[2]) : 1'000'000;
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto index = places::PlaceIndex::load(path, &error);
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    if (!index) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // A fixed seed repeats the same positions from run to run, so that timings can be compared.
    std::mt19937 random(34);
    std::uniform_real_distribution<double> latitude(-60, 70), longitude(-180, 180);
    // At least one position, even for a count of 0 or less, since the average divides by the size.
    std::vector<std::pair<double, double>> positions(std::size_t(std::max(1, lookups)));
    for (auto &p : positions)
        p = {latitude(random), longitude(random)};
    int found = 0;
    double worstUs = 0;
    timer.restart();
    for (const auto &[lat, lon] : positions) {
        // Its own cost falls within the total too.
        QElapsedTimer one;
        one.start();
        found += index->nearest(lat, lon, places::kDefaultPlaceRadiusKm).has_value();
        worstUs = std::max(worstUs, double(one.nsecsElapsed()) / 1e3);
    }
    const double totalMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("places: %zu, load: %.1f ms\n", index->size(), loadMs);
    std::printf("lookups: %zu (%d named), %.2f us each, worst %.1f us\n", positions.size(), found,
                totalMs * 1000 / double(positions.size()), worstUs);
    return 0;
}
