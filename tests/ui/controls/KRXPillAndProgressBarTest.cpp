/*
 * Checks how wide the three-part stretch view asks to be, where it puts its caps and content, and
 * which pictures the pill and the progress bar load. The first two tests hand pictures made in
 * memory straight to the image views. The last two write PNG files into the bundle folder made by
 * SetUp, before the views that load them are built. Each file gets a telling width or height, so a
 * measured size gives away the picture behind it.
 */
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXPillView.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/controls/KRXThreePartHorizontalStretchView.h"
#include "ui/core/theme/GXColors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Pictures of chosen widths in the harness's bundle, so that a view shows which it loaded.
class StretchScreen : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The size is chosen before the test body calls ui(). At 1920 x 1080, measures given
        // against the 1080 reference come back as the same number of pixels, which keeps the
        // expected values below readable.
        useSize(1920, 1080);
        folder = root().path() + "/Applications/Vimmera.app/NewUI";
        // An ofstream does not create missing directories: without this step picture() would write
        // nothing and report nothing.
        std::filesystem::create_directories(folder);
    }
    void picture(const std::string& name, int width, int height) {
        auto bytes = vtest::markedPNG(width, height);
        std::ofstream(folder + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Needs no file in the bundle, so the layout tests do not depend on picture names or on
    // loading.
    static pf::Ref<KRXImage> image(int width, int height) {
        return KRXImage::initWithData(vtest::markedPNG(width, height));
    }
    std::string folder;
};

// A content control of a fixed size.
class FixedContent final : public GXControl {
public:
    // In size(size) the outer name is the member and the inner one the parameter.
    explicit FixedContent(pf::Size size) : size(size) {}
    // Ignores the size it is offered, so differences in the expected results come from the stretch
    // view's own arithmetic.
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    pf::Size size;
};

}  // namespace

// Widths of the stretch view: its caps, a minimum that counts only when wider than them, the
// padded content when wider still.
TEST_F(StretchScreen, StretchViewWidthFollowsCapsMinimumAndPaddedContent) {
    (void)ui();
    // Sizes are in pixels; the caps and centre add up to 10 + 12 + 8 = 30. With a minimum of 80,
    // content of 70 and padding of 10 gives 70 + 2 * 10 = 90 and wins, while 40 + 2 * 5 = 50 loses
    // and the width stays 80.
    struct Case { const char* what; double minimum, padding, content; double width; };
    const Case cases[] = {
        {"caps alone", 0, 0, 0, 30},
        {"narrow minimum ignored", 20, 0, 0, 30},
        {"wide minimum used", 80, 0, 0, 80},
        {"padded content wider than minimum", 80, 10, 70, 90},
        {"padded content narrower than minimum", 80, 5, 40, 80},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto view = pf::make<KRXThreePartHorizontalStretchView>();
        view->leftImageView()->setImageAsContents(image(10, 20));
        view->centerImageView()->setImageAsContents(image(12, 20));
        view->rightImageView()->setImageAsContents(image(8, 20));
        // Minimum and padding are set as normalised widths, unlike the content's size, which is in
        // pixels.
        view->setMinimumWidth(KRXNormFromWidth(test.minimum, kKRXReferenceResolution1080));
        view->setPadding(KRXNormFromWidth(test.padding, kKRXReferenceResolution1080));
        // A content of 0 stands for no content view at all, not for one of zero width.
        if (test.content > 0) view->setContentView(pf::make<FixedContent>(pf::Size{test.content, 12}));
        // The height stays 20, that of the pictures, since the content is only 12 high.
        EXPECT_EQ(view->sizeThatFits({}), (pf::Size{test.width, 20}));
    }
}

// Caps stay at the edges; the content is centred on whole pixels, overflowing both sides evenly
// when wider than the view; a view without width or without height lays out nothing.
TEST_F(StretchScreen, StretchViewLaysOutCapsAndCentresContentOnWholePixels) {
    (void)ui();
    // The content's left edge is (view - content) / 2: (100 - 40) / 2 = 30, and (100 - 140) / 2 =
    // -20 when it overflows. The odd cases give 30.5 and 29.5, which must end up on a whole pixel.
    struct Case { const char* what; pf::Size view, content; pf::Rect contentFrame; };
    const Case cases[] = {
        {"even", {100, 20}, {40, 12}, {30, 4, 40, 12}},
        {"odd view", {101, 20}, {40, 12}, {30, 4, 40, 12}},
        {"odd content", {100, 20}, {41, 11}, {29, 4, 41, 11}},
        {"overflowing", {100, 20}, {140, 12}, {-20, 4, 140, 12}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto view = pf::make<KRXThreePartHorizontalStretchView>();
        view->leftImageView()->setImageAsContents(image(10, 20));
        view->rightImageView()->setImageAsContents(image(8, 20));
        auto content = pf::make<FixedContent>(test.content);
        view->setContentView(content);
        view->setFrame({0, 0, test.view.width, test.view.height});
        view->layoutSubcontrols();
        EXPECT_EQ(view->leftImageView()->frame(), (pf::Rect{0, 0, 10, 20}));
        EXPECT_EQ(view->rightImageView()->frame(), (pf::Rect{test.view.width - 8, 0, 8, 20}));
        // The centre takes what the caps leave, 100 - 10 - 8 = 82 for a view 100 wide, even though
        // it has no picture here.
        EXPECT_EQ(view->centerImageView()->frame(), (pf::Rect{10, 0, test.view.width - 18, 20}));
        pf::Rect frame = content->frame();
        EXPECT_EQ(frame.origin.x, std::floor(frame.origin.x));
        EXPECT_EQ(frame.origin.y, std::floor(frame.origin.y));
        // Together with the whole-pixel check above, a tolerance of 0.5 leaves one possible
        // answer: for the odd view 30 passes and 31 does not.
        EXPECT_NEAR(frame.origin.x, test.contentFrame.origin.x, 0.5);
        EXPECT_EQ(frame.size, test.contentFrame.size);
    }
    for (pf::Size flat : {pf::Size{0, 20}, pf::Size{100, 0}}) {
        SCOPED_TRACE(flat.width);
        auto view = pf::make<KRXThreePartHorizontalStretchView>();
        view->leftImageView()->setImageAsContents(image(10, 20));
        auto content = pf::make<FixedContent>(pf::Size{40, 12});
        view->setContentView(content);
        view->setFrame({0, 0, flat.width, flat.height});
        view->layoutSubcontrols();
        // The frames are still the default ones, so layout stopped before it placed either the
        // content or the left cap.
        EXPECT_EQ(content->frame(), pf::Rect{});
        EXPECT_EQ(view->leftImageView()->frame(), pf::Rect{});
    }
    auto empty = pf::make<KRXThreePartHorizontalStretchView>();
    auto content = pf::make<FixedContent>(pf::Size{40, 12});
    empty->setContentView(content);
    empty->setAccessibilityLabel("");
    EXPECT_EQ(empty->accessibilityLabel(), content->accessibilityLabel());
}

// Colour 7 and any value outside the table show the red pictures; the same colour twice loads
// nothing; no title colour is white.
TEST_F(StretchScreen, PillPicksItsStylePicturesAndWhiteText) {
    // The left pictures differ in width by style, 3 for black, 7 for red and 11 for yellow, so the
    // width of the left image view tells which was loaded.
    picture("badge_black_gradient_left", 3, 14);
    picture("badge_red_left", 7, 14);
    picture("badge_red_center", 5, 14);
    picture("badge_red_right", 7, 14);
    picture("badge_yellow_gradient_left", 11, 14);
    (void)ui();
    auto pill = pf::make<KRXPillView>();
    EXPECT_EQ(pill->color(), 0);
    // A new pill has already loaded the pictures of colour 0, without a call to setColor.
    EXPECT_EQ(pill->leftImageView()->sizeThatFits({}).width, 3);
    struct Case { int32_t color; double leftWidth; };
    // Colours 12 and -3 lie on either side of the table and both fall back to red, 7 wide. Keep -3
    // last: the check after the loop relies on it being the current colour.
    for (const Case& test : {Case{7, 7}, Case{11, 11}, Case{12, 7}, Case{-3, 7}}) {
        SCOPED_TRACE(test.color);
        pill->setColor(test.color);
        EXPECT_EQ(pill->leftImageView()->sizeThatFits({}).width, test.leftWidth);
    }
    KRXImage* shown = pill->leftImageView()->image();
    pill->setColor(-3);
    // Compares the picture's address, not its size, because loading the red picture again would
    // give the same width.
    EXPECT_EQ(pill->leftImageView()->image(), shown) << "the same colour loads nothing";

    pill->setTitle("NEW");
    ASSERT_TRUE(pill->textControl());
    EXPECT_EQ(pill->contentView(), pill->textControl());
    // Red is set first so that the white seen afterwards comes from passing nullptr and not from
    // the starting value.
    pill->setTitleColor(PFColor::colorWithRGBA(1, 0, 0, 1));
    pill->setTitleColor(nullptr);
    ASSERT_TRUE(pill->titleColor());
    EXPECT_TRUE(pill->titleColor()->isEqual(*GXColorWhite()));
    pf::Value attributes = pill->textControl()->attributedString()->attributesAtIndex(0);
    EXPECT_TRUE(pill->titleColor()->isEqual(*GXColorWhite()));
    EXPECT_EQ(pill->textControl()->text(), "NEW");
    EXPECT_FALSE(attributes.isNull());
    // The padding is five design points each side at 1280 x 720, 7.5 pixels here.
    EXPECT_DOUBLE_EQ(KRXNormToWidth(pill->padding()), 7.5);
}

// Rows take the plain pictures, pages the ones drawn for scaling.
TEST_F(StretchScreen, ProgressBarTakesThePlainOrTheScaledPictures) {
    for (const char* cap : {"LeftCap", "CenterCap", "RightCap"})
        for (const char* state : {"ON", "OFF"}) {
            // The plain and the _Scale files differ in height, 10 against 15, which is what the
            // checks below read.
            picture(std::string("PlayProgress_") + cap + "_" + state, 6, 10);
            picture(std::string("PlayProgress_") + cap + "_" + state + "_Scale", 9, 15);
        }
    (void)ui();
    auto plain = pf::make<KRXProgressBarView>();
    // The constructor's flag selects the _Scale pictures.
    auto scaled = pf::make<KRXProgressBarView>(true);
    for (const auto& [bar, height] : {std::pair{plain, 10.0}, std::pair{scaled, 15.0}}) {
        // Stops the test before the lines below dereference a picture that did not load.
        ASSERT_TRUE(bar->leftImage() && bar->rightEndLayer()->image() && bar->centerOnLayer()->image());
        EXPECT_EQ(bar->leftImage()->pixelBounds().size.height, height);
        EXPECT_EQ(bar->rightEndLayer()->image()->pixelBounds().size.height, height);
        EXPECT_EQ(bar->centerOnLayer()->image()->pixelBounds().size.height, height);
    }
    // A percentage above the range is clamped: 140 is stored as 100.
    scaled->setPercentage(140);
    EXPECT_EQ(scaled->percentage(), 100);
}
