/*
 * Checks that a line limit on the body caps its height, both when the control reports its size and
 * when it lays itself out, and that the title goes above the body with a gap of 5.
 */
#include "channels/screens/GXTitledTextControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/window/GXScreen.h"
#include "ui/widgets/KRXImageAndTextControl.h"

#include <gtest/gtest.h>

namespace {

class GXTitledText : public testing::Test {
protected:
    // The drawing bounds are global, so the destructor puts 1280 x 720 back for the tests that run
    // afterwards.
    GXTitledText() { GXScreen::setDrawingBounds({0, 0, 1920, 1080}); }
    ~GXTitledText() override { GXScreen::setDrawingBounds({0, 0, 1280, 720}); }
};

TEST_F(GXTitledText, BodyLinesLimitTheBodyAndTheTitleSitsAbove) {
    auto control = pf::make<GXTitledTextControl>();
    control->setTitle(pf::AttributedString::withString("Cast"));
    control->setBody(pf::AttributedString::withString("one\ntwo\nthree\nfour\nfive\nsix"));
    const pf::Size unlimited = control->bodyControl()->renderedSizeWithMaxSize({800, 1000});
    // Without this the checks below could pass on a body that was short anyway.
    ASSERT_GT(unlimited.height, 50) << "six lines are taller than two";
    control->setBodyMaxLines(2);
    for (double offered : {1000.0, 100.0}) {
        const pf::Size fits = control->sizeThatFits({800, offered});
        const pf::Size title = control->titleControl()->sizeThatFits({800, offered});
        // Taking off the title and the gap leaves the body's share, which two lines cap at 50 for
        // either offer.
        const double body = fits.height - title.height - 5;
        EXPECT_LE(body, 50) << offered;
        EXPECT_GT(body, 0) << offered;
        EXPECT_EQ(fits.width, std::max(title.width, control->bodyControl()->renderedSizeWithMaxSize({800, 50}).width));
    }
    control->setFrame({0, 0, 800, 1000});
    control->layoutSubcontrols();
    const pf::Rect body = control->bodyControl()->frame();
    const pf::Rect title = control->titleControl()->frame();
    EXPECT_EQ(body.origin.y, 0);
    EXPECT_LE(body.size.height, 50);
    // A body 48 high would put the title at 53.
    EXPECT_DOUBLE_EQ(title.origin.y, body.size.height + 5);
}

}  // namespace
