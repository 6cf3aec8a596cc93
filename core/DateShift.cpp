#include "core/DateShift.h"

namespace tools {

QDateTime shiftDate(const QDateTime &base, const DateShift &shift) {
    if (!base.isValid())
        return {};
    const int sign = shift.add ? 1 : -1;
    // Local time rather than the system zone as a QTimeZone: Qt 6.4 moves a date that a day
    // shift put past a skipped hour on by that hour again at the next addSecs().
    const QDateTime local = base.toLocalTime();
    const qint64 seconds = qint64(shift.hours) * 3600 + qint64(shift.minutes) * 60 + shift.seconds;
    return local.addYears(sign * shift.years)
        .addMonths(sign * shift.months)
        .addDays(qint64(sign) * shift.days)
        .addSecs(sign * seconds);
}

} // namespace tools
