/*
 * Checks the text for the time left until a date, on a manual clock so that no time passes between
 * making a date and describing it.
 */
#include "ui/core/foundation/DateGXAdditions.h"

#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

TEST(DateGXAdditions, ExpiryTextsByTimeLeft) {
    ResourceBundleFixture bundle;
    bundle.write("en.lproj/Localizable.strings",
                 "\"Expired\" = \"Expired\";\n\"ExpiresInDays\" = \"%ld days\";\n"
                 "\"ExpiresInHours\" = \"%ld hours\";\n\"ExpiresInAnHour\" = \"an hour\";\n"
                 "\"ExpiresInMinutes\" = \"%ld minutes\";\n\"ExpiresInMinute\" = \"a minute\";");
    GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    ManualClockScope clock;
    clock.advance(1000);

    struct Case {
        double secondsLeft;
        const char* text;
    };
    // Counts are rounded down and each larger unit starts just past its limit: 172801 s is "2
    // days" but 172800 s is "48 hours", and 3600 s is still "60 minutes". A date expires only once
    // it has passed, so 0 is "a minute".
    const Case cases[] = {
        {3 * 86400, "3 days"},      {172801, "2 days"},   {172800, "48 hours"},
        {90 * 60, "an hour"},       {61 * 60, "an hour"}, {3600, "60 minutes"},
        {120, "2 minutes"},         {100, "a minute"},    {0, "a minute"},
        {-1, "Expired"},
    };
    for (const auto& c : cases) {
        pf::Date date = pf::Date::now().dateByAddingTimeInterval(c.secondsLeft);
        EXPECT_EQ(expiryDescription(date), c.text) << c.secondsLeft;
    }
}
