#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Finds dates written in free text (a camera's date text, a file name, a note), the way the date
// tools look for one when a text is not a date text of its own. It knows:
//   - the date texts "2019:05:06 10:11:12" and "2019-05-06 10:11:12";
//   - ISO 8601 "2019-05-06T10:11:12", with fractional seconds and a zone ("Z", "+0800",
//     "-05:00"), and the bare day "2019-05-06" (midnight);
//   - the camera and phone form "20190506_101112" or "20190506 101112";
//   - English month names, full or in three letters: "May 6 2019", "May 6, 2019 10:11",
//     "6 May 2019 10:11:12" (midnight when no time follows).
// A zone is dropped: the date means local time, as every date text of the program does. Words
// such as "today" or "yesterday" are not dates here, nor is a text naming no real day (April 31).
namespace tools {

struct FoundDate {
    qsizetype position = 0; // where the match starts in the text
    qsizetype length = 0;
    QDateTime date;
};

// Every date in the text, in text order; where matches overlap, the longest at the earliest
// position is taken.
QList<FoundDate> findDates(const QString &text);

// The date of the last match, as the date tools take it; none when the text holds no date.
std::optional<QDateTime> detectDate(const QString &text);

} // namespace tools
