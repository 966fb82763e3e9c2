#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"

#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

namespace {

class TimeStrings : public testing::Test {
protected:
    void SetUp() override {
        bundle.write("en.lproj/Localizable.strings",
                     "\"TrailerNegativeTimeChar\" = \"-\";\n"
                     "\"TrailerMinuteSecondFormat\" = \"%@%ld:%02ld\";\n"
                     "\"TrailerHourMinuteSecondFormat\" = \"%@%ld:%02ld:%02ld\";\n"
                     "\"DurationSecond\" = \"second\";\n\"DurationSeconds\" = \"seconds\";\n"
                     "\"DurationMinutes\" = \"minutes\";");
        bundle.write("en.lproj/GXAccessibility.strings",
                     "\"AXStarRatingFormatSingular\" = \"%.0f star\";\n"
                     "\"AXIntegralStarRatingFormatPlural\" = \"%.0f stars\";\n"
                     "\"AXNonIntegralStarRatingFormatPlural\" = \"%.1f stars\";");
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    }
    ResourceBundleFixture bundle;
};

}  // namespace

TEST_F(TimeStrings, PositionsAndDurationsByTheTables) {
    struct Case {
        double seconds;
        const char* position;
        const char* duration;
    };
    const Case cases[] = {
        {3725, "1:02:05", "62 minutes"},
        {-75.9, "-1:15", "-75 second"},
        {59, "0:59", "59 seconds"},
        {1, "0:01", "1 second"},
        {150, "2:30", "3 minutes"},
        {119.9, "1:59", "119 seconds"},
        {3599, "59:59", "60 minutes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeStringForSeconds(c.seconds), c.position) << c.seconds;
        EXPECT_EQ(timeStringWithLabelForSeconds(c.seconds), c.duration) << c.seconds;
    }
}

TEST_F(TimeStrings, StarRatingsPickSingularIntegralOrFractional) {
    EXPECT_EQ(GXAccessibilityStarRatingString(1), "1 star");
    EXPECT_EQ(GXAccessibilityStarRatingString(3.0f), "3 stars");
    EXPECT_EQ(GXAccessibilityStarRatingString(3.5f), "3.5 stars");
}
