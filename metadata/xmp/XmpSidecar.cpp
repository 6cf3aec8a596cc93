/*
 * Turns a sidecar file's XMP packet into typed values for a video. readSidecar() reads the file
 * within the size limit, decodes it and hands the packet to valuesOf(), which fetches the
 * properties as trimmed text and sends dates, coordinates and altitudes through their parsers. An
 * unreadable file or packet ends the read with no values, while a date, position or altitude that
 * does not parse only adds a line to `ignored` and leaves the other values in place.
 */
#include "metadata/xmp/XmpSidecar.h"

#include "core/DateText.h"
#include "platform/NativePath.h"
#include "platform/image/XmpPacket.h"

#include <QRegularExpression>

#include <cmath>

namespace xmp {

namespace {

// Exiv2's keys of the properties read.
constexpr const char *kTitle = "Xmp.dc.title";
constexpr const char *kDateCreated = "Xmp.photoshop.DateCreated";
constexpr const char *kLatitude = "Xmp.exif.GPSLatitude";
constexpr const char *kLongitude = "Xmp.exif.GPSLongitude";
constexpr const char *kLatitudeRef = "Xmp.exif.GPSLatitudeRef";
constexpr const char *kLongitudeRef = "Xmp.exif.GPSLongitudeRef";
constexpr const char *kAltitude = "Xmp.exif.GPSAltitude";
constexpr const char *kAltitudeRef = "Xmp.exif.GPSAltitudeRef";
constexpr const char *kDescription = "Xmp.dc.description";
constexpr const char *kSubject = "Xmp.dc.subject";

QString textOf(const image::XmpPacket &packet, const char *key) {
    return packet.text(QString::fromLatin1(key)).trimmed();
}

bool has(const image::XmpPacket &packet, const char *key) {
    return packet.contains(QString::fromLatin1(key));
}

} // namespace

std::optional<double> rationalFromXmp(const QString &text) {
    // Only the numerator may carry a sign: "-25/2" gives -12.5, while "25/-2" does not match.
    static const QRegularExpression rational(
        QStringLiteral(R"(^\s*([+-]?\d+(?:\.\d+)?)\s*(?:/\s*(\d+(?:\.\d+)?))?\s*$)"));
    const QRegularExpressionMatch m = rational.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double numerator = m.captured(1).toDouble();
    if (m.captured(2).isEmpty())
        return numerator;
    const double denominator = m.captured(2).toDouble();
    if (denominator == 0)
        return std::nullopt;
    return numerator / denominator;
}

std::optional<double> coordinateFromXmp(const QString &text, const QString &reference,
                                        double limit) {
    // XMP's GPSCoordinate: "DDD,MM,SSk" or "DDD,MM.mmk", k one of N, S, E, W.
    static const QRegularExpression dms(QStringLiteral(
        R"(^\s*(\d{1,3})\s*,\s*(\d{1,2}(?:\.\d+)?)\s*(?:,\s*(\d{1,2}(?:\.\d+)?)\s*)?([NSEWnsew])\s*$)"));
    static const QRegularExpression decimal(
        QStringLiteral(R"(^\s*([+-]?\d{1,3}(?:\.\d+)?)\s*([NSEWnsew])?\s*$)"));
    double degrees = 0;
    QString letter;
    // The comma form is tried first. Its degrees take no sign, so the hemisphere comes from the
    // letter the form requires.
    if (const QRegularExpressionMatch m = dms.match(text); m.hasMatch()) {
        const double minutes = m.captured(2).toDouble();
        const double seconds = m.captured(3).isEmpty() ? 0 : m.captured(3).toDouble();
        // The pattern admits two digits, so 60 to 99 must be refused here.
        if (minutes >= 60 || seconds >= 60)
            return std::nullopt;
        // "33,51.6S" gives 33 + 51.6 / 60 = 33.86, negated below to -33.86.
        degrees = m.captured(1).toDouble() + minutes / 60.0 + seconds / 3600.0;
        letter = m.captured(4).toUpper();
    } else if (const QRegularExpressionMatch d = decimal.match(text); d.hasMatch()) {
        degrees = d.captured(1).toDouble();
        letter = d.captured(2).toUpper();
    } else {
        return std::nullopt;
    }
    // A letter in the text wins; the separate reference property only fills in for a missing one.
    if (letter.isEmpty())
        letter = reference.trimmed().left(1).toUpper();
    // The absolute value keeps "-33.86" with reference "S" at -33.86 instead of flipping it north.
    if (letter == u"S" || letter == u"W")
        degrees = -std::fabs(degrees);
    // Checked once the minutes are added, so a latitude of "90,30N" (90.5) is refused too.
    if (std::fabs(degrees) > limit)
        return std::nullopt;
    return degrees;
}

namespace {

// XMP dates: YYYY[-MM[-DD[Thh:mm[:ss[.s+]][TZD]]]]; the colon form of EXIF is taken too. Only the
// forms with a time of day match.
QRegularExpressionMatch matchDate(const QString &text) {
    // Groups 1 to 6 are the date and time, 7 the whole zone, 8 to 10 its sign, hours and minutes.
    // A fraction of a second is matched but not captured, so it is dropped.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})[-:](\d{2})[-:](\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)"
        R"(\s*(Z|([+-])(\d{2})(?::?(\d{2}))?)?\s*$)"));
    return form.match(text);
}

} // namespace

std::optional<QDateTime> dateFromXmp(const QString &text) {
    const QRegularExpressionMatch m = matchDate(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString seconds = m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6);
    // Read as every date text of the program is, so that a day that does not exist or a
    // local time skipped by a clock change reads as no date.
    return DateText::read(QStringLiteral("%1:%2:%3 %4:%5:%6")
                              .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                                   m.captured(5), seconds));
}

std::optional<int> zoneOffsetFromXmp(const QString &text) {
    const QRegularExpressionMatch m = matchDate(text);
    if (!m.hasMatch() || m.captured(7).isEmpty())
        return std::nullopt;
    if (m.captured(7) == u"Z")
        return 0;
    // A zone without minutes leaves group 10 empty, which converts to 0: "+02" is 7200.
    const int hours = m.captured(9).toInt();
    const int minutes = m.captured(10).toInt();
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    // The sign applies to hours and minutes together: "-05:30" is -(18000 + 1800) = -19800.
    return m.captured(8) == u"-" ? -seconds : seconds;
}

SidecarValues valuesOf(const image::XmpPacket &packet) {
    SidecarValues values;
    if (const QString title = textOf(packet, kTitle); !title.isEmpty())
        values.title = title;
    if (const QString description = textOf(packet, kDescription); !description.isEmpty())
        values.description = description;
    QStringList keywords;
    // Blank entries are dropped, and a list of nothing else leaves `keywords` absent, so that
    // isEmpty() does not count it as a value.
    for (const QString &keyword : packet.items(QString::fromLatin1(kSubject)))
        if (!keyword.trimmed().isEmpty())
            keywords << keyword.trimmed();
    if (!keywords.isEmpty())
        values.keywords = keywords;

    // Tests for the property rather than for text, so that a date present but blank is still
    // reported in `ignored`.
    if (has(packet, kDateCreated)) {
        const QString text = textOf(packet, kDateCreated);
        values.date = dateFromXmp(text);
        // The zone is read only beside a valid date: the text of a day that does not exist can
        // still match the form and yield an offset.
        if (values.date)
            values.zoneOffsetSeconds = zoneOffsetFromXmp(text);
        else
            values.ignored
                << QStringLiteral("date \"%1\" has no time of day or reads as no date").arg(text);
    }

    // Either coordinate is enough to enter, so that a lone latitude is reported instead of passed
    // over.
    if (has(packet, kLatitude) || has(packet, kLongitude)) {
        const QString latitude = textOf(packet, kLatitude);
        const QString longitude = textOf(packet, kLongitude);
        values.latitude = coordinateFromXmp(latitude, textOf(packet, kLatitudeRef), 90);
        values.longitude = coordinateFromXmp(longitude, textOf(packet, kLongitudeRef), 180);
        if (!values.latitude || !values.longitude) {
            values.ignored << QStringLiteral("position \"%1\", \"%2\" reads as no position")
                                  .arg(latitude, longitude);
            // Half a position is no position: the coordinate that did parse is cleared as well.
            values.latitude.reset();
            values.longitude.reset();
        }
    }
    // An altitude counts only with a position; without one it is left out, with no line in
    // `ignored`.
    if (values.located() && has(packet, kAltitude)) {
        const QString text = textOf(packet, kAltitude);
        // Reference "1" means below sea level: "25/2" then becomes -12.5, and a value already
        // negative stays so.
        values.altitude = rationalFromXmp(text);
        if (!values.altitude)
            values.ignored << QStringLiteral("altitude \"%1\" reads as no number").arg(text);
        else if (textOf(packet, kAltitudeRef) == u"1")
            values.altitude = -std::fabs(*values.altitude);
    }
    return values;
}

std::optional<SidecarValues> readSidecar(const QString &path, QString *error) {
    const auto bytes = NativePath::readRegularFile(path, kMaxSidecarBytes, error);
    if (!bytes)
        return std::nullopt;
    const auto packet = image::XmpPacket::decode(*bytes, error);
    if (!packet)
        return std::nullopt;
    return valuesOf(*packet);
}

} // namespace xmp
