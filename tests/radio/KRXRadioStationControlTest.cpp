/*
 * Drives station tiles inside a UI harness: their measurements per style, the lean of stacked
 * pictures, artwork loading and release, and impression measuring for sponsored stations. Artwork
 * comes from a local server and arrives asynchronously, so tests that need it pump both the main
 * loop and the UI. Tiles shown through the fixture share one full-window board, and settling the
 * UI after each change lets the tile react before it is checked. Measuring is observed both
 * through the tile's own flag and through captured log lines.
 */
#include "radio/screens/KRXRadioStationControl.h"

#include "media/images/GXImageManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "platform/store/QVStoreConfiguration.h"
#include "radio/screens/KRXStackItemControl.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Style = KRXStackAttributes;

// Sizes from the control are normalised; converting them lets the tests state expectations in
// pixels of the current window.
pf::Size screenSize(pf::Size normalised) { return KRXNormToSize(normalised); }

class KRXRadioStationControlTest : public vtest::UIHarnessTest {
protected:
    // The size is chosen before the first call to ui(), so a test can still pick another one.
    // Image managers are reset here and again in TearDown so that no picture cached by one test
    // serves the next.
    void SetUp() override {
        useSize(1920, 1080);
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();
        art.serve("/square.png", vtest::markedPNG(600, 600));
    }
    // Order matters: image processing is drained first so no work is still running, then the tiles
    // are dropped and the UI runs idle to handle their removal. Only then are the image managers
    // and the bag URL reset, and the base class is torn down last.
    void TearDown() override {
        KRXRadioStationImageLoader::processingQueue()->waitUntilAllOperationsAreFinished();
        // Null in tests that never call show(), and in the one that lets go of its board early.
        if (board) board->setControls({});
        ui().runUntilIdle();
        GXImageManager::_resetSharedManagersForTesting();
        QVStoreConfiguration::setBagURL(pf::URL());
        vtest::UIHarnessTest::TearDown();
    }
    // A screen of the full window holding `tile` at `frame`.
    void show(const pf::Ref<KRXRadioStationControl>& tile, const pf::Rect& frame) {
        // Built on first use only, so a second tile in the same test joins the first on one screen
        // instead of covering it with another.
        if (!board) {
            board = pf::make<GXControl>();
            board->setFrame({0, 0, 1920, 1080});
            auto screen = pf::make<GXViewController>();
            screen->setView(board);
            ui().pushController(screen);
        }
        tile->setFrame(frame);
        board->addSubview(tile);
        ui().settle();
    }
    // The name is written last and replaces any name in the fields, so label and log checks can
    // rely on "Morning Jazz".
    pf::Ref<KRXRadioStationControl> tile(uint32_t style, pf::Value fields = pf::Value::dictionary()) {
        fields.setObjectForKey("Morning Jazz", kKRXDataPropertyName);
        return pf::make<KRXRadioStationControl>(radiotest::stationWithArtwork(art.url("/square.png"), fields), style);
    }

    vtest::ArtServer art;
    pf::Ref<GXControl> board;
};

TEST_F(KRXRadioStationControlTest, StylesHaveTheirHeightsArtworkAndStackSizes) {
    // Starts the UI first, since the conversions below depend on the window size.
    ui();
    struct Case { uint32_t style; double height; double artwork; };
    const Case cases[] = {{0, 383, 268}, {1, 342, 224}, {2, 522, 384}, {3, 383, 268}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(KRXNormToHeight(KRXRadioStationControl::heightForStyle(c.style)), c.height) << c.style;
        pf::Size artwork = screenSize(KRXRadioStationControl::imageSizeForStyle(c.style));
        EXPECT_NEAR(artwork.width, c.artwork, 1e-9);
        EXPECT_NEAR(artwork.height, c.artwork, 1e-9);
    }
    // Style 4 lies beyond the known ones and gives zero sizes instead of failing.
    EXPECT_EQ(KRXRadioStationControl::imageSizeForStyle(4), pf::Size{});
    EXPECT_EQ(KRXRadioStationControl::heightForStyle(4), 0);
    // Style 3 has no stack, so callers must check the result before using it.
    EXPECT_FALSE(KRXRadioStationControl::stackAttributesForStyle(3));

    struct Item { uint32_t style; double index; double width; double height; };
    // Items shrink with their index. Style 0 loses 10 pixels a step both ways: 268 - 3 * 10 = 238.
    // Style 1 loses 10 in width but 6 in height: 224 - 30 = 194 by 224 - 18 = 206.
    const Item items[] = {{0, 1, 258, 258}, {0, 2, 248, 248}, {0, 3, 238, 238}, {1, 1, 214, 218}, {1, 3, 194, 206}};
    for (const auto& item : items) {
        pf::Size size = screenSize(KRXRadioStationControl::stackAttributesForStyle(item.style)->sizeOfItemAtIndex(item.index));
        EXPECT_NEAR(size.width, item.width, 1e-9) << item.style << "/" << item.index;
        EXPECT_NEAR(size.height, item.height, 1e-9) << item.style << "/" << item.index;
    }
}

TEST_F(KRXRadioStationControlTest, SizesFollowTheScreenAt720) {
    useSize(1280, 720);
    ui();
    // 720 / 1080 is 2/3, so the height of 522 becomes 348.
    EXPECT_NEAR(KRXNormToHeight(KRXRadioStationControl::heightForStyle(2)), 348, 1e-9);
    EXPECT_NEAR(screenSize(KRXRadioStationControl::imageSizeForStyle(0)).width, 268.0 * 2 / 3, 1e-9);
    EXPECT_NEAR(screenSize(KRXRadioStationControl::stackAttributesForStyle(0)->sizeOfItemAtIndex(3)).height, 238.0 * 2 / 3, 1e-9);
}

TEST_F(KRXRadioStationControlTest, StackItemsLeanTowardsTheVanishingPoint) {
    ui();
    // Declared before the tiles, which receive it as a raw pointer, so it is destroyed after them.
    auto target = pf::make<GXControl>();
    target->setFrame({0, 0, 1920, 1080});
    auto personal = tile(Style::kStylePersonal);
    auto shelf = tile(Style::kStyleTopShelf);
    for (const auto& t : {personal, shelf}) {
        t->setPerspectiveTargetView(target.get());
        t->setVanishingPoint({960, 1570});
    }
    // Holds references to the two named tiles, which therefore must outlive the table; this also
    // lets the loop tell them apart by identity.
    struct Case { const pf::Ref<KRXRadioStationControl>& tile; double index; pf::Point center; double x; double y; };
    // The first centre is 960 - 480 = 480 left of the vanishing point and 1570 - 540 = 1030 above
    // it. The personal offsets grow linearly with the index (3 * 8.5 = 25.5), change sign for a
    // negative one, and x drops to 0 on the point's vertical line while y stays.
    const Case cases[] = {
        {personal, 1, {480, 540}, 8.5, 11.1529},
        {personal, 3, {480, 540}, 25.5, 33.4586},
        {personal, 1, {960, 540}, 0, 11.1529},
        {personal, -1, {480, 540}, -8.5, -11.1529},
        {shelf, 1, {480, 540}, 9.96875, 0},
        {shelf, 1, {960, 540}, 0, 0},
    };
    for (const auto& c : cases) {
        pf::Point offset = c.tile->relativeOffsetOfItemAtIndexWithCenter(c.index, c.center);
        EXPECT_NEAR(offset.x, c.x, 1e-4) << c.tile->style() << " item " << c.index << " at " << c.center.x;
        // The vertical offset is compared for the personal tile only.
        if (c.tile == personal) {
            EXPECT_NEAR(offset.y, c.y, 1e-4) << "item " << c.index;
        }
    }
    // Off the vanishing point's line by a pixel, the shelf's stacks already lean by their share.
    double nudged = shelf->relativeOffsetOfItemAtIndexWithCenter(1, {959, 540}).x;
    // The bound is 0.11875 * 55 = 6.53125 pixels, although exact alignment gives 0: the horizontal
    // lean jumps at the line instead of growing from nothing.
    EXPECT_GE(nudged, 0.11875 * 55 - 1e-3);
    double mirrored = shelf->relativeOffsetOfItemAtIndexWithCenter(1, {961, 540}).x;
    // On the other side of the line the same minimum applies with the opposite sign.
    EXPECT_LE(mirrored, -0.11875 * 55 + 1e-3);
}

TEST_F(KRXRadioStationControlTest, ArtworkFillsTheStackAndADeactivatedTileKeepsOnlyItsTexts) {
    // The subscriber count and the shared flag are supplied so that the tile has a followers text
    // to check.
    auto personal = tile(Style::kStylePersonal,
                         pf::Value::dictionary({{kKRXDataPropertyStationSubscriberCount, 12},
                                                {kKRXDataPropertyStationIsShared, true}}));
    show(personal, {300, 300, 258, 383});
    // Loading finishes on the main loop and layout in the UI, so each round drives both. The
    // assertion also protects the indexing of three items below.
    ASSERT_TRUE(radiotest::spinMainLoop([&] {
        ui().runUntilIdle();
        return personal->stackItems().size() == 3;
    }));
    ASSERT_TRUE(personal->primaryStationImageView()->image());
    // The served picture is 600 pixels wide; the tile holds it already reduced to the style's 268.
    EXPECT_EQ(personal->primaryStationImageView()->image()->pixelBounds().size.width, 268);
    // Items lie behind the front picture, the last one furthest back, each smaller.
    const auto& items = personal->stackItems();
    // Subview 0 is the one furthest back, so the subviews run in the reverse order of
    // stackItems().
    EXPECT_EQ(personal->subviews()[0], items[2]);
    EXPECT_EQ(personal->subviews()[1], items[1]);
    EXPECT_EQ(personal->subviews()[2], items[0]);
    EXPECT_NEAR(items[0]->bounds().size.width, 258, 1e-9);
    EXPECT_NEAR(items[2]->bounds().size.width, 238, 1e-9);
    ASSERT_TRUE(personal->followersTextView());
    ASSERT_TRUE(personal->stationNameView());
    EXPECT_GT(personal->stationNameView()->frame().minY(), personal->followersTextView()->frame().minY());
    // The label is searched piece by piece, so its wording may change as long as the name, the
    // pause mark and the followers text all remain.
    std::string label = personal->accessibilityLabel();
    EXPECT_NE(label.find("Morning Jazz"), std::string::npos) << label;
    EXPECT_NE(label.find("\\pause=100\\"), std::string::npos) << label;
    EXPECT_NE(label.find(personal->followersTextView()->accessibilityLabel()), std::string::npos) << label;

    // Fewer pictures remove the surplus items; more add them behind.
    auto primary = pf::Ref<KRXImage>(personal->primaryStationImageView()->image());
    std::vector<pf::Ref<KRXImage>> one = {primary};
    // Calls the loader's callback directly, which changes the number of stack pictures from 3 to 1
    // to 2 without another download.
    personal->stationImageLoaderDidLoadPrimaryImageStackImages(*personal->imageLoader(), primary, one);
    ASSERT_EQ(personal->stackItems().size(), 1u);
    EXPECT_EQ(personal->stackItems()[0], items[0]) << "the item in front is kept";
    personal->stationImageLoaderDidLoadPrimaryImageStackImages(*personal->imageLoader(), primary, {primary, primary});
    ASSERT_EQ(personal->stackItems().size(), 2u);
    // The added item has index 1 and is inserted at the very back, keeping the reversed order.
    EXPECT_EQ(personal->subviews()[0], personal->stackItems()[1]);

    // Leaving the view tree releases the stack and the picture, but the image view itself remains
    // and is merely empty.
    personal->removeFromSuperview();
    EXPECT_TRUE(personal->stackItems().empty());
    EXPECT_FALSE(personal->primaryStationImageView()->image());
    EXPECT_FALSE(personal->speakerView());
    EXPECT_TRUE(personal->stationNameView());
    EXPECT_TRUE(personal->followersTextView());
}

TEST_F(KRXRadioStationControlTest, ASponsoredTileMeasuresWhileWhollyOnScreen) {
    // Capture begins before the tile is shown, because the STARTED line is written as soon as it
    // is measured.
    ui().captureLog({"QUENBY-REPORTING"}, 5);
    auto sponsored = tile(Style::kStylePersonal, pf::Value::dictionary({{kKRXDataPropertyStationIsSponsored, true}}));
    show(sponsored, {300, 300, 258, 383});
    EXPECT_TRUE(sponsored->isMeasuringSponsoredImpression());
    // 1800 + 258 = 2058 goes past the 1920 wide window. The size is unchanged, so the tile has to
    // notice the move alone.
    sponsored->setFrame({1800, 300, 258, 383});  // half off the right edge, moved without a resize
    ui().settle();
    EXPECT_FALSE(sponsored->isMeasuringSponsoredImpression());
    std::vector<std::string> lines;
    for (const auto& line : ui().logLines())
        if (line.component == "QUENBY-REPORTING") lines.push_back(line.message);
    // Exactly two lines: settling again without a change of state must not log a repeat.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Admora-UI-Reporting] Morning Jazz STARTED.");
    EXPECT_EQ(lines[1], "[Admora-UI-Reporting] Morning Jazz STOPPED.");

    // A featured tile counts only on a flat shelf position.
    auto featured = tile(Style::kStyleFeatured, pf::Value::dictionary({{kKRXDataPropertyStationIsSponsored, true}}));
    show(featured, {600, 300, 224, 342});
    // The tile lies wholly inside the window here, so only the flat state can be holding measuring
    // back.
    EXPECT_FALSE(featured->isMeasuringSponsoredImpression());
    featured->setLayerFlatState(true);
    ui().settle();
    EXPECT_TRUE(featured->isMeasuringSponsoredImpression());
    featured->setLayerFlatState(false);
    ui().settle();
    EXPECT_FALSE(featured->isMeasuringSponsoredImpression());
}

TEST_F(KRXRadioStationControlTest, ASponsoredTileStopsMeasuringWhenCoveredAndWhenItsScreenGoes) {
    ui().captureLog({"QUENBY-REPORTING"}, 5);
    auto base = pf::make<GXViewController>();
    base->setView(GXControl::control());
    ui().pushController(base);  // the screen the tile's screen is popped back to
    auto sponsored = tile(Style::kStylePersonal, pf::Value::dictionary({{kKRXDataPropertyStationIsSponsored, true}}));
    // The board does not exist yet, so this pushes the tile's screen on top of the base one.
    show(sponsored, {300, 300, 258, 383});
    ASSERT_TRUE(sponsored->isMeasuringSponsoredImpression());
    auto above = pf::make<GXViewController>();
    auto cover = pf::make<GXControl>();
    // Fills the window, so the tile is hidden although its own frame has not changed.
    cover->setFrame({0, 0, 1920, 1080});
    above->setView(cover);
    ui().pushController(above);
    ui().settle();
    EXPECT_FALSE(sponsored->isMeasuringSponsoredImpression()) << "covered by another screen";
    ui().stack().popController();
    ui().settle();
    EXPECT_TRUE(sponsored->isMeasuringSponsoredImpression()) << "uncovered";
    // The first pop removed the cover; this one removes the tile's own screen and leaves the base.
    ui().stack().popController();
    ui().settle();
    EXPECT_FALSE(sponsored->isMeasuringSponsoredImpression()) << "its screen popped";
    std::vector<std::string> lines;
    for (const auto& line : ui().logLines())
        if (line.component == "QUENBY-REPORTING") lines.push_back(line.message);
    // Two full pairs: the cover ends the first, and the pop of the tile's screen ends the second.
    EXPECT_EQ(lines, (std::vector<std::string>{"[Admora-UI-Reporting] Morning Jazz STARTED.", "[Admora-UI-Reporting] Morning Jazz STOPPED.",
                                               "[Admora-UI-Reporting] Morning Jazz STARTED.", "[Admora-UI-Reporting] Morning Jazz STOPPED."}));
    // Lets go of the board now that its screen has been popped, so TearDown has no tiles to clear.
    board = nullptr;
}

TEST_F(KRXRadioStationControlTest, TheCreateTileShowsItsPictureAndTitle) {
    // This style takes no station, so the tile must cope with null throughout.
    auto create = pf::make<KRXRadioStationControl>(nullptr, Style::kStyleCreateStation);
    show(create, {300, 300, 258, 383});
    ASSERT_TRUE(create->addStationView());
    EXPECT_FALSE(create->primaryStationImageView());
    EXPECT_TRUE(create->stackItems().empty());
    ASSERT_TRUE(create->stationNameView());
    EXPECT_EQ(create->accessibilityLabel(), "RadioCreateStationTileTitle");
    // The picture is 268 wide in a tile of 258, so its size comes from the style and not from the
    // frame.
    EXPECT_NEAR(create->addStationView()->frame().size.width, 268, 1e-9);
}

}  // namespace
