/*
 * Checks how one adapter presents a list of providers to three kinds of view. Shelf and list treat
 * each provider as a section, while the grid shows the first provider only. The tests call the
 * data source methods directly with a shelf, grid or list as argument and compare counts, item
 * names, headers and identifiers. Many answers are optionals holding a reference, so an empty
 * optional and a contained null are different results and are checked as such.
 */
#include "ui/lists/GXProviderDataSourceAdapter.h"

#include "platform/graphics/AttributedString.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/IndexPathGXAdditions.h"

#include <gtest/gtest.h>

using namespace vtest;

namespace {

class GXProviderDataSourceAdapterTest : public UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    // Sets nothing but the providers, so each test starts from the adapter's defaults and switches
    // on only what it examines.
    pf::Ref<GXProviderDataSourceAdapter> adapter(std::vector<pf::IRef<GXProvider>> providers) {
        auto made = pf::make<GXProviderDataSourceAdapter>();
        made->setProviders(std::move(providers));
        return made;
    }
    // These views are never given the adapter as their data source; they only fill the view
    // parameter of its methods.
    pf::Ref<GXMediaShelfView> shelf = pf::make<GXMediaShelfView>();
    pf::Ref<GXGridView> grid = pf::make<GXGridView>();
    pf::Ref<GXListView> list = pf::make<GXListView>();
};

}  // namespace

// The providers hold 2, 0 and 4 items. On the shelf the first section has nothing before it and
// the second is empty, so only the third gets a divider. The list puts one on every section, the
// empty one included.
TEST_F(GXProviderDataSourceAdapterTest, SectionsAreProvidersAndDividersStandBetweenNonEmptyOnes) {
    auto factory = pf::make<CountingFactory>();
    auto source = adapter({asProvider(TestProvider::counting(2, "a", factory)), asProvider(TestProvider::withData({})),
                           asProvider(TestProvider::counting(4, "c", factory))});
    source->setShowsDividers(true);
    EXPECT_EQ(source->numberOfSectionsInMediaShelf(*shelf), 3);
    EXPECT_EQ(source->mediaShelfNumberOfColumnsInSection(*shelf, 2), 4);
    // The first star opens the optional, so this expects an answer that holds null. With dividers
    // off, the list gives no answer at all, as the last check shows.
    EXPECT_EQ(*source->mediaShelfSectionHeaderForSection(*shelf, 0), nullptr);
    EXPECT_EQ(*source->mediaShelfSectionHeaderForSection(*shelf, 1), nullptr);
    EXPECT_TRUE(dynamic_cast<GXVerticalDividerControl*>(source->mediaShelfSectionHeaderForSection(*shelf, 2)->get()));
    for (int32_t section = 0; section < 3; ++section)
        EXPECT_TRUE(dynamic_cast<GXHorizontalDividerControl*>(source->listSectionHeaderForSection(*list, section)->get()));
    EXPECT_EQ(source->numberOfSectionsInList(*list), 3);
    EXPECT_EQ(source->listNumberOfRowsInSection(*list, 0), 2);
    EXPECT_EQ((*source->listMenuItemForRowAtIndexPath(*list, *pf::IndexPath::make(2, 3)))->name(), "c3");
    // The helper takes the column first and the section second, so (1, 0) is the second item of
    // provider a, whereas the list path above names the section first.
    EXPECT_EQ((*source->mediaShelfItemAtIndexPath(*shelf, *indexPathForColumnInSection(1, 0)))->name(), "a1");
    source->setShowsDividers(false);
    EXPECT_EQ(source->listSectionHeaderForSection(*list, 0), std::nullopt);
}

TEST_F(GXProviderDataSourceAdapterTest, IdentifiersAreFoundOnTheShelfAnywhereAndOnTheGridInTheFirstProvider) {
    auto first = TestProvider::counting(3, "a", nullptr), second = TestProvider::counting(5, "b", nullptr);
    auto source = adapter({asProvider(first), asProvider(second)});
    pf::Ref<pf::IndexPath> path = *source->mediaShelfIndexPathForItemID(*shelf, "b3");
    ASSERT_TRUE(path);
    EXPECT_EQ(column(*path), 3);
    EXPECT_EQ(path->section(), 1);
    // The shelf finds b3 in the second provider, but the grid searches the first alone and reports
    // GXNotFound. For the same reason the grid counts 3 items and not 8.
    EXPECT_EQ(source->gridIndexForItemID(*grid, "b3"), GXNotFound);
    EXPECT_EQ(source->gridIndexForItemID(*grid, "a1"), 1);
    EXPECT_EQ(*source->mediaShelfIndexPathForItemID(*shelf, "nobody"), nullptr);
    EXPECT_EQ(source->mediaShelfItemIDForIndexPath(*shelf, *indexPathForColumnInSection(4, 1)), "b4");
    EXPECT_EQ(source->gridItemIDAtIndex(*grid, 2), "a2");
    EXPECT_EQ(source->numberOfItemsInGrid(*grid), 3);
    EXPECT_EQ(adapter({})->numberOfItemsInGrid(*grid), 0);
    // Item 0 exists, but the adapter offers no identifiers to lists, hence an empty optional.
    EXPECT_EQ(source->listItemIDForIndexPath(*list, *pf::IndexPath::make(0, 0)), std::nullopt);
}

TEST_F(GXProviderDataSourceAdapterTest, SectionTitlesAreTextControlsInTheTopShelfStyle) {
    auto source = adapter({asProvider(TestProvider::withData({"x"}))});
    // Without titles the shelf still gets an answer, a null control.
    EXPECT_EQ(*source->mediaShelfTitleForSectionAtIndex(*shelf, 0), nullptr);
    source->setShelfSectionTitles(std::vector<std::string>{"Recent"});
    auto title = pf::dynamicCast<GXTextControl>(*source->mediaShelfTitleForSectionAtIndex(*shelf, 0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->attributedString()->string(), "Recent");
    EXPECT_EQ(title->attributedString()->attributesAtIndex(0), GXThemeInfo::sharedTheme()->topShelfSectionTitleAttributes());
}

// With fixed heights the first answer, 70, is reused for all five items, so the factory is asked
// once. Variable heights ask anew for every item, which brings the count to 1 + 5 = 6.
TEST_F(GXProviderDataSourceAdapterTest, FixedItemHeightsAskTheFactoryOnce) {
    auto heights = pf::make<FixedHeightFactory>(70);
    auto source = adapter({asProvider(TestProvider::counting(5, "a", heights))});
    for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(*source->gridHeightForItemAtIndex(*grid, i), 70);
    EXPECT_EQ(heights->heightsAsked, 1);
    source->setVariableItemHeight(true);
    for (int32_t i = 0; i < 5; ++i) source->gridHeightForItemAtIndex(*grid, i);
    EXPECT_EQ(heights->heightsAsked, 6);
    source->setGridColumnCount(4);
    EXPECT_EQ(source->numberOfColumnsInGrid(*grid), 4);
}
