#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The form a date item of a file holds its date in, so that a new date is written as the item
// had it: a year ("2018"), a day ("2019-04-05"), or a day and time with its own separators
// ("2019:04:05 10:00:00", "2020-01-31T08:00:00+0100"), with fractional seconds or not, zoneless,
// in UTC ("Z") or with an offset. A new moment written into an item names that moment in the
// item's form: a zoned item gets the local offset, a UTC item the UTC time, a zoneless item the
// local wall-clock time.
namespace DateForm {

enum class Precision { Year, Day, Time };
enum class Zone { None, Utc, Offset };

struct Form {
    Precision precision = Precision::Time;
    QChar dateSeparator = u':';
    QChar timeSeparator = u' '; // between the day and the time: ' ' or 'T'
    Zone zone = Zone::None;
    bool colonInOffset = true; // "+01:00" rather than "+0100"
};

// A date item's text read: its form and the moment it names (the start of the year or the day
// in local time for the shorter forms).
struct Reading {
    Form form;
    QDateTime moment;
};

// None when `text` is no date in one of the forms above.
std::optional<Reading> read(const QString &text);

// `moment` written in `form`.
QString write(const QDateTime &moment, const Form &form);

} // namespace DateForm
