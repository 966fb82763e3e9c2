/*
 * Checks how the facade orders appliances: where it puts those the stored order leaves out, how it
 * reads an older order kept by merchant, and that store fronts do not share an order. The order is
 * stored under a key that contains the store front identifier, so changing the identifier changes
 * which order is read and written.
 */
#include "settings/store/KRXSettingsFacade.h"

#include "tests/settings/SettingsTestSupport.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include <algorithm>

namespace {

using vtest::SettingsTest;

pf::Ref<GXApplianceInfo> appliance(std::string key, float order, bool primary = false,
                                   std::optional<std::string> merchant = std::nullopt) {
    return pf::make<GXApplianceInfo>(std::move(key), std::move(merchant), primary, order);
}

std::vector<std::string> keysOf(const std::vector<pf::Ref<GXApplianceInfo>>& appliances) {
    std::vector<std::string> keys;
    for (auto& info : appliances) keys.push_back(info->key());
    return keys;
}

}  // namespace

TEST_F(SettingsTest, UnplacedAppliancesGoBesideTheirNeighboursByPreferredOrder) {
    struct Case {
        std::vector<std::string> stored;
        std::vector<pf::Ref<GXApplianceInfo>> appliances;
        std::vector<std::string> expected;
    };
    // With c and b stored, q at 0.5 has no lower neighbour and goes just before b, the next
    // higher; p has the same order but is primary and leads the list. With nothing stored,
    // preferred order alone decides. An appliance with an empty key is dropped.
    const Case cases[] = {
        // c's predecessor is b, the greatest order below 3.
        {{"b", "a"}, {appliance("a", 1), appliance("b", 2), appliance("c", 3)}, {"b", "c", "a"}},
        {{"c", "b"}, {appliance("b", 2), appliance("c", 3), appliance("p", 0.5f, true)}, {"p", "c", "b"}},
        {{"c", "b"}, {appliance("b", 2), appliance("c", 3), appliance("q", 0.5f)}, {"c", "q", "b"}},
        {{}, {appliance("three", 3), appliance("one", 1), appliance("two", 2)}, {"one", "two", "three"}},
        {{"a"}, {appliance("a", 1), appliance("", 2)}, {"a"}},
    };
    for (const auto& c : cases) {
        facade().setOrderedAppIdentifiers(c.stored);
        auto given = c.appliances;
        // Whatever order they come in, the result is the same.
        std::sort(given.begin(), given.end(), [](auto& x, auto& y) { return x->key() < y->key(); });
        // next_permutation stops after the last arrangement in key order, so starting from the
        // sorted list covers them all, six for three appliances.
        do {
            EXPECT_EQ(keysOf(facade().sortedApplianceArray(given)), c.expected);
        } while (std::next_permutation(given.begin(), given.end(), [](auto& x, auto& y) { return x->key() < y->key(); }));
    }
}

TEST_F(SettingsTest, TheEarlierMerchantOrderIsReadWithoutBeingWritten) {
    dorvane()->setObjectForKey(pf::Value::array({"m2", "m1"}), facade()._legacyCurrentStoreFrontAppOrderingPrefsKey());
    appliances.appliances = {appliance("k1", 1, false, "m1"), appliance("k2", 2, false, "m2"),
                             appliance("k3", 0.5f, false, "m3"), appliance("home", 0.1f, true, "m4")};
    EXPECT_TRUE(facade().hasCustomOrderedAppIdentifiers());
    // Merchants m2 and m1 become k2 and k1. The merchant of k3 is not in the old list, so k3 comes
    // last despite its low order of 0.5, and the primary home is left out.
    EXPECT_EQ(facade().orderedAppIdentifiers(), (std::vector<std::string>{"k2", "k1", "k3"}));
    EXPECT_EQ(facade().orderedAppIdentifiers(), (std::vector<std::string>{"k2", "k1", "k3"}));
    EXPECT_TRUE(dorvane()->objectForKey(facade()._currentStoreFrontAppOrderingPrefsKey()).isNull()) << "nothing written";

    // Storing a new order also removes the older entry, so the next read comes from the new key.
    facade().setOrderedAppIdentifiers({"k3", "k1"});
    EXPECT_TRUE(dorvane()->objectForKey(facade()._legacyCurrentStoreFrontAppOrderingPrefsKey()).isNull());
    EXPECT_TRUE(facade().hasCustomOrderedAppIdentifiers());
    EXPECT_EQ(facade().orderedAppIdentifiers(), (std::vector<std::string>{"k3", "k1"}));
}

TEST_F(SettingsTest, EachStoreFrontKeepsItsOwnOrder) {
    facade().setOrderedAppIdentifiers({"a", "b"});
    EXPECT_EQ(facade()._currentStoreFrontAppOrderingPrefsKey(), "AppIdentifierOrderingForStoreFront_143441-1,29");
    // A store front with nothing stored reads as empty and does not borrow the order of the
    // previous one.
    setStoreFrontIdentifier("143442-3,29");
    EXPECT_FALSE(facade().hasCustomOrderedAppIdentifiers());
    EXPECT_TRUE(facade().orderedAppIdentifiers().empty());
    facade().setOrderedAppIdentifiers({"b"});
    setStoreFrontIdentifier("143441-1,29");
    EXPECT_EQ(facade().orderedAppIdentifiers(), (std::vector<std::string>{"a", "b"}));
}
