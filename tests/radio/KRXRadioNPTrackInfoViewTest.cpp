/*
 * Checks two radio controls: a track info view with a title, a subtitle and two arrows, and a
 * badge control that paints a picture. The view is placed on a 1920 by 1080 board that belongs to
 * a pushed controller, and it is settled before a test reads it. Expected widths are worked out
 * from the arrow pictures themselves plus design widths, so a new picture does not break the sums.
 * The badge tests need no screen: they paint into small bitmaps and read pixels back.
 */
#include "radio/screens/KRXRadioNPTrackInfoView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioBadgeBackgroundImageControl.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXScaling.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Takes a design width to its normalized form and back to the current screen, so that expectations
// pass through the same conversion helpers as scaled layout instead of holding raw design numbers.
double width1080(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }

// An empty argument leaves its key unset, so the view meets an absent property and not an empty
// string. That is how the cases below stand for an entry without an artist or an album.
pf::Ref<KRXDataItem> track(const std::string& name, const std::string& artist, const std::string& album) {
    auto item = pf::make<KRXDataItem>(nullptr);
    if (!name.empty()) item->setObjectForKey(name, kKRXDataPropertyName);
    if (!artist.empty()) item->setObjectForKey(artist, kKRXDataPropertyArtistName);
    if (!album.empty()) item->setObjectForKey(album, kKRXDataPropertyCollectionName);
    return item;
}

class KRXRadioNPTrackInfoViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        radiotest::useBuiltThemePictures(root().path());
    }
    void TearDown() override {
        // The fixture keeps the board alive past the test body, so its controls are dropped and
        // pending work is run before the base class tears down. The board is still null when a
        // test stops before calling shown().
        if (board) board->setControls({});
        ui().runUntilIdle();
        vtest::UIHarnessTest::TearDown();
    }
    // The view on a screen of its own at `frame`, laid out.
    pf::Ref<KRXRadioNPTrackInfoView> shown(const pf::Rect& frame) {
        ui();
        board = pf::make<GXControl>();
        board->setFrame({0, 0, 1920, 1080});
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        auto view = pf::make<KRXRadioNPTrackInfoView>();
        view->setFrame(frame);
        board->addSubview(view);
        ui().settle();
        return view;
    }
    // What is left for text once both arrow pictures and two gaps of 65 are taken off. If a gap
    // comes out at exactly 65, a view 1000 wide leaves 870 less the two arrow widths. Both arrows
    // must already have an image, as the pointers are followed unchecked.
    static double textAreaOf(KRXRadioNPTrackInfoView& view, double width) {
        return width - view.leftArrow()->image()->pixelBounds().size.width -
               view.rightArrow()->image()->pixelBounds().size.width - 2 * width1080(65);
    }

    pf::Ref<GXControl> board;
};

// One view goes through all the cases, so each new track also has to replace the text left by the
// one before it.
TEST_F(KRXRadioNPTrackInfoViewTest, SubtitleJoinsArtistAndAlbumWithAnEnDash) {
    auto view = shown({0, 0, 1200, 120});
    struct Case { const char* artist; const char* album; const char* subtitle; };
    const Case cases[] = {
        {"Nadia Row", "Quiet Harbour", "Nadia Row \u2013 Quiet Harbour"},
        {"Nadia Row", "", "Nadia Row"},
        {"", "Quiet Harbour", "Quiet Harbour"},
    };
    for (const auto& c : cases) {
        view->setRadioTrack(track("Lanterns", c.artist, c.album));
        // Asserted, not merely expected, because the next line follows this pointer.
        ASSERT_TRUE(view->subTitleControl()->attributedString()) << c.subtitle;
        EXPECT_EQ(view->subTitleControl()->attributedString()->string(), c.subtitle);
        EXPECT_EQ(view->titleControl()->attributedString()->string(), "Lanterns");
    }
    // An entry with neither leaves no subtitle at all, not the previous one or a lone dash.
    view->setRadioTrack(track("Lanterns", "", ""));
    EXPECT_FALSE(view->subTitleControl()->attributedString());
    view->setRadioTrack(nullptr);
    // A null track still leaves the title with a string object, which is empty, while an entry
    // without artist and album leaves the subtitle with no object at all.
    EXPECT_EQ(view->titleControl()->attributedString()->string(), "");
}

TEST_F(KRXRadioNPTrackInfoViewTest, ArrowsShowTheActiveOrInactivePictureAndTheLeftOnePointsLeft) {
    auto view = shown({0, 0, 1200, 120});
    // Without these two checks the comparisons below could pass with null on both sides.
    ASSERT_TRUE(view->rightArrowActiveImage());
    ASSERT_TRUE(view->rightArrowInactiveImage());
    EXPECT_EQ(view->leftArrow()->image(), view->rightArrowInactiveImage());
    EXPECT_EQ(view->rightArrow()->image(), view->rightArrowInactiveImage());
    view->setLeftArrowState(true);
    EXPECT_TRUE(view->leftArrowState());
    EXPECT_EQ(view->leftArrow()->image(), view->rightArrowActiveImage());
    EXPECT_EQ(view->rightArrow()->image(), view->rightArrowInactiveImage());
    // The right arrow is switched on before the left one goes off, so the final checks show that
    // the two states do not follow each other.
    view->setRightArrowState(true);
    view->setLeftArrowState(false);
    EXPECT_EQ(view->rightArrow()->image(), view->rightArrowActiveImage());
    EXPECT_EQ(view->leftArrow()->image(), view->rightArrowInactiveImage());
    // The left arrow is the right picture turned half round; the right one is not turned.
    pf::Point tip = view->leftArrow()->layer()->transform().applyToPoint({1, 0});
    // A half turn takes (1, 0) to (-1, 0), but the sine of pi in floating point is a tiny non-zero
    // number, hence the tolerance.
    EXPECT_NEAR(tip.x, -1, 1e-9);
    EXPECT_NEAR(tip.y, 0, 1e-9);
    EXPECT_TRUE(view->rightArrow()->layer()->transform().isIdentity());
}

TEST_F(KRXRadioNPTrackInfoViewTest, FittingWidthKeepsTheTextAreaBetweenItsNarrowestAndWidest) {
    auto view = shown({0, 0, 1200, 120});
    // Despite its name this sum also holds the two gaps of 65, so it is everything in the width
    // that is not text.
    double arrows = view->leftArrow()->image()->pixelBounds().size.width +
                    view->rightArrow()->image()->pixelBounds().size.width + 2 * width1080(65);
    struct Case { std::string title; double textArea; };
    // The two titles push against the limits from both sides: two letters are far narrower than
    // 416 and have to be widened to it, and 400 wide letters are held at 856.
    const Case cases[] = {
        {"Go", width1080(416)},
        {std::string(400, 'W'), width1080(856)},
    };
    for (const auto& c : cases) {
        view->setRadioTrack(track(c.title, "Nadia Row", "Quiet Harbour"));
        // The 4000 on offer is far more than the widest result, so the limit that shows is the
        // view's own. The offered height comes back unchanged.
        pf::Size size = view->sizeThatFits({4000, 120});
        // The floor is taken once, over text area and arrows together; rounding the parts
        // separately could give a different whole number.
        EXPECT_DOUBLE_EQ(size.width, std::floor(c.textArea + arrows)) << c.title.size();
        EXPECT_DOUBLE_EQ(size.height, 120);
    }
}

TEST_F(KRXRadioNPTrackInfoViewTest, LayoutPutsArrowsAtTheEndsAndTextBetweenThem) {
    // The view stands away from the board's origin, so a child frame computed in board coordinates
    // instead of the view's own would be off by 100 and 200.
    auto view = shown({100, 200, 1000, 120});
    view->setRadioTrack(track(std::string(400, 'W'), "Nadia Row", "Quiet Harbour"));
    ui().settle();
    pf::Size arrow = view->rightArrow()->image()->pixelBounds().size;
    double arrowY = std::floor((120 - arrow.height) / 2);
    // The left arrow's layer is turned, so its place is checked by bounds and center, which do not
    // depend on the transform. The right arrow is not turned, and its frame can be compared
    // directly.
    EXPECT_EQ(view->leftArrow()->bounds().size, arrow);
    EXPECT_EQ(view->leftArrow()->center(), pf::Point(arrow.width / 2, arrowY + arrow.height / 2));
    EXPECT_EQ(view->rightArrow()->frame(),
              pf::Rect(1000 - arrow.width, std::floor((120 - arrow.height) / 2), arrow.width, arrow.height));
    double text = textAreaOf(*view, 1000);
    double titleHeight = GXScaleHeightToScreen(36);
    // The text block is centred on a whole x: with a text area of 800.5 it would start at
    // floor(99.75) = 99. The title's frame ends at 120, the view's full height, while the
    // subtitle's starts at 0.
    EXPECT_EQ(view->titleControl()->frame(), pf::Rect(std::floor((1000 - text) / 2), 120 - titleHeight, text, titleHeight));
    pf::Rect subtitle = view->subTitleControl()->frame();
    EXPECT_EQ(subtitle.origin, pf::Point(std::floor((1000 - text) / 2), 0));
    EXPECT_DOUBLE_EQ(subtitle.size.width, text);
    EXPECT_GT(subtitle.size.height, 0);
    // A title wider than the area scrolls rather than being cut.
    EXPECT_TRUE(view->titleControl()->scrollingTextControl());
}

TEST(KRXRadioBadgeBackgroundImageControlTest, DrawsItsPictureStretchedOverTheRectangle) {
    std::vector<uint32_t> pixels(4 * 4, 0xFF20C040u);
    auto picture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(4, 4, pixels.data()), true);
    auto badge = pf::make<KRXRadioBadgeBackgroundImageControl>(picture);
    EXPECT_EQ(badge->image(), picture.get());
    auto context = pf::GraphicsContext::bitmapContext(40, 20);
    badge->drawRect({0, 0, 40, 20}, *context);
    auto drawn = context->makeImage();
    // Two opposite corners and the middle are enough to show that a 4 by 4 picture reached the
    // whole 40 by 20 rectangle.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {39, 19}, {20, 10}})
        EXPECT_EQ(drawn->pixelAt(x, y), 0xFF20C040u) << x << "," << y;
    // With caps the ends keep their width: a one-pixel edge stays one pixel, in both kinds of
    // context, where a plain stretch would widen it fivefold.
    std::vector<uint32_t> ended(8 * 4, 0xFF20C040u);
    // Paints the first and last column of a picture 8 pixels wide; for y = 1 these are the pixels
    // 8 and 15.
    for (int y = 0; y < 4; ++y) ended[y * 8] = ended[y * 8 + 7] = 0xFFFF0000u;
    auto endedPicture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(8, 4, ended.data()), true);
    auto capped = pf::make<KRXRadioBadgeBackgroundImageControl>(endedPicture);
    capped->setCapInsets({2, 4, 2, 4});
    for (bool yUp : {false, true}) {
        auto wide = pf::GraphicsContext::bitmapContext(40, 4, yUp);
        capped->drawRect({0, 0, 40, 4}, *wide);
        auto result = wide->makeImage();
        // Columns 2 and 37 are the telling ones. A plain stretch from 8 to 40 would spread the
        // edge colour over columns 0 to 4 and 35 to 39, so both would show it; with caps they
        // already have the fill colour.
        for (auto [x, colour] : std::vector<std::pair<int, uint32_t>>{{0, 0xFFFF0000u}, {2, 0xFF20C040u}, {20, 0xFF20C040u},
                                                                       {37, 0xFF20C040u}, {39, 0xFFFF0000u}})
            EXPECT_EQ(result->pixelAt(x, 1), colour) << x << (yUp ? " y up" : "");
    }
    // Without a picture nothing is drawn.
    auto empty = pf::make<KRXRadioBadgeBackgroundImageControl>(nullptr);
    // The bitmap starts out as zero, so a zero pixel afterwards means that drawing with a null
    // picture left it untouched.
    auto blank = pf::GraphicsContext::bitmapContext(8, 8);
    empty->drawRect({0, 0, 8, 8}, *blank);
    EXPECT_EQ(blank->makeImage()->pixelAt(4, 4), 0u);
}

}  // namespace
