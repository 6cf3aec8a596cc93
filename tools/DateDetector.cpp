#include "tools/DateDetector.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace tools {
namespace {

// Month names and their three-letter forms ("Sept" too), in calendar order.
int monthNumber(QStringView name) {
    static const char *const kMonths[] = {"january",   "february", "march",    "april",
                                          "may",       "june",     "july",     "august",
                                          "september", "october",  "november", "december"};
    const QString lower = name.toString().toLower();
    for (int i = 0; i < 12; ++i) {
        const QLatin1String full(kMonths[i]);
        if (lower == full || (lower.size() >= 3 && full.startsWith(lower)))
            return i + 1;
    }
    return 0;
}

std::optional<QDateTime> localDate(int year, int month, int day, int hour, int minute, int second) {
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    const QDateTime date(d, t, QTimeZone::systemTimeZone());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

int number(const QRegularExpressionMatch &m, const char *name, int fallback = 0) {
    const QStringView text = m.capturedView(QString::fromLatin1(name));
    return text.isEmpty() ? fallback : text.toInt();
}

// One pattern of the table: named groups year, month (digits) or monthName, day, and the time
// parts hour, minute, second where the form has them.
struct Pattern {
    const char *expression;
};

// No digit may stand right before or after a match: "120190506_1011123" holds no date.
constexpr Pattern kPatterns[] = {
    // The date texts and ISO 8601, with the time separated by "T" or a blank; a fraction and a
    // zone may follow.
    {"(?<!\\d)(?<year>\\d{4})(?<sep>[-:])(?<month>\\d{2})\\k<sep>(?<day>\\d{2})[T ]"
     "(?<hour>\\d{2}):(?<minute>\\d{2})(?::(?<second>\\d{2})(?:[.,]\\d+)?)?"
     "(?:Z|[+-]\\d{2}(?::?\\d{2})?)?(?!\\d)"},
    // The bare ISO day.
    {"(?<!\\d)(?<year>\\d{4})-(?<month>\\d{2})-(?<day>\\d{2})(?![\\d])"},
    // Cameras and phones: 20190506_101112, 20190506 101112.
    {"(?<!\\d)(?<year>\\d{4})(?<month>\\d{2})(?<day>\\d{2})[_ ](?<hour>\\d{2})(?<minute>\\d{2})"
     "(?<second>\\d{2})(?!\\d)"},
    // May 6 2019, May 6, 2019 10:11:12, Sept. 6th 2019.
    {"(?<![A-Za-z])(?<monthName>[A-Za-z]{3,9})\\.? (?<day>\\d{1,2})(?:st|nd|rd|th)?,? "
     "(?<year>\\d{4})"
     "(?:,? (?<hour>\\d{1,2}):(?<minute>\\d{2})(?::(?<second>\\d{2}))?)?(?!\\d)"},
    // 6 May 2019, 6 May 2019 10:11.
    {"(?<!\\d)(?<day>\\d{1,2}) (?<monthName>[A-Za-z]{3,9})\\.?,? (?<year>\\d{4})"
     "(?:,? (?<hour>\\d{1,2}):(?<minute>\\d{2})(?::(?<second>\\d{2}))?)?(?!\\d)"},
};

const QList<QRegularExpression> &expressions() {
    static const QList<QRegularExpression> compiled = [] {
        QList<QRegularExpression> list;
        for (const Pattern &p : kPatterns)
            list << QRegularExpression(QString::fromLatin1(p.expression));
        return list;
    }();
    return compiled;
}

std::optional<QDateTime> dateOf(const QRegularExpressionMatch &m) {
    int month = number(m, "month");
    if (m.capturedView(u"monthName").size() > 0) {
        month = monthNumber(m.capturedView(u"monthName"));
        if (month == 0)
            return std::nullopt;
    }
    return localDate(number(m, "year"), month, number(m, "day"), number(m, "hour"),
                     number(m, "minute"), number(m, "second"));
}

} // namespace

QList<FoundDate> findDates(const QString &text) {
    QList<FoundDate> all;
    for (const QRegularExpression &expression : expressions()) {
        auto it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (const auto date = dateOf(m))
                all.append({m.capturedStart(), m.capturedLength(), *date});
        }
    }
    std::sort(all.begin(), all.end(), [](const FoundDate &a, const FoundDate &b) {
        return a.position != b.position ? a.position < b.position : a.length > b.length;
    });
    // Overlapping matches name one date: the first and longest stands.
    QList<FoundDate> dates;
    qsizetype end = 0;
    for (const FoundDate &found : all) {
        if (!dates.isEmpty() && found.position < end)
            continue;
        dates.append(found);
        end = found.position + found.length;
    }
    return dates;
}

std::optional<QDateTime> detectDate(const QString &text) {
    const QList<FoundDate> dates = findDates(text);
    if (dates.isEmpty())
        return std::nullopt;
    return dates.last().date;
}

} // namespace tools
