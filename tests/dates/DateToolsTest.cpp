#include "core/DateText.h"
#include "tools/DateDetector.h"
#include "tools/FileNameDate.h"

#include <gtest/gtest.h>

namespace {

QString found(const QString &text) {
    const auto date = tools::detectDate(text);
    return date ? DateText::write(*date) : QStringLiteral("none");
}

} // namespace

TEST(DateDetector, FindsTheLastDateOfEveryKnownForm) {
    struct DetectCase {
        const char *text;
        const char *date; // colon form in local time, or "none"
    };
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
        if (c.parsed) {
            ASSERT_TRUE(parsed.has_value()) << c.cleaned;
            EXPECT_EQ(*parsed, QString::fromLatin1(c.parsed)) << c.cleaned;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.cleaned;
        }
    }
}
