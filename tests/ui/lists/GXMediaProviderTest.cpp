/*
 * Checks how media providers move between load states, filter and sort their objects and react to
 * a lost network, and then covers a provider that hides its data depending on others and one over
 * a given array of objects. A small template sits on either the plain or the network base class,
 * so the same four dictionaries and the same load counter serve both. Recorders are created before
 * the action they observe, each bound to one notice and one provider. Network availability is a
 * static override, which tests set and the fixture clears.
 */
#include "ui/lists/GXBaseMediaProvider.h"

#include "media/model/GXMediaObject.h"
#include "platform/base/Error.h"
#include "platform/foundation/SortDescriptor.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/lists/GXDependentProvider.h"
#include "ui/lists/GXMediaObjectProvider.h"

#include <gtest/gtest.h>

using namespace vtest;

namespace {

class GXMediaProviderTest : public UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    void TearDown() override {
        // The override outlives the test object, so a forced outage left in place would reach the
        // next test.
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        UIHarnessTest::TearDown();
    }
};
using GXDependentProviderTest = GXMediaProviderTest;
using GXMediaObjectProviderTest = GXMediaProviderTest;

// Serves dictionaries of a name, a kind and a rank; loading takes it to loaded at once.
template <typename Base> class Shelf final : public Base {
public:
    // Counts calls to load, which shows whether a query loaded the provider by itself.
    int loads = 0;
    pf::Value items = pf::Value::array({
        pf::Value::dictionary({{"name", "c"}, {"kind", "song"}, {"rank", 2}}),
        pf::Value::dictionary({{"name", "a"}, {"kind", "song"}, {"rank", 1}}),
        pf::Value::dictionary({{"name", "b"}, {"kind", "movie"}, {"rank", 1}}),
        pf::Value::dictionary({{"name", "d"}, {"kind", "song"}, {"rank", 1}}),
    });
    // The entity name is ignored, so every query starts from all four items in their stored order:
    // c, a, b, d.
    pf::Value mediaForEntityName(const std::string&) override { return items; }
    int32_t load() override {
        ++loads;
        // The base is a template parameter, so its members are found only through this->.
        this->setStatus(kGXMediaProviderStatusLoaded);
        return this->status();
    }
    int32_t unload() override {
        this->setStatus(kGXMediaProviderStatusUnloaded);
        return this->status();
    }
    // Unloading has to happen in this destructor: a virtual call made here still reaches the
    // unload above, while one made from the base destructor no longer would.
    ~Shelf() override { this->unloadIfLoaded(); }
};

std::vector<std::string> names(const pf::Value& objects) {
    std::vector<std::string> result;
    // Keeps the order of the objects, since the tests compare order as well as content.
    for (size_t i = 0; i < objects.count(); ++i) result.push_back(objects[i]["name"].stringValue());
    return result;
}

class Asset final : public pf::Object, public GXMediaObject {
public:
    explicit Asset(std::string id) : _id(std::move(id)) {}
    bool isValid() const override { return true; }
    pf::Value mediaObjectID() const override { return _id; }

private:
    std::string _id;
};

}  // namespace

TEST_F(GXMediaProviderTest, EachLoadStatusPostsItsNoticeOnce) {
    auto provider = pf::make<Shelf<GXBaseMediaProvider>>();
    struct Case { int32_t status; const char* notice; } cases[] = {
        {442, kGXMediaProviderLoading}, {443, kGXMediaProviderLoaded}, {444, kGXMediaProviderUnloading},
        {445, kGXMediaProviderUnloaded}, {446, kGXMediaProviderLoadFaied}};
    for (const auto& test : cases) {
        NoticeRecorder notices(test.notice, provider.get());
        provider->setStatus(test.status);
        // Setting the same status again is no change and posts nothing, hence one notice from two
        // calls. The provider lives through the whole loop, so each case starts from the previous
        // status.
        provider->setStatus(test.status);
        EXPECT_EQ(notices.count(), 1u) << test.status;
    }
    NoticeRecorder none("", provider.get());
    provider->setStatus(441);
    provider->reset();
    EXPECT_EQ(none.count(), 0u);
    // Resetting a provider at 441 leaves it there, and it has no error to report.
    EXPECT_EQ(provider->status(), 441);
    EXPECT_EQ(GXBaseMediaProvider::errorStateOfProvider(*provider), nullptr);
}

TEST_F(GXMediaProviderTest, ALoadedProviderFiltersAndSortsStablyAndAnUnloadedOneFails) {
    auto provider = pf::make<Shelf<GXBaseMediaProvider>>();
    pf::Ref<pf::Error> error;
    // The plain base class does not load on demand: the query returns null and fills in the error.
    // Callers that don't want the error pass null for it, as the later queries do.
    EXPECT_TRUE(provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError("Item", {}, {}, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 0);

    provider->load();
    // Kind is sorted in descending order, which puts "song" before "movie"; rank decides only
    // among equal kinds.
    auto byKind = pf::SortDescriptor::sortDescriptorWithKeyAscendingComparator("kind", false, {});
    auto byRank = pf::SortDescriptor::sortDescriptorWithKeyAscendingComparator("rank", true, {});
    pf::Value sorted = provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(
        "Item", {}, pf::Value::array({pf::Value(byKind), pf::Value(byRank)}), nullptr);
    // Songs before movies, then by rank; "a" and "d" tie and keep their order.
    EXPECT_EQ(names(sorted), (std::vector<std::string>{"a", "d", "c", "b"}));

    pf::Value songs = provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(
        "Item", pf::Value::dictionary({{"kind", "song"}}), {}, nullptr);
    // Without sort descriptors the matches keep their stored order.
    EXPECT_EQ(names(songs), (std::vector<std::string>{"c", "a", "d"}));
    pf::Value nothing = provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(
        "Item", pf::Value::dictionary({{"kind", "book"}}), {}, nullptr);
    // No match gives an empty array, which callers can tell from the null of a failed query.
    EXPECT_TRUE(nothing.isArray());
    EXPECT_EQ(nothing.count(), 0u);
}

TEST_F(GXMediaProviderTest, ANetworkProviderReportsTheOutageAndLoadsAfreshOnceTheNetworkIsBack) {
    auto provider = pf::make<Shelf<GXNetworkMediaProvider>>();
    provider->setStatus(441);
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    // The outage shows in the status without anyone setting it, and covers the 441 stored before.
    EXPECT_EQ(provider->status(), 440);
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    EXPECT_EQ(provider->status(), 441);
    EXPECT_EQ(provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError("Item", {}, {}, nullptr).count(), 4u);
    // The provider was still at 441 before the query and nothing here calls load, so the query
    // itself loaded it.
    EXPECT_EQ(provider->loads, 1);

    // A loaded provider that loses the network is idle again behind the outage.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    EXPECT_EQ(provider->status(), 440);
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError("Item", {}, {}, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 440);
    // During an outage the query fails with 440 as its code and does not even try to load, so the
    // count stays at 1.
    EXPECT_EQ(provider->loads, 1);
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    EXPECT_EQ(provider->status(), 441);
    EXPECT_EQ(provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsError("Item", {}, {}, nullptr).count(), 4u);
    // The objects loaded before the outage are not reused; the next query loads a second time.
    EXPECT_EQ(provider->loads, 2);

    // A stored 440 is reported once more and then reads as idle.
    provider->setStatus(440);
    // Reading the status changes it here: the first call returns 440 and the next 441. An
    // additional call before this check would use up the 440.
    EXPECT_EQ(provider->status(), 440);
    EXPECT_EQ(provider->status(), 441);
}

TEST_F(GXDependentProviderTest, TheDependentDataShowOnlyWhileTheWatchedOnesAreFew) {
    auto dependent = TestProvider::withData({"x", "y"});
    auto watched = TestProvider::withData({});
    // The threshold is 0 and the data show while the watched count does not exceed it: 0 watched
    // items show both, 1 hides them.
    auto provider = GXDependentProvider::providerWithDependentProviderProvidersThreshold(
        asProvider(dependent), {asProvider(watched)}, 0);
    EXPECT_EQ(provider->dataCount(), 2);
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    NoticeRecorder modified(GXProviderItemsModifiedNotification, provider.get());
    dependent->postModified({{1, 1}});
    ASSERT_EQ(modified.count(), 1u);
    // While the dependent data show, their modified ranges are passed on with the same indexes.
    EXPECT_EQ(*modified.ranges[0], (std::vector<GXIndexRange>{{1, 1}}));

    watched->data = {"w"};
    // Changing the data alone tells nobody; the notice makes the provider count the watched items
    // again.
    watched->postChanged();
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(provider->dataCount(), 0);
    EXPECT_TRUE(provider->dataAtIndex(0).isNull());
    dependent->postChanged();
    // While the data are hidden, notices of the dependent provider are held back, because to
    // observers there are no items they could refer to.
    dependent->postModified({{0, 1}});
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(modified.count(), 1u);
    watched->postChanged();  // still too many: nothing
    EXPECT_EQ(changes.count(), 1u);
}

TEST_F(GXMediaObjectProviderTest, MediaObjectsAreHashedByTheirIdentityOthersNot) {
    auto factory = pf::make<CountingFactory>();
    // The array mixes an object that has an identity with a plain string, to cover both answers of
    // the hash.
    auto provider = GXMediaObjectProvider::providerWithMediaObjectsControlFactory(
        pf::Value::array({pf::Value(pf::make<Asset>("id-1")), "plain"}), pf::IRef<GXControlFactory>(factory));
    provider->setName("search");
    EXPECT_EQ(provider->dataCount(), 2);
    EXPECT_EQ(provider->controlCount(), 2);
    EXPECT_EQ(provider->hashForDataAtIndex(0), "id-1");
    // Data without an identity give no hash at all, rather than an empty one that several items
    // would share.
    EXPECT_EQ(provider->hashForDataAtIndex(1), std::nullopt);
    EXPECT_EQ(provider->identifier(), "search");
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    provider->setMediaObjects(pf::Value::array());
    // Replacing the objects posts no change notice, so observers do not learn of the swap this
    // way.
    EXPECT_EQ(changes.count(), 0u);
}
