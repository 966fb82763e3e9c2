#include "platform/foundation/FileSystem.h"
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

    // A video that cannot load is announced as a stop, though the player was stopped while it
    // loaded, and never pauses it: a file that is missing, one that is no video, and no URL at
    // all (no item can be made of it).
    const std::string broken = root.path() + "/broken.mp4";
    ASSERT_TRUE(pf::writeFileAtomically(broken, pf::Bytes(4096, 0x5a)));
    for (const pf::URL& url : {pf::URL::fileURLWithPath(root.path() + "/missing.mp4"), pf::URL::fileURLWithPath(broken), pf::URL()}) {
        states.clear();
        player->setCurrentMediaItem(pf::make<pf::URLMediaItem>(url));
        player->pause();
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !states.empty(); })) << url.description();
        EXPECT_EQ(states, std::vector<int>{pf::LightweightPlayer::Stopped}) << url.description();
        EXPECT_EQ(player->playbackState(), pf::LightweightPlayer::Stopped);
    }

    player->invalidate();
    EXPECT_EQ(player->queuePlayer(), nullptr);
    EXPECT_EQ(recorder->count("PFQueuePlayer"), 4u);  // one for each item; the last, of which none is made, takes it away
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    recorder->stop();
}
