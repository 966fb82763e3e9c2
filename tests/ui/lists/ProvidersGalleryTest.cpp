/*
 * Builds a media page from two in-memory providers, lets it settle on the harness's screen, and
 * checks the list's geometry before saving a screenshot. One factory serves both the list and the
 * page: the page asks it for a preview and gets a scrolling grid, while other requesters get menu
 * rows. Selection is counted in data rows but scrolling in rows plus dividers, and the assertions
 * tie the two together. The resource path must be set and the theme cache purged before any
 * control is built.
 */
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/GXSelectionLozengeLayer.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vtest;

namespace {

// Maps hue to a blue-to-red ramp with fixed green: 0 gives (0.2, 0.35, 0.8) and 8/9 gives about
// (0.73, 0.35, 0.27), so neighbouring tiles can be told apart in the picture.
pf::Ref<GXControl> tile(double hue, double height) {
    auto control = GXControl::control();
    control->setAcceptsFocus(true);
    control->setBackgroundColor(PFColor::colorWithRGBA(0.2 + 0.6 * hue, 0.35, 0.8 - 0.6 * hue, 1));
    control->setFrame({0, 0, 10, height});
    return control;
}

// Tiles for a preview grid.
class Tiles final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        return tile(datum.intValue() / 9.0, 100);
    }
    // The height reported here is 150 although the tile's own frame is 100 high; the two numbers
    // are set independently.
    float heightForControlForData(const pf::Value&, GXControl*) override { return 150; }
};

// Menu rows for the list; for the page, a three-column grid of tiles as the preview.
class Catalogue final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    // The requester decides what is built. The page is recognised by its type and gets the grid
    // whatever the datum is; for anyone else the datum must be a string, since it becomes the
    // row's text.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl* requester) override {
        if (dynamic_cast<GXMediaListControl*>(requester)) return previewGrid();
        auto item = GXMenuItem::control();
        item->setText(datum.stringValue());
        return item;
    }
    float heightForControlForData(const pf::Value&, GXControl*) override {
        return GXThemeInfo::sharedTheme()->listRowHeight();
    }

private:
    // Makes a new provider and grid on each call. The member then holds the latest provider, so
    // the factory's own reference to an earlier one ends when the next preview is built.
    pf::Ref<GXControl> previewGrid() {
        std::vector<pf::Value> data;
        for (int i = 0; i < 9; ++i) data.push_back(i);
        tilesProvider = TestProvider::withData(data, pf::IRef<GXControlFactory>(pf::make<Tiles>()));
        auto grid = GXGridControl::gridControl();
        grid->setColumnCount(3);
        grid->setHorizontalGap(0.02f);
        grid->setVerticalGap(0.03f);
        grid->setVerticalMargins(0.08f);
        grid->setTopMargin(60);
        grid->setProvider(asProvider(tilesProvider));
        auto scroll = GXScrollControl::scrollControl();
        scroll->setContent(grid);
        return scroll;
    }
    pf::Ref<TestProvider> tilesProvider;
};

// The parameter is the screen height in lines, 720 or 1080.
class ProvidersGallery : public UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

// What a person looks at before merging: a media page whose list has labelled dividers and the
// lozenge on its selection, with a three-column grid as the preview, at both screen sizes.
TEST_P(ProvidersGallery, AMediaPageWithDividedListLozengeAndGridPreview) {
    const int lines = GetParam();
    // Only 1080 asks for a size; 720 runs at the size the harness starts with. The choice is made
    // before the first ui() call of the test.
    if (lines == 1080) useSize(1920, 1080);
    ui();
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    // Drops theme values cached before the bundle path changed, so that what is read from here on
    // comes from the built resources.
    GXThemeInfo::sharedTheme()->purgeCache();
    auto factory = pf::make<Catalogue>();
    auto movies = TestProvider::withData({"Arrival", "Brooklyn", "Casablanca"}, pf::IRef<GXControlFactory>(factory));
    auto shows = TestProvider::withData({"Dark", "Episodes", "Fargo", "Girls"}, pf::IRef<GXControlFactory>(factory));
    auto page = GXMediaListControl::mediaListControl();
    page->setTitle("Library");
    page->setSubtitle("Movies and TV Shows");
    page->list()->setFirstDividerVisible(true);
    page->list()->setShowsDividers(true);
    page->setListProviders({asProvider(movies), asProvider(shows)});
    // Names are attached by provider pointer, so each must be the very provider handed to the page
    // above. The second name is what the divider's label is checked against below.
    page->list()->setNameForProvider("Movies", movies.get());
    page->list()->setNameForProvider("TV Shows", shows.get());
    auto screen = pf::make<GXViewController>();
    screen->setView(page);
    ui().pushController(screen);
    ui().settle();
    // Selection skips dividers: 0 to 2 are the three films, 3 is Dark and 4 is Episodes.
    page->setSelection(4);
    ui().settle();

    GXListControl* list = page->list();
    ASSERT_NE(page->preview(), nullptr);
    ASSERT_NE(list->selectedObject(), nullptr);
    // With dividers counted, Movies is at 0, the films at 1 to 3, TV Shows at 4, Dark at 5 and
    // Episodes at 6, so data row 4 becomes 6.
    EXPECT_EQ(list->scrollSelection(), 6);
    EXPECT_FALSE(list->selectionLozenge()->isHidden());
    pf::Rect lozenge = list->selectionLozenge()->frame();
    pf::Rect row = list->selectedObject()->frame();
    // The row's frame is relative to the grid inside the list, while the lozenge's is relative to
    // the list. Without the conversion the two y values could not be compared.
    pf::Point rowInList = list->convertPointFromControl(row.origin, list->gridControl());
    EXPECT_LE(lozenge.origin.y, rowInList.y);
    EXPECT_GE(lozenge.origin.y + lozenge.size.height, rowInList.y + row.size.height);
    // Index 4 of the group is the second divider, right after the first divider and three films.
    auto divider = list->gridControl()->group()->dataForGroupIndex(4).objectValueAs<GXHorizontalDividerControl>();
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->label(), "TV Shows");

    std::error_code error;
    // The error_code overload reports a failure without throwing; the outcome is judged by the
    // assertion on writeScreenshot.
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/providers-gallery-" + std::to_string(lines) + ".png";
    ASSERT_TRUE(ui().writeScreenshot(path));
    pf::Bundle::setMainBundlePath("");
}

INSTANTIATE_TEST_SUITE_P(Providers, ProvidersGallery, testing::Values(720, 1080));
