/*
 * Writes a PNG of two carousels on one screen, one stopped in the middle of a move and one in
 * editing mode, at 720 and 1080 lines. Both rows take their items from a single data source, while
 * a UI delegate for each row sets the geometry and the duration of a move. The test first settles
 * the screen, then brings the editing row to rest, and starts the move last, so that little time
 * passes between the press and the shot. The picture is not compared; the expectations cover the
 * lifted item and the unfinished operation.
 */
#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewDelegate.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Numbered tiles in a rainbow of colours.
class Tiles final : public pf::Object, public KRXCarouselViewDataSource, public KRXCarouselViewDelegate {
public:
    explicit Tiles(uint32_t count) : _count(count) {}
    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return _count; }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) override {
        auto tile = GXControl::control();
        // For nine tiles this runs from 0 to 8/9, so red rises from 0.3 to about 0.83 while blue
        // falls from 0.9 to about 0.37. A count of zero makes no tile and so never divides.
        double hue = double(index) / _count;
        tile->setBackgroundColor(PFColor::colorWithRGBA(0.3 + 0.6 * hue, 0.4, 0.9 - 0.6 * hue, 1));
        auto label = GXTextControl::textControl();
        label->setTextWithAttributes(std::to_string(index + 1), GXTextAttributesForFontStyle(40, 0, nullptr, 2, 3));
        label->setFrame({0, 0, 160, 60});
        tile->addSubview(label);
        return tile;
    }
    bool movesItems() const override { return true; }
    // Agrees to a move without reordering anything, which is enough here because the test lifts an
    // item but does not move it.
    bool carouselViewMoveItemAtIndexToIndex(KRXCarouselView&, uint32_t, uint32_t) override { return true; }
    std::optional<bool> carouselViewCanEditItemAtIndex(KRXCarouselView&, int32_t) override { return true; }

private:
    uint32_t _count;
};

// Five positions across the row, the middle one selected and larger; a lifted item (one that
// avoids the cursor) is outlined.
class Row final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    explicit Row(double duration) : _duration(duration) {}
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {
        return {5, {2, 1}, _duration};
    }
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext&) override {
        // At a width of 1280 a position is 256 wide: the middle item becomes about 230 square and
        // the others about 179, centred in their positions.
        double unit = carousel.bounds().size.width / 5;
        double size = position == 2 ? unit * 0.9 : unit * 0.7;
        // Has to be read before the new centre is set, because the slide starts from the old place
        // while the item itself already stands at the new one.
        double oldX = item.center().x;
        item.setBounds({0, 0, size, size});
        item.setCenter({unit * (position + 0.5), carousel.bounds().size.height / 2});
        item.setBorderWidth(item.avoidsCursor() ? 6 : 0);
        item.setBorderColor(PFColor::colorWithRGBA(1, 1, 1, 1));
        auto slide = PFBasicAnimation::animationWithKeyPath("position.x");
        slide->setFromValue(oldX);
        return slide;
    }

private:
    double _duration;
};

class CarouselGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

// What a person looks at before merging: a cycling row caught mid-move (above) and an editing
// row whose moved item is lifted (below), at both screen sizes.
TEST_P(CarouselGallery, CyclingRowMidMoveAndEditingRow) {
    const int lines = GetParam();
    const int width = lines == 720 ? 1280 : 1920;
    // The size is chosen before the first ui() call, and that call comes before the controls are
    // made, so that they are built for this screen.
    useSize(width, lines);
    ui();
    auto view = GXControl::control();
    view->setFrame({0, 0, double(width), double(lines)});
    view->setBackgroundColor(PFColor::colorWithRGBA(0.08, 0.08, 0.1, 1));
    auto tiles = pf::make<Tiles>(9);
    // A one-second move is still under way when the shot is taken at 0.4 s. The editing row gets
    // no duration because it is to be shown at rest.
    auto moving = pf::make<Row>(1.0);
    auto still = pf::make<Row>(0);

    auto cycling = pf::make<KRXCarouselView>();
    // Advancing by itself would change the selection while the test lets time pass, and the
    // picture would depend on that timing.
    cycling->setAutoAnimates(false);
    cycling->setFrame({0, lines * 0.52, double(width), lines * 0.4});
    auto editing = pf::make<KRXCarouselView>();
    editing->setAutoAnimates(false);
    editing->setCyclesItems(false);
    editing->setFrame({0, lines * 0.06, double(width), lines * 0.4});
    for (auto& [carousel, row] : {std::pair{cycling, moving}, std::pair{editing, still}}) {
        carousel->setDataSource(tiles);
        carousel->setDelegate(tiles);
        carousel->setUIDelegate(row);
        view->addSubview(carousel);
    }
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();

    // Index 3 is the tile labelled 4. It takes the middle position, with the tiles labelled 2 to 6
    // in view, and is the one lifted by beginEditing().
    editing->setSelectedIndex(3);
    ui().runUntilIdle();
    ASSERT_TRUE(editing->beginEditing());
    ui().runUntilIdle();
    EXPECT_TRUE(editing->selectedItem()->avoidsCursor());

    // Sent straight to the carousel, so the press does not depend on which of the two rows has the
    // focus.
    ASSERT_TRUE(cycling->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteLeftButton, 1)));
    ui().advance(0.4);
    ASSERT_TRUE(cycling->_uiOpContext());
    EXPECT_FALSE(cycling->_uiOpContext()->completed());  // still on its way

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    EXPECT_TRUE(ui().writeScreenshot("test-artifacts/carousel-" + std::to_string(lines) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Carousel, CarouselGallery, testing::Values(720, 1080));
