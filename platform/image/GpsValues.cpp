/*
 * Converts EXIF rational triples to decimal degrees and time texts and back, and applies the
 * hemisphere and altitude references. The functions share no state. Triples are unsigned, so
 * rationalsFromDegrees drops the sign, and the signed functions set it from the reference.
 */
#include "platform/image/GpsValues.h"

#include <QRegularExpression>

#include <cmath>

namespace image::gps {

std::optional<double> degreesFromRationals(const Triple &dms) {
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        if (dms[i].denominator == 0)
            return std::nullopt;
        parts[i] = double(dms[i].numerator) / double(dms[i].denominator);
    }
    // 48, 51 and 30.24 give 48 + 0.85 + 0.0084 = 48.8584.
    return parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
}

Triple rationalsFromDegrees(double degrees) {
    const double magnitude = std::min(std::fabs(degrees), 360.0);
    // Hundredths of a second are about 0.3 m: the precision cameras write.
    auto hundredths = std::llround(magnitude * 360000.0);
    // Rounding once, before the split, lets carries through: 1.9999999 becomes 720000 hundredths
    // and so 2, 0, 0, with no 60 in the seconds. 48.8584 becomes 17589024 and so 48, 51, 3024/100.
    const auto whole = std::uint32_t(hundredths / 360000);
    hundredths -= std::int64_t(whole) * 360000;
    const auto minutes = std::uint32_t(hundredths / 6000);
    hundredths -= std::int64_t(minutes) * 6000;
    return {Rational{whole, 1}, Rational{minutes, 1}, Rational{std::uint32_t(hundredths), 100}};
}

std::optional<QString> timeStampText(const Triple &hms) {
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        if (hms[i].denominator == 0)
            return std::nullopt;
        // Integer division drops the fraction: 4550/100 gives 45.
        parts[i] = int(hms[i].numerator / hms[i].denominator);
    }
    return QStringLiteral("%1:%2:%3")
        .arg(parts[0], 2, 10, QLatin1Char('0'))
        .arg(parts[1], 2, 10, QLatin1Char('0'))
        .arg(parts[2], 2, 10, QLatin1Char('0'));
}

std::optional<Triple> rationalsFromTimeStamp(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d{1,2}))?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::uint32_t h = m.captured(1).toUInt(), min = m.captured(2).toUInt();
    const std::uint32_t s = m.captured(3).toUInt();
    // Second 60 is let through for a leap second.
    if (h > 23 || min > 59 || s > 60)
        return std::nullopt;
    Triple t{Rational{h, 1}, Rational{min, 1}, Rational{s, 1}};
    if (!m.captured(4).isEmpty()) {
        // Padding on the right makes ".5" fifty hundredths, so 07.5 gives 750/100; without it the
        // result would be 705/100.
        const QString fraction = m.captured(4).leftJustified(2, QLatin1Char('0'));
        t[2] = Rational{s * 100 + fraction.toUInt(), 100};
    }
    return t;
}

double signedLatitude(double latitude, const QString &reference) {
    // Taking the magnitude first keeps an already negative latitude negative instead of flipping
    // it north.
    return reference.trimmed().compare(u"S", Qt::CaseInsensitive) == 0 ? -std::fabs(latitude)
                                                                       : latitude;
}

double signedLongitude(double longitude, const QString &reference) {
    return reference.trimmed().compare(u"W", Qt::CaseInsensitive) == 0 ? -std::fabs(longitude)
                                                                       : longitude;
}

double signedAltitude(double altitude, std::optional<int> reference) {
    // An absent reference does not equal 1, so the altitude passes unchanged.
    return reference == 1 ? -std::fabs(altitude) : altitude;
}

} // namespace image::gps
