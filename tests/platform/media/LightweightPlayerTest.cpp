#include "platform/media/LightweightPlayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "tests/platform/media/MediaRecorder.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

TEST(LightweightPlayer, LoadsPausedPlaysAndStopsAtTheEndAnnouncingEachState) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "bumper.mp4", 1);
    ASSERT_FALSE(clip.empty());
    auto player = pf::make<pf::LightweightPlayer>("Bumper player");
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(player.get(), "PFQueuePlayer");
    std::vector<int> states;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kLightweightPlayerPlaybackStateDidChangeNotification, player.get(), nullptr,
        [&](pf::Notification*) { states.push_back(player->playbackState()); });

    player->setCurrentMediaItem(pf::make<pf::URLMediaItem>(pf::URL::fileURLWithPath(clip)));
    ASSERT_TRUE(player->queuePlayer());
    player->pause();
    EXPECT_EQ(player->playbackState(), pf::LightweightPlayer::Stopped);  // still loading
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !states.empty(); }));
    EXPECT_EQ(player->playbackState(), pf::LightweightPlayer::Paused);
    player->play();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return player->playbackState() == pf::LightweightPlayer::Stopped; }));
    EXPECT_EQ(states, (std::vector<int>{pf::LightweightPlayer::Paused, pf::LightweightPlayer::Playing,
                                        pf::LightweightPlayer::Stopped}));

    // A video that cannot load stops the player without ever pausing it.
    states.clear();
    player->setCurrentMediaItem(pf::make<pf::URLMediaItem>(pf::URL::fileURLWithPath(root.path() + "/missing.mp4")));
    player->pause();
    vtest::runMainLoopUntil([&] { return false; }, 1.0);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(player->playbackState(), pf::LightweightPlayer::Stopped);

    player->invalidate();
    EXPECT_EQ(player->queuePlayer(), nullptr);
    EXPECT_EQ(recorder->count("PFQueuePlayer"), 3u);  // first item, second item, invalidated
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    recorder->stop();
}
