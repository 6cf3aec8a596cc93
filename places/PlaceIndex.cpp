/*
 * Names the place nearest to a coordinate, from a text file of places held in memory. load parses
 * the file into small records that point into its text, then sorts them by one-degree grid cell so
 * that the places of a cell lie side by side. nearest scans only the cells around the coordinate,
 * as many as the radius calls for, and reads names out of the text for the winner alone. shared
 * keeps one index for the whole process, loaded on first use from defaultDataPath.
 */
#include "places/PlaceIndex.h"

#include "places/TrackMatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <numbers>

namespace places {
namespace {

constexpr int kRows = 180, kColumns = 360;
constexpr double kKmPerDegree = 111.195;

// Latitude 90 would give row 180, and nearest also asks for latitudes past the poles; the clamp
// keeps both inside the grid.
int rowOf(double latitude) {
    return std::clamp(int(std::floor(latitude + 90)), 0, kRows - 1);
}
int columnOf(double longitude) {
    return ((int(std::floor(longitude + 180)) % kColumns) + kColumns) % kColumns;
}

// The next tab-separated field of a line, advancing `at`.
std::string_view field(std::string_view line, std::size_t &at) {
    const std::size_t end = std::min(line.find('\t', at), line.size());
    const std::string_view result = line.substr(at, end - at);
    at = end + 1;
    return result;
}

std::optional<double> readDouble(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the number is refused, so "12.5x" gives nothing, and neither does an
    // empty field.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

QString PlaceIndex::defaultDataPath() {
    const QString given = qEnvironmentVariable("CLIPHARBOR_PLACES_DATA");
    if (!given.isEmpty())
        return given;
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(u"../share/clipharbor/places.tsv"_qs);
        if (QFileInfo::exists(installed))
            return QDir::cleanPath(installed);
    }
#ifdef CLIPHARBOR_PLACES_DATA_DEFAULT
    return QStringLiteral(CLIPHARBOR_PLACES_DATA_DEFAULT);
#else
    return {};
#endif
}

std::unique_ptr<PlaceIndex> PlaceIndex::load(const QString &path, QString *error) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the place-name data %1 cannot be read (scripts/setup.sh makes it)")
                     .arg(path.isEmpty() ? QStringLiteral("file") : path);
        return nullptr;
    }
    auto index = std::unique_ptr<PlaceIndex>(new PlaceIndex);
    // The records hold byte offsets into text_, so it has to stay unchanged for as long as the
    // index is used.
    index->text_ = file.readAll();
    const std::string_view all(index->text_.constData(), std::size_t(index->text_.size()));
    if (!all.starts_with("clipharbor-places 1\n")) {
        *error = QStringLiteral("%1 is no place-name data file").arg(path);
        return nullptr;
    }
    QHash<QByteArray, quint16> countryIndex;
    std::vector<quint32> cellOf;
    std::size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < all.size()) {
        std::size_t lineEnd = all.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = all.size();
        const std::string_view line = all.substr(lineStart, lineEnd - lineStart);
        const std::size_t offset = lineStart;
        lineStart = lineEnd + 1;
        ++lineNumber;
        if (lineNumber == 1 || line.empty() || line.front() == '#')
            continue;
        std::size_t at = 0;
        // A country line must come before the places that use its code, because the code is looked
        // up while the place's line is read.
        if (line.starts_with("C\t")) {
            at = 2;
            const auto code = field(line, at);
            const auto name = field(line, at);
            countryIndex.insert(QByteArray(code.data(), qsizetype(code.size())),
                                quint16(index->countries_.size()));
            index->countries_.emplace_back(QString::fromUtf8(code.data(), qsizetype(code.size())),
                                           QString::fromUtf8(name.data(), qsizetype(name.size())));
            continue;
        }
        const auto lat = readDouble(field(line, at));
        const auto lon = readDouble(field(line, at));
        const auto code = field(line, at);
        const std::size_t adminAt = at;
        const auto admin = field(line, at);
        field(line, at); // population
        const std::size_t nameAt = at;
        const auto country =
            countryIndex.constFind(QByteArray(code.data(), qsizetype(code.size())));
        // A single bad line fails the whole load. The limit of 255 is the most that the one-byte
        // adminLength can hold.
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180 ||
            nameAt >= line.size() || country == countryIndex.cend() || admin.size() > 255) {
            *error = QStringLiteral("%1: line %2 does not read").arg(path).arg(lineNumber);
            return nullptr;
        }
        Place place{};
        place.latitude = float(*lat);
        place.longitude = float(*lon);
        place.nameStart = quint32(offset + nameAt);
        place.nameLength = quint32(line.size() - nameAt);
        // Counted backwards from the name: in "43.7 7.2 FR 93 340000 Nice", with tabs for the
        // blanks, nameAt is 22 and adminAt 12, so adminStart is 10.
        place.adminStart = quint16(nameAt - adminAt);
        place.adminLength = quint8(admin.size());
        place.country = *country;
        index->places_.push_back(place);
        cellOf.push_back(quint32(rowOf(*lat) * kColumns + columnOf(*lon)));
    }
    // Counting sort by cell.
    index->cellStart_.assign(kRows * kColumns + 1, 0);
    // Each count goes one slot to the right so that the running sum yields start positions: counts
    // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5. Equal neighbours mark an empty cell.
    for (const quint32 cell : cellOf)
        ++index->cellStart_[cell + 1];
    for (std::size_t i = 1; i < index->cellStart_.size(); ++i)
        index->cellStart_[i] += index->cellStart_[i - 1];
    // This copy of the starts moves on as cells fill, so cellStart_ keeps its values and the
    // places of one cell stay in file order.
    std::vector<quint32> next(index->cellStart_.begin(), index->cellStart_.end() - 1);
    std::vector<Place> ordered(index->places_.size());
    for (std::size_t i = 0; i < cellOf.size(); ++i)
        ordered[next[cellOf[i]]++] = index->places_[i];
    index->places_ = std::move(ordered);
    return index;
}

const PlaceIndex *PlaceIndex::shared(QString *error) {
    static std::mutex mutex;
    static std::unique_ptr<PlaceIndex> index;
    static QString loadError;
    static bool tried = false;
    const std::lock_guard lock(mutex);
    // Set before the load and whatever its outcome, so a failure is not retried: later calls
    // return null with the same message. Callers arriving during the first load wait on the lock.
    if (!tried) {
        tried = true;
        index = load(defaultDataPath(), &loadError);
    }
    if (!index && error)
        *error = loadError;
    return index.get();
}

std::optional<PlaceName> PlaceIndex::nearest(double latitude, double longitude,
                                             double radiusKm) const {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180 || radiusKm <= 0)
        return std::nullopt;
    const double latSpan = radiusKm / kKmPerDegree;
    const int rowFrom = rowOf(latitude - latSpan), rowTo = rowOf(latitude + latSpan);
    const Place *best = nullptr;
    // Starting from the radius and comparing with <= lets a place at exactly that distance count;
    // of equally near places the last one scanned wins.
    double bestKm = radiusKm;
    for (int row = rowFrom; row <= rowTo; ++row) {
        // The widest longitude span of the row: at its edge nearer the pole.
        const double edge = std::max(std::fabs(row - 90.0), std::fabs(row + 1 - 90.0));
        // The cap keeps the cosine above zero in the polar rows, where the edge is 90. For
        // latitude 43.7 and 50 km, row 133 has edge 44 and a span of about 0.63 degrees, so 3
        // columns are scanned.
        const double cosine = std::cos(std::min(edge, 89.999) * std::numbers::pi / 180);
        const double lonSpan = radiusKm / (kKmPerDegree * cosine);
        int columns = lonSpan >= 180 ? kColumns : int(std::ceil(lonSpan)) * 2 + 1;
        columns = std::min(columns, kColumns);
        const int first = columns == kColumns ? 0 : columnOf(longitude) - columns / 2;
        for (int c = 0; c < columns; ++c) {
            // Near the date line `first` can be -1 or the run can pass 359; wrapping carries the
            // search over to the other side.
            const int column = ((first + c) % kColumns + kColumns) % kColumns;
            const int cell = row * kColumns + column;
            for (quint32 i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
                const Place &place = places_[i];
                const double km =
                    distanceMetres(latitude, longitude, place.latitude, place.longitude) / 1000;
                if (km <= bestKm) {
                    bestKm = km;
                    best = &place;
                }
            }
        }
    }
    if (!best)
        return std::nullopt;
    PlaceName name;
    name.city = QString::fromUtf8(text_.constData() + best->nameStart, best->nameLength);
    const QString admin = QString::fromUtf8(text_.constData() + best->nameStart - best->adminStart,
                                            best->adminLength);
    // Numeric division codes ("14") mean nothing to a reader; letter codes ("NM", "ENG") do.
    if (std::any_of(admin.begin(), admin.end(), [](QChar c) { return c.isLetter(); }))
        name.region = admin;
    name.countryCode = countries_[best->country].first;
    name.country = countries_[best->country].second;
    name.latitude = best->latitude;
    name.longitude = best->longitude;
    name.distanceKm = bestKm;
    return name;
}

} // namespace places
