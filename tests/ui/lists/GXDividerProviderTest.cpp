/*
 * Checks two ways of putting dividers into list data: a wrapper that sets one divider before the
 * data of another provider, and a legacy provider that sets labelled dividers between the rows of
 * a data source. In both, a divider takes up a list row, so the tests follow how counts, indices,
 * hashes, controls, heights and change notices shift. Source data is changed first and announced
 * by a posted notice afterwards, and recorders on the wrapper count what it passes on.
 */
#include "ui/lists/GXDividerProvider.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXLegacyProvider.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vtest;

namespace {

class GXDividerProviderTest : public UIHarnessTest {
protected:
    // Starts the interface before each test, as the controls and theme values used here belong to
    // it.
    void SetUp() override { ui(); }
};
using GXLegacyProviderTest = GXDividerProviderTest;

// Five rows titled "row N"; row 2 tells no height.
class FiveRows final : public pf::Object, public GXMenuListItemProvider {
public:
    int64_t itemCount() override { return 5; }
    // A height of 0 means that the source has no opinion, which sends the legacy provider to the
    // theme's row height.
    float heightForRow(int64_t row) override { return row == 2 ? 0 : 40; }
    std::optional<std::string> titleForRow(int64_t row) override { return "row " + std::to_string(row); }
    pf::Ref<GXControl> itemForRow(int64_t row) override {
        auto item = GXControl::control();
        // The name repeats the row's title, so a test can tell from a control which source row it
        // was made for.
        item->setName("row " + std::to_string(row));
        return item;
    }
};

}  // namespace

TEST_F(GXDividerProviderTest, NoProviderMakesNoWrapper) { EXPECT_EQ(GXDividerProvider::providerWithProvider(nullptr), nullptr); }

TEST_F(GXDividerProviderTest, AnEmptyProviderShowsNoDividerUntilItGainsData) {
    auto inner = TestProvider::withData({});
    auto wrapper = GXDividerProvider::providerWithProvider(asProvider(inner));
    wrapper->addDividerWithLabel("Section");
    // The divider has been added but is held back, so an empty section shows no lone heading.
    EXPECT_EQ(wrapper->dataCount(), 0);
    EXPECT_FALSE(wrapper->dividerVisible());
    NoticeRecorder changes(GXProviderDataSetChangedNotification, wrapper.get());
    inner->data = {"a", "b"};
    inner->postChanged();
    // Two data and the divider that now appears make 3. Gaining both at once must still reach
    // listeners as a single notice.
    EXPECT_EQ(wrapper->dataCount(), 3);
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(wrapper->dataAtIndex(0).objectValue().get(), wrapper->divider());
    // A divider has no hash, while other rows pass on the hash of the wrapped provider, moved by
    // one: row 2 answers for "b".
    EXPECT_EQ(wrapper->hashForDataAtIndex(0), std::nullopt);
    EXPECT_EQ(wrapper->dataAtIndex(1), pf::Value("a"));
    EXPECT_EQ(wrapper->hashForDataAtIndex(2), "b");
}

TEST_F(GXDividerProviderTest, ModifiedRangesMovePastTheDividerOnlyWhileItShows) {
    auto inner = TestProvider::withData({"a", "b"});
    auto wrapper = GXDividerProvider::providerWithProvider(asProvider(inner));
    wrapper->addDividerWithLabel(std::nullopt);
    NoticeRecorder modified(GXProviderItemsModifiedNotification, wrapper.get());
    // Ranges are a start and a length. Rows 0 and 1 of the wrapped provider are list rows 1 and 2
    // while the divider shows, hence {1, 2}. Once it is hidden, the range passes through
    // unchanged.
    inner->postModified({{0, 2}});
    wrapper->setDividerHidden(true);
    inner->postModified({{0, 2}});
    ASSERT_EQ(modified.count(), 2u);
    EXPECT_EQ(*modified.ranges[0], (std::vector<GXIndexRange>{{1, 2}}));
    EXPECT_EQ(*modified.ranges[1], (std::vector<GXIndexRange>{{0, 2}}));
}

TEST_F(GXDividerProviderTest, ShowingHidingAndRelabellingPostOneOneAndTwoChanges) {
    auto inner = TestProvider::withData({"a"});
    auto wrapper = GXDividerProvider::providerWithProvider(asProvider(inner));
    NoticeRecorder changes(GXProviderDataSetChangedNotification, wrapper.get());
    // The steps build on each other and must run in this order. Replacing label "A" by "B" posts
    // two notices though the count stays 2, and hiding a divider that is already hidden posts
    // none.
    struct Step { std::function<void()> act; size_t notices; int32_t count; } steps[] = {
        {[&] { wrapper->addDividerWithLabel("A"); }, 1, 2},
        {[&] { wrapper->addDividerWithLabel("B"); }, 2, 2},
        {[&] { wrapper->setDividerHidden(true); }, 1, 1},
        {[&] { wrapper->setDividerHidden(true); }, 0, 1},
        {[&] { wrapper->setDividerHidden(false); }, 1, 2},
        {[&] { wrapper->removeDivider(); }, 1, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        // Forgets the notices of earlier steps, so each step is held to its own number.
        changes.ranges.clear();
        steps[i].act();
        EXPECT_EQ(changes.count(), steps[i].notices) << "step " << i;
        EXPECT_EQ(wrapper->dataCount(), steps[i].count) << "step " << i;
    }
}

TEST_F(GXDividerProviderTest, TheDividerAnswersItselfOtherDataTheWrappedFactoryAndALabelInANoticeRenames) {
    auto factory = pf::make<FixedHeightFactory>(33);
    auto inner = TestProvider::withData({"a"}, factory);
    inner->name = "inner";
    auto wrapper = GXDividerProvider::providerWithProvider(asProvider(inner));
    wrapper->addDividerWithLabel("Old");
    // The wrapper's factory stands in front of the wrapped one. A divider's datum is already a
    // control and is returned as it is, with its own recommended height; other data goes on to the
    // wrapped factory, here with a height of 33.
    auto own = wrapper->controlFactory();
    EXPECT_EQ(own->controlForData(wrapper->dataAtIndex(0), nullptr, nullptr).get(), wrapper->divider());
    EXPECT_EQ(own->controlForData(wrapper->dataAtIndex(1), nullptr, nullptr)->name(), "a");
    auto* heights = dynamic_cast<GXControlHeightFactory*>(own.get());
    ASSERT_NE(heights, nullptr);
    EXPECT_FLOAT_EQ(heights->heightForControlForData(wrapper->dataAtIndex(0), nullptr), wrapper->divider()->recommendedHeight());
    EXPECT_FLOAT_EQ(heights->heightForControlForData(wrapper->dataAtIndex(1), nullptr), 33);
    EXPECT_EQ(wrapper->identifier(), "inner");
    wrapper->reset();
    EXPECT_EQ(inner->resets, 1);

    // The wrapped provider can rename the divider by putting a label into its change notice,
    // without knowing the wrapper.
    inner->postChanged(pf::Value::dictionary({{GXDividerProviderLabelKey, "Renamed"}}));
    EXPECT_EQ(wrapper->divider()->label(), "Renamed");
}

TEST_F(GXLegacyProviderTest, DividersStandBeforeTheirSourceRowsAndMapBothWays) {
    auto source = pf::make<FiveRows>();
    auto legacy = pf::make<GXLegacyProvider>();
    // The provider gets a weak reference, so the local `source` has to stay alive for as long as
    // the provider is used.
    legacy->setDatasource(pf::IWeak<GXMenuListItemProvider>(source.get()));
    EXPECT_EQ(legacy->dataCount(), 5);
    // Divider positions are source rows, not list rows, and may be added in any order. With
    // dividers before source rows 1 and 3, source row 3 is moved down by two and becomes list row
    // 5.
    legacy->addDividerAtIndexWithLabel(3, "second");
    legacy->addDividerAtIndexWithLabel(1, "first");
    EXPECT_EQ(legacy->dataCount(), 7);

    struct Case { int32_t listRow; int32_t sourceRow; } rows[] = {
        {0, 0}, {1, GXNotFound}, {2, 1}, {3, 2}, {4, GXNotFound}, {5, 3}, {6, 4}};
    for (const auto& test : rows) {
        EXPECT_EQ(legacy->datasourceIndexForProviderIndex(test.listRow), test.sourceRow) << test.listRow;
        // Divider rows have no source row, so the way back can be checked for the remaining rows
        // only.
        if (test.sourceRow != GXNotFound) {
            EXPECT_EQ(legacy->providerIndexForDatasourceIndex(test.sourceRow), test.listRow) << test.sourceRow;
        }
    }
    auto* divider = legacy->dataAtIndex(4).objectValueAs<GXHorizontalDividerControl>().get();
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->label(), "second");
    EXPECT_FLOAT_EQ(divider->startOffset(), GXThemeInfo::sharedTheme()->textMenuDividerInset());
    // A normal row's datum is its source row number, here 3 for list row 5, and its hash is the
    // row's title.
    EXPECT_EQ(legacy->dataAtIndex(5), pf::Value(3));
    EXPECT_EQ(legacy->hashForDataAtIndex(5), "row 3");
    EXPECT_EQ(legacy->hashForDataAtIndex(1), std::nullopt);
    EXPECT_EQ(pf::dynamicCast<GXHorizontalDividerControl>(legacy->controlForData(legacy->dataAtIndex(1), nullptr, nullptr))->label(), "first");
    EXPECT_EQ(legacy->controlForData(legacy->dataAtIndex(6), nullptr, nullptr)->name(), "row 4");
}

TEST_F(GXLegacyProviderTest, ADividerWithNoRowAfterItIsNotShownAndReplacingRelabels) {
    auto source = pf::make<FiveRows>();
    auto legacy = pf::make<GXLegacyProvider>();
    legacy->setDatasource(pf::IWeak<GXMenuListItemProvider>(source.get()));
    // Index 5 is one past the last row. The divider is accepted, but it has no row to stand before
    // and so does not add to the count.
    legacy->addDividerAtIndexWithLabel(5, "after the end");
    EXPECT_EQ(legacy->dataCount(), 5);
    legacy->removeDividers();
    legacy->addDividerAtIndexWithLabel(2, "old");
    // One source row can have one divider: the second call replaces the label and adds no further
    // row, so 5 rows and 1 divider make 6.
    legacy->addDividerAtIndexWithLabel(2, "new");
    EXPECT_EQ(legacy->dividerCount(), 1u);
    EXPECT_EQ(legacy->dataAtIndex(2).objectValueAs<GXHorizontalDividerControl>()->label(), "new");
    legacy->removeDividerAtIndex(4);  // none there: nothing changes
    EXPECT_EQ(legacy->dataCount(), 6);
    legacy->removeDividerAtIndex(2);
    EXPECT_EQ(legacy->dataCount(), 5);
}

TEST_F(GXLegacyProviderTest, ASourceHeightOfZeroTakesTheThemesRowHeight) {
    auto source = pf::make<FiveRows>();
    auto legacy = pf::make<GXLegacyProvider>();
    legacy->setDatasource(pf::IWeak<GXMenuListItemProvider>(source.get()));
    // The datum is a source row number. Row 2 tells 0 and falls back to the theme, row 1 keeps its
    // own 40.
    EXPECT_FLOAT_EQ(legacy->heightForControlForData(pf::Value(2), nullptr), GXThemeInfo::sharedTheme()->listRowHeight());
    EXPECT_FLOAT_EQ(legacy->heightForControlForData(pf::Value(1), nullptr), 40);
}
