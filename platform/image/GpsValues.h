#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The GPS arithmetic of the image layer: EXIF keeps a position as three unsigned rationals
// (degrees, minutes, seconds) beside a reference letter, and the time of day as three rationals;
// the property groups hold decimal degrees and "HH:MM:SS" texts.
namespace image::gps {

struct Rational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
    bool operator==(const Rational &) const = default;
};
using Triple = std::array<Rational, 3>;

// Decimal degrees of degrees, minutes and seconds; none when a denominator is 0.
std::optional<double> degreesFromRationals(const Triple &dms);
// Whole degrees, whole minutes and seconds in hundredths, of the magnitude of `degrees`.
Triple rationalsFromDegrees(double degrees);

// "HH:MM:SS" of hours, minutes and seconds (fractions of a second dropped); none when a
// denominator is 0.
std::optional<QString> timeStampText(const Triple &hms);
// The three rationals of an "HH:MM:SS" (or "HH:MM:SS.ss") text; none when it is no such text.
std::optional<Triple> rationalsFromTimeStamp(const QString &text);

// The signed position the window shows: a latitude is negative for the reference "S", a
// longitude for "W"; any other reference, or none, keeps the value as it is.
double signedLatitude(double latitude, const QString &reference);
double signedLongitude(double longitude, const QString &reference);
// Altitude reference 1 means below sea level.
double signedAltitude(double altitude, std::optional<int> reference);

} // namespace image::gps
