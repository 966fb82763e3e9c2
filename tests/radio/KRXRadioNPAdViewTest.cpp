/*
 * Puts the ad view on the board with an ad as the playing item and checks its picture, its
 * progress and what is left when it goes. The picture arrives from the art server after the view
 * is shown, so the tests watch the view's image ID: it is set while a load is pending and cleared
 * once the load ends or the view leaves.
 */
#include "radio/screens/KRXRadioNPAdView.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "platform/services/KRXImage.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXImageControl.h"
#include "ui/widgets/KRXRoundProgressView.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using V = pf::Value;

class KRXRadioNPAdViewTest : public radiotest::NowPlayingTest {
protected:
    void TearDown() override {
        radiotest::NowPlayingTest::TearDown();
        GXImageManager::_resetSharedManagersForTesting();
    }
    pf::Ref<KRXRadioNPAdView> shown(const std::string& imagePath) {
        // Dropping the shared image managers first makes the view load its picture anew and not
        // find one an earlier view loaded.
        GXImageManager::_resetSharedManagersForTesting();
        auto ad = audioAd();
        if (!imagePath.empty()) ad->setObjectForKey(art.url(imagePath), kKRXDataPropertyRadioAdImageURL);
        playItem(ad);
        auto view = KRXRadioNPAdView::make();
        view->setFrame(board->bounds());
        view->setPlayer(np);
        board->addSubview(view);
        return view;
    }

    vtest::ArtServer art;
};

TEST_F(KRXRadioNPAdViewTest, TheImageSitsInsideTheMarginsUnlessItIsLarger) {
    ASSERT_NO_FATAL_FAILURE(start());
    art.serve("/small.png", vtest::markedPNG(1000, 600));
    art.serve("/large.png", vtest::markedPNG(2000, 1200));
    struct Case { const char* path; pf::Rect frame; };
    // The board less 108 on each side is 1920 - 216 = 1704 by 1080 - 216 = 864. The 1000 by 600
    // picture fits and gets that frame; the 2000 by 1200 one does not and gets the whole board.
    for (const Case& c : {Case{"/small.png", {108, 108, 1704, 864}}, Case{"/large.png", {0, 0, 1920, 1080}}}) {
        auto view = shown(c.path);
        ASSERT_TRUE(spinUntil([&] { return view->adImageView()->image() && !view->adImageID(); })) << c.path;
        ui().settle();
        EXPECT_EQ(view->adImageView()->frame(), c.frame) << c.path;
        EXPECT_FALSE(view->adImageProxy()) << "nothing left waiting";
        ASSERT_TRUE(view->progressView());
        EXPECT_EQ(view->progressView()->frame(), pf::Rect(1764, 966, 58, 58));
        view->removeFromSuperview();
    }
}

TEST_F(KRXRadioNPAdViewTest, ProgressIsTheShareOfAKnownLength) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown("");
    struct Case { double duration, elapsed; float progress; };
    // 5 of 20 seconds is 0.25; 30 of 20 would be 1.5 and is held at 1; a length of 0 or NaN counts
    // as unknown and gives 0.
    for (const Case& c : {Case{20, 5, 0.25f}, Case{20, 30, 1.0f}, Case{0, 5, 0.0f},
                          Case{std::numeric_limits<double>::quiet_NaN(), 5, 0.0f}}) {
        np->length = c.duration;
        np->elapsed = c.elapsed;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerHighFrequencyPlaybackProgressChanged, np.get());
        EXPECT_FLOAT_EQ(view->progressView()->progress(), c.progress) << c.duration << " " << c.elapsed;
    }
}

TEST_F(KRXRadioNPAdViewTest, LeavingWhileTheImageLoadsLeavesNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The held request gets no answer, so the load is still pending when the view goes.
    art.hold("/slow.png");
    auto view = shown("/slow.png");
    ASSERT_TRUE(view->adImageID());
    ASSERT_TRUE(view->progressView());
    view->removeFromSuperview();
    EXPECT_FALSE(view->adImageID());
    EXPECT_FALSE(view->adImageProxy());
    EXPECT_FALSE(view->progressView());
    // An image notice for another picture changes nothing on a shown view.
    auto again = shown("/slow.png");
    ASSERT_TRUE(again->adImageID());
    // The notice carries another ID than the one the view waits for, so the view goes on waiting.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, V::dictionary({{GXImageIDKey, "another"}}));
    EXPECT_TRUE(again->adImageID());
    EXPECT_FALSE(again->adImageView()->image());
}

}  // namespace
