/*
 * Draws captions into a small grey bitmap and judges the result by its pixels, since the look
 * comes from the active caption profile and not from arguments. The fixture creates a profile and
 * makes it active; a test changes that profile, renders again and compares whole images or the
 * columns that were drawn on. The last test watches the notification by which a renderer asks for
 * a new layout. Because the active profile is shared by every renderer, a change has to be made
 * before the rendering that should show it.
 */
#include "media/images/KRXCaptionRenderer.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace MA = KRXMediaAccessibility;

constexpr int kWidth = 600, kHeight = 200;

// The caption of the active profile drawn over grey.
pf::Ref<pf::Image> render(const std::string& text, double position = 50) {
    // Context and renderer are new for each call, so two results differ just by text, position and
    // profile.
    auto context = pf::GraphicsContext::bitmapContext(kWidth, kHeight);
    context->setFillColor(PFColor::colorWithRGBA(0.5, 0.5, 0.5, 1).get());
    context->fillRect({0, 0, double(kWidth), double(kHeight)});
    pf::make<KRXCaptionRenderer>()->drawSubtitleInContextRect(text, *context, {0, 0, double(kWidth), double(kHeight)}, position);
    return context->makeImage();
}

// Drops the alpha byte, leaving the three colour bytes.
uint32_t rgb(uint32_t pixel) { return pixel & 0xffffff; }

// Exact comparison, alpha included. Both images must be at least kWidth by kHeight, as those from
// render are.
bool samePixels(const pf::Image& a, const pf::Image& b) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (a.pixelAt(x, y) != b.pixelAt(x, y)) return false;
    return true;
}

// The horizontal extent of the pixels that differ from the grey, on any row.
std::pair<int, int> inkedColumns(const pf::Image& image) {
    // These starting values survive when nothing was drawn, giving {600, -1}; a negative last
    // column therefore means an empty drawing.
    int first = kWidth, last = -1;
    // Grey of 0.5 is 127.5 out of 255 and may be stored as 0x7f or 0x80, so both count as
    // background.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (rgb(image.pixelAt(x, y)) != 0x808080 && rgb(image.pixelAt(x, y)) != 0x7f7f7f) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

class KRXCaptionRendererTest : public testing::Test {
protected:
    // The members are initialized first, root before profile, so the profile already exists when
    // it is made active here.
    void SetUp() override { MA::setActiveCaptionProfile(profile); }
    vtest::TestRoot root;
    std::string profile = MA::createCaptionProfile();
};

TEST_F(KRXCaptionRendererTest, UnsetValuesDrawWithTheDefaults) {
    const auto look = KRXCaptionRenderer::appearanceOfProfile(profile);
    EXPECT_EQ(look.relativeSize, 1.0);
    EXPECT_TRUE(look.textColor->isEqual(*PFColor::colorWithRGBA(1, 1, 1, 1)));
    EXPECT_TRUE(look.windowColor->isEqual(*PFColor::colorWithRGBA(0, 0, 0, 1)));
    EXPECT_EQ(look.textOpacity, 1.0);
    EXPECT_EQ(look.windowOpacity, 0.5);
    EXPECT_EQ(look.highlightOpacity, 0.0);
    EXPECT_EQ(look.edgeStyle, 5);
    // A half-black window darkens the grey at the bottom centre; the top stays as it was.
    auto image = render("Caption");
    EXPECT_EQ(rgb(image->pixelAt(kWidth / 2, 2)) & 0xff, 0x80u);
    EXPECT_TRUE(inkedColumns(*image).second >= 0);
}

TEST_F(KRXCaptionRendererTest, EachAttributeOfTheActiveProfileChangesTheDrawing) {
    const auto baseline = render("Caption sample");
    // The setters read the profile member when they are called, so they act on the profile made in
    // the loop and not on the one from the fixture.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"text colour", [&] { MA::setCaptionProfileForegroundColor(profile, *PFColor::colorWithRGBA(1, 1, 0, 1)); }},
        {"text opacity", [&] { MA::setCaptionProfileForegroundOpacity(profile, 0.25); }},
        {"window colour", [&] { MA::setCaptionProfileWindowColor(profile, *PFColor::colorWithRGBA(0, 0, 1, 1)); }},
        {"window opacity", [&] { MA::setCaptionProfileWindowOpacity(profile, 0.0); }},
        {"highlight", [&] { MA::setCaptionProfileBackgroundOpacity(profile, 1.0); }},
        {"edge", [&] { MA::setCaptionProfileTextEdgeStyle(profile, 4); }},
        {"size", [&] { MA::setCaptionProfileRelativeCharacterSize(profile, 2.0); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A new profile drops the previous change, so each attribute is tested on its own.
        profile = MA::createCaptionProfile();
        MA::setActiveCaptionProfile(profile);
        // Without this check, a difference left over from an earlier change could pass for the
        // effect of the current one.
        EXPECT_TRUE(samePixels(*render("Caption sample"), *baseline)) << "the same look before the change";
        change();
        EXPECT_FALSE(samePixels(*render("Caption sample"), *baseline));
    }
}

TEST_F(KRXCaptionRendererTest, SizeAndPositionPlaceTheLine) {
    // Rendered at the default size, before the profile is changed.
    const auto [smallFirst, smallLast] = inkedColumns(*render("Wide caption"));
    MA::setCaptionProfileRelativeCharacterSize(profile, 2.0);
    const auto [largeFirst, largeLast] = inkedColumns(*render("Wide caption"));
    EXPECT_GT(largeLast - largeFirst, smallLast - smallFirst) << "twice the size, wider";
    // The size is still 2.0, so this is compared with the large rendering. Position 0 pulls the
    // line left from the centred default of 50.
    const auto [leftFirst, leftLast] = inkedColumns(*render("Wide caption", 0));
    EXPECT_LT(leftFirst, largeFirst);
    EXPECT_GE(leftFirst, 0) << "kept inside the rectangle";
    (void)leftLast;
}

TEST_F(KRXCaptionRendererTest, AnAppearanceChangeAsksForLayoutAgain) {
    auto renderer = pf::make<KRXCaptionRenderer>();
    int notices = 0;
    // Limited to this renderer as the sender, so notices from others aren't counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXCaptionRenderer::kNeedsLayoutNotification, renderer.get(), nullptr, [&](pf::Notification*) { ++notices; });
    MA::setCaptionProfileTextEdgeStyle(profile, 2);
    MA::setActiveCaptionProfile(MA::kKRXDefaultCaptionProfile);
    // One notice for the edge style and one for switching the active profile. The loop isn't
    // turned in between, so they arrive during the calls.
    EXPECT_EQ(notices, 2);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

}  // namespace
