#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates read out of file names as cameras and phones write them ("20190506_101112.mp4",
// "VID_20190506_101112.mp4", "2019-05-06 10.11.12.mov", "IMG-20190506-WA0001.mp4").
namespace tools {

// The file name without its extension, reduced to digits, "_", " ", "." and "-", then, when at
// least two characters are left, without one non-digit at each end ("_2019_" gives "2019").
QString cleanedFileName(const QString &fileName);

// The date text the cleaned name spells by the position of its parts, with "-" turned into ":":
// "20190506_101112" gives "2019:05:06 10:11:12", "2019 0506" gives "2019:05:06 00:00:00". None
// when the name has no "_", " " or "-" to split at, or fewer than two parts. The text is not
// checked: "20191399_256199" gives "2019:13:99 25:61:99".
std::optional<QString> parseCleanedName(const QString &cleaned);

// What a file name gives: the cleaned name, the parsed text, and the date to write. The date is
// the parsed text when it reads as a date text; else the last date the date detector finds in
// the parsed text, or failing that in the whole name without its extension. None: the name holds
// no date.
struct NameDate {
    QString cleaned;
    std::optional<QString> parsed;
    std::optional<QDateTime> date;
};
NameDate dateFromFileName(const QString &fileName);

} // namespace tools
