/*
 * Checks where an adorned poster places its logo, title image and texts, by setting adornments on
 * a 1000 x 600 poster, running the layout directly and comparing frames. Expected text positions
 * are computed from the texts' own measured sizes, so they don't depend on exact font metrics. The
 * y axis runs upwards, so a stack that starts at the top works its way down by subtracting
 * heights. The last test covers the setters and the accessibility order instead of the layout.
 */
#include "channels/screens/GXAdornedPosterControl.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// On the 1920 x 1080 screen the layout space's lengths are points.
class GXAdornedPosterTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        poster = pf::make<GXAdornedPosterControl>();
        poster->setFrame({0, 0, 1000, 600});
    }
    static pf::Ref<GXTextControl> text(const std::string& string, double pointSize = 30) {
        auto control = GXTextControl::textControl();
        control->setTextWithAttributes(string, pf::Value::dictionary({{GXFontPointSizeKey, pointSize}}));
        return control;
    }
    static pf::Ref<GXImageControl> picture(int width, int height) {
        // Every pixel has the same value, because just the picture's size matters to these tests.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xff808080u);
        auto control = GXImageControl::imageControl();
        control->setImage(
            KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true));
        return control;
    }
    // What the layout measures of a text: its height, and its width at most 600.
    static pf::Size measured(const GXTextControl& control, double maxHeight, uint32_t lines) {
        // The height and line limits passed here have to match the ones the layout uses for that
        // kind of text, or the expected frames drift: 22 and one line for a slug, 126 and three
        // for a title, 80 and three for a body, 45 and one for an action text.
        pf::Size size = control.renderedSizeWithMaxSizeMaxLinesMinWidth({600, maxHeight}, lines, 600);
        return {std::ceil(std::min(size.width, 600.0)), size.height};
    }

    pf::Ref<GXAdornedPosterControl> poster;
};

TEST_F(GXAdornedPosterTest, TheLogoSitsInTheTopRightCorner) {
    auto logo = picture(100, 50);
    poster->setLogoImageAdornment(logo);
    poster->layoutSubcontrols();
    // The insets are 40 at the right and 42 at the top: 1000 - 40 - 100 = 860 and 600 - 42 - 50 =
    // 508.
    EXPECT_EQ(logo->frame(), (pf::Rect{860, 508, 100, 50}));

    // A poster of no width lays nothing out.
    auto empty = pf::make<GXAdornedPosterControl>();
    auto other = picture(100, 50);
    empty->setLogoImageAdornment(other);
    empty->setFrame({0, 0, 0, 600});
    empty->layoutSubcontrols();
    EXPECT_EQ(other->frame(), pf::Rect{});
}

TEST_F(GXAdornedPosterTest, AnActionTextAloneStandsWhereAStackOfItWould) {
    auto action = text("Watch now");
    poster->setActionTextAdornment(action);
    const pf::Size size = measured(*action, 45, 1);
    // Justification 0 is the top, 1 the middle and 2 the bottom, 52 above the edge; an unknown
    // value such as 7 leaves y at 0. In the middle the upper edge is rounded up before the height
    // comes off: a height of 35 gives 317.5, then 318, then y = 283.
    struct Case {
        uint32_t justification;
        double y;
    } cases[] = {
        {0, std::ceil(600 - 42 - size.height)},
        {1, std::ceil(600 - (600 - size.height) / 2) - size.height},
        {2, 52},
        {7, 0},
    };
    for (const Case& c : cases) {
        poster->setJustification(c.justification);
        poster->layoutSubcontrols();
        EXPECT_EQ(action->frame(), (pf::Rect{40, c.y, size.width, size.height})) << c.justification;
    }
    // Alignment: 1 right, 2 centred, 0 and 3 at the left inset.
    poster->setJustification(2);
    // For a text 200 wide, right alignment gives x = 760 and centring gives x = 400.
    for (auto [alignment, x] : std::vector<std::pair<int64_t, double>>{
             {0, 40}, {3, 40}, {1, 1000 - 40 - size.width}, {2, std::ceil((1000 - size.width) / 2)}}) {
        poster->setActionTextAlignment(alignment);
        poster->layoutSubcontrols();
        EXPECT_EQ(action->frame().origin.x, x) << alignment;
    }
}

TEST_F(GXAdornedPosterTest, SlugTitleAndBodyAreCentredAsOneBlock) {
    auto slug = text("NEW EPISODE", 18);
    auto title = text("The Lighthouse", 60);
    auto body = text("Two keepers and a storm that will not end.", 28);
    poster->setSlugAdornment(slug);
    poster->setTitleAdornment(title);
    poster->setBodyAdornment(body);
    poster->setJustification(1);
    poster->layoutSubcontrols();
    const pf::Size s = measured(*slug, 22, 1), t = measured(*title, 126, 3), b = measured(*body, 80, 3);
    // This is the upper edge of the whole block, from which each part hangs in turn. With heights
    // of 20, 70 and 30 the edge is at 360, and the parts start at 340, 270 and 240.
    const double top = std::ceil(600 - (600 - (s.height + t.height + b.height)) / 2);
    EXPECT_EQ(slug->frame(), (pf::Rect{40, top - s.height, s.width, s.height}));
    EXPECT_EQ(title->frame(), (pf::Rect{40, top - s.height - t.height, t.width, t.height})) << "no gap under the slug";
    EXPECT_EQ(body->frame(), (pf::Rect{40, top - s.height - t.height - b.height, b.width, b.height}));
    EXPECT_LE(t.width, 600);
}

TEST_F(GXAdornedPosterTest, ATitleImageIsAtMost150HighWithItsGapBelow) {
    auto image = picture(300, 200);
    auto title = text("Hidden by the image");
    auto body = text("A body of one line.");
    poster->setTitleAdornment(title);
    poster->setTitleImageAdornment(image);
    poster->setBodyAdornment(body);
    poster->layoutSubcontrols();  // at the top
    const pf::Size b = measured(*body, 80, 3);
    // The height is cut from 200 to 150 while the width stays 300, so the frame does not keep the
    // picture's proportions. Its y is 600 - 42 - 150 = 408, and the gap of 35 below it puts the
    // body's upper edge at 373, with no room taken by the title that is also set.
    EXPECT_EQ(image->frame(), (pf::Rect{40, 408, 300, 150}));
    EXPECT_EQ(body->frame(), (pf::Rect{40, 373 - b.height, b.width, b.height}));

    // With only an action text after it, the measure leaves the gap out but the placing keeps
    // it, so the action text ends up 35 lower than the stack's bottom.
    poster->setBodyAdornment(nullptr);
    poster->setTitleAdornment(nullptr);
    EXPECT_EQ(body->superview(), nullptr);
    auto action = text("Watch now");
    poster->setActionTextAdornment(action);
    poster->setJustification(2);
    poster->layoutSubcontrols();
    const pf::Size a = measured(*action, 45, 1);
    // With an action text 36 high, the image starts at 36 + 52 = 88. The gap then puts the text's
    // upper edge at 53 and its y at 17, which is 52 - 35.
    EXPECT_EQ(image->frame().origin.y, a.height + 52);
    EXPECT_EQ(action->frame().origin.y, 52 - 35);
}

TEST_F(GXAdornedPosterTest, SettersKeepTheSameControlAndListTheAdornmentsInOrder) {
    auto slug = text("Slug");
    poster->setSlugAdornment(slug);
    poster->addSubview(pf::make<GXControl>());  // now the slug is not the last subview
    poster->setSlugAdornment(slug);
    EXPECT_NE(poster->subviews().back().get(), static_cast<GXControl*>(slug.get())) << "not removed and added again";
    auto replacement = text("Other");
    poster->setSlugAdornment(replacement);
    EXPECT_EQ(slug->superview(), nullptr);
    EXPECT_EQ(replacement->superview(), poster.get());

    // These are set in a different order from the one expected below, which shows that the list
    // follows the adornments' roles (slug, title, logo, action text) and not the order of the
    // calls. The plain control added earlier is not listed.
    auto action = text("Go");
    auto logo = picture(10, 10);
    auto title = text("Title");
    poster->setActionTextAdornment(action);
    poster->setLogoImageAdornment(logo);
    poster->setTitleAdornment(title);
    pf::KeyValueArray<GXControl> controls = poster->accessibilityControls();
    ASSERT_EQ(controls.count(), 4);
    EXPECT_EQ(controls.objectAtIndex(0), replacement.get());
    EXPECT_EQ(controls.objectAtIndex(1), title.get());
    EXPECT_EQ(controls.objectAtIndex(2), logo.get());
    EXPECT_EQ(controls.objectAtIndex(3), action.get());
    EXPECT_EQ(controls.indexOfObject(logo.get()), 2);
}

}  // namespace
