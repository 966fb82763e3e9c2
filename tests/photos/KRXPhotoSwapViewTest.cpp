/*
 * Tests the cell that swaps its image for another view, the player view that goes into it, and the
 * controller that plays one clip at a time in the cell the user is on. The controller tests reuse
 * the cell fixture and add a fake player, which the player manager hands out as its one shared
 * movie player. The fake's clock runs on harness time, so waits and dissolves pass only when a
 * test advances or settles the UI. Calling runUntilIdle() instead lets queued work finish, which
 * is how a clip gets from cueing to playing.
 */
#include "photos/KRXPhotoPlayerSwapView.h"
#include "photos/KRXPhotoPlayerSwapViewController.h"
#include "photos/KRXPhotoSwapView.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/playback-ui/GXTransportControl.h"
#include "platform/graphics/Animation.h"
#include "platform/services/KRXNormalization.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/ClipPlayers.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

pf::Ref<GXEvent> press(int32_t action, int32_t value = 1) { return GXEvent::eventWithActionValue(action, value); }

}  // namespace

class KRXPhotoSwapViewTest : public vtest::UIHarnessTest {
protected:
    // The image fills the whole cell: rect and size are both 400 by imageHeight, normalised for
    // the screen. The cell stands at 100, 100, so cell and screen coordinates cannot be mixed up
    // unnoticed.
    pf::Ref<KRXPhotoSwapView> cell(double imageHeight = 300) {
        auto made = KRXPhotoSwapView::swapViewWithOriginalView(
            GXControl::control(), KRXNormFromRect({0, 0, 400, imageHeight}, kKRXReferenceResolutionScreen),
            KRXNormFromSize({400, imageHeight}, kKRXReferenceResolutionScreen));
        made->setFrame({100, 100, 400, imageHeight});
        screen->addSubview(made);
        return made;
    }
    void SetUp() override {
        screen = GXControl::control();
        pushPhotoViewScreen(ui(), screen);
    }
    pf::Ref<GXControl> screen;
};

TEST_F(KRXPhotoSwapViewTest, SwapsWithAndWithoutTheDissolve) {
    // Without an original view there would be nothing to swap back to, so no cell is made.
    EXPECT_FALSE(KRXPhotoSwapView::swapViewWithOriginalView(nullptr, {}, {}));
    auto swap = cell();
    auto video = GXControl::control();
    swap->swapToAlternateView(video, true);
    ui().runUntilIdle();
    EXPECT_TRUE(swap->isSwapped());
    EXPECT_TRUE(swap->originalView()->isHidden());
    EXPECT_EQ(swap.get(), video->superview());
    // The frame is in the cell's own coordinates, hence 0, 0 and not the 100, 100 at which the
    // cell stands on the screen.
    EXPECT_EQ((pf::Rect{0, 0, 400, 300}), video->frame());
    // Only queued work has run so far, so the dissolve is still attached and its duration can be
    // read.
    ASSERT_NE(nullptr, swap->animationForKey(KRXPhotoSwapView::kSwapAnimationKey));
    EXPECT_DOUBLE_EQ(0.2, swap->animationForKey(KRXPhotoSwapView::kSwapAnimationKey)->duration());

    // Back with the dissolve: the video stays, hidden, until the dissolve has run.
    ui().settle();
    swap->swapBackToOriginalView(true);
    // The state changes back at once, while the old view is still in the cell. Code that asks
    // isSwapped() does not have to wait for the dissolve.
    EXPECT_FALSE(swap->isSwapped());
    EXPECT_FALSE(swap->originalView()->isHidden());
    EXPECT_EQ(swap.get(), video->superview());
    // Longer than the 0.2 s dissolve, so its end, which removes the video, has been reached.
    ui().advance(0.3);
    EXPECT_EQ(nullptr, video->superview());

    // Without it, at once; a second swap replaces the first view.
    auto other = GXControl::control();
    swap->swapToAlternateView(video, false);
    swap->swapToAlternateView(other, false);
    EXPECT_EQ(nullptr, video->superview());
    swap->swapBackToOriginalView(false);
    EXPECT_EQ(nullptr, other->superview());
    swap->swapBackToOriginalView(false);  // not swapped: nothing
    EXPECT_FALSE(swap->originalView()->isHidden());
}

TEST_F(KRXPhotoSwapViewTest, DelegateItemsReadTheCellsDecorations) {
    // A plain control offers no decorations, and the item answers null for them instead of
    // failing.
    auto plain = KRXPhotoCarouselViewUIDelegateItem::uiDelegateItemWithItem(GXControl::control());
    EXPECT_FALSE(plain->centerBadge());
    EXPECT_FALSE(plain->shroud());
    EXPECT_FALSE(plain->leftShadow());

    auto player = KRXPhotoPlayerSwapView::control();
    // The shadows exist only once a width other than 0 is set. Without this line the two shadow
    // checks below would compare null with null.
    player->setShadowWidth(KRXNormFromWidth(20, kKRXReferenceResolutionScreen));
    auto spinner = pf::make<GXWaitSpinnerControl>();
    player->setCenterBadge(spinner);
    auto item = KRXPhotoCarouselViewUIDelegateItem::uiDelegateItemWithItem(player);
    // For a player view the item gives the container that holds the badge, not the spinner itself.
    // The poster further down gives its badge control directly.
    EXPECT_EQ(player->centerBadgeContainer(), item->centerBadge().get());
    EXPECT_EQ(nullptr, item->shroud());
    EXPECT_EQ(player->leftShadow(), item->leftShadow().get());
    EXPECT_EQ(player->rightShadow(), item->rightShadow().get());

    auto poster = pf::make<GXPosterControl>();
    auto badge = GXControl::control();
    poster->setBadgeControlAtPositionBadgeInset(badge, 0, {});
    poster->setUsesShroud(true);
    auto posterItem = KRXPhotoCarouselViewUIDelegateItem::uiDelegateItemWithItem(poster);
    EXPECT_EQ(badge.get(), posterItem->centerBadge().get());
    EXPECT_EQ(poster->shroud(), posterItem->shroud().get());
    EXPECT_NE(nullptr, posterItem->shroud());
}

TEST_F(KRXPhotoSwapViewTest, PlayerSwapViewStacksItsPartsWhereverTheyArrive) {
    auto view = KRXPhotoPlayerSwapView::control();
    auto image = GXControl::control(), picture = GXControl::control(), bar = GXControl::control();
    // The transport is set before the image and the picture on purpose: the order of the subviews
    // must follow from the role of each part, not from its arrival.
    view->setTransportView(bar);
    view->setImageControl(image);
    view->setPlayerView(picture);
    view->setShadowWidth(KRXNormFromWidth(10, kKRXReferenceResolutionScreen));
    // The list follows the subview order: the shadows first, then the image, the player's picture,
    // the transport bar and last the badge container.
    const std::vector<GXControl*> expected{view->leftShadow(), view->rightShadow(), image.get(),
                                           picture.get(), bar.get(), view->centerBadgeContainer()};
    std::vector<GXControl*> order;
    for (const auto& child : view->subviews()) order.push_back(child.get());
    EXPECT_EQ(expected, order);
    EXPECT_EQ(0, view->leftShadow()->orientation() - 3);  // darkest towards the cell, on the right
    EXPECT_EQ(2, view->rightShadow()->orientation());
    EXPECT_FLOAT_EQ(0.7f, view->leftShadow()->maxAlpha());

    // The same width keeps the shadows; a width of 0 takes them away.
    KRXFadeLayer* left = view->leftShadow();
    view->setShadowWidth(KRXNormFromWidth(10, kKRXReferenceResolutionScreen));
    EXPECT_EQ(left, view->leftShadow());
    view->setShadowWidth(0);
    EXPECT_EQ(nullptr, view->leftShadow());
    // The two shadows are gone from the six parts, which leaves image, picture, transport bar and
    // badge container.
    EXPECT_EQ(4u, view->subviews().size());
    // A replaced part leaves; the same one set again stays put.
    auto newImage = GXControl::control();
    view->setImageControl(newImage);
    view->setImageControl(newImage);
    EXPECT_EQ(nullptr, image->superview());
    // With the shadows gone the image is first in the list, so the replacement took over the old
    // image's place instead of going to the end.
    EXPECT_EQ(newImage.get(), view->subviews().front().get());
}

class PlayerSwapViewSizes : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    // The parameter is the screen height. Multiplying before dividing keeps the integer result
    // exact: 720 * 16 / 9 = 1280 and 1080 * 16 / 9 = 1920.
    void SetUp() override { useSize(GetParam() * 16 / 9, GetParam()); }
};

TEST_P(PlayerSwapViewSizes, LaysOutTheTransportShadowsAndBadge) {
    ui();
    auto view = KRXPhotoPlayerSwapView::control();
    auto bar = GXControl::control(), badge = GXControl::control(), image = GXControl::control();
    // The odd width shows the rounding when the badge is centred: (400 - 31) / 2 = 184.5 becomes
    // 184, while (300 - 20) / 2 = 140 is exact.
    badge->setBounds({0, 0, 31, 20});
    view->setTransportView(bar);
    view->setCenterBadge(badge);
    view->setImageControl(image);
    view->setShadowWidth(KRXNormFromWidth(64, kKRXReferenceResolutionScreen));
    view->setFrame({0, 0, 400, 300});
    auto screen = GXControl::control();
    screen->addSubview(view);
    pushPhotoViewScreen(ui(), screen);
    // Of the bar's frame only the height follows the screen: 104 at 1080 lines and about 69.3 at
    // 720, not rounded. It reaches 18 past each side of the view at both sizes, 400 + 2 * 18 =
    // 436.
    const double barHeight = 104.0 * GetParam() / 1080;
    EXPECT_EQ((pf::Rect{-18, 20, 436, barHeight}), bar->frame());
    EXPECT_EQ((pf::Rect{184, 140, 31, 20}), badge->frame());
    EXPECT_EQ((pf::Rect{0, 0, 400, 300}), image->frame());
    EXPECT_EQ((pf::Rect{0, 0, 400, 300}), view->centerBadgeContainer()->frame());
    // The shadows lie outside the view's bounds, one ending at 0 and the other starting at 400. A
    // parent that clipped to the view's frame would hide them.
    EXPECT_EQ((pf::Rect{-64, 0, 64, 300}), view->leftShadow()->frame());
    EXPECT_EQ((pf::Rect{400, 0, 64, 300}), view->rightShadow()->frame());
    EXPECT_TRUE(view->backgroundColor());
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayerSwapViewSizes, testing::Values(720, 1080));

class KRXPhotoPlayerSwapViewControllerTest : public KRXPhotoSwapViewTest {
protected:
    void SetUp() override {
        KRXPhotoSwapViewTest::SetUp();
        // The class has to be registered before the manager is first asked for its video player,
        // because the cast below expects a ClipPlayer.
        scope.manager->registerPlayerClass<ClipPlayer>();
        controller = pf::make<KRXPhotoPlayerSwapViewController>();
        start = ui().now();
        shared = pf::checkedCast<ClipPlayer>(scope.manager->videoPlayer());
        // The player's time is counted from the start of the test, so the starts it records can be
        // compared with the seconds a test has advanced.
        shared->clock = [this] { return ui().now() - start; };
    }
    void TearDown() override {
        // Controller and player are let go while the harness still stands, since the player's
        // clock reads it.
        controller = nullptr;
        shared = nullptr;
        KRXPhotoSwapViewTest::TearDown();
    }
    // Null whenever the controller holds no player. The unchecked cast relies on SetUp having
    // registered ClipPlayer as the player class.
    ClipPlayer* player() { return static_cast<ClipPlayer*>(controller->player()); }
    pf::Ref<Clip> clip(const std::string& name) { return pf::make<Clip>(name); }
    // Starts a clip and lets it come to play.
    void playing(const std::string& name, const pf::Ref<KRXPhotoSwapView>& swap) {
        controller->switchToMediaAsset(clip(name), swap);
        // A failed assertion here leaves only this helper, not the test that called it; it also
        // keeps the lines below from using a null player.
        ASSERT_TRUE(player());
        ui().runUntilIdle();
        ASSERT_EQ(kGXMediaPlayerStatePlaying, player()->state);
    }

    ManagerScope scope;
    // The one movie player the manager hands out.
    pf::Ref<ClipPlayer> shared;
    pf::Ref<KRXPhotoPlayerSwapViewController> controller;
    double start = 0;
};

TEST_F(KRXPhotoPlayerSwapViewControllerTest, BrowsingOnQuicklyStartsOnlyTheVideoTheUserStaysOn) {
    auto one = cell(), two = cell(), three = cell();
    playing("one", one);
    EXPECT_EQ(std::vector<std::string>{"one@0"}, player()->starts);
    // The nesting is cell, player view, picture: the cell's alternate view is the controller's
    // player view, and that in turn holds the player's picture.
    EXPECT_EQ(controller->playerSwapView(), one->alternateView());
    EXPECT_EQ(player()->picture.get(), controller->playerSwapView()->playerView());

    ui().advance(0.3);
    // A clip is already playing, so this one does not start at once. The player is paused and a
    // delayed start is set up.
    controller->switchToMediaAsset(clip("two"), two);
    EXPECT_EQ(kGXMediaPlayerStatePaused, player()->state);
    EXPECT_FALSE(one->isSwapped());  // the left cell shows its image again at once
    EXPECT_TRUE(controller->delayedStartPending());

    // The second wait has run for only 0.2 s when the user moves on, so the clip "two" is never
    // started and its cell never swapped.
    ui().advance(0.2);
    controller->switchToMediaAsset(clip("three"), three);
    // Play while the wait runs is taken and starts nothing.
    EXPECT_TRUE(controller->gxEventAction(*press(kGXRemotePlay)));
    EXPECT_TRUE(controller->gxEventAction(*press(kGXRemotePlayPauseButton)));
    // The wait of 0.8 s counts from the last switch, at 0.3 + 0.2 = 0.5 s. This step ends at 1.29
    // s, just before it is over, and the next one at 1.31 s, just after.
    ui().advance(0.79);
    EXPECT_EQ(std::vector<std::string>{"one@0"}, player()->starts);
    EXPECT_FALSE(two->isSwapped());
    ui().advance(0.02);
    // The start falls at 0.5 + 0.8 = 1.3 s, recorded as 13 tenths of a second.
    EXPECT_EQ((std::vector<std::string>{"one@0", "three@13"}), player()->starts);
    EXPECT_TRUE(three->isSwapped());
    EXPECT_FALSE(controller->delayedStartPending());
    // A clip equal to the one shown is ignored.
    auto same = controller->mediaAsset();
    // Without this rule, choosing the current clip again would pause it and start it over; the
    // count of starts stays at 2.
    controller->switchToMediaAsset(same, three);
    EXPECT_EQ(2u, player()->starts.size());
}

TEST_F(KRXPhotoPlayerSwapViewControllerTest, RemoteEventsFollowThePlayerAndTheTransport) {
    auto swap = cell();
    // Without a player, Play starts the clip again; Pause is left to others.
    EXPECT_FALSE(controller->gxEventAction(*press(kGXRemotePause)));
    playing("one", swap);
    struct Case {
        bool transport;
        int32_t state;
        int32_t action;
        int32_t value;
        bool handled;
    };
    // Left and right are taken only with the transport on and while the clip plays or winds; when
    // it is paused or loading they are left to others. Up needs the transport and a value of 1.
    // Menu is not taken even with the transport on, and play/pause works without it.
    const Case cases[] = {
        {true, kGXMediaPlayerStatePlaying, kGXRemoteRightButton, 1, true},
        {true, kGXMediaPlayerStateFastForwardLevel2, kGXRemoteLeftButton, 1, true},
        {true, kGXMediaPlayerStatePlaying, kGXRemoteTouchRight, 1, true},
        {true, kGXMediaPlayerStatePaused, kGXRemoteRightButton, 1, false},
        {true, kGXMediaPlayerStateLoading, kGXRemoteLeftButton, 1, false},
        {false, kGXMediaPlayerStatePlaying, kGXRemoteRightButton, 1, false},
        {true, kGXMediaPlayerStatePlaying, kGXRemoteUpButton, 1, true},
        {true, kGXMediaPlayerStatePlaying, kGXRemoteUpButton, 0, false},
        {false, kGXMediaPlayerStatePlaying, kGXRemoteTouchUp, 1, false},
        {true, kGXMediaPlayerStatePlaying, kGXRemoteMenuButton, 1, false},
        {false, kGXMediaPlayerStatePaused, kGXRemotePlayPauseButton, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " state " << c.state);
        controller->setTransportEnabled(c.transport);
        // The state is written straight to the field, not through setStateWithError(), so each row
        // starts from its own state whatever the row before it did to the player.
        player()->state = c.state;
        EXPECT_EQ(c.handled, controller->gxEventAction(*press(c.action, c.value)));
    }
}

TEST_F(KRXPhotoPlayerSwapViewControllerTest, TheTransportBarComesAndGoesWithoutLeavingTrickPlay) {
    auto swap = cell();
    controller->setTransportEnabled(true);
    playing("one", swap);
    GXTransportControl* bar = controller->transportControl();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar, controller->playerSwapView()->transportView());
    bar->showTransport();
    ui().runUntilIdle();
    EXPECT_FALSE(bar->isTransportHidden());
    // Up works as a toggle: the first press hides the visible bar and the second brings it back.
    controller->gxEventAction(*press(kGXRemoteUpButton));
    EXPECT_TRUE(bar->isTransportHidden());
    controller->gxEventAction(*press(kGXRemoteUpButton));
    EXPECT_FALSE(bar->isTransportHidden());

    // Puts the player in fast forward. Taking the transport away has to end that as well, so the
    // state must fall back to playing.
    player()->state = kGXMediaPlayerStateFastForwardLevel1;
    controller->setTransportEnabled(false);
    EXPECT_EQ(kGXMediaPlayerStatePlaying, player()->state);
    EXPECT_EQ(nullptr, controller->playerSwapView()->transportView());
    EXPECT_TRUE(bar->isTransportHidden());
}

TEST_F(KRXPhotoPlayerSwapViewControllerTest, TheSpinnerWaitsHalfASecondAndGoesOnceItPlays) {
    auto swap = cell(663);
    // There is no runUntilIdle() after this on purpose: the clip must still be cueing when the
    // player is told to refuse new states.
    controller->switchToMediaAsset(clip("one"), swap);
    KRXPhotoPlayerSwapView* shown = controller->playerSwapView();
    ASSERT_TRUE(shown);
    // The width is stored normalised, so it is turned back into points and compared with a small
    // tolerance for rounding.
    EXPECT_NEAR(64, KRXNormToWidth(shown->shadowWidth()), 1e-9);
    ASSERT_TRUE(shown->imageControl());
    // Cueing is slow: the spinner comes after 0.5 s.
    player()->refusesStates = true;
    ui().advance(0.49);
    EXPECT_EQ(nullptr, shown->centerBadge());
    // 0.49 + 0.02 = 0.51 s, so the two steps enclose the moment at 0.5 s when the spinner is due.
    ui().advance(0.02);
    EXPECT_TRUE(dynamic_cast<GXWaitSpinnerControl*>(shown->centerBadge()));
    EXPECT_EQ(shown->centerBadgeContainer(), shown->photoCarouselUIDelegateCenterBadge().get());
    EXPECT_EQ(nullptr, shown->photoCarouselUIDelegateShourd());
    // The refusal has to be lifted first, or the player would not take the playing state set on
    // the next line.
    player()->refusesStates = false;
    player()->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    // The change of state alone removes the spinner; no time has to pass.
    EXPECT_EQ(nullptr, shown->centerBadge());
    EXPECT_EQ(player()->picture.get(), shown->playerView());
}

TEST_F(KRXPhotoPlayerSwapViewControllerTest, AnEndedVideoDissolvesBackAndAStoppedOneAtOnce) {
    auto swap = cell();
    playing("one", swap);
    // With 0.4 s left the clip counts as ended, so the dissolve back begins before the last
    // picture. The progress notice is posted by hand because setting the field announces nothing.
    player()->elapsed = player()->length - 0.4;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXMediaPlayerHighFrequencyPlaybackProgressChanged, player());
    EXPECT_FALSE(swap->isSwapped());
    EXPECT_NE(nullptr, swap->animationForKey(KRXPhotoSwapView::kSwapAnimationKey));
    // The controller has already given up the player, although the view with its picture is still
    // dissolving.
    EXPECT_EQ(nullptr, controller->player());
    EXPECT_EQ(2u, swap->subviews().size());  // the player's view stays for the dissolve
    ui().settle();
    EXPECT_EQ(1u, swap->subviews().size());

    // Played out, the player is left alone; stopped early it goes at once.
    controller->switchToMediaAsset(clip("two"), swap);
    ui().runUntilIdle();
    ASSERT_TRUE(swap->isSwapped());
    shared->elapsed = 10;
    shared->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_FALSE(swap->isSwapped());
    // No time has passed since the stop, so a single subview means that the player's view left
    // without a dissolve.
    EXPECT_EQ(1u, swap->subviews().size());
    EXPECT_EQ(nullptr, controller->playerSwapView());
    // The controller lets go of its player view but still remembers the cell it last used.
    EXPECT_EQ(swap.get(), controller->swapView());
}

TEST_F(KRXPhotoPlayerSwapViewControllerTest, FailuresShowTheImageAgain) {
    auto swap = cell();
    // Set through shared, because the controller has no player of its own before the first clip.
    shared->refusesCue = true;
    controller->switchToMediaAsset(clip("refused"), swap);
    // The refusal is handled within the call: nothing has run in between, and the image is already
    // back.
    EXPECT_FALSE(swap->isSwapped());
    EXPECT_EQ(nullptr, controller->player());
    shared->refusesCue = false;

    // An address that cannot be found.
    auto resolved = pf::make<ResolvedClip>("shared");
    controller->switchToMediaAsset(resolved, swap);
    // The cell is swapped while the clip's address is still being looked up, so a failed answer
    // has a swap to undo.
    EXPECT_TRUE(swap->isSwapped());
    ASSERT_TRUE(resolved->pending);
    resolved->answer(pf::Error::errorWithDomainCodeUserInfo("test", 1, {}));
    ui().runUntilIdle();
    EXPECT_FALSE(swap->isSwapped());

    // An answer for a clip the user has left is ignored.
    auto left = pf::make<ResolvedClip>("left"), stayed = pf::make<ResolvedClip>("stayed");
    controller->switchToMediaAsset(left, swap);
    controller->switchToMediaAsset(stayed, swap);
    // A null error means success, so the clip the user left could now be played. The checks below
    // make sure that it neither starts nor disturbs the cell.
    left->answer(nullptr);
    ui().runUntilIdle();
    EXPECT_TRUE(swap->isSwapped());
    // The list is still empty because none of the clips so far got as far as starting: one was
    // refused, one had no address, one was left and one still waits for its answer.
    EXPECT_TRUE(shared->starts.empty());
    stayed->answer(nullptr);
    ui().runUntilIdle();
    // This test never advances the time, so the start is recorded at 0.
    EXPECT_EQ(std::vector<std::string>{"stayed@0"}, shared->starts);
    EXPECT_EQ(kGXMediaPlayerStatePlaying, shared->state);

    // The player stops while cueing.
    controller->stop();
    ui().runUntilIdle();
    EXPECT_EQ(kGXMediaPlayerStateStopped, shared->state);
    // The queue is not run after this switch, so the stop below reaches a clip that is still
    // cueing, not one that plays.
    controller->switchToMediaAsset(clip("stops"), swap);
    ASSERT_TRUE(swap->isSwapped());
    shared->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_FALSE(swap->isSwapped());
    EXPECT_EQ(nullptr, controller->player());
}
