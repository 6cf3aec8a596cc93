#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates as they move through the program: the colon form "yyyy:MM:dd HH:mm:ss" and the dash form
// "yyyy-MM-dd HH:mm:ss", read and written in the Gregorian calendar, locale "en_US" and the local
// time zone (a date text carries no zone and means local time).
namespace DateText {

// Strict reading: the colon form, then the dash form. Every field must be present and in range
// for its month, and nothing may stand around the text.
std::optional<QDateTime> read(const QString &text);
std::optional<QDateTime> readColonForm(const QString &text);
std::optional<QDateTime> readDashForm(const QString &text);

// The instant a local wall-clock time names. A time the autumn change repeats is its first
// occurrence; a time in the skipped spring hour is read with the offset in force before the
// change (02:30 names 03:30 summer time). None outside the years 0001 to 9999.
std::optional<QDateTime> localMoment(const QDate &day, const QTime &time);

// A date that names one moment: the colon or dash form, optionally followed by "Z" or an offset
// ("+01:00", "-0500"); without one it is local time as read() reads it. The date commands hand
// their dates to the writers in this form, so that an hour the autumn change repeats stays the
// hour meant.
std::optional<QDateTime> readMoment(const QString &text);
// The colon form of `date` in local time followed by the local offset: "2021:11:07 01:30:00-05:00".
QString writeMoment(const QDateTime &date);

// The colon form of `date` in local time (empty for an invalid date).
QString write(const QDateTime &date);
// The dash form of `date` in local time.
QString writeDashForm(const QDateTime &date);

// The standard text of a date, always in UTC: "2019-05-06 08:11:12 +0000". For showing only:
// a text that is read back or written into metadata comes from write() or writeDashForm(), so
// that the date survives the round trip in every time zone.
QString standardText(const QDateTime &date);
// A date as the window shows it wherever it lists one (the media table, the panes' labels):
// "2024-03-05 14:07:09" in local time; empty for an invalid date.
QString shownText(const QDateTime &date);

// The invalid-date alert.
inline constexpr const char *InvalidDateMessage = "Invalid date format";
inline constexpr const char *InvalidDateButton = " Ok ";
inline constexpr const char *InvalidDateInformative =
    "Input the valid date format: YYYY:MM:DD HH:MM:SS or YYYY-MM-DD HH:MM:SS";

// A recorded-date text from media metadata: the text to show, and the date when one reads.
struct MetadataDate {
    QString text;
    std::optional<QDateTime> date;
};

enum class FractionalSeconds {
    Keep, // the audio readers: a sixth piece stays whole
    Drop, // the video import: a sixth piece of three or more characters is cut to two
};

// Reads "2019-05-06T07:08:09+0800", "2019:05:06 07:08:09", "2019-05-06T07:08:09-0500" ...
MetadataDate readMetadataDate(const QString &value,
                              FractionalSeconds seconds = FractionalSeconds::Keep);

} // namespace DateText

// Yes when `text` reads as a date in the colon form or, failing that, the dash form.
bool isDateText(const QString &text);

// A date shifted by fixed amounts (calendar arithmetic in local time, core/DateShift.h), written
// in the colon form. A result outside the four-digit years writes a text the reader refuses.
QString shiftDateForward(const QDateTime &date, int years, int months, int days, int hours,
                         int minutes, int seconds);
QString shiftDateBack(const QDateTime &date, int years, int months, int days, int hours,
                      int minutes, int seconds);
