/*
 * Moves a date by whole calendar units and then by clock time, counting in the system's time zone;
 * an invalid date stays invalid.
 */
#include "tools/DateShift.h"

#include <QTimeZone>

namespace tools {

QDateTime shiftDate(const QDateTime &base, const DateShift &shift) {
    if (!base.isValid())
        return {};
    const int sign = shift.add ? 1 : -1;
    const QDateTime local = base.toTimeZone(QTimeZone::systemTimeZone());
    const qint64 seconds = qint64(shift.hours) * 3600 + qint64(shift.minutes) * 60 + shift.seconds;
    // Each step starts from the previous result, and a missing day is clamped: 31 January plus one
    // month and one day gives 1 March in a common year.
    return local.addYears(sign * shift.years)
        .addMonths(sign * shift.months)
        .addDays(qint64(sign) * shift.days)
        .addSecs(sign * seconds);
}

} // namespace tools
