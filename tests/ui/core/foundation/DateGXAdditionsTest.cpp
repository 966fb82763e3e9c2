/*
 * Checks dates built from calendar parts in a named time zone, and the texts shown for near and
 * distant days. The display test writes its own strings table and clears the string cache before
 * it asks for any text.
 */
#include "ui/core/foundation/DateGXAdditions.h"

#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

TEST(DateGXAdditions, BuildsDatesInATimeZone) {
    pf::Date utc = dateFromYearMonthDayHourMinuteSecondTimeZone(2001, 1, 1, 0, 0, 0, "UTC");
    EXPECT_DOUBLE_EQ(utc.timeIntervalSinceReferenceDate(), 0);
    // Paris is an hour ahead of UTC in January, so 01:00 there is the same instant as midnight
    // UTC, the reference date.
    pf::Date paris = dateFromYearMonthDayHourMinuteSecondTimeZone(2001, 1, 1, 1, 0, 0, "Europe/Paris");
    EXPECT_DOUBLE_EQ(paris.timeIntervalSinceReferenceDate(), 0);
}

TEST(DateGXAdditions, RelativeDaysAndGeneralDisplay) {
    ResourceBundleFixture bundle;
    bundle.write("en.lproj/Localizable.strings", "\"TodayDate\" = \"Today\";\n\"YesterdayDate\" = \"Yesterday\";");
    // The string manager is shared; without this it could answer from tables cached before the
    // file above was written.
    GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());

    pf::Date now = pf::Date::now();
    EXPECT_TRUE(isToday(now));
    EXPECT_TRUE(isYesterday(now.dateByAddingTimeInterval(-86400)));
    EXPECT_TRUE(isTomorrow(now.dateByAddingTimeInterval(86400)));
    EXPECT_FALSE(isToday(now.dateByAddingTimeInterval(-86400 * 2)));

    EXPECT_EQ(stringForGeneralDisplay(now), "Today");
    EXPECT_EQ(stringForGeneralDisplay(now.dateByAddingTimeInterval(-86400)), "Yesterday");
    pf::Date longAgo = dateFromYearMonthDayHourMinuteSecondTimeZone(1999, 7, 4, 12, 0, 0, "UTC");
    EXPECT_EQ(stringForReleaseDateDisplay(longAgo), "1999");
    // A date that is neither today nor yesterday falls back to the full date.
    EXPECT_EQ(stringForGeneralDisplay(longAgo), stringForDisplayingMonthDayYear(longAgo));
    EXPECT_FALSE(stringForDisplayingTime12H(longAgo).empty());
    // The order depends on the locale of the machine, so both are accepted.
    std::string monthDay = stringForMonthDayFormat();
    EXPECT_TRUE(monthDay == "M/d" || monthDay == "d/M");
}
