#pragma once

#include <QDateTime>

// Shifting a date by fixed amounts of years, months, days, hours, minutes and seconds, as the
// date windows and the change-date command do. The arithmetic is the calendar's, in local time:
// 2021-02-10 plus 45 days is 2021-03-27, 2021-03-31 minus one month is 2021-02-28 (the last day
// of the shorter month), and 2020-03-01 00:00:00 minus one second is 2020-02-29 23:59:59.
namespace tools {

struct DateShift {
    int years = 0, months = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
    bool add = true; // false: the amounts are subtracted
};

// Years, then months, then days move the calendar date and keep the wall-clock time (across a
// daylight-saving change too: a time the new day repeats is its first occurrence, one it skips
// moves on by the skipped hour); hours, minutes and seconds then move the instant by that much
// elapsed time. An invalid base, or a result outside the years 0001 to 9999, gives an invalid
// date.
QDateTime shiftDate(const QDateTime &base, const DateShift &shift);

} // namespace tools
