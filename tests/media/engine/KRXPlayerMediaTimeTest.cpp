/*
 * Checks the helpers that turn a player item's state and media time ranges into plain answers. The
 * video track test opens generated files in real players, because readiness is part of the answer;
 * the range tests are pure calculations on hand-made values. Unusable times (invalid, indefinite,
 * infinite or negative) must end as a zero range and must not leak into later arithmetic.
 */
#include "media/engine/KRXPlayerMediaTime.h"

#include "platform/media/PFPlayerItem.h"

#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

namespace {

pf::MediaTimeRange range(double start, double duration) {
    return {pf::MediaTime::makeWithSeconds(start), pf::MediaTime::makeWithSeconds(duration)};
}

}  // namespace

TEST(HNAVPlayerMediaTime, TheEightAssetKeysInTheirOrder) {
    // Vectors compare element by element, so a reordered list fails just as a missing key does.
    EXPECT_EQ(KRXPlayerAssetKeysToLoad(),
              (std::vector<std::string>{"tracks", "availableMediaCharacteristicsWithMediaSelectionOptions",
                                        "availableChapterLocales", "duration", "availableMetadataFormats",
                                        "preferredSoundCheckVolumeNormalization", "playable", "metadata"}));
}

TEST(HNAVPlayerMediaTime, OnlyAReadyItemWithAVideoTrackHasOne) {
    vtest::TestRoot root;
    std::string movie = vtest::TestMedia::mp4(root.path(), "movie.mp4", 1);
    std::string sound = vtest::TestMedia::m4a(root.path(), "sound.m4a", 1, "Tone");
    ASSERT_FALSE(movie.empty());
    ASSERT_FALSE(sound.empty());
    auto movieItem = vtest::fileItem(movie);
    // Asked before the item is opened: the file has a video track, yet the answer is false until
    // the item is ready.
    EXPECT_FALSE(KRXPlayerItemHasVideoTrack(movieItem.get())) << "not ready yet";
    // Held in a variable so that the player stays alive while its item's status and tracks are
    // read.
    auto moviePlayer = vtest::openItem(movieItem);
    auto soundItem = vtest::fileItem(sound);
    auto soundPlayer = vtest::openItem(soundItem);
    ASSERT_EQ(movieItem->status(), PFPlayerItemStatusReadyToPlay);
    ASSERT_EQ(soundItem->status(), PFPlayerItemStatusReadyToPlay);
    EXPECT_TRUE(KRXPlayerItemHasVideoTrack(movieItem.get()));
    EXPECT_FALSE(KRXPlayerItemHasVideoTrack(soundItem.get()));
    EXPECT_FALSE(KRXPlayerItemHasVideoTrack(nullptr));
}

TEST(HNAVPlayerMediaTime, TheLatestUsableRangeWinsAndTheFirstOfEqualStarts) {
    pf::MediaTimeRange fromMinusInfinity = {pf::MediaTime::negativeInfinity(), pf::MediaTime::makeWithSeconds(100)};
    // The usable starts are 0, 5 and 5. The latest is 5, and of the two ranges starting there the
    // one listed first, with duration 3, beats the longer one with duration 4. A comparison that
    // accepted equal starts would return the wrong one.
    pf::MediaTimeRange latest =
        KRXLatestTimeRange({range(0, 10), range(5, 3), range(5, 4), pf::MediaTimeRange::invalid(), fromMinusInfinity});
    EXPECT_EQ(latest, range(5, 3));
    EXPECT_EQ(KRXLatestTimeRange({}), pf::MediaTimeRange::zero());
    // With candidates but none usable, the result is the same zero range as for an empty list, not
    // an invalid range.
    EXPECT_EQ(KRXLatestTimeRange({pf::MediaTimeRange::invalid(), fromMinusInfinity}), pf::MediaTimeRange::zero());
}

TEST(HNAVPlayerMediaTime, OnlyValidNumericRangesConvertToSeconds) {
    GXTimeRange seconds = KRXTimeRangeToGXTimeRange(range(1.5, 2.25));
    // 1.5 and 2.25 have exact binary forms, so no tolerance is needed.
    EXPECT_EQ(seconds.start, 1.5);
    EXPECT_EQ(seconds.duration, 2.25);
    // In turn: a wholly invalid range, an indefinite duration, an infinite start and a negative
    // duration.
    for (const pf::MediaTimeRange& bad :
         {pf::MediaTimeRange::invalid(), pf::MediaTimeRange{pf::MediaTime::zero(), pf::MediaTime::indefinite()},
          pf::MediaTimeRange{pf::MediaTime::positiveInfinity(), pf::MediaTime::zero()}, range(0, -1)}) {
        GXTimeRange none = KRXTimeRangeToGXTimeRange(bad);
        EXPECT_EQ(none.start, 0);
        EXPECT_EQ(none.duration, 0);
    }
}
