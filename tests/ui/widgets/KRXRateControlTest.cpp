/*
 * Posts the rating control as a dialog, drives it with remote presses, and compares its stars,
 * caption and reported rating with a table of cases. The fixture's post() ties the control's two
 * closures to the fields selected and cancels, so a test reads the outcome there after settling
 * the interface.
 */
#include "ui/widgets/KRXRateControl.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEventTypes.h"

#include <optional>
#include <vector>

using namespace vtest;

namespace {

class KRXRateControlTest : public UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
    }
    void TearDown() override {
        // The control's closures hold a plain this, so a dialog still up, for instance after a
        // failed assertion, is taken down before the fixture goes away.
        if (GXDialog::isDialogPostedWithIdentifier("rate")) GXDialog::dismissDialogWithIdentifier("rate");
        ui().settle();
        UIHarnessTest::TearDown();
    }
    pf::Ref<KRXRateControl> post(float rating, bool userSet) {
        auto control = pf::make<KRXRateControl>();
        control->setTitle("Rate This Movie");
        control->setInitialRating(rating);
        control->setInitialRatingType(userSet);
        control->setRateText("Rate");
        control->setSaveText("Save");
        control->setOnRatingSelected([this](float chosen) { selected = chosen; });
        control->setOnCancel([this] { ++cancels; });
        GXDialog::postDialogWithControlIdentifierStyleOpaque(control, "rate", 1, false);
        ui().settle();
        return control;
    }
    std::optional<float> selected;
    int cancels = 0;
};

TEST_F(KRXRateControlTest, ArrowsMoveByHalfAStarWithinTheFiveStars) {
    // Ratings run from 0 to 1 over five stars, so a star is 0.2 and a press moves by 0.1. From 0.4
    // one Right gives 0.5, drawn as two and a half stars; two from 0.9 stop at 1.0. A press turns
    // the caption to "Save" even when the rating cannot move, as Left at 0 shows.
    const struct {
        float initial;
        bool userSet;
        std::vector<int32_t> presses;
        std::vector<float> fills;
        const char* caption;
        float chosen;
    } cases[] = {
        {0.4f, false, {}, {1, 1, 0, 0, 0}, "Rate", 0.4f},
        {0.4f, false, {kGXRemoteRightButton}, {1, 1, 0.5f, 0, 0}, "Save", 0.5f},
        {0.4f, true, {}, {1, 1, 0, 0, 0}, "Save", 0.4f},
        {0.0f, false, {kGXRemoteLeftButton}, {0, 0, 0, 0, 0}, "Save", 0.0f},
        {0.9f, false, {kGXRemoteRightButton, kGXRemoteRightButton}, {1, 1, 1, 1, 1}, "Save", 1.0f},
        {0.7f, false, {kGXRemoteLeftButton, kGXRemoteLeftButton, kGXRemoteLeftButton}, {1, 1, 0, 0, 0}, "Save", 0.4f},
    };
    for (const auto& c : cases) {
        // Cleared so that a rating left by the previous case cannot satisfy the check below.
        selected.reset();
        pf::Ref<KRXRateControl> control = post(c.initial, c.userSet);
        EXPECT_EQ(control->title(), "Rate This Movie");
        for (int32_t press : c.presses) ui().press(press);
        ui().settle();
        EXPECT_EQ(control->starFills(), c.fills) << c.initial << " with " << c.presses.size() << " presses";
        EXPECT_EQ(control->captionText(), c.caption) << c.initial;
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        ASSERT_TRUE(selected) << c.initial;
        EXPECT_FLOAT_EQ(*selected, c.chosen);
        GXDialog::dismissDialogWithIdentifier("rate");
        ui().settle();
    }
    EXPECT_EQ(cancels, 0);
}

TEST_F(KRXRateControlTest, MenuCancels) {
    post(0.6f, true);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(selected);
}

}  // namespace
