/*
 * Checks how several providers join into one index space, how a provider is cut to a limit, and
 * how the null provider is shared. The group tests build providers from the shared doubles, wrap
 * them with asProvider and compare each group index with the provider and local index it maps to.
 * The subset test also posts notices from the inner provider and records what comes out under the
 * subset's own identity. Tests on the fixture start the UI harness before their body; the null
 * provider test does without it.
 */
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/lists/GXNullProvider.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/GXSubsetProvider.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vtest;

namespace {

class GXProviderGroupTest : public UIHarnessTest {
protected:
    // The result is dropped, as the call only has to bring the harness up. The alias below gives
    // the subset tests the same set-up under their own suite name.
    void SetUp() override { ui(); }
};
using GXSubsetProviderTest = GXProviderGroupTest;

}  // namespace

TEST_F(GXProviderGroupTest, AnEmptyGroupHasNoDataAndFindsNoHash) {
    auto group = GXProviderGroup::groupWithProviders({});
    EXPECT_EQ(group->dataCount(), 0);
    EXPECT_EQ(group->groupIndexForHash("a"), GXNotFound);
    // Starts non-zero, so the last check proves that a failed lookup writes 0 instead of leaving
    // the output alone.
    int32_t local = 7;
    EXPECT_FALSE(group->providerForDataAtGroupIndex(0, &local));
    EXPECT_EQ(local, 0);
}

TEST_F(GXProviderGroupTest, GroupIndexesWalkTheProvidersInOrderPassingEmptyOnes) {
    auto factory = pf::make<CountingFactory>();
    // Sizes 2, 0 and 3 give group indexes 0 and 1 to `a` and 2 to 4 to `c`; the empty provider
    // takes up no index.
    auto a = TestProvider::counting(2, "a", factory), empty = TestProvider::withData({}, factory),
         c = TestProvider::counting(3, "c", factory);
    auto group = GXProviderGroup::groupWithProviders({asProvider(a), asProvider(empty), asProvider(c)});
    EXPECT_EQ(group->dataCount(), 5);

    // Index 4 maps to local 4 - 2 = 2 in `c`. Index 5 equals the count, so it has no provider and
    // a local index of 0.
    struct Case { int32_t index; GXProvider* provider; int32_t local; } cases[] = {
        {0, a.get(), 0}, {1, a.get(), 1}, {2, c.get(), 0}, {4, c.get(), 2}, {5, nullptr, 0}};
    for (const auto& test : cases) {
        // No case expects -1, so a lookup that wrote nothing would fail.
        int32_t local = -1;
        EXPECT_EQ(group->providerForDataAtGroupIndex(test.index, &local).get(), test.provider) << test.index;
        EXPECT_EQ(local, test.local) << test.index;
    }
    EXPECT_EQ(group->dataForGroupIndex(3), pf::Value("c1"));
    EXPECT_EQ(group->hashForDataAtGroupIndex(3), "c1");
    EXPECT_TRUE(group->dataForGroupIndex(5).isNull());
    EXPECT_EQ(group->hashForDataAtGroupIndex(5), std::nullopt);
    EXPECT_EQ(group->createControlAtGroupIndex(5, nullptr, nullptr), nullptr);
    EXPECT_EQ(group->groupIndexOfProvider(c.get()), 2);
}

TEST_F(GXProviderGroupTest, ARangeGetsOneControlPerIndexAndAnEmptyOneWhereTheFactoryRefuses) {
    auto makes = pf::make<CountingFactory>();
    auto refuses = pf::make<CountingFactory>();
    // This factory still records each datum before it answers null.
    refuses->refuse = true;
    auto a = TestProvider::counting(2, "a", makes), empty = TestProvider::withData({}, makes),
         c = TestProvider::counting(3, "c", refuses);
    auto group = GXProviderGroup::groupWithProviders({asProvider(a), asProvider(empty), asProvider(c)});
    auto controls = group->createControlsInGroupRange({0, 5}, nullptr);
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(controls[0]->name(), "a0");
    EXPECT_EQ(controls[1]->name(), "a1");
    for (size_t i = 2; i < 5; ++i) {
        // A refused place holds a real, unnamed control rather than null, so the result keeps one
        // entry per index.
        ASSERT_TRUE(controls[i]);
        EXPECT_EQ(controls[i]->name(), "") << i;
    }
    // One request for each datum of `c`: a refusal does not end the range early.
    EXPECT_EQ(refuses->asked.size(), 3u);
}

TEST_F(GXProviderGroupTest, AHashHeldTwiceFindsTheFirstInGroupOrder) {
    auto a = TestProvider::withData({"x", "shared"}), b = TestProvider::withData({"shared", "y"});
    // The override leaves b's "shared" datum without a hash, so only a's at index 1 can match. The
    // "y" is b's local 1, at 2 + 1 = 3.
    b->hashes = {std::nullopt, "y"};
    auto group = GXProviderGroup::groupWithProviders({asProvider(a), asProvider(b)});
    EXPECT_EQ(group->groupIndexForHash("shared"), 1);
    EXPECT_EQ(group->groupIndexForHash("y"), 3);
    // Without the override the hashes fall back to the data's text, so both providers hold
    // "shared": b's at 0 and a's at 2 + 1 = 3 in the reversed group.
    b->hashes.clear();
    auto reversed = GXProviderGroup::groupWithProviders({asProvider(b), asProvider(a)});
    EXPECT_EQ(reversed->groupIndexForHash("shared"), 0);
}

TEST_F(GXSubsetProviderTest, NoProviderMakesNoSubset) {
    EXPECT_EQ(GXSubsetProvider::providerWithProvider(nullptr), nullptr);
    EXPECT_EQ(GXSubsetProvider::providerWithProviderDataLimit(nullptr, 3), nullptr);
}

TEST_F(GXSubsetProviderTest, ALimitCutsTheDataAndClipsTheInnerNotices) {
    auto inner = TestProvider::counting(5, "d", pf::make<CountingFactory>());
    auto subset = GXSubsetProvider::providerWithProviderDataLimit(asProvider(inner), 3);
    EXPECT_EQ(subset->dataCount(), 3);
    EXPECT_EQ(subset->dataAtIndex(2), pf::Value("d2"));
    EXPECT_TRUE(subset->dataAtIndex(3).isNull());
    EXPECT_TRUE(subset->dataAtIndex(-1).isNull());
    EXPECT_EQ(subset->hashForDataAtIndex(3), std::nullopt);
    EXPECT_EQ(subset->controlFactory(), inner->factory);

    // Both recorders listen to the subset, so a notice counts only once it has been passed on from
    // the inner provider.
    NoticeRecorder modified(GXProviderItemsModifiedNotification, subset.get());
    NoticeRecorder changed(GXProviderDataSetChangedNotification, subset.get());
    // The range starts past the limit of 3, so nothing is left to announce.
    inner->postModified({{4, 1}});
    EXPECT_EQ(modified.count(), 0u);
    // {2, 3} covers 2 to 4 and is clipped to {2, 1}, {5, 1} is dropped, and {0, 1} passes whole.
    // The posted order is kept, not sorted.
    inner->postModified({{2, 3}, {5, 1}, {0, 1}});
    ASSERT_EQ(modified.count(), 1u);
    EXPECT_EQ(*modified.ranges[0], (std::vector<GXIndexRange>{{2, 1}, {0, 1}}));
    inner->postChanged();
    ASSERT_EQ(changed.count(), 1u);
    EXPECT_EQ(changed.ranges[0], std::nullopt);

    NoticeRecorder quiet(GXProviderDataSetChangedNotification, nullptr);
    subset->setDataLimit(GXSubsetProvider::kNoLimit);
    EXPECT_EQ(quiet.count(), 0u);
    EXPECT_EQ(subset->dataCount(), 5);
    EXPECT_EQ(GXSubsetProvider::providerWithProvider(asProvider(inner))->dataLimit(), GXSubsetProvider::kNoLimit);
}

TEST(GXNullProviderTest, OneSharedEmptyProviderEvenAskedFromTwoThreads) {
    GXNullProvider* fromThread = nullptr;
    std::thread other([&] { fromThread = GXNullProvider::sharedInstance().get(); });
    GXNullProvider* here = GXNullProvider::sharedInstance().get();
    // The join must come before `fromThread` is read, since the other thread writes it.
    other.join();
    EXPECT_EQ(here, fromThread);
    EXPECT_EQ(here, GXNullProvider::sharedInstance().get());
    EXPECT_EQ(here->dataCount(), 0);
    EXPECT_TRUE(here->dataAtIndex(0).isNull());
    EXPECT_EQ(here->hashForDataAtIndex(0), std::nullopt);
    EXPECT_EQ(here->controlFactory(), nullptr);
}
