/*
 * Fills one screen with posters in five styles, each unfocused and focused, and adds a poster
 * without artwork, a progress bar, a media parade and the top shelf in three states. Artwork is
 * computed and handed out by test proxies, and the posters load it through image tasks. The test
 * therefore pumps the interface until no poster has a task left, lays the posters out again and
 * advances time before it takes the screenshot. It runs at 720 and at 1080 lines, with positions
 * written for 1280 x 720 and scaled to the screen.
 */
#include "platform/base/Format.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXNormalization.h"
#include "tests/ui/controls/PosterTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controls/GXMediaParadeLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/controls/KRXPillView.h"
#include "ui/core/theme/GXScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using vtest::asProxy;
using vtest::TestProxy;

// Artwork with a diagonal band and a gradient, so that crops, flips and scaling show.
pf::Ref<KRXImage> artwork(int width, int height, uint32_t hue) {
    // One 32-bit value per pixel, with alpha in the top byte, then red, green and blue.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The band follows the diagonal from the first row's left to the last row's right. For
            // 300 x 450, column 150 maps to row 225, and rows less than 45 away are in the band.
            // Heights below 10 make the limit 0, so no band is drawn.
            bool band = std::abs(x * height / width - y) < height / 10;
            // Only the red byte of the hue is used. Green runs from 40 to at most 219 down the
            // picture and blue from 60 to at most 219 across it, so neither spills into the next
            // channel.
            pixels[size_t(y) * width + x] =
                band ? 0xfff0d040 : 0xff000000 | (hue & 0xff0000) | uint32_t(40 + 180 * y / height) << 8 |
                                        uint32_t(60 + 160 * x / width);
        }
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

class GalleryOverlay final : public GXPosterOverlayControl {
public:
    // The same colour as in decorateImageInContextRect, so the overlay looks alike as a control of
    // its own and when painted into a picture. Change both together.
    GalleryOverlay() { setBackgroundColor(PFColor::colorWithRGBA(0.8, 0.1, 0.1, 0.6)); }
    float coverPercentage() const override { return 0.25f; }
    std::string overlayID() const override { return "gallery"; }
    void decorateImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect) override {
        // Static, so the colour is made on the first call and reused by later ones.
        static const auto red = PFColor::colorWithRGBA(0.8, 0.1, 0.1, 0.6);
        context.setFillColor(red.get());
        context.fillRect(rect);
    }
};

class GalleryPill final : public KRXPillView {
public:
    GalleryPill() { setBackgroundColor(PFColor::colorWithRGBA(0.1, 0.5, 0.9, 1)); }
    int32_t position() const override { return kPositionTopRight; }
    // Ignores the offered size: the pill is 34 x 14 design units whatever its title would need.
    pf::Size sizeThatFits(pf::Size) const override { return {GXScaleWidthToScreen(34), GXScaleHeightToScreen(14)}; }
};

class PostersGallery : public vtest::PosterScreen, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which starts the interface and sizes the shared view
        // from the screen scale.
        useSize(GetParam() == 1080 ? 1920 : 1280, GetParam());
        vtest::PosterScreen::SetUp();
    }
    pf::Ref<TestProxy> art(const std::string& id, int width, int height, uint32_t hue) {
        auto proxy = pf::make<TestProxy>();
        // The three keys lead to one id and so to one picture, which means the poster gets the
        // same artwork whichever of them it asks for.
        proxy->ids = {{2, id}, {4, id}, {8, id}};
        proxy->images[id] = artwork(width, height, hue);
        return proxy;
    }
};

}  // namespace

// Writes the gallery every run for a person to look at before merging.
TEST_P(PostersGallery, WritesTheGallery) {
    // Turns a design unit on the 1280 x 720 layout into screen pixels, horizontally and vertically
    // alike.
    auto s = [](double v) { return double(GXScaleWidthToScreen(float(v))); };
    std::string title = "Poster title", long_ = "A title that is too long to fit", subtitle = "Subtitle";
    std::vector<pf::Ref<GXPosterControl>> posters;
    for (int style = 1; style <= 5; ++style) {
        for (int focused = 0; focused < 2; ++focused) {
            // Numbers the places from 0 to 9, with the two states of a style side by side. The
            // last one starts at 30 + 9 * 124 = 1146 and ends at 1256, still inside 1280.
            int slot = (style - 1) * 2 + focused;
            // The hue steps by 0x300000 per style, so style 5 reaches 0xf00000. A sixth would
            // overflow the red byte and wrap to a darker red.
            auto proxy = art(pf::format("gallery-%d-%d", style, focused), 300, 450, uint32_t(style * 0x300000));
            pf::Ref<GXPosterControl> poster;
            switch (style) {
                case 1: poster = GXPosterControl::posterButtonWithImageProxyTitle(asProxy(proxy), &long_); break;
                case 2:
                    poster = GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(asProxy(proxy), &title,
                                                                                            &subtitle);
                    break;
                case 3: poster = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(asProxy(proxy), &title, nullptr); break;
                case 4:
                    poster = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(asProxy(proxy), &title, &subtitle);
                    break;
                default: poster = GXPosterControl::polaroidPosterWithImageProxyTitle(asProxy(proxy), &title); break;
            }
            poster->setIgnoreLoadAndDisplayOnDemand();
            if (style == 5)
                poster->setFrame({s(30 + slot * 124), s(520), s(106), s(101)});
            else
                poster->setFrame({s(30 + slot * 124), s(490), s(110), s(165)});
            if (style == 1) {
                auto corner = GXImageControl::imageControl();
                corner->setImageAsContents(artwork(24, 16, 0xff0000));
                corner->setFrame({0, 0, s(24), s(16)});
                poster->setBadgeControlAtPositionBadgeInset(corner, 1, KRXNormFromSize({4, 4}, kKRXReferenceResolution720));
                // One digit on the unfocused poster and two on the focused one, so that both badge
                // widths can be seen.
                poster->setNumberBadgeValue(focused ? 12 : 3);
            }
            if (style == 2) poster->setImageOverlayWithPosition(pf::make<GalleryOverlay>(), 1);
            if (style == 3) poster->setPillView(pf::make<GalleryPill>());
            // Only the focused poster of the pair turns this on, which puts the overlay with and
            // without the decorated cache side by side.
            if (style == 2 && focused) (void)poster->setEnableDecoratedImageCache(true);
            show(poster);
            // Focus is set directly on the control, so five posters can show their focused look at
            // once. It comes after show(), when the poster is in the view and has been laid out.
            if (focused) poster->_setControlFocused(true);
            posters.push_back(poster);
        }
    }
    // Without a proxy there is no artwork to wait for. It stays out of the posters list, since the
    // check at the end expects an image control for the posters in it.
    auto waiting = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, &title);
    waiting->setSpinnerEnabled(true);
    waiting->setFrame({s(30), s(260), s(110), s(165)});
    show(waiting);

    auto bar = pf::make<GXProgressBarWidget>();
    bar->setFrame({s(180), s(330), s(300), s(16)});
    bar->setPercentage(50);
    show(bar);

    auto parade = pf::make<GXMediaParadeControl>();
    parade->setSerializeArtwork(true);
    std::vector<pf::IRef<GXImageProxy>> proxies;
    for (int i = 0; i < 4; ++i) proxies.push_back(asProxy(art(pf::format("parade-%d", i), 300, 200, uint32_t(i * 0x400000))));
    parade->setImageProxies(proxies);
    parade->setFrame({s(520), s(250), s(400), s(220)});
    show(parade);

    // The top shelf: its logo, its empty shelf beside it, and its error across the screen.
    for (int state : {0, 2}) {
        auto shelf = pf::make<GXTopShelfView>();
        shelf->setFrame({s(960), s(state == 0 ? 290 : 250), s(300), s(100)});
        shelf->setState(state);
        show(shelf);
    }
    auto failed = pf::make<GXTopShelfView>();
    // The strip is 240 high across the full width; the other controls start at 250 or above, so it
    // covers none of them.
    failed->setFrame({0, 0, s(1280), s(240)});
    failed->error()->setText("No items");
    failed->error()->setSubtext("Try again later");
    failed->setState(GXTopShelfView::kStateError);
    show(failed);

    // Completions run on this thread inside runUntilIdle, while the sleep gives the loading
    // threads time. The loop is bounded, so a load that hangs ends the wait after 3000 turns
    // instead of blocking the run.
    for (int i = 0; i < 3000; ++i) {
        bool busy = false;
        for (auto& p : posters) busy = busy || p->imageTask();
        if (!busy) break;
        ui().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The earlier layout in show() may have run before the artwork arrived, so the posters are
    // laid out again now that it has.
    for (auto& p : posters) p->layoutIfNeeded();
    ui().advance(2.0);  // fades done, the parade on its way
    for (auto& p : posters) EXPECT_NE(p->imageControl(), nullptr);
    EXPECT_EQ(parade->mediaParadeLayer()->subviews().size(), 5u);

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/posters-gallery-" + std::to_string(GetParam()) + ".png";
    std::string message;
    // The message is filled in by the call and printed only if the screenshot fails.
    EXPECT_TRUE(ui().writeScreenshot(path, &message)) << message;
    EXPECT_TRUE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Lines, PostersGallery, testing::Values(720, 1080));
