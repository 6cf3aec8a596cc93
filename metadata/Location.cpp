/*
 * Turns position text into signs and magnitudes, puts them into a record, and joins three texts
 * back into one. parse cuts the text at its signs and hands each piece to leadingNumber, which
 * ignores whatever follows the number, such as the closing "/".
 */
#include "metadata/Location.h"

#include "core/IKImageItem.h"

namespace Location {

double leadingNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // At least one digit is needed on either side of the point: ".5" and "5." count, "+" and "."
    // give 0.
    bool digits = false;
    while (i < text.size() && text[i].isDigit()) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit()) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // A second index looks ahead so that "12e/" still ends after 12.
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && text[j].isDigit()) {
            while (j < text.size() && text[j].isDigit())
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toString().toDouble(&ok);
    return ok ? value : 0;
}

Parsed parse(const QString &text) {
    Parsed result;
    int state = 0;
    qsizetype lastSign = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'+' && c != u'-')
            continue;
        // The sign is left out of the piece, so magnitudes come out unsigned. In
        // "+37.3318-122.0312+010.000/" the "-" yields latitude 37.3318, and the last "+" yields
        // longitude 122.0312 and altitude 10.
        const QStringView between = QStringView(text).mid(lastSign + 1, i - lastSign - 1);
        if (state == 0) {
            result.latitudeSign = c;
            state = 1;
        } else if (state == 1) {
            result.latitude = leadingNumber(between);
            result.longitudeSign = c;
            state = 2;
        } else {
            result.longitude = leadingNumber(between);
            result.altitude = leadingNumber(QStringView(text).mid(i + 1));
            result.altitudeSign = c;
            return result;
        }
        lastSign = i;
    }
    // Two signs mean no altitude, so the longitude runs to the end. With one sign only the
    // latitude's sign is set, without a value.
    if (state == 2)
        result.longitude = leadingNumber(QStringView(text).mid(lastSign + 1));
    return result;
}

void apply(const Parsed &position, IKImageItem &item) {
    if (!position.latitudeSign.isEmpty())
        item.setLatitudeFormat(position.latitudeSign);
    // Tests whether a value was parsed, not whether it is nonzero, so a 0 still overwrites the old
    // one.
    if (position.latitude)
        item.setFilelatitude(*position.latitude);
    if (!position.longitudeSign.isEmpty())
        item.setLongtitudeFormat(position.longitudeSign);
    if (position.longitude)
        item.setFilelongtitude(*position.longitude);
    if (!position.altitudeSign.isEmpty())
        item.setAtitudeFormat(position.altitudeSign);
    if (position.altitude)
        item.setFileAtitude(*position.altitude);
}

QString text(const QString &latitude, const QString &longitude, const QString &altitude) {
    QString out;
    for (const QString &part : {latitude, longitude, altitude})
        out += part.contains(u'-') ? part : QStringLiteral("+") + part;
    return out;
}

} // namespace Location
