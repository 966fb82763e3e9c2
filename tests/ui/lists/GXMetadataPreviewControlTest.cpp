/*
 * Checks the preview pane that shows an item's artwork with a metadata block, and its variant for
 * long descriptions. The tests put a pane on a screen, move the harness clock past the delay of
 * about two seconds, lay the pane out and compare frames, transforms and spoken text. Until the
 * block shows, the art stands alone and turned; afterwards it straightens and moves above the
 * block. The block is filled by a provider if the pane has one, otherwise by the asset's
 * populator. Frames have their origin at the foot, so a larger y is higher up.
 */
#include "ui/lists/GXMetadataPreviewControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "tests/ui/lists/MetadataTestSupport.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"

#include <gtest/gtest.h>

#include <cmath>

using vtest::DownloadingAsset;
using vtest::FactAsset;

namespace {

// A provider that fills whatever metadata control it is handed and counts the calls.
class FillingProvider final : public pf::Object, public GXMetadataProvider {
public:
    int32_t dataCount() const override { return 0; }
    pf::Value dataAtIndex(int32_t) const override { return {}; }
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override { return nullptr; }
    void populateMetadataForControl(GXControl* control) override {
        // Counted before the casts, so a call with some other kind of control would show in the
        // number too.
        ++fills;
        // The two titles differ so that a test can tell which kind of control the pane handed
        // over.
        if (auto* block = dynamic_cast<GXMetadataControl*>(control)) block->setTitle("From the provider");
        if (auto* layout = dynamic_cast<GXMetadataLongDescriptionControl*>(control)) layout->setTitle("Long");
    }
    int fills = 0;
};

// Where a part stands, from its bounds and centre (its frame is skewed by its turn or flip).
pf::Rect placed(const GXControl& part) {
    // Half the size is taken off the centre: a 130 by 130 part centred at (300, 283) stands at
    // (235, 218).
    pf::Size size = part.bounds().size;
    return {part.center().x - size.width / 2, part.center().y - size.height / 2, size.width, size.height};
}

// Artwork of one picture at every size.
pf::IRef<GXImageProxy> artOf(int width, int height) {
    auto proxy = pf::make<vtest::TestProxy>();
    // Runs through 0, 1, 2, 4 and so on up to 64. The step from 0 to 1 is written out because
    // doubling 0 would never end.
    for (GXImageSize size = 0; size <= 64; size = size ? size * 2 : 1) proxy->ids[size] = "art";
    proxy->images["art"] = vtest::solidImage(width, height);
    return vtest::asProxy(proxy);
}

// The usual subject: a square picture, a title and 90 minutes, which gives the pane a single
// duration row.
pf::Ref<FactAsset> squareArtMovie() {
    auto asset = pf::make<FactAsset>(GXMediaType::movie());
    asset->name = "Night Ferry";
    asset->seconds = 5400;
    asset->art = artOf(300, 300);
    return asset;
}

class GXMetadataPreviewTest : public vtest::UIHarnessTest {
protected:
    // Puts the pane on a screen of its own, so that it is active.
    void show(const pf::Ref<GXControl>& pane, pf::Rect frame) {
        auto view = GXControl::control();
        view->setFrame({0, 0, 1280, 720});
        pane->setFrame(frame);
        view->addSubview(pane);
        // Held in a member, so the screen outlives this call; a later show in the same test
        // replaces it.
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    pf::Ref<GXViewController> screen;
};

}  // namespace

TEST_F(GXMetadataPreviewTest, ArtFramesFollowTheImageShapeAndTheBlock) {
    ui();
    // A wide image is limited by the width: 399 is 0.665 of 600, and 199.5 keeps the 2:1 shape.
    // Centring gives 100.5 and 100.25, and the expected corner drops the fractions.
    EXPECT_EQ(GXMetadataPreviewControl::_frameForArtInBounds({400, 200}, {600, 400}), pf::Rect(100, 100, 399, 199.5));
    // A tall image is limited by the height instead: 266 is 0.665 of 400.
    EXPECT_EQ(GXMetadataPreviewControl::_frameForArtInBounds({200, 400}, {600, 400}).size.height, 266);
    // An image or bounds with a zero side gives an empty frame.
    EXPECT_EQ(GXMetadataPreviewControl::_frameForArtInBounds({0, 400}, {600, 400}), pf::Rect());
    EXPECT_EQ(GXMetadataPreviewControl::_frameForArtInBounds({200, 400}, {600, 0}), pf::Rect());

    const pf::Rect block = GXMetadataPreviewControl::_metadataFrameForBounds({600, 400});
    // Margins of 72 on both sides leave 600 - 144 = 456. The block's top is at 40 + 170 = 210.
    EXPECT_EQ(block, pf::Rect(72, 40, 456, 170));
    const pf::Rect art = GXMetadataPreviewControl::_frameForArtWithMetadataFrameInBounds(1, block, {600, 400}, std::nullopt);
    // The art's foot at 218 is 8 above the block, and its centre, 235 + 65 = 300, is that of the
    // pane.
    EXPECT_EQ(art, pf::Rect(235, 218, 130, 130));
    EXPECT_EQ(GXMetadataPreviewControl::_frameForArtWithMetadataFrameInBounds(0, block, {600, 400}, std::nullopt), pf::Rect());

    // A badge reaching 10 above the art's foot: 58 less height, the foot 29 higher, same centre.
    pf::Rect badge(400, 180, 40, 48);
    pf::Rect shrunk = GXMetadataPreviewControl::_frameForArtWithMetadataFrameInBounds(1, block, {600, 400}, badge);
    // The badge tops out at 180 + 48 = 228, 10 above the foot at 218. The art keeps its middle:
    // 247 + 36 is 283, as 218 + 65 was.
    EXPECT_EQ(shrunk.size.height, 130 - 58);
    EXPECT_EQ(shrunk.origin.y, 218 + 29);
    EXPECT_EQ(shrunk.midX(), art.midX());
    // A badge also reaching into the art's right side shrinks it sideways too.
    badge = pf::Rect(355, 180, 40, 48);
    shrunk = GXMetadataPreviewControl::_frameForArtWithMetadataFrameInBounds(1, block, {600, 400}, badge);
    EXPECT_LT(shrunk.maxX(), 355);
}

TEST_F(GXMetadataPreviewTest, TheArtTurnsAloneThenStraightensAboveTheBlock) {
    ui();
    auto pane = pf::make<GXMetadataPreviewControl>();
    // Without this call the block would show at once and there would be no turned art to look at.
    pane->setShowsMetadataImmediately(false);
    pane->setAsset(squareArtMovie());
    show(pane, {0, 0, 600, 400});
    pane->layoutSubcontrols();
    GXCoverArtImageLayer* art = pane->coverArtLayer();
    ASSERT_NE(art->image(), nullptr);
    EXPECT_FALSE(pane->showingMetadata());
    EXPECT_TRUE(pane->metadataTimerPending());
    const pf::Transform3D turned = pf::Transform3D::makeRotation(GXMetadataPreviewControl::kArtTurn, 0, 1, 0);
    EXPECT_EQ(art->layer()->transform(), turned);
    // The inset is 18 here. The art is framed in the remaining 582 by 400 and then shifted right
    // by 18, so it stands to the right of the pane's middle.
    const double inset = std::ceil(600 * 0.03);
    pf::Rect alone = GXMetadataPreviewControl::_frameForArtInBounds({300, 300}, {600 - inset, 400});
    alone.origin.x += inset;
    EXPECT_NEAR(placed(*art).origin.x, alone.origin.x, 1e-9);
    EXPECT_NEAR(placed(*art).origin.y, alone.origin.y, 1e-9);
    EXPECT_EQ(art->bounds().size, alone.size);
    // This entry of the matrix gives the wrapper's sublayers perspective, so the turned art gains
    // depth instead of just looking narrower.
    EXPECT_EQ(pane->coverArtWrapper()->layer()->sublayerTransform().m34, -1.0 / 1000);

    // The two steps, 1.9 and then 2.1 seconds in all, bracket the moment at which the block
    // appears.
    ui().advance(1.9);
    EXPECT_FALSE(pane->showingMetadata());
    ui().advance(0.2);
    EXPECT_TRUE(pane->showingMetadata());
    pane->layoutSubcontrols();
    EXPECT_EQ(pane->metadataControl()->titleLayer()->text(), "Night Ferry");
    EXPECT_EQ(art->layer()->transform(), pf::Transform3D::identity());
    EXPECT_LT(placed(*art).maxY(), 400);
    // The art must clear the block's foot, and the line before keeps it below the pane's top.
    EXPECT_GT(placed(*art).minY(), pane->metadataControl()->frame().minY());
    EXPECT_EQ(pane->accessibilityLabel(), pane->metadataControl()->accessibilityLabel());
}

TEST_F(GXMetadataPreviewTest, LeavingTheScreenBeforeTheDelayCancelsTheBlock) {
    ui();
    auto pane = pf::make<GXMetadataPreviewControl>();
    pane->setShowsMetadataImmediately(false);
    pane->setAsset(squareArtMovie());
    show(pane, {0, 0, 600, 400});
    ui().advance(1.0);
    pane->removeFromSuperview();
    // Lets the removal take effect before the pane is asked whether it is active.
    ui().runUntilIdle();
    EXPECT_FALSE(pane->active());
    EXPECT_FALSE(pane->metadataTimerPending());
    // Goes to 4 seconds in all, well past the delay, to show that the timer is really gone and not
    // just reported so.
    ui().advance(3.0);
    EXPECT_FALSE(pane->showingMetadata());
}

TEST_F(GXMetadataPreviewTest, ShownAtOnceTheFirstLayoutDoesNotAnimateFromNothing) {
    ui();
    auto pane = pf::make<GXMetadataPreviewControl>();
    pane->setAsset(squareArtMovie());
    show(pane, {0, 0, 600, 400});
    ASSERT_TRUE(pane->showingMetadata());
    pane->layoutSubcontrols();
    // An animation under either key would make the art grow or fly in from an empty frame.
    EXPECT_EQ(pane->coverArtLayer()->layer()->animationForKey("position"), nullptr);
    EXPECT_EQ(pane->coverArtLayer()->layer()->animationForKey("bounds"), nullptr);
    // Guards the two checks above, which would also pass if the art had never been placed.
    EXPECT_NE(placed(*pane->coverArtLayer()).size, pf::Size());
}

TEST_F(GXMetadataPreviewTest, ArtArrivingAfterTheBlockTakesItsPlaceWithoutAnimating) {
    ui();
    auto film = squareArtMovie();
    // Without art the block comes up first, and the art layer keeps a zero size until a picture is
    // given to the pane.
    film->art = nullptr;
    auto pane = pf::make<GXMetadataPreviewControl>();
    pane->setShowsMetadataImmediately(false);
    pane->setAsset(film);
    show(pane, {0, 0, 600, 400});
    ui().advance(2.1);
    ASSERT_TRUE(pane->showingMetadata());
    pane->layoutSubcontrols();
    EXPECT_EQ(pane->coverArtLayer()->bounds().size, pf::Size());
    pane->setImageProxy(artOf(300, 300));
    ASSERT_NE(pane->coverArtLayer()->image(), nullptr);
    pane->layoutSubcontrols();
    EXPECT_GT(pane->coverArtLayer()->bounds().size.width, 0);
    EXPECT_EQ(pane->coverArtLayer()->layer()->animationForKey("position"), nullptr);
    EXPECT_EQ(pane->coverArtLayer()->layer()->animationForKey("bounds"), nullptr);
}

TEST_F(GXMetadataPreviewTest, AProviderFillsTheBlockInPlaceOfThePopulator) {
    ui();
    auto provider = pf::make<FillingProvider>();
    auto pane = pf::make<GXMetadataPreviewControl>();
    pane->setAsset(squareArtMovie());
    pane->setMetadataProvider(provider);
    show(pane, {0, 0, 600, 400});
    // Showing the pane fills the block exactly once.
    EXPECT_EQ(provider->fills, 1);
    EXPECT_EQ(pane->metadataControl()->titleLayer()->text(), "From the provider");
    // Neither provider nor populator: the pane still shows, with an empty block.
    auto bare = pf::make<GXMetadataPreviewControl>();
    // A plain control has no populator, as it is no media item.
    bare->setAsset(GXControl::control());
    show(bare, {0, 0, 600, 400});
    EXPECT_TRUE(bare->showingMetadata());
    EXPECT_EQ(placed(*bare->coverArtLayer()).size, pf::Size());
}

TEST_F(GXMetadataPreviewTest, ACompletedDownloadRefreshesTheRows) {
    ui();
    // Has to be there before the pane fills its rows, or the download row would be missing from
    // the first check.
    vtest::DownloadStrings manager;
    auto asset = pf::make<DownloadingAsset>(GXMediaType::movie());
    asset->name = "Night Ferry";
    asset->seconds = 5400;
    auto pane = pf::make<GXMetadataPreviewControl>();
    pane->setAsset(asset);
    show(pane, {0, 0, 600, 400});
    pane->layoutSubcontrols();
    EXPECT_NE(pane->metadataControl()->accessibilityLabel().find("Downloading 40%"), std::string::npos)
        << pane->metadataControl()->accessibilityLabel();
    asset->state = kGXDownloadStateComplete;
    // Setting the field tells nobody, so the test posts the notification itself, with the asset as
    // its object, and the pane refreshes its rows.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXDownloadStateModifiedNotification, asset.get());
    pane->layoutSubcontrols();
    EXPECT_EQ(pane->metadataControl()->accessibilityLabel().find("Downloading 40%"), std::string::npos);
}

TEST_F(GXMetadataPreviewTest, TheLongDescriptionPaneHangsTheArtInItsBoxAboveTheReflection) {
    ui();
    auto provider = pf::make<FillingProvider>();
    auto pane = pf::make<GXMetadataLongDescriptionPreviewControl>();
    pane->setAsset(squareArtMovie());
    pane->setMetadataProvider(provider);
    show(pane, {0, 0, 600, 500});
    EXPECT_FALSE(pane->showingMetadata()) << "a long description waits 2.0 s by default";
    ui().advance(2.1);
    EXPECT_TRUE(pane->showingMetadata());
    EXPECT_EQ(pane->metadataControl()->titleLayer()->text(), "Long");
    pane->layoutSubcontrols();
    // The box's top, 122 + 326 = 448, meets the top of the block below, 36 + 412, and its left
    // edge is 5 inside the block's.
    EXPECT_EQ(placed(*pane->coverArtLayer()), pf::Rect(69, 122, 326, 326));
    EXPECT_EQ(pane->metadataControl()->frame(), pf::Rect(64, 36, 502, 412));
    EXPECT_EQ(pane->metadataControl()->artworkSize(), pf::Size(326, 326));
    const pf::Rect reflection = placed(*pane->reflectionLayer());
    EXPECT_EQ(reflection.origin.x, 69);
    // The reflection ends at 72.1 + 48.9 = 121, one below the art's foot at 122; its height is
    // 0.15 of 326.
    EXPECT_NEAR(reflection.origin.y, 72.1, 1e-9);
    EXPECT_NEAR(reflection.size.height, 48.9, 1e-9);
    EXPECT_EQ(pane->coverArtLayer()->layer()->transform(), pf::Transform3D::identity());

    // Without margins the block fills the pane and the art's 5 of side offset goes too.
    pane->setShouldAddMarginsToBounds(false);
    pane->layoutSubcontrols();
    EXPECT_EQ(placed(*pane->coverArtLayer()).origin.x, 0);
    EXPECT_EQ(pane->metadataControl()->frame(), pf::Rect(0, 0, 600, 500));

    // A 2:1 image hangs centred in its box, or on the box's foot when bottom-aligned.
    auto wide = squareArtMovie();
    wide->art = artOf(400, 200);
    pane->setAsset(wide);
    pane->layoutSubcontrols();
    // The box's foot is at 500 - 326 = 174. The picture is 163 high, which leaves 163 free; half
    // of that, cut to 81, lies below it.
    EXPECT_EQ(placed(*pane->coverArtLayer()), pf::Rect(0, 500 - 326 + 81, 326, 163));
    pane->setShouldBottomAlignArtwork(true);
    pane->layoutSubcontrols();
    EXPECT_EQ(placed(*pane->coverArtLayer()).origin.y, 500 - 326);
}

TEST_F(GXMetadataPreviewTest, TheLongDescriptionPaneSpeaksThePopulatorsRows) {
    ui();
    auto pane = pf::make<GXMetadataLongDescriptionPreviewControl>();
    // With no asset set, the pane speaks what its control shows.
    pane->metadataControl()->setTitle("Shown");
    EXPECT_EQ(pane->accessibilityLabel(), "Shown");
    pane->setAsset(squareArtMovie());
    // The asset's rows now take over from the title, without the pane being shown or laid out.
    EXPECT_EQ(pane->accessibilityLabel(), "MetadataDuration: 90 DurationMinutes");
    pane->setAsset(pf::make<FactAsset>(GXMediaType::photo()));
    // A photo has no populator. The pane then says nothing and doesn't go back to "Shown".
    EXPECT_EQ(pane->accessibilityLabel(), "");
}
