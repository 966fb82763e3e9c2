/*
 * Follows a status alert on the running interface, from its place on screen through the blinking
 * of its highlight to the removal of its pictures. Tests post an alert, let the interface go idle,
 * take the control from the pop-up panel and advance the clock past known points of the blinking.
 * The alert's duration sets the number of half fades, each lasting 0.5 seconds.
 */
#include "ui/controls/GXStatusAlertControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

namespace {

// The status pictures are the built resources' placeholders.
class GXStatusAlertControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The pictures are looked up in the main bundle, so its path must be set before an alert
        // is made. Setting it for each test also undoes the change made by the last one.
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    }
    // Returns null when there is no panel, when it is empty or when its first child is of another
    // type. The pointer is borrowed: a test that outlasts the pop-up must hold its own reference.
    GXStatusAlertControl* shown() const {
        auto* panel = GXPopUpManager::sharedInstance()->panel();
        if (!panel || panel->subviews().empty()) return nullptr;
        return dynamic_cast<GXStatusAlertControl*>(panel->subviews()[0].get());
    }
};

}  // namespace

TEST_F(GXStatusAlertControlTest, ThePopUpSitsTopLeftAndBlinksItsHighlight) {
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertLowRemoteBattery);
    ui().runUntilIdle();
    GXStatusAlertControl* alert = shown();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->frame(), (pf::Rect{64, 36, 648, 648}));
    alert->layoutSubcontrols();
    ASSERT_NE(alert->background(), nullptr);
    ASSERT_NE(alert->overlay(), nullptr);
    EXPECT_EQ(alert->background()->frame(), (pf::Rect{29, 451, 179, 89}));
    // The highlight covers the background exactly, so fading it in and out makes the picture
    // itself seem to blink.
    EXPECT_EQ(alert->overlay()->frame(), alert->background()->frame());
    EXPECT_EQ(alert->accessibilityLabel(), "LowBatteryHUD");

    auto* fade = dynamic_cast<PFBasicAnimation*>(alert->overlay()->animationForKey("opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.5);
    EXPECT_TRUE(fade->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    EXPECT_DOUBLE_EQ(alert->overlay()->alpha(), 1);
    // Slightly more than one half fade of 0.5 seconds, enough for its end to be noticed and
    // counted.
    ui().advance(0.55);
    EXPECT_EQ(alert->fadeHalfCount(), 1);
    EXPECT_DOUBLE_EQ(alert->overlay()->alpha(), 0);

    // Ten half fades (each starts when the one before has been seen to end), then the pictures go.
    pf::Ref<GXStatusAlertControl> kept(alert);
    // The clock now stands at 4.55 seconds, before the ten half fades are over; the next step
    // takes it to 5.55, past their 5 seconds. The reference taken above keeps the control readable
    // after that.
    ui().advance(4.0);
    EXPECT_NE(kept->overlay(), nullptr);
    ui().advance(1.0);
    EXPECT_EQ(kept->overlay(), nullptr);
    EXPECT_EQ(kept->background(), nullptr);
}

TEST_F(GXStatusAlertControlTest, ADisplayResetBlinksAndStaysTenSeconds) {
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertDisplayModeReset);
    ui().runUntilIdle();
    pf::Ref<GXStatusAlertControl> alert(shown());
    ASSERT_TRUE(alert);
    // The limit is twice the seconds less one: 10 seconds give 19, and 5 give 9. Counting starts
    // at 0, so 19 stands for twenty half fades.
    EXPECT_EQ(alert->maxFadeCount(), 19);
    EXPECT_DOUBLE_EQ(alert->valueForKey(kGXPopUpDisplayDurationKey).doubleValue(), 10);
    ui().advance(7);
    EXPECT_NE(alert->overlay(), nullptr);
    ui().advance(3.5);
    EXPECT_EQ(alert->overlay(), nullptr);
}

TEST_F(GXStatusAlertControlTest, DurationsOutsideHalfAMinuteAreIgnored) {
    auto alert = pf::make<GXStatusAlertControl>();
    for (float seconds : {31.0f, -1.0f}) {
        alert->_setDuration(seconds);
        // Both values lie outside 0 to 30, so the limit of 9 from the default 5 seconds stays.
        EXPECT_EQ(alert->maxFadeCount(), 9) << seconds;
    }
    alert->_setDuration(10);
    EXPECT_EQ(alert->maxFadeCount(), 19);
}

TEST_F(GXStatusAlertControlTest, AnUnknownTypeShowsNothing) {
    auto alert = pf::make<GXStatusAlertControl>(7);
    EXPECT_TRUE(alert->subviews().empty());
    EXPECT_EQ(alert->accessibilityLabel(), "");
    // Without its pictures a known type shows nothing either.
    pf::Bundle::setMainBundlePath(root().path());
    // The pictures are sought while the control is constructed, so the bundle path is changed
    // before this alert is made.
    auto bare = pf::make<GXStatusAlertControl>(kGXStatusAlertRemotePairing);
    EXPECT_TRUE(bare->subviews().empty());
}
