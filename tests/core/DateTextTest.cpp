/*
 * Checks how date texts are read, written, shifted and taken out of recorded metadata, mostly
 * through tables of cases run in a loop. A date text means local time, so tests whose result
 * depends on the zone set one with ScopedTimeZone before they read anything. The shift tests turn
 * their start text into a QDateTime through local(), shift it and compare the colon text that
 * comes back. Expectations inside the loops stream the case's text or zone, so a failure names its
 * row.
 */
#include "core/DateText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ScopedTimeZone;

namespace {

// An unreadable start text fails the test but does not stop it: value_or hands on an invalid
// QDateTime instead of dereferencing an empty optional. ASSERT_TRUE cannot stand here, as it needs
// a function that returns void.
QDateTime local(const char *colonText) {
    const auto date = DateText::readColonForm(QString::fromLatin1(colonText));
    EXPECT_TRUE(date.has_value()) << colonText;
    return date.value_or(QDateTime());
}

} // namespace

TEST(DateTextReading, StrictColonThenDash) {
    struct ReadCase {
        const char *text;
        bool reads;
    };
    // Either separator is taken, but not a mix of both, and each field needs its full width. 29
    // February reads in 2020 and not in 2021, which has no leap day. The rows with a last line
    // feed catch a pattern that ends in $, which also matches just before a final newline.
    constexpr ReadCase kCases[] = {
        {"2021:03:04 05:06:07", true},      {"2021-03-04 05:06:07", true},
        {"2021/03/04 05:06:07", false},     {"2021:03:04", false},
        {"2021:04:31 10:00:00", false},     {"2021:02:29 10:00:00", false},
        {"2020:02:29 10:00:00", true},      {"2021:03:04 24:00:00", false},
        {"2021:03:04 10:00:60", false},     {" 2021:03:04 05:06:07", false},
        {"2021:03:04 05:06:07Z", false},    {"2021:3:04 05:06:07", false},
        {"2021-03:04 05:06:07", false},     {"", false},
        {"2021:03:04 05:06:07\n", false},   {"2021-03-04 05:06:07\n", false},
        {"2021:03:04 05:06:07\r\n", false}, {"\n2021:03:04 05:06:07", false},
    };
    // read() and isDateText() have to agree on every row, so a change to what one accepts must
    // reach the other.
    for (const auto &c : kCases) {
        EXPECT_EQ(DateText::read(QString::fromLatin1(c.text)).has_value(), c.reads) << c.text;
        EXPECT_EQ(isDateText(QString::fromLatin1(c.text)), c.reads) << c.text;
    }
}

TEST(DateTextReading, MeansLocalTimeAndWritesBackUnchanged) {
    for (const char *zone : {"UTC", "Europe/Berlin", "Asia/Tokyo", "America/New_York"}) {
        ScopedTimeZone tz(zone);
        const auto date = DateText::read(QStringLiteral("2021:07:04 12:00:00"));
        ASSERT_TRUE(date.has_value()) << zone;
        EXPECT_EQ(DateText::write(*date), QStringLiteral("2021:07:04 12:00:00")) << zone;
        EXPECT_EQ(DateText::writeDashForm(*date), QStringLiteral("2021-07-04 12:00:00")) << zone;
    }
    // Tokyo is nine hours ahead of UTC all year, so 12:00 there is 03:00 with offset +0000.
    ScopedTimeZone tokyo("Asia/Tokyo");
    const auto date = DateText::read(QStringLiteral("2021:07:04 12:00:00"));
    ASSERT_TRUE(date.has_value());
    // The standard text is UTC and only ever shown.
    EXPECT_EQ(DateText::standardText(*date), QStringLiteral("2021-07-04 03:00:00 +0000"));
}

// The shifts are calendar arithmetic: every result names a real day.
TEST(DateShift, AddsByTheCalendar) {
    ScopedTimeZone tz("Europe/Berlin");
    struct ShiftCase {
        const char *from;
        int y, mo, d, h, mi, s;
        const char *to;
    };
    // Years and months go on before the smaller units, and a day the target month lacks becomes
    // its last one: 31 January plus a month is 28 February 2021. Days run through the real month
    // lengths: 10 February 2021 plus 45 days uses 18 to reach 28 February and the other 27 to
    // reach 27 March.
    constexpr ShiftCase kAdds[] = {
        {"2020:12:15 10:00:00", 0, 0, 0, 1, 0, 0, "2020:12:15 11:00:00"},
        {"2020:01:31 10:00:00", 0, 0, 1, 0, 0, 0, "2020:02:01 10:00:00"},
        {"2020:04:30 10:00:00", 0, 0, 1, 0, 0, 0, "2020:05:01 10:00:00"},
        {"2021:07:04 09:05:03", 0, 0, 0, 0, 0, 0, "2021:07:04 09:05:03"},
        {"2020:12:31 23:59:59", 0, 0, 0, 0, 0, 1, "2021:01:01 00:00:00"},
        {"2020:05:10 10:00:45", 0, 0, 0, 0, 0, 90, "2020:05:10 10:02:15"},
        {"2019:11:20 08:00:00", 1, 2, 0, 0, 0, 0, "2021:01:20 08:00:00"},
        {"2021:02:10 08:00:00", 0, 0, 45, 0, 0, 0, "2021:03:27 08:00:00"},
        {"2021:01:31 08:00:00", 0, 1, 0, 0, 0, 0, "2021:02:28 08:00:00"},
        {"2020:02:29 08:00:00", 1, 0, 0, 0, 0, 0, "2021:02:28 08:00:00"},
        {"2021:05:01 00:00:00", 0, 0, 0, 50, 0, 0, "2021:05:03 02:00:00"},
        // Days keep the wall-clock time across the change to summer time; hours are elapsed.
        {"2021:03:27 12:00:00", 0, 0, 1, 0, 0, 0, "2021:03:28 12:00:00"},
        {"2021:03:28 01:30:00", 0, 0, 0, 1, 0, 0, "2021:03:28 03:30:00"},
        // A wall-clock time the change skips moves on by the gap.
        {"2021:03:27 02:30:00", 0, 0, 1, 0, 0, 0, "2021:03:28 03:30:00"},
    };
    for (const auto &c : kAdds) {
        const QString text = shiftDateForward(local(c.from), c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(text, QString::fromLatin1(c.to)) << c.from;
        // Reading the result back catches an impossible day such as 31 February even if the
        // expected text held the same mistake.
        EXPECT_TRUE(DateText::read(text).has_value()) << c.to;
    }
    // A year past 9999 writes no date text the reader takes.
    EXPECT_FALSE(DateText::read(shiftDateForward(local("9999:12:31 23:00:00"), 0, 0, 1, 0, 0, 0))
                     .has_value());
}

TEST(DateShift, SubtractsByTheCalendar) {
    // Kolkata keeps the offset +05:30 all year, so no clock change plays into these rows.
    ScopedTimeZone tz("Asia/Kolkata");
    struct ShiftCase {
        const char *from;
        int y, mo, d, h, mi, s;
        const char *to;
    };
    // Borrowing runs through all units: 2021:03:10 08:20:30 less a year is 2020:03:10 08:20:30,
    // and 9 h 30 min 40 s before that is 22:49:50 on 9 March.
    constexpr ShiftCase kSubs[] = {
        {"2020:05:10 10:30:00", 0, 0, 0, 0, 0, 0, "2020:05:10 10:30:00"},
        {"2020:03:01 00:00:00", 0, 0, 0, 0, 0, 1, "2020:02:29 23:59:59"},
        {"2021:01:15 08:00:00", 0, 1, 0, 0, 0, 0, "2020:12:15 08:00:00"},
        {"2021:03:10 08:00:00", 0, 0, 10, 0, 0, 0, "2021:02:28 08:00:00"},
        {"2021:03:10 08:20:30", 1, 0, 0, 9, 30, 40, "2020:03:09 22:49:50"},
        {"2021:03:31 08:00:00", 0, 1, 0, 0, 0, 0, "2021:02:28 08:00:00"},
        {"2021:01:01 00:00:00", 0, 0, 0, 0, 0, 1, "2020:12:31 23:59:59"},
    };
    for (const auto &c : kSubs)
        EXPECT_EQ(shiftDateBack(local(c.from), c.y, c.mo, c.d, c.h, c.mi, c.s),
                  QString::fromLatin1(c.to))
            << c.from;
}

TEST(MetadataDate, ReadsRecordedDateTexts) {
    ScopedTimeZone tz("Europe/Berlin");
    struct MetaCase {
        const char *value;
        DateText::FractionalSeconds seconds;
        const char *text;
        const char *date; // colon form, or null for no date
    };
    using F = DateText::FractionalSeconds;
    // The text is tidied even when no date comes of it: month 13 loses its T and its offset but
    // gives no date. An offset is cut off, not converted, so 07:08:09+0800 stays 07:08:09 in
    // Berlin. With Keep, the fraction and its Z stay in the text, which then no longer reads as a
    // date.
    constexpr MetaCase kCases[] = {
        {"2019-05-06T07:08:09+0800", F::Keep, "2019-05-06 07:08:09", "2019:05:06 07:08:09"},
        {"2019:05:06 07:08:09", F::Keep, "2019:05:06 07:08:09", "2019:05:06 07:08:09"},
        {"2019", F::Keep, "2019", nullptr},
        {"2019-05-06T07:08:09-0500", F::Keep, "2019-05-06 07:08:09", "2019:05:06 07:08:09"},
        {"2019-05-06T07:08:09.123Z", F::Drop, "2019-05-06 07:08:09", "2019:05:06 07:08:09"},
        {"2019-05-06T07:08:09.123Z", F::Keep, "2019-05-06 07:08:09.123Z", nullptr},
        {"2019-05-06", F::Keep, "2019-05-06", nullptr},
        {"2019-13-06T07:08:09+0100", F::Keep, "2019-13-06 07:08:09", nullptr},
    };
    for (const auto &c : kCases) {
        const auto result = DateText::readMetadataDate(QString::fromLatin1(c.value), c.seconds);
        EXPECT_EQ(result.text, QString::fromLatin1(c.text)) << c.value;
        if (c.date) {
            // ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(result.date.has_value()) << c.value;
            EXPECT_EQ(DateText::write(*result.date), QString::fromLatin1(c.date)) << c.value;
        } else {
            EXPECT_FALSE(result.date.has_value()) << c.value;
        }
    }
}
