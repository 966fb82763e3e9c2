/*
 * Checks the settings' view of the main menu against a live menu, using the manager's own list of
 * enabled appliances as the expected answer. The single test binds a handler, rewrites the channel
 * file in the bundle, has the coordinator update and waits for the handler to hear the new list.
 * It then unbinds and changes the file again, to show that the menu moves on while the handler
 * stays silent.
 */
#include "apps/settings/SettingsMainMenuAppliances.h"

#include "platform/foundation/PropertyList.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The main-menu settings' view of the program's own main menu: appliance manager, icon manager
// and merchant coordinator over the demo bundle's channels.
class SettingsMainMenuAppliancesTest : public vtest::MainMenuTest {
protected:
    // Sorting makes two lists with the same appliances compare equal whatever order each side
    // hands them over in.
    static std::vector<std::string> sortedKeys(const std::vector<pf::Ref<GXApplianceInfo>>& infos) {
        std::vector<std::string> keys;
        for (const auto& info : infos) keys.push_back(info->key());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Reads the manager afresh on each call, so it follows the live menu, while the lists in heard
    // are snapshots.
    std::vector<std::string> enabledKeys() const {
        std::vector<pf::Ref<GXApplianceInfo>> infos;
        for (const auto& appliance : manager->merchantEnabledAppliances()) infos.push_back(appliance->applianceInfo());
        return sortedKeys(infos);
    }
};

TEST_F(SettingsMainMenuAppliancesTest, FollowsTheEnabledChannelsAppliancesWithTheirIconsAndChannels) {
    start();
    auto appliances = pf::make<SettingsMainMenuAppliances>();
    std::vector<std::vector<std::string>> heard;
    std::vector<pf::Ref<GXApplianceInfo>> last;
    // The handler runs once before bind returns, and it writes to heard and last by reference, so
    // both are declared ahead of it.
    const uint64_t binding = appliances->bindMerchantEnabledAppliances([&](const auto& infos) {
        heard.push_back(sortedKeys(infos));
        last = infos;
    });
    ASSERT_EQ(heard.size(), 1u) << "the current list at once";
    EXPECT_EQ(heard[0], enabledKeys());
    ASSERT_FALSE(heard[0].empty());

    // Ends up as the identifier of the last listed appliance that has one; appliances without a
    // merchant are passed over.
    std::string channel;
    for (const auto& info : last) {
        EXPECT_TRUE(appliances->menuIconForAppliance(info->key())) << info->key();
        appliances->cacheImageForAppliance(info->key());
        if (info->merchantIdentifier()) channel = *info->merchantIdentifier();
    }
    ASSERT_FALSE(channel.empty()) << "the demo bundle has a channel";
    ASSERT_TRUE(appliances->merchantWithIdentifier(channel));
    EXPECT_EQ(appliances->merchantWithIdentifier(channel)->identifier(), channel);
    EXPECT_FALSE(appliances->merchantWithIdentifier("nobody"));
    EXPECT_FALSE(appliances->menuIconForAppliance("no.such.appliance"));

    // A channel arrives: the list is handed over again.
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::array({pf::Value::dictionary({{"merchant", "arrival"}, {"enabled", true}, {"menu-title", "Arrival"}})}),
        bundlePath() + "/AugmentedPartners.plist", pf::PropertyListFormat::XML));
    // done alone is not enough: the wait also needs a second list to have reached the handler. The
    // test is for at least two, so several handovers during one update are fine too.
    bool done = false;
    coordinator->_updateMerchants([&] { done = true; });
    ASSERT_TRUE(spin([&] { return done && heard.size() >= 2; }));
    EXPECT_EQ(heard.back(), enabledKeys());
    EXPECT_NE(std::find(heard.back().begin(), heard.back().end(), "merchant.arrival"), heard.back().end());

    appliances->unbindMerchantEnabledAppliances(binding);
    const size_t before = heard.size();
    // An empty array takes the arrival channel away again, which gives the unbound handler a real
    // change to miss.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::array(), bundlePath() + "/AugmentedPartners.plist",
                                            pf::PropertyListFormat::XML));
    done = false;
    coordinator->_updateMerchants([&] { done = true; });
    // heard no longer grows, so its last entry still names the arrival. Waiting until the
    // manager's list differs from it proves that the change took place; otherwise the size check
    // below could pass merely because nothing had happened yet.
    ASSERT_TRUE(spin([&] { return done && enabledKeys() != heard.back(); }));
    EXPECT_EQ(heard.size(), before) << "an unbound handler hears nothing";
}

}  // namespace
