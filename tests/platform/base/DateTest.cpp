/*
 * Pins how dates are read from and written to the HTTP and ISO 8601 text forms. One sample second
 * is spelled in many ways, and its spellings must agree once zone, fraction and missing fields are
 * accounted for. Near misses given to both parsers must yield an empty result.
 */
#include "platform/base/Date.h"

#include <gtest/gtest.h>

namespace {
// 1994-11-06 08:49:37 UTC
constexpr double kSample = 784111777.0;
}  // namespace

TEST(Date, HTTPFormsAllParseToTheSameMoment) {
    const char* texts[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",   // RFC 1123
        "Sunday, 06-Nov-94 08:49:37 GMT",  // RFC 850
        "Sun Nov  6 08:49:37 1994",        // asctime
        "sun, 6 nov 1994 08:49:37 UTC",
        "Sun, 06 Nov 1994 10:49:37 +0200",
    };
    for (const char* t : texts) {
        auto d = pf::Date::fromRFC1123(t);
        ASSERT_TRUE(d) << t;
        EXPECT_EQ(d->timeIntervalSince1970(), kSample) << t;
    }
    EXPECT_EQ(pf::Date::dateWithTimeIntervalSince1970(kSample).rfc1123String(),
              "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(pf::Date::dateWithTimeIntervalSince1970(0).rfc1123String(), "Thu, 01 Jan 1970 00:00:00 GMT");
    // One second before 1970 has to borrow from day, month and year; rounding the day count
    // towards zero would land on 1 January instead.
    EXPECT_EQ(pf::Date::dateWithTimeIntervalSince1970(-1).rfc1123String(), "Wed, 31 Dec 1969 23:59:59 GMT");
    // A two-digit year of 49 lands in 2049, while 94 above means 1994. The weekday is not matched
    // to the date: Monday is accepted although the day is a Friday.
    EXPECT_EQ(pf::Date::fromRFC1123("Monday, 01-Jan-49 00:00:00 GMT")->rfc1123String(),
              "Fri, 01 Jan 2049 00:00:00 GMT");
}

TEST(Date, ISO8601WithFractionsAndOffsets) {
    struct Case {
        const char* text;
        double unix;
    };
    // The offset is subtracted to reach UTC: 10:49:37 less 2:00 and 03:19:37 plus 5:30 both give
    // 08:49:37. Without a zone the text counts as UTC, and missing time fields as zero.
    const Case cases[] = {
        {"1994-11-06T08:49:37Z", kSample},
        {"1994-11-06T08:49:37.250Z", kSample + 0.25},
        {"1994-11-06T10:49:37+02:00", kSample},
        {"1994-11-06T03:19:37-0530", kSample},
        {"1994-11-06T08:49:37", kSample},
        {"1994-11-06T08:49Z", kSample - 37},
        {"1994-11-06", kSample - (8 * 3600 + 49 * 60 + 37)},
        {"2000-02-29T00:00:00Z", 951782400},
        {"1969-12-31T23:59:59Z", -1},
    };
    for (const auto& c : cases) {
        auto d = pf::Date::fromISO8601(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_DOUBLE_EQ(d->timeIntervalSince1970(), c.unix) << c.text;
    }
    EXPECT_EQ(pf::Date::dateWithTimeIntervalSince1970(kSample).iso8601String(), "1994-11-06T08:49:37Z");
    EXPECT_EQ(pf::Date::dateWithTimeIntervalSince1970(kSample + 0.5).iso8601String(),
              "1994-11-06T08:49:37.500Z");
    // 37.9996 seconds rounds to 38.000 at three digits, so the carry must reach the seconds field,
    // and a zero fraction is left out.
    EXPECT_EQ(pf::Date::dateWithTimeIntervalSince1970(kSample + 0.9996).iso8601String(),
              "1994-11-06T08:49:38Z");
    EXPECT_EQ(pf::Date().iso8601String(), "2001-01-01T00:00:00Z");
    // An eighth of a second is exact in binary and in three decimals, so equality can be demanded.
    auto roundTrip = pf::Date::fromISO8601(pf::Date(123456.125).iso8601String());
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(roundTrip->timeIntervalSinceReferenceDate(), 123456.125);
}

TEST(Date, GarbageAnswersNothing) {
    const char* iso[] = {"", "garbage", "1994-13-01T00:00:00Z", "1994-02-30T00:00:00Z",
                         "1994-11-06T24:00:00Z", "1994-11-06T08:49:37+25:00", "1994-11-06T08:49:37.Z",
                         "1994-11-06T08:49:37Zjunk", "94-11-06", "1994-11-06X08:49"};
    for (const char* t : iso) EXPECT_FALSE(pf::Date::fromISO8601(t)) << t;
    const char* http[] = {"", "Sun, 06 Nov 1994", "Xyz, 06 Nov 1994 08:49:37 GMT",
                          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 PST",
                          "Sun, 32 Dec 1994 08:49:37 GMT", "Sun Nov  6 08:49:37 1994 extra",
                          "Sun, 06 Nov 1994 08:49:37 GMT trailing"};
    for (const char* t : http) EXPECT_FALSE(pf::Date::fromRFC1123(t)) << t;
}
