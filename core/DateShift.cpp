#include "core/DateShift.h"

#include "core/DateText.h"

#include <algorithm>

namespace tools {

QDateTime shiftDate(const QDateTime &base, const DateShift &shift) {
    if (!base.isValid())
        return {};
    const qint64 sign = shift.add ? 1 : -1;
    const QDateTime local = base.toLocalTime();
    const QDate day = local.date();
    // Years and months move the calendar month; the day is kept, or the month's last day when
    // the month is shorter. Counted in 64 bits, so that no amount wraps around.
    const qint64 months = qint64(day.year()) * 12 + (day.month() - 1) +
                          sign * (qint64(shift.years) * 12 + shift.months);
    const qint64 year = months >= 0 ? months / 12 : (months - 11) / 12;
    if (year < 1 || year > 9999)
        return {};
    const int month = int(months - year * 12) + 1;
    QDate moved(int(year), month, 1);
    moved = moved.addDays(std::min(day.day(), moved.daysInMonth()) - 1);
    if (qAbs(qint64(shift.days)) > 4000000)
        return {};
    moved = moved.addDays(sign * shift.days);
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
        return {};
    // The wall-clock time is kept on the new day (the first of a repeated hour, the hour after a
    // skipped one); hours, minutes and seconds are then elapsed time.
    const auto onDay = DateText::localMoment(moved, local.time());
    if (!onDay)
        return {};
    const qint64 seconds =
        sign * (qint64(shift.hours) * 3600 + qint64(shift.minutes) * 60 + shift.seconds);
    const QDateTime result = QDateTime::fromSecsSinceEpoch(onDay->toSecsSinceEpoch() + seconds);
    if (!result.isValid() || result.date().year() < 1 || result.date().year() > 9999)
        return {};
    return result;
}

} // namespace tools
