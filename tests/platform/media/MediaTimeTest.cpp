/*
 * Checks the arithmetic of media times and time ranges on plain values, without a player or a
 * file. Times are built from seconds, from a value over a timescale or from a dictionary, and then
 * compared, added and converted back to seconds. The ranges build on those times, so their results
 * rest on the same comparison and addition.
 */
#include "platform/media/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>

using pf::MediaTime;
using pf::MediaTimeRange;

TEST(MediaTime, SecondsAtATimescaleSurviveTheDictionaryForm) {
    MediaTime t = MediaTime::makeWithSeconds(1.5, 1000);
    // 1.5 seconds at 1000 units a second is 1.5 × 1000 = 1500.
    EXPECT_EQ(t.value, 1500);
    EXPECT_EQ(t.timescale, 1000);
    EXPECT_EQ(t.flags, 1u);
    EXPECT_EQ(t.epoch, 0);
    MediaTime back = MediaTime::makeFromDictionary(t.dictionaryRepresentation());
    EXPECT_EQ(back.value, 1500);
    EXPECT_EQ(back.timescale, 1000);
    EXPECT_EQ(back.flags, 1u);
    EXPECT_EQ(back.epoch, 0);
    EXPECT_DOUBLE_EQ(back.seconds(), 1.5);

    // A dictionary whose value is text, and seconds that are not a number, both give an invalid
    // time instead of zero, so a caller has to ask isValid().
    EXPECT_FALSE(MediaTime::makeFromDictionary(pf::Value::dictionary({{"value", "x"}})).isValid());
    EXPECT_FALSE(MediaTime::makeWithSeconds(NAN).isValid());
}

TEST(MediaTime, OnlyValidFiniteDefiniteTimesAreNumeric) {
    struct Case {
        uint32_t flags;
        // Bit 0 is needed, since 0 is not numeric. Adding 2 to it (3) changes nothing, while
        // adding 4, 8 or 16 (5, 9, 17) makes the time no longer numeric, although value and
        // timescale are an ordinary 10 over 1.
        bool numeric;
    } cases[] = {{1, true}, {3, true}, {5, false}, {17, false}, {9, false}, {0, false}};
    for (const Case& c : cases) {
        MediaTime t{10, 1, c.flags, 0};
        EXPECT_EQ(t.isNumeric(), c.numeric) << "flags " << c.flags;
    }
}

TEST(MediaTime, ComparesAndAddsAcrossTimescales) {
    EXPECT_EQ(MediaTime::make(1, 2), MediaTime::make(500, 1000));
    // 1/3 is 0.3333 and 334/1000 is 0.334. Cross-multiplied, 1 × 1000 is less than 334 × 3 = 1002.
    EXPECT_LT(MediaTime::make(1, 3), MediaTime::make(334, 1000));
    // These lines fix the order: negative infinity, then ordinary times, then indefinite, then
    // positive infinity.
    EXPECT_LT(MediaTime::make(1000000, 1), MediaTime::indefinite());
    EXPECT_LT(MediaTime::indefinite(), MediaTime::positiveInfinity());
    EXPECT_LT(MediaTime::negativeInfinity(), MediaTime::zero());
    EXPECT_DOUBLE_EQ((MediaTime::make(1, 2) + MediaTime::make(1, 4)).seconds(), 0.75);
    EXPECT_TRUE((MediaTime::positiveInfinity() + MediaTime::make(5, 1)).isPositiveInfinity());
    // Opposite infinities have no sum, so the result is invalid, whereas infinity plus 5 seconds
    // stays infinite.
    EXPECT_FALSE((MediaTime::positiveInfinity() + MediaTime::negativeInfinity()).isValid());
    EXPECT_TRUE(std::isnan(MediaTime::indefinite().seconds()));
}

TEST(MediaTimeRange, ValidityIntersectionAndUnion) {
    auto range = [](double start, double duration) {
        return MediaTimeRange::make(MediaTime::makeWithSeconds(start), MediaTime::makeWithSeconds(duration));
    };
    EXPECT_TRUE(range(0, 2).isValid());
    EXPECT_FALSE(range(0, -1).isValid());
    MediaTimeRange epochOne = range(0, 2);
    // Length and start are unchanged here; a duration of another epoch is enough to make the range
    // invalid.
    epochOne.duration.epoch = 1;
    EXPECT_FALSE(epochOne.isValid());

    // The ranges run from 1 to 5 and from 3 to 7, so they share 3 to 5, a duration of 2.
    MediaTimeRange both = range(1, 4).intersection(range(3, 4));
    EXPECT_DOUBLE_EQ(both.start.seconds(), 3);
    EXPECT_DOUBLE_EQ(both.duration.seconds(), 2);
    EXPECT_TRUE(range(0, 1).intersection(range(2, 1)).isEmpty());
    // From 1 to 3 and from 2 to 5 joins to 1 to 5. The second argument of the helper is a
    // duration, not an end.
    MediaTimeRange all = range(1, 2).unionWith(range(2, 3));
    EXPECT_DOUBLE_EQ(all.start.seconds(), 1);
    EXPECT_DOUBLE_EQ(all.end().seconds(), 5);

    MediaTimeRange back = MediaTimeRange::makeFromDictionary(range(1, 2).dictionaryRepresentation());
    EXPECT_EQ(back, range(1, 2));
}
