/*
 * Builds one screen of artwork controls, lets their animations run, and writes it as a PNG for
 * each of two screen sizes. Pictures come from artwork(), either set directly or served by a
 * TestProxy, and two proxies have an id but no picture to bring up the waiting and failed states.
 * The assertions cover only that the cover has content, that the spinner and marquee are active
 * and that the file was written; the look is left to the eye.
 */
#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDropShadowControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vtest::asProxy;
using vtest::TestProxy;

// A picture with a diagonal band, so that scaling, turning and mirroring show.
pf::Ref<KRXImage> artwork(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer arithmetic puts the band around the diagonal. In a 40 by 24 picture the
            // column x = 20 has its centre at row 12, and with 24 / 8 = 3 the rows 10 to 14 belong
            // to it.
            bool band = std::abs(x * height / width - y) < height / 8;
            // Outside the band green grows downwards and blue to the right. They reach at most 189
            // and 209, so neither spills into the neighbouring channel.
            pixels[size_t(y) * width + x] = band ? 0xfff0c020 : 0xff000000 | uint32_t(40 + 150 * y / height) << 8 |
                                                                   uint32_t(60 + 150 * x / width);
        }
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

pf::Value whiteText(double points) {
    return pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue"},
                                  {GXFontPointSizeKey, points},
                                  {PFForegroundColorKey, pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1))}});
}

class ArtworkGallery : public vtest::ArtworkScreen, public testing::WithParamInterface<int> {};

}  // namespace

// Writes the gallery every run for a person to look at before merging.
TEST_P(ArtworkGallery, WritesTheGallery) {
    const int lines = GetParam();
    useSize(lines == 1080 ? 1920 : 1280, lines);
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    std::filesystem::create_directories(bundle);
    // These calls take no error_code, so a failure throws and ends the test before a screen is
    // built without its resources.
    std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
    (void)ui();
    // Positions are written once and scaled to the width of the screen, so both sizes share one
    // layout.
    auto s = [](double v) { return double(GXScaleWidthToScreen(float(v))); };

    auto poster = GXAsyncImageControl::imageControlWithImage(artwork(300, 450));
    poster->setFrame({s(40), s(380), s(200), s(300)});
    auto badge = GXImageControl::imageControl();
    badge->setImage(artwork(40, 24));
    badge->setFrame({0, 0, s(40), s(24)});
    poster->setBadgeControlBadgePositionBadgeInset(badge, GXAsyncImageControl::BadgeBottomRight, {});
    poster->setTitleInsetWidthOffsetHeight(pf::AttributedString::withString("Artwork title", whiteText(s(18))), 0, 0);
    show(poster);

    auto waiting = pf::make<TestProxy>();
    // The id has no entry in images, so the proxy has nothing to hand over and the control keeps
    // waiting with its spinner.
    waiting->ids = {{2, "gallery-waiting"}};
    auto spinning = GXAsyncImageControl::imageControlWithImageProxy(asProxy(waiting));
    spinning->setUseLoadingSpinner(true);
    spinning->setFrame({s(280), s(480), s(200), s(200)});
    show(spinning);

    auto failing = pf::make<TestProxy>();
    failing->ids = {{2, "gallery-missing"}};
    auto missing = GXAsyncImageControl::imageControlWithImageProxy(asProxy(failing));
    missing->setUseLoadFailureImage(true);
    missing->setFrame({s(520), s(480), s(200), s(200)});
    show(missing);
    // The notice must carry the same id as the proxy above and come once the control exists, since
    // that id is what ties the failure to it.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXImageNotAvailable, pf::make<GXImageIDObject>("gallery-missing").get());

    auto marquee = pf::make<GXMarqueeTextControl>();
    marquee->setFrame({s(40), s(320), s(400), s(40)});
    marquee->setTextWithAttributes("A marquee title that is far too long for the room it has here", whiteText(s(24)));
    marquee->setAutoScrolls(true);
    show(marquee);

    auto reflected = pf::make<GXReflectedImageControl>();
    reflected->setFrame({s(760), s(400), s(240), s(280)});
    reflected->setImage(artwork(320, 180));
    show(reflected);
    // The picture's frame is read below, so layout must have placed it by then.
    reflected->layoutIfNeeded();
    auto reflection = pf::make<GXReflectionControl>();
    reflection->setImage(artwork(320, 180));
    reflection->setReflectionAmount(0.5f);
    // Right under the picture, which stands against the top of its control.
    pf::Rect picture = reflected->imageControl()->frame();
    // The origin is the lower edge, so subtracting half the height places the strip directly
    // below: a picture 100 high at y = 500 gets a reflection from 450 to 500. The half matches the
    // reflection amount of 0.5.
    reflection->setFrame({s(760) + picture.origin.x, s(400) + picture.origin.y - picture.size.height * 0.5,
                          picture.size.width, picture.size.height * 0.5});
    show(reflection);

    auto shadow = pf::make<GXDropShadowControl>();
    auto content = GXImageControl::imageControl();
    content->setImage(artwork(200, 200));
    shadow->setContent(content);
    shadow->setFrame({s(1040), s(480), s(180), s(180)});
    show(shadow);

    auto cover = pf::make<GXCoverArtPreviewControl>();
    cover->setRotation(25);
    cover->setFrame({s(500), s(40), s(400), s(300)});
    show(cover);
    auto art = pf::make<TestProxy>();
    art->ids = {{4, "gallery-cover"}};
    art->images["gallery-cover"] = artwork(400, 400);
    // The proxy arrives after the cover is on screen, so the picture has to appear through an
    // update and not through the first layout.
    cover->setImageProxy(asProxy(art));

    ui().advance(1.6);  // the spinner turns, the marquee starts
    ui().advance(3.0);  // the marquee is under way
    // Must stop the test on failure, because the next line indexes the first subview.
    ASSERT_EQ(cover->subviews().size(), 1u);
    EXPECT_FALSE(cover->subviews()[0]->bounds().isEmpty());
    EXPECT_NE(spinning->spinner(), nullptr);
    EXPECT_NE(marquee->plane()->animationForKey(GXMarqueeTextControl::kAnimationKey), nullptr);

    std::error_code error;
    // An existing directory is no error here, and a real failure doesn't throw but shows up when
    // the screenshot is written. The line count in the name keeps the two sizes from overwriting
    // each other.
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/artwork-gallery-" + std::to_string(lines) + ".png";
    std::string message;
    EXPECT_TRUE(ui().writeScreenshot(path, &message)) << message;
    EXPECT_TRUE(std::filesystem::exists(path));
    // The spinner and the marquee run until their screen is taken off; without the harness to end
    // them, they would count as running animations in every later test of the process.
    ui().stack()._removeAllControllersForTesting();
    ui().settle();
}

// 720 runs on a 1280 wide screen, 1080 on a 1920 wide one.
INSTANTIATE_TEST_SUITE_P(Lines, ArtworkGallery, testing::Values(720, 1080));
