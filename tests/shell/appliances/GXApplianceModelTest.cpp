/*
 * Builds appliances from in-memory description dictionaries and checks the parsed info, the
 * filtered category list, the keeping of that list and the base media type. The fixtures install
 * fakes as the shared feature and parental managers, so a test steers the filter by setting a
 * fake's fields before an appliance first works out its list. Because that list is then kept, a
 * test that changes a fake afterwards makes a new appliance instead of asking the old one again.
 * The store cases also script a menu and connect the shared store front before they ask for
 * categories.
 */
#include "shell/mainmenu/GXBaseAppliance.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXMediaTypeLookup.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXStoreFront.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A switch is on exactly when its name is in the set, so an untouched fake reports every switch as
// off.
class FakeFeatures final : public GXFeatureManagerInterface {
public:
    bool isFeatureEnabled(const std::string& feature) override { return enabled.count(feature) > 0; }
    std::set<std::string> enabled;
};

class FakeParental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return on; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForPurchase() override { return purchaseMode; }
    // Modes are filed under the appliance key, a slash and the category identifier, and a pair not
    // listed gives 0. In the tests below mode 1 removes a category, while mode 2 leaves it in the
    // list.
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& key, const std::string& category) override {
        auto it = modes.find(key + "/" + category);
        return it == modes.end() ? 0 : it->second;
    }
    bool on = false;
    int32_t purchaseMode = 0;
    std::map<std::string, int32_t> modes;
};

// Lets a test decide after construction whether the appliance sells. That is early enough as long
// as `sells` is set before the first call to applianceCategories().
class SellingAppliance final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
    bool supportsPurchase() override { return sells; }
    bool sells = false;
};

pf::Value descriptor(std::initializer_list<std::pair<const std::string, pf::Value>> entries) {
    return pf::Value::dictionary(entries);
}

// The identifier is the same for every appliance made here, so keys in FakeParental::modes must
// begin with "com.zelto.dorvane.appliance.movies/" to have an effect.
pf::Ref<SellingAppliance> applianceWith(pf::Value descriptors, pf::Value supportedTypes = pf::Value()) {
    pf::Value description = pf::Value::dictionary({{"DVApplianceIdentifier", "com.zelto.dorvane.appliance.movies"},
                                                   {"DVApplianceName", "Movies"},
                                                   {"DVApplianceCategoryDescriptors", std::move(descriptors)}});
    // A null argument leaves the key out altogether instead of storing a null under it, so the
    // description looks like one that never mentioned media types.
    if (!supportedTypes.isNull()) description.setObjectForKey(std::move(supportedTypes), "DVApplianceSupportedMediaTypes");
    return pf::make<SellingAppliance>(GXApplianceInfo::infoForApplianceDescription(description));
}

// Reduces categories to their identifiers in list order, so one comparison checks both membership
// and order. A category without an identifier shows as "?" and fails the comparison instead of
// disappearing from it.
std::vector<std::string> identifiers(const std::vector<pf::Ref<GXApplianceCategory>>& categories) {
    std::vector<std::string> ids;
    for (const auto& category : categories) ids.push_back(category->identifier().value_or("?"));
    return ids;
}

class ApplianceModelTest : public testing::Test {
protected:
    // Members are constructed before this body runs, so the fakes already exist when their
    // addresses are handed out.
    ApplianceModelTest() {
        GXMediaTypeLookup::install();
        GXFeatureManagerInterface::setShared(&features);
        GXParentalControlManagerInterface::setShared(&parental);
    }
    // This body runs before the members are destroyed. Clearing the shared pointers here keeps
    // them from outliving the fakes they point to.
    ~ApplianceModelTest() override {
        GXFeatureManagerInterface::setShared(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
    }
    vtest::TestRoot root;
    FakeFeatures features;
    FakeParental parental;
};

TEST_F(ApplianceModelTest, AnInfoReadsItsDescription) {
    // Without an identifier, or with something other than a dictionary, there is no info at all; a
    // name alone is not enough.
    EXPECT_FALSE(GXApplianceInfo::infoForApplianceDescription(pf::Value::dictionary({{"DVApplianceName", "No key"}})));
    EXPECT_FALSE(GXApplianceInfo::infoForApplianceDescription(pf::Value::array()));

    auto info = GXApplianceInfo::infoForApplianceDescription(pf::Value::dictionary({
        {"DVApplianceIdentifier", "merchant.demo"},
        {"DVApplianceLocalizableNameKey", "Demo Channel"},
        {"DVApplianceName", "Old"},
        {"DVApplianceSupportedMediaTypes", pf::Value::array({"Movie", "Song", "Movie"})},
        {"DVApplianceRequiredRemoteMediaTypes", pf::Value::array({"Song"})},
        {"DVMerchantIdentifier", "demo"},
        {"DVAppliancePreferedOrderValue", 12.5},
        {"menu-icon-url-version", 3},
        {"privacy", "not a dictionary"},
        {"menu-icon-url", pf::Value::dictionary({{"720", "https://icons.example/720.png"}})},
    }));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->key(), "merchant.demo");
    // A plain-text title is no table key: it becomes the name itself.
    EXPECT_EQ(info->name(), "Demo Channel");
    // The repeated "Movie" collapses in the set, while the dictionary returned by info() still
    // holds the list as an array.
    EXPECT_EQ(info->supportedMediaTypes(), (std::set<std::string>{"Movie", "Song"}));
    EXPECT_TRUE(info->info()["DVApplianceSupportedMediaTypes"].isArray());
    EXPECT_EQ(info->requiredRemoteMediaTypes(), (std::set<std::string>{"Song"}));
    EXPECT_EQ(info->merchantIdentifier(), "demo");
    EXPECT_FLOAT_EQ(info->preferredOrder(), 12.5f);
    // The version was given as the number 3 and the privacy entry as a string. Both read as
    // absent, and neither stops the rest of the description from being used.
    EXPECT_EQ(info->menuIconURLVersion(), std::nullopt);
    EXPECT_TRUE(info->privacy().isNull());
    EXPECT_TRUE(info->menuIconURLs().isDictionary());
    EXPECT_FALSE(info->primaryAppliance());
    EXPECT_EQ(info->principalClassName(), std::nullopt);
    EXPECT_NE(info->description().find("(merchant.demo)"), std::string::npos);

    // An empty localizable name leaves the name as it was, or absent.
    for (auto [name, expected] : {std::pair<pf::Value, std::optional<std::string>>{"Kept", "Kept"}, {pf::Value(), std::nullopt}}) {
        pf::Value description = pf::Value::dictionary({{"DVApplianceIdentifier", "k"}, {"DVApplianceLocalizableNameKey", ""}});
        if (!name.isNull()) description.setObjectForKey(name, "DVApplianceName");
        EXPECT_EQ(GXApplianceInfo::infoForApplianceDescription(description)->name(), expected);
    }

    // info() can serve as a description again, and the info made from it must be equal and hash
    // alike.
    auto same = GXApplianceInfo::infoForApplianceDescription(info->info());
    EXPECT_TRUE(info->isEqual(*same));
    EXPECT_EQ(info->hash(), same->hash());
    // Sharing the key, merchant and order is not enough for equality: this info lacks the other
    // entries of the description.
    EXPECT_FALSE(info->isEqual(*pf::make<GXApplianceInfo>("merchant.demo", "demo", false, 12.5f)));
    // Appliances of equal infos are equal.
    EXPECT_TRUE(pf::make<GXBaseAppliance>(info)->isEqual(*pf::make<GXBaseAppliance>(same)));
}

TEST_F(ApplianceModelTest, CategoriesFollowSwitchesAndParentalControls) {
    features.enabled = {"on-switch"};
    parental.on = true;
    parental.modes["com.zelto.dorvane.appliance.movies/hidden"] = 1;
    parental.modes["com.zelto.dorvane.appliance.movies/asks"] = 2;
    // Seven descriptors go in and three come out. The one without an identifier, the one whose
    // switch is off, the share-dependent one and the one with mode 1 are dropped. Two of those
    // carry priority 9, above the 5 of "first", so the default has to be picked from the
    // categories that remain.
    auto appliance = applianceWith(pf::Value::array({
        descriptor({{"name", "No identifier"}}),
        descriptor({{"identifier", "first"}, {"name", "FirstKey"}, {"preferred-order", 3}, {"priority", 5},
                    {"textEntryHistoryStorageClient", "client"}, {"textEntryHistoryDisplayBehaviors", pf::Value::array({"b"})}}),
        descriptor({{"identifier", "switched-off"}, {"GXFeatureName", "off-switch"}}),
        descriptor({{"identifier", "switched-on"}, {"GXFeatureName", "on-switch"}, {"priority", 5}}),
        descriptor({{"identifier", "shared"}, {"is-share-dependent", true}, {"priority", 9}}),
        descriptor({{"identifier", "hidden"}, {"priority", 9}}),
        descriptor({{"identifier", "asks"}, {"title", "Asks Title"}, {"name", "AsksKey"}, {"should-display-on-startup", true}}),
    }));
    auto categories = appliance->applianceCategories();
    EXPECT_EQ(identifiers(categories), (std::vector<std::string>{"first", "switched-on", "asks"}));
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0]->name(), "FirstKey");
    EXPECT_FLOAT_EQ(categories[0]->preferredOrder(), 3.0f);
    // Ties keep the earlier category as the default.
    EXPECT_TRUE(categories[0]->isDefaultCategory());
    EXPECT_FALSE(categories[1]->isDefaultCategory());
    EXPECT_EQ(categories[0]->textEntryHistoryStorageClient(), "client");
    EXPECT_EQ(categories[0]->textEntryHistoryDisplayBehaviors(), std::vector<std::string>{"b"});
    EXPECT_EQ(categories[0]->textEntryHistoryStorageBehavior(), std::nullopt);
    // Unstated orders come after every stated one.
    EXPECT_GT(categories[2]->preferredOrder(), 2147483000.0f);
    // When a descriptor gives both, "title" wins over "name".
    EXPECT_EQ(categories[2]->name(), "Asks Title");
    EXPECT_TRUE(categories[2]->shouldDisplayOnStartup());
    EXPECT_EQ(appliance->categoryWithIdentifier("asks"), categories[2]);
    // The lookup sees only the filtered list, so a category that was left out is not found even
    // though its descriptor exists.
    EXPECT_FALSE(appliance->categoryWithIdentifier("hidden"));

    // With access control off nothing is hidden by it; a priority at the floor is never the default.
    parental.on = false;
    // The modes map still lists "hidden" with mode 1, so its return here comes from the access
    // control flag alone. With both priorities at -2147483647 the list has no default category.
    auto open = applianceWith(pf::Value::array({descriptor({{"identifier", "hidden"}, {"priority", -2147483647}}),
                                                descriptor({{"identifier", "low"}, {"priority", -2147483647}})}));
    auto openCategories = open->applianceCategories();
    EXPECT_EQ(identifiers(openCategories), (std::vector<std::string>{"hidden", "low"}));
    for (const auto& category : openCategories) EXPECT_FALSE(category->isDefaultCategory());

    // No manager to ask: switches count as off.
    GXFeatureManagerInterface::setShared(nullptr);
    // The fake's set still contains "on-switch", so only the missing manager can explain the empty
    // list.
    EXPECT_EQ(identifiers(applianceWith(pf::Value::array({descriptor({{"identifier", "switched-on"}, {"GXFeatureName", "on-switch"}})}))
                              ->applianceCategories()),
              std::vector<std::string>{});
}

TEST_F(ApplianceModelTest, TheListIsKeptUntilReloaded) {
    auto appliance = applianceWith(pf::Value::array({descriptor({{"identifier", "a"}})}));
    int posted = 0;
    // The observer listens to this appliance alone. With no queue given, the block must have run
    // by the time reloadCategories() returns, since the count is checked straight afterwards.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXApplianceCategoriesChangedNotification, appliance.get(), nullptr, [&](pf::Notification*) { ++posted; });
    auto first = appliance->applianceCategories();
    ASSERT_EQ(first.size(), 1u);
    // Compares the objects themselves: a second call hands out the same category, and working out
    // the list for the first time posts nothing.
    EXPECT_EQ(appliance->applianceCategories()[0], first[0]);
    EXPECT_EQ(posted, 0);
    appliance->reloadCategories();
    EXPECT_EQ(posted, 1);
    auto second = appliance->applianceCategories();
    ASSERT_EQ(second.size(), 1u);
    // `first` still holds the old category, so its address cannot be reused and a different
    // pointer really means a new object.
    EXPECT_NE(second[0], first[0]);
    appliance->invalidateCategories();
    EXPECT_EQ(posted, 2);
    EXPECT_NE(appliance->applianceCategories()[0], second[0]);
    // The block refers to the local `posted`, so it must be unregistered before the test returns.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(ApplianceModelTest, TheBaseMediaTypeIsTheRootOfTheFirstKnownType) {
    // Has to exist before the appliances are made, or their log lines would be missed.
    vtest::LogRecorder log;
    struct Case {
        pf::Value types;
        pf::Ref<GXMediaType> expected;
    };
    // Unknown names are skipped until a known one is found, and that one is traced to its root:
    // "Bogus", "Movie Trailer" gives movie. If no name is known, or none is given, the result is
    // the unknown type.
    const Case cases[] = {
        {pf::Value(), GXMediaType::unknown()},
        {pf::Value::array({"Bogus"}), GXMediaType::unknown()},
        {pf::Value::array({"Bogus", "Movie Trailer"}), GXMediaType::movie()},
        {pf::Value::array({"Music Video Preview"}), GXMediaType::song()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(applianceWith(pf::Value::array(), c.types)->baseMediaType().get(), c.expected.get())
            << c.types.description();
    }
    EXPECT_TRUE(log.contains("SellingAppliance] supports unknown media type [Bogus]"));
    EXPECT_EQ(log.lineContaining("supports unknown media type").level, 3);
}

// Store categories, against the store front's menus from the store service.
class ApplianceStoreMenuTest : public FakeStoreTest {
protected:
    ApplianceStoreMenuTest() {
        GXMediaTypeLookup::install();
        GXParentalControlManagerInterface::setShared(&parental);
    }
    // The store front is a shared instance, so its menus would otherwise carry over into the next
    // test.
    ~ApplianceStoreMenuTest() override {
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
    }
    // The script must be in place before connecting, as that is when the menus are fetched. `done`
    // says only that the connect has finished, whatever its result, and spinning until then keeps
    // the captured local alive for the callback.
    void connectWithMenuItems(pf::Value items) {
        store.setScript(pf::Value::dictionary(
            {{"menus", pf::Value::dictionary({{"movies", pf::Value::dictionary({{"items", std::move(items)}})}})}}));
        bool done = false;
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        ASSERT_TRUE(spinMainUntil([&] { return done; }));
    }
    FakeParental parental;
};

TEST_F(ApplianceStoreMenuTest, StoreCategoriesExistOnlyWhenTheStoreOffersThem) {
    connectWithMenuItems(pf::Value::array({pf::Value::dictionary({{"canonical-name", "top-movies"}, {"title", "Top"}})}));
    // Only "top-movies" matches a canonical name in the menu. "missing" has no match and goes, and
    // so does "following" right after it. "generic" stays without a menu item of its own, "search"
    // stays because a store category exists, and "library" has no tie to the store.
    const pf::Value descriptors = pf::Value::array({
        descriptor({{"identifier", "top-movies"}, {"is-store-category", true}}),
        descriptor({{"identifier", "missing"}, {"is-store-category", true}}),
        descriptor({{"identifier", "following"}, {"follows-store-category", true}}),
        descriptor({{"identifier", "generic"}, {"is-store-category", true}, {"generic-store-item", true}}),
        descriptor({{"identifier", "search"}, {"is-store-dependent", true}}),
        descriptor({{"identifier", "library"}}),
    });
    auto appliance = applianceWith(descriptors, pf::Value::array({"Movie"}));
    EXPECT_EQ(identifiers(appliance->applianceCategories()),
              (std::vector<std::string>{"top-movies", "generic", "search", "library"}));
    EXPECT_TRUE(appliance->applianceCategories()[0]->isStoreCategory());
    EXPECT_TRUE(appliance->applianceCategories()[2]->isStoreDependent());
    // The lookup returns the store's own menu item, or null for an identifier the menu does not
    // offer.
    EXPECT_EQ(appliance->musicStoreItemWithIdentifier("top-movies")["title"], pf::Value("Top"));
    EXPECT_TRUE(appliance->musicStoreItemWithIdentifier("missing").isNull());

    // Hidden purchases take the store's categories away from an appliance that sells.
    parental.on = true;
    parental.purchaseMode = 1;
    // A new appliance is needed because the first one keeps the list it worked out before the
    // purchase mode changed.
    auto selling = applianceWith(descriptors, pf::Value::array({"Movie"}));
    selling->sells = true;
    // Even the generic and the store-dependent categories go; only the one without any tie to the
    // store remains.
    EXPECT_EQ(identifiers(selling->applianceCategories()), (std::vector<std::string>{"library"}));
}

TEST_F(ApplianceStoreMenuTest, StoreDependentCategoriesNeedAStoreCategoryThatExists) {
    // The menu is not empty but offers nothing the descriptors name, so "top-movies" is dropped
    // and "search" goes with it. "generic" remains, yet does not count as the store category that
    // "search" needs.
    connectWithMenuItems(pf::Value::array({pf::Value::dictionary({{"canonical-name", "other"}})}));
    auto appliance = applianceWith(
        pf::Value::array({descriptor({{"identifier", "top-movies"}, {"is-store-category", true}}),
                          descriptor({{"identifier", "search"}, {"is-store-dependent", true}}),
                          descriptor({{"identifier", "generic"}, {"generic-store-item", true}})}),
        pf::Value::array({"Movie"}));
    EXPECT_EQ(identifiers(appliance->applianceCategories()), (std::vector<std::string>{"generic"}));
}

}  // namespace
