#pragma once

#include <QString>

#include <optional>

class IKImageItem;

// Positions in ISO 6709 text ("+37.3318-122.0312+010.000/"): signed latitude, signed longitude
// and an optional signed altitude, one after the other, optionally closed by "/". The record
// keeps three signs and three magnitudes.
namespace Location {

struct Parsed {
    QString latitudeSign, longitudeSign, altitudeSign;
    std::optional<double> latitude, longitude, altitude;
};

// Walks the text sign by sign; a text without signs gives nothing.
Parsed parse(const QString &text);
// Sets the record's fields that the text gives, leaving the others as they are.
void apply(const Parsed &position, IKImageItem &item);

// The location text the video writer stores: each of the three texts that has no "-" gets a "+"
// in front, and the three are joined without separator (an empty altitude leaves a lone "+").
QString text(const QString &latitude, const QString &longitude, const QString &altitude);

// The decimal value at the front of `text`, reading up to the first character that does not
// belong to a number ("010.000/" gives 10); 0 when none.
double leadingNumber(QStringView text);

} // namespace Location
