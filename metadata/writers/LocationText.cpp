/*
 * Joins three coordinate texts into one position string, putting a plus sign before each that has
 * no minus.
 */
#include "metadata/writers/LocationText.h"

namespace writers {
namespace {

QString signedPart(const QString &text) {
    return text.contains(u'-') ? text : u'+' + text;
}

} // namespace

QString locationText(const QString &latitude, const QString &longitude, const QString &altitude) {
    return signedPart(latitude) + signedPart(longitude) + signedPart(altitude);
}

} // namespace writers
