#include "core/DateForm.h"
#include "core/DateShift.h"
#include "core/DateText.h"
#include "tools/DateDetector.h"
#include "tools/FileNameDate.h"

#include <gtest/gtest.h>

namespace {

// A missing date becomes the text "none", so one string comparison covers both outcomes and a
// failure prints what was found.
QString found(const QString &text) {
    const auto date = tools::detectDate(text);
    return date ? DateText::write(*date) : QStringLiteral("none");
}

bool inZone(const char *zone) {
    return qgetenv("TZ") == zone;
}

} // namespace

// Wall-clock texts around the clock changes: one instant each, written back as the next valid
// time (a skipped hour moves on by that hour) and a repeated hour as its first occurrence.
TEST(ClockChanges, EveryWallClockTimeNamesOneInstant) {
    struct Case {
        const char *zone; // where `written` differs from `text`; null: nowhere
        const char *text;
        const char *written;
        int offsetMinutes; // in that zone
    };
    constexpr Case kCases[] = {
        {"America/New_York", "2021:03:14 02:30:00", "2021:03:14 03:30:00", -240},
        {"America/New_York", "2021:11:07 01:30:00", "2021:11:07 01:30:00", -240},
        {"Europe/Berlin", "2021:03:28 02:30:00", "2021:03:28 03:30:00", 120},
        {"Europe/Berlin", "2021:10:31 02:30:00", "2021:10:31 02:30:00", 120},
    };
    for (const Case &c : kCases) {
        const auto date = DateText::read(QString::fromLatin1(c.text));
        ASSERT_TRUE(date.has_value()) << c.text;
        const bool there = inZone(c.zone);
        EXPECT_EQ(DateText::write(*date), QString::fromLatin1(there ? c.written : c.text))
            << c.text;
        if (there)
            EXPECT_EQ(date->offsetFromUtc(), c.offsetMinutes * 60) << c.text;
        // The same text always reads as the same instant, also with the offset written out.
        EXPECT_EQ(DateText::readMoment(DateText::writeMoment(*date)), *date) << c.text;
    }
}

TEST(ClockChanges, HoursAreElapsedTimeAndDaysAreCalendarDays) {
    struct Case {
        const char *base;
        tools::DateShift shift;
        const char *result; // the wall-clock text everywhere but in `zone`
        const char *zone;
        const char *resultInZone;
    };
    const Case kCases[] = {
        // One and two hours after 00:30 on the autumn night are the two 01:30s.
        {"2021:11:07 00:30:00", {.hours = 1}, "2021:11:07 01:30:00", nullptr, nullptr},
        {"2021:11:07 00:30:00",
         {.hours = 2},
         "2021:11:07 02:30:00",
         "America/New_York",
         "2021:11:07 01:30:00"},
        {"2021:03:14 01:30:00",
         {.hours = 1},
         "2021:03:14 02:30:00",
         "America/New_York",
         "2021:03:14 03:30:00"},
        // A day keeps the wall-clock time; a time the new day skips moves on by the skipped hour.
        {"2021:03:13 02:30:00",
         {.days = 1},
         "2021:03:14 02:30:00",
         "America/New_York",
         "2021:03:14 03:30:00"},
        {"2021:11:06 01:30:00", {.days = 1}, "2021:11:07 01:30:00", nullptr, nullptr},
        {"2021:03:31 10:00:00",
         {.months = 1, .add = false},
         "2021:02:28 10:00:00",
         nullptr,
         nullptr},
        {"2020:02:29 10:00:00", {.years = 1}, "2021:02:28 10:00:00", nullptr, nullptr},
    };
    for (const Case &c : kCases) {
        const auto base = DateText::read(QString::fromLatin1(c.base));
        ASSERT_TRUE(base.has_value()) << c.base;
        const QDateTime shifted = tools::shiftDate(*base, c.shift);
        const bool there = c.zone && inZone(c.zone);
        EXPECT_EQ(DateText::write(shifted), QString::fromLatin1(there ? c.resultInZone : c.result))
            << c.base;
        const tools::DateShift &s = c.shift;
        if (!s.years && !s.months && !s.days)
            EXPECT_EQ(base->secsTo(shifted),
                      (s.hours * 3600 + s.minutes * 60 + s.seconds) * (s.add ? 1 : -1))
                << c.base;
    }
}

TEST(ClockChanges, AResultOutsideTheFourDigitYearsIsNoDate) {
    const auto base = DateText::read(u"2021:06:01 12:00:00"_qs);
    const auto last = DateText::read(u"9999:12:31 23:59:59"_qs);
    ASSERT_TRUE(base && last);
    const std::pair<QDateTime, tools::DateShift> kCases[] = {
        {*base, {.years = 293000000}},
        {*base, {.years = 292000000}},
        {*base, {.years = 2000000000, .days = 1}},
        {*base, {.years = 2021, .add = false}},
        {*base, {.days = 2000000000}},
        {*base, {.hours = 2147483647}},
        {*last, {.seconds = 1}},
    };
    for (const auto &[date, shift] : kCases)
        EXPECT_FALSE(tools::shiftDate(date, shift).isValid())
            << shift.years << " years " << shift.days << " days " << shift.hours << " hours";
    EXPECT_EQ(DateText::write(tools::shiftDate(*last, {.seconds = 1, .add = false})),
              u"9999:12:31 23:59:58"_qs);
}

// A date item's form survives a new moment written into it.
TEST(DateForms, ANewMomentKeepsTheItemsForm) {
    const auto moment = DateText::read(u"2021:06:01 12:00:00"_qs);
    ASSERT_TRUE(moment.has_value());
    const QDateTime utc = moment->toUTC();
    struct Case {
        const char *item;
        QString written;
    };
    const Case kCases[] = {
        {"2018", u"2021"_qs},
        {"2019-04-05", u"2021-06-01"_qs},
        {"2019:04:05 10:00:00", u"2021:06:01 12:00:00"_qs},
        {"2019-04-05T10:00:00", u"2021-06-01T12:00:00"_qs},
        {"2019-04-05T10:00:00Z", utc.toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_qs)},
        {"2019-04-05T10:00:00.250Z", utc.toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_qs)},
    };
    for (const Case &c : kCases) {
        const auto form = DateForm::read(QString::fromLatin1(c.item));
        ASSERT_TRUE(form.has_value()) << c.item;
        EXPECT_EQ(DateForm::write(*moment, form->form), c.written) << c.item;
    }
    // A zoned item gets the local offset of the new moment, and names that moment.
    for (const char *zoned : {"2020-01-31T08:00:00+0100", "2020-01-31T08:00:00-05:00"}) {
        const auto form = DateForm::read(QString::fromLatin1(zoned));
        ASSERT_TRUE(form.has_value()) << zoned;
        const QString written = DateForm::write(*moment, form->form);
        EXPECT_TRUE(written.startsWith(u"2021-06-01T12:00:00"_qs)) << written.toStdString();
        EXPECT_EQ(DateForm::read(written)->moment, *moment) << written.toStdString();
    }
    for (const char *notADate : {"2019-13-01", "sometime", "2019-04-05T25:00:00", "19"})
        EXPECT_FALSE(DateForm::read(QString::fromLatin1(notADate)).has_value()) << notADate;
}

TEST(DateDetector, FindsTheLastDateOfEveryKnownForm) {
    struct DetectCase {
        const char *text;
        const char *date; // colon form in local time, or "none"
    };
    // A date without a time means midnight. With two dates the later one in the text wins,
    // whatever the forms: "2019:05:06 10:11:12 then May 7 2019" gives 7 May at 00:00:00.
    constexpr DetectCase kCases[] = {
        {"2019:05:06 10:11:12", "2019:05:06 10:11:12"},
        {"2019-05-06 10:11:12", "2019:05:06 10:11:12"},
        // ISO 8601: the zone is dropped, the time means local time.
        {"2019-05-06T10:11:12+0800", "2019:05:06 10:11:12"},
        {"2019-05-06T10:11:12.345Z", "2019:05:06 10:11:12"},
        {"2019-05-06T10:11:12-05:00", "2019:05:06 10:11:12"},
        {"2019-05-06T10:11", "2019:05:06 10:11:00"},
        {"shot 2019-05-06 at home", "2019:05:06 00:00:00"},
        {"VID_20190506_101112", "2019:05:06 10:11:12"},
        {"20190506 101112", "2019:05:06 10:11:12"},
        {"May 6 2019", "2019:05:06 00:00:00"},
        {"IMG_May 6, 2019 10:11", "2019:05:06 10:11:00"},
        {"6 May 2019 10:11:12", "2019:05:06 10:11:12"},
        {"Sept 6th 2019", "2019:09:06 00:00:00"},
        {"december 31 1999", "1999:12:31 00:00:00"},
        {"from 2018:01:02 03:04:05 to 2019:05:06 07:08:09", "2019:05:06 07:08:09"},
        {"2019:05:06 10:11:12 then May 7 2019", "2019:05:07 00:00:00"},
        // No relative words, no days that do not exist, no digits run on.
        {"today", "none"},
        {"yesterday at 10:00", "none"},
        {"2021:04:31 10:00:00", "none"},
        {"2021-02-29", "none"},
        {"120190506_1011123", "none"},
        {"Clip 6 2019", "none"},
        {"2019", "none"},
        {"", "none"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(found(QString::fromUtf8(c.text)), QString::fromLatin1(c.date)) << c.text;
}

// The text reads as a date with a time and also as the bare date inside it. The one match must
// span all 19 characters (10 for the date, a space, 8 for the time), or the time would be lost.
TEST(DateDetector, OverlappingFormsGiveOneMatch) {
    const auto dates = tools::findDates(QStringLiteral("2019-05-06 10:11:12"));
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates.first().position, 0);
    EXPECT_EQ(dates.first().length, 19);
}

TEST(FileNameDate, NamesGiveTheirDates) {
    struct NameCase {
        const char *name;
        const char *cleaned;
        const char *date; // or "none"
    };
    // Cleaning takes letters off but keeps separators between digits: "IMG-20190506-WA0001"
    // becomes "20190506-0001", and the 0001 is not taken for a time.
    constexpr NameCase kCases[] = {
        {"20190506_101112.mp4", "20190506_101112", "2019:05:06 10:11:12"},
        {"VID_20190506_101112.mp4", "20190506_101112", "2019:05:06 10:11:12"},
        {"IMG-20190506-WA0001.mp4", "20190506-0001", "2019:05:06 00:00:00"},
        {"2019_05_06_10_11_12.mov", "2019_05_06_10_11_12", "2019:05:06 10:11:12"},
        {"2019-05-06 10-11-12.mov", "2019-05-06 10-11-12", "2019:05:06 10:11:12"},
        {"2019-05-06 10.11.mov", "2019-05-06 10.11", "2019:05:06 10:11:00"},
        {"2019 0506.mov", "2019 0506", "2019:05:06 00:00:00"},
        // Written dates are found only by the detector over the whole name.
        {"May 6 2019.mov", "6 2019", "2019:05:06 00:00:00"},
        // One character is not trimmed; one non-digit goes at each end.
        {"x5.mov", "5", "none"},
        {"a_2019_b.mov", "2019", "none"},
        {"holiday.mov", "", "none"},
        // A name spelling no real date gives none, not its digits.
        {"20191399_256199.mp4", "20191399_256199", "none"},
    };
    for (const auto &c : kCases) {
        const tools::NameDate result = tools::dateFromFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(result.cleaned, QString::fromLatin1(c.cleaned)) << c.name;
        EXPECT_EQ(result.date ? DateText::write(*result.date) : QStringLiteral("none"),
                  QString::fromLatin1(c.date))
            << c.name;
    }
}

// Parts are cut by position with no check of their range, so "20191399_256199" comes back with
// month 13 and hour 25; the table above shows that such a name still gives no date. An hour
// without minutes is dropped: "2019-05-06_10" means midnight.
TEST(FileNameDate, ParsedTextsFollowThePartPositions) {
    struct ParseCase {
        const char *cleaned;
        const char *parsed; // or null for no text
    };
    constexpr ParseCase kCases[] = {
        {"20191399_256199", "2019:13:99 25:61:99"},
        {"2019 0506", "2019:05:06 00:00:00"},
        {"2019 05", "2019 00:00:00"},
        {"2019.05.06", nullptr},
        {"2019", nullptr},
        {"2019-05-06 10.11", "2019:05:06 10:11:00"},
        {"2019-05-06_10", "2019:05:06 00:00:00"},
        {"123456789012_3", "123456789012"},
    };
    for (const auto &c : kCases) {
        const auto parsed = tools::parseCleanedName(QString::fromLatin1(c.cleaned));
        // No text at all differs from a text that is no real date, such as "2019 00:00:00".
        if (c.parsed) {
            ASSERT_TRUE(parsed.has_value()) << c.cleaned;
            EXPECT_EQ(*parsed, QString::fromLatin1(c.parsed)) << c.cleaned;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.cleaned;
        }
    }
}
