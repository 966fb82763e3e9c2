#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using duzuraz::mediacontrol::MovieDetails;

TEST(MovieDetails, EntriesKeepTheFirstWhereAsked) {
    MovieDetails details;
    EXPECT_TRUE(details.objectForKey("audio_en_96000_1").isNull());
    EXPECT_TRUE(details.setObjectForKeyIfAbsent(pf::Value(int64_t{1}), "audio_en_96000_1"));
    EXPECT_FALSE(details.setObjectForKeyIfAbsent(pf::Value(int64_t{2}), "audio_en_96000_1"));
    EXPECT_EQ(details.objectForKey("audio_en_96000_1").intValue(), 1);
    details.setObjectForKey(pf::Value(int64_t{3}), "audio_en_96000_1");
    EXPECT_EQ(details.objectForKey("audio_en_96000_1").intValue(), 3);

    // A snapshot does not follow later changes.
    pf::Value before = details.snapshot();
    details.setObjectForKey("dzhls://127.0.0.1/index.m3u8", MovieDetails::kUrl);
    EXPECT_FALSE(before.containsKey(MovieDetails::kUrl));
    EXPECT_TRUE(details.containsKey(MovieDetails::kUrl));
}

// The builder writes while the player's requests read.
TEST(MovieDetails, WritersAndReadersOnManyThreads) {
    MovieDetails details;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&details, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = "video_" + std::to_string(t) + "_" + std::to_string(i);
                details.setObjectForKey(pf::Value(int64_t{i}), key);
                ASSERT_EQ(details.objectForKey(key).intValue(), i);
                (void)details.snapshot();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(details.snapshot().count(), 800u);
}

}  // namespace
