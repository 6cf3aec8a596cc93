/*
 * Turns a date text into a moment plus a record of how the text was laid out, and turns a moment
 * back into text by such a record. read() fills the Form from the groups of one pattern that took
 * part, so that Form can be handed to write() with another moment. Zoned texts are resolved here
 * by arithmetic on UTC seconds, while zoneless ones go through DateText::localMoment.
 */
#include "core/DateForm.h"

#include "core/DateText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace DateForm {

std::optional<Reading> read(const QString &text) {
    // The back-reference \2 makes both date separators the same, so "2019-04:05" is refused; a
    // time needs a day before it, and a zone needs a time.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A\\s*([0-9]{4})(?:([-:])([0-9]{2})\\2([0-9]{2})(?:([T ])([0-9]{2}):([0-9]{2}):([0-9]{2})"
        "(?:[.,][0-9]+)?(?:(Z)|([+-])([0-9]{2})(:?)([0-9]{2}))?)?)?\\s*\\z"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto field = [&m](int i) { return m.capturedView(i).toInt(); };
    Reading reading;
    Form &form = reading.form;
    const bool hasDay = m.capturedLength(2) > 0;
    const bool hasTime = m.capturedLength(5) > 0;
    form.precision = hasTime ? Precision::Time : hasDay ? Precision::Day : Precision::Year;
    if (hasDay)
        form.dateSeparator = m.captured(2).front();
    if (hasTime)
        form.timeSeparator = m.captured(5).front();
    const QDate day(field(1), hasDay ? field(3) : 1, hasDay ? field(4) : 1);
    const QTime time = hasTime ? QTime(field(6), field(7), field(8)) : QTime(0, 0);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    if (m.capturedLength(9) > 0 || m.capturedLength(10) > 0) {
        int offset = 0;
        if (m.capturedLength(10) > 0) {
            offset = (field(11) * 3600 + field(13) * 60) * (m.captured(10) == u"-" ? -1 : 1);
            form.colonInOffset = m.capturedLength(12) > 0;
        }
        form.zone = m.capturedLength(9) > 0 ? Zone::Utc : Zone::Offset;
        // The wall clock is counted as UTC and the offset then taken off: 08:00:00+0100 has offset
        // 3600 and names 07:00:00 UTC.
        reading.moment = QDateTime::fromSecsSinceEpoch(
            QDateTime(day, time, Qt::UTC).toSecsSinceEpoch() - offset);
    } else {
        const auto local = DateText::localMoment(day, time);
        if (!local)
            return std::nullopt;
        reading.moment = *local;
    }
    return reading;
}

QString write(const QDateTime &moment, const Form &form) {
    if (!moment.isValid())
        return {};
    const QDateTime shown = form.zone == Zone::Utc ? moment.toUTC() : moment.toLocalTime();
    if (form.precision == Precision::Year)
        return shown.toString(QStringLiteral("yyyy"));
    const QString separator(form.dateSeparator);
    // The single quotes make Qt's date formatter copy the separator literally.
    QString text = shown.toString(QStringLiteral("yyyy'%1'MM'%1'dd").arg(separator));
    if (form.precision == Precision::Day)
        return text;
    text += form.timeSeparator + shown.toString(QStringLiteral("HH:mm:ss"));
    if (form.zone == Zone::Utc)
        return text + u'Z';
    if (form.zone == Zone::Offset) {
        // This is the local offset at this moment, not the one that was read; the sign is split
        // off first, so -12600 gives "-03:30".
        const int offset = shown.offsetFromUtc();
        text += QString::asprintf(form.colonInOffset ? "%c%02d:%02d" : "%c%02d%02d",
                                  offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                                  std::abs(offset) % 3600 / 60);
    }
    return text;
}

} // namespace DateForm
