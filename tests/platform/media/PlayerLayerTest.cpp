#include "platform/graphics/Compositor.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/Transaction.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/platform/media/MediaRecorder.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <set>

TEST(PlayerLayer, AHeadlessFrameShowsTheClipsPatternWhereTheLayerIs) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "pattern.mp4", 2);
    ASSERT_FALSE(clip.empty());
    auto player = PFPlayer::playerWithPlayerItem(
        PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip))));

    // Placed at once: the frame is judged where the layer ends up, not on its way there.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    auto screen = PFLayer::layer();
    screen->setFrame({0, 0, 640, 360});
    screen->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
    auto video = PFPlayerLayer::playerLayerWithPlayer(player);
    video->setFrame({100, 60, 320, 240});
    screen->addSublayer(video);
    pf::Transaction::commit();
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(video.get(), "readyForDisplay");
    EXPECT_FALSE(video->isReadyForDisplay());

    // A paused item shows its first frame.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return video->isReadyForDisplay(); }));
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"readyForDisplay=1"});
    pf::Transaction::flush();
    pf::Ref<pf::Image> frame = pf::Compositor::renderLayerToImage(*screen);
    ASSERT_TRUE(frame);

    std::set<uint32_t> inside;
    for (int y = 70; y < 290; y += 10)
        for (int x = 110; x < 410; x += 10) inside.insert(frame->pixelAt(x, y) & 0xF0F0F0);
    EXPECT_GE(inside.size(), 6u) << "the test pattern's colours";
    for (auto [x, y] : {std::pair{20, 20}, {600, 300}, {90, 200}, {430, 200}})
        EXPECT_EQ(frame->pixelAt(x, y) & 0xFFFFFF, 0u) << x << "," << y;

    // Another item: not ready until its own frame comes.
    player->replaceCurrentItemWithPlayerItem(nullptr);
    EXPECT_FALSE(video->isReadyForDisplay());
    EXPECT_EQ(video->contents(), nullptr);
    recorder->stop();
}

TEST(AssetImageGenerator, CopiesThePictureAtATimeAndFailsOnAFileWithoutVideo) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "pattern.mp4", 2);
    std::string song = vtest::TestMedia::mp3(root.path(), "song.mp3", 1);
    ASSERT_FALSE(clip.empty() || song.empty());
    auto generator = pf::AssetImageGenerator::assetImageGeneratorWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip)));
    pf::MediaTime actual;
    pf::Ref<pf::Error> error;
    auto picture = generator->copyImageAtTimeActualTimeError(pf::MediaTime::makeWithSeconds(1.0), &actual, &error);
    ASSERT_TRUE(picture) << error->description();
    EXPECT_EQ(picture->width(), 160);
    EXPECT_EQ(picture->height(), 120);
    EXPECT_NEAR(actual.seconds(), 1.0, 0.05);

    auto audioOnly = pf::AssetImageGenerator::assetImageGeneratorWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(song)));
    EXPECT_FALSE(audioOnly->copyImageAtTimeActualTimeError(pf::MediaTime::zero(), nullptr, &error));
    EXPECT_TRUE(error);
}
