#include "receiver/KRXOlventCRDModeAutostartController.h"

#include "receiver/KRXOlventCRDModeShroud.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class ShroudScreen final : public GXViewController {};

// The receiver's conference-room mode as far as the countdown needs it: the screen it swaps in.
class Shroud final : public KRXOlventCRDModeShroud {
public:
    void autoshowIfNeeded() override {}
    pf::Ref<GXControl> newMessageControlWithStyle(int) override { return nullptr; }
    pf::Ref<GXController> makeShroudController() override {
        if (!makes) return nullptr;
        auto screen = pf::make<ShroudScreen>();
        screen->setView(GXControl::control());
        return screen;
    }
    bool makes = true;
};

class CRDModeAutostartTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        KRXOlventCRDModeShroud::setShared(&shroud);
        below = pf::make<GXViewController>();
        below->setView(GXControl::control());
        ui().pushController(below);
        countdown = pf::make<KRXOlventCRDModeAutostartController>();
        ui().pushController(countdown);
        ui().runUntilIdle();
    }
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        KRXOlventCRDModeShroud::setShared(nullptr);
        countdown = nullptr;
        vtest::UIHarnessTest::TearDown();
    }
    GXController* top() { return ui().stack().peekController(); }

    Shroud shroud;
    pf::Ref<GXViewController> below;
    pf::Ref<KRXOlventCRDModeAutostartController> countdown;
};

TEST_F(CRDModeAutostartTest, AfterTenSecondsTheShroudTakesItsPlace) {
    EXPECT_TRUE(countdown->isCountingDown());
    ui().advance(9.9);
    EXPECT_EQ(top(), countdown.get());
    ui().advance(0.1);
    ui().settle();
    EXPECT_TRUE(dynamic_cast<ShroudScreen*>(top()));
    EXPECT_FALSE(countdown->isCountingDown());
    const auto screens = ui().stack().controllers();
    EXPECT_EQ(std::count(screens.begin(), screens.end(), pf::Ref<GXController>(countdown)), 0);
    // It never comes back, however long the shroud stays.
    ui().advance(30);
    EXPECT_TRUE(dynamic_cast<ShroudScreen*>(top()));
}

// Menu leaves the screen as on any other; Top Menu goes to the root screen, which the
// application's first responder does (none on this harness), so only the stop shows here.
TEST_F(CRDModeAutostartTest, MenuOrTopMenuStopsTheCountdown) {
    struct Case {
        int32_t button;
        bool leaves;
    } cases[] = {{kGXRemoteMenuButton, true}, {kGXRemoteTopMenuButton, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        if (top() != countdown.get()) {
            countdown = pf::make<KRXOlventCRDModeAutostartController>();
            ui().pushController(countdown);
            ui().runUntilIdle();  // the spinner turns for ever: settling would take its full limit
        }
        ui().advance(5);
        ui().press(c.button);
        ui().advance(1);  // the screen's leaving animates
        EXPECT_FALSE(countdown->isCountingDown());
        EXPECT_EQ(top() != countdown.get(), c.leaves);
        ui().advance(10);
        EXPECT_FALSE(dynamic_cast<ShroudScreen*>(top()));
    }
}

TEST_F(CRDModeAutostartTest, WithoutAShroudTheCountdownEndsAndTheScreenRemovesItself) {
    shroud.makes = false;
    ui().advance(10);
    ui().settle();
    EXPECT_EQ(top(), below.get());
    EXPECT_FALSE(countdown->isCountingDown());
}

TEST_F(CRDModeAutostartTest, TheSubtextSitsCentredBelowThePromptAndLabelsTheScreen) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(width);
        countdown->setFrame({0, 0, double(width), double(height)});
        countdown->layoutSubcontrols();
        const pf::Rect frame = countdown->subtext()->frame();
        EXPECT_LE(frame.size.width, width * 0.66);
        EXPECT_NEAR(frame.origin.x + frame.size.width / 2, width / 2.0, 1);
        EXPECT_DOUBLE_EQ(frame.maxY(), std::floor(height * 0.07 - frame.size.height) + frame.size.height);
        EXPECT_EQ(frame.origin.x, std::floor(frame.origin.x));
    }
    EXPECT_EQ(countdown->accessibilityLabel(), GXLocalizedString("OlventCRDModeAutostartSubtext"));
    EXPECT_TRUE(countdown->isAccessibilityElement());
    EXPECT_EQ(countdown->prompt()->promptText(), GXLocalizedString("OlventCRDModeAutostartText"));
}

}  // namespace
