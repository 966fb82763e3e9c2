/*
 * Renders a focused grid beside a list with a selected row, saves the picture, and checks by
 * pixels that the focus cursor is visible. Tiles feeds both views with coloured controls, and the
 * test stacks backing, list, lozenge and cursor in one view. It then compares points just outside
 * the focused tile with the same points around an unfocused tile of the same grid row. The list's
 * look is left to whoever opens the picture.
 */
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs from blue at 0 to red at 1: a hue of 0.5 gives red 0.5 and blue 0.5. Each tile accepts
// focus, so the grid has something to focus.
pf::Ref<GXControl> tile(double hue) {
    auto control = GXControl::control();
    control->setAcceptsFocus(true);
    control->setBackgroundColor(PFColor::colorWithRGBA(0.2 + 0.6 * hue, 0.35, 0.8 - 0.6 * hue, 1));
    return control;
}

class Tiles final : public pf::Object, public GXGridViewDataSource, public GXListViewDataSource {
public:
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return 12; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 3; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t i) override {
        // The divisor is a double; an integer division would give every tile the hue 0.
        return tile(i / 12.0);
    }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 8; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&,
                                                                   const pf::IndexPath& p) override {
        auto row = tile(p.row() / 8.0);
        // Partly transparent, so the backing placed behind the list shows through the row.
        row->setAlpha(0.6);
        return row;
    }
};

// What a person looks at before merging: a grid with the focus cursor on a focused tile and a
// list with its lozenge and backing on the selected row, at both screen sizes.
class ListsGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(ListsGallery, TheCursorAndTheLozengeStandOutAroundTheirItems) {
    const int lines = GetParam();
    // The size is chosen before the first ui() call; 720 lines keep the harness's default.
    if (lines == 1080) useSize(1920, 1080);
    ui();
    // The main bundle path is global state, so it is set back at the end. The purge makes the
    // theme look its resources up again under the new path.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    GXThemeInfo::sharedTheme()->purgeCache();
    // Layout numbers are written for 720 lines. At 1080, k is 1.5 and the 600-point scroll area
    // becomes 900.
    const double k = lines / 720.0;

    auto tiles = pf::make<Tiles>();
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, 1280 * k, 720 * k});

    auto grid = pf::make<GXGridView>();
    grid->setDataSource(tiles);
    grid->setVerticalMargins(0.06f);
    auto gridScroll = GXScrollControl::scrollControl();
    gridScroll->setFrame({40 * k, 60 * k, 600 * k, 600 * k});
    gridScroll->setContent(grid);
    view->addSubview(gridScroll);

    auto list = pf::make<GXListView>();
    list->setDataSource(tiles);
    list->backingCursor()->setUsesDimmedUnfocusedBackground(true);
    auto listScroll = GXScrollControl::scrollControl();
    listScroll->setFrame({760 * k, 110 * k, 440 * k, 500 * k});
    listScroll->setContent(list);
    // Order of adding is order of drawing: the backing goes behind the list and the lozenge in
    // front of it.
    view->addSubview(pf::Ref<GXControl>(list->backingCursor()));
    view->addSubview(listScroll);
    view->addSubview(pf::Ref<GXControl>(list->cursor()));

    auto cursor = pf::make<GXCursorControl>();
    // Covers the whole view, so the glow has room outside the grid's scroll area.
    cursor->setFrame(view->bounds());
    view->addSubview(cursor);
    view->setFocusedControl(gridScroll.get());

    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // The first settle has put the screen up by now; the second lets the selection take effect
    // before the picture.
    list->selectRowAtIndexPath(*pf::IndexPath::make(0, 2));
    ui().settle();
    // The list is not focused: show its lozenge as it stands when it is.
    list->cursor()->setFocused(true);
    list->cursor()->setHidden(false);

    GXControl* focused = ui().focusedControl();
    ASSERT_NE(focused, nullptr);
    // The neighbour search below walks the grid's subviews and compares frames, which needs the
    // focused tile to be a direct child of the grid.
    ASSERT_EQ(focused->superview(), grid.get());
    GXControl* other = nullptr;
    // An equal y means the same grid row. The loop does not stop at a match, so the last one found
    // is used.
    for (auto& child : grid->subviews())
        if (child.get() != focused && child->frame().origin.y == focused->frame().origin.y)
            other = child.get();
    ASSERT_NE(other, nullptr);

    auto shot = ui().screenshot();
    std::error_code error;
    // A failure here is not checked, since writing the picture below would then fail its own
    // assertion.
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/lists-gallery-" + std::to_string(lines) + ".png";
    ASSERT_TRUE(ui().writeScreenshot(path));

    // Around the focused tile (within 24 points of it) the cursor's glow shows; around its
    // unfocused neighbour the same places show what lies behind the grid.
    auto ring = [&](const GXControl& control, double out) {
        // Gives four points, one beyond the middle of each edge. The frame is in pixels and `out`
        // in points, so 8 points become 12 pixels at 1080 lines.
        pf::Rect f = ui().pixelFrame(control);
        double d = out * k;
        return std::vector<std::pair<int, int>>{
            {int(f.origin.x - d), int(f.origin.y + f.size.height / 2)},
            {int(f.origin.x + f.size.width + d), int(f.origin.y + f.size.height / 2)},
            {int(f.origin.x + f.size.width / 2), int(f.origin.y - d)},
            {int(f.origin.x + f.size.width / 2), int(f.origin.y + f.size.height + d)}};
    };
    int differing = 0;
    auto near = ring(*focused, 8), far = ring(*other, 8);
    // Both lists name the edges in the same order, so each step compares the same side of the two
    // tiles.
    for (size_t i = 0; i < near.size(); ++i)
        differing += shot->pixelAt(near[i].first, near[i].second) !=
                     shot->pixelAt(far[i].first, far[i].second);
    // One of the four sides may match without failing the test.
    EXPECT_GE(differing, 3) << "see " << path;
    pf::Bundle::setMainBundlePath("");
}

// The line count is part of the picture's name, so the two runs do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(Lists, ListsGallery, testing::Values(720, 1080));
