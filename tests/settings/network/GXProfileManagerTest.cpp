/*
 * Builds signed profiles, gets them installed and checks what GXProfileManager and the profile
 * service report afterwards. A profile takes one of two ways in: a test hands its bytes straight
 * to the service, or places them in the queue folder and posts the queued notification so that the
 * manager has them installed. The manager answers from a count of its own, which starting the
 * watch or a later list change brings up to date. That manager is one shared instance, so the
 * fixture resets it after each test. Answers that come through the main loop are waited for before
 * they are checked.
 */
#include "settings/network/GXProfileManager.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/settings/network/ProfileSigningSupport.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace profiles = KRXConfigurationProfileService;

class GXProfileManagerTest : public vtest::NetworkTest {
protected:
    void TearDown() override {
        GXProfileManager::sharedInstance()->resetForTesting();
        // With the shared interface cleared too, a test that goes through it has to install the
        // start-up service for itself.
        GXProfileManagerInterface::setShared(nullptr);
    }
    void trust(const std::string& signer) { signing.trust(signer); }
    pf::Bytes profile(const std::string& uuid, const std::string& ssid, const std::string& signer) {
        return signing.profile(uuid, ssid, signer);
    }
    void queue(const std::string& name, const pf::Bytes& data) { signing.place("Queue/" + name, data); }
    void supervise() { signing.supervise(); }
    // Asks the service and not the manager, so a test can tell what is really installed from what
    // the manager has counted.
    std::vector<std::string> installedUUIDs() {
        std::vector<std::string> uuids;
        for (const auto& installed : profiles::installedProfiles(profiles::kKRXProfileFilterInstalled))
            uuids.push_back(installed.uuid);
        return uuids;
    }

    // Built from the base class's root, which exists by then because bases are constructed before
    // members.
    vtest::ProfileSigner signing{root};
    GXProfileManager* manager = GXProfileManager::sharedInstance();
};

TEST_F(GXProfileManagerTest, OnlyAProfileSignedByATrustedSignerIsInstalled) {
    trust("trusted");
    struct Case {
        const char* what;
        std::string signer;
        bool installed;
    };
    // The three rows share the UUID P-1 and the network name, so the signer alone decides the
    // result.
    const Case cases[] = {{"unsigned", "", false}, {"untrusted signer", "stranger", false}, {"trusted", "trusted", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new error for each row: one left over from a refused row would make the trusted row
        // look failed.
        pf::Ref<pf::Error> error;
        EXPECT_EQ(profiles::installProfileData(profile("P-1", "Office", c.signer), &error), c.installed);
        EXPECT_EQ(error.get() != nullptr, !c.installed);
    }
    EXPECT_EQ(installedUUIDs(), std::vector<std::string>{"P-1"});
    EXPECT_TRUE(logged("Installed profile P-1"));
    EXPECT_EQ(profiles::managedWiFiNetworkNames(), std::vector<std::string>{"Office"});
    EXPECT_EQ(profiles::installedWiFiPayloadSSIDs(), std::vector<std::string>{"Office"});
    auto attributes = pf::attributesOfItem(profiles::profilesFolder());
    ASSERT_TRUE(attributes);
    // The mask drops the file type bits; 0700 leaves the folder to its owner alone.
    EXPECT_EQ(attributes->permissions & 0777, 0700u);

    // A UUID that would name a path outside the folder is refused.
    pf::Ref<pf::Error> error;
    // The signer is the trusted one here, so the refusal can only come from the UUID.
    EXPECT_FALSE(profiles::installProfileData(profile("..", "Evil", "trusted"), &error));
    EXPECT_EQ(error->code(), profiles::kKRXProfileErrorMalformed);
}

TEST_F(GXProfileManagerTest, TheCountAnswersLookUpsAndAListChangeRefreshesTheManagedNetworks) {
    trust("trusted");
    // Installed behind the manager's back: with a count of 0 it does not even look.
    ASSERT_TRUE(profiles::installProfileData(profile("P-1", "Office", "trusted"), nullptr));
    EXPECT_FALSE(manager->profileWithUUID("P-1"));

    GXProfileManager::installStartupService();
    GXProfileManagerInterface::shared()->startWatchingForConfigurationChanges();
    // P-1 was there before the watch began, so a count of 1 shows that starting it takes stock of
    // what is already installed.
    EXPECT_EQ(GXProfileManagerInterface::shared()->installedProfileCount(), 1u);
    ASSERT_TRUE(manager->profileWithUUID("P-1"));
    EXPECT_EQ(manager->profileWithUUID("P-1")->wiFiSSIDs, std::vector<std::string>{"Office"});
    EXPECT_FALSE(manager->hasProfileWithUUID("P-2"));

    // The box is on "Lab", which no profile manages yet.
    pf::WiFiNetwork lab;
    lab.ssid = "Lab";
    net.wifi.setAccessPoints({lab});
    bool joined = false;
    net.wifi.associate("wlan0", lab, [&](int, std::optional<pf::WiFiNetwork>) { joined = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return joined; }));
    // The managed networks are worked out apart from this thread of steps; without the wait the
    // next line could read an unfinished answer.
    GXHarbexManager::waitForManagedNetworksForTesting();
    EXPECT_FALSE(GXHarbexManager::currentNetworkIsManaged());

    // Drops what the start-up posted, so that the list change found below belongs to P-2.
    posted.clear();
    ASSERT_TRUE(profiles::installProfileData(profile("P-2", "Lab", "trusted"), nullptr));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        return manager->installedProfileCount() == 2 && !postedNamed(GXProfileListChangedNotification).empty();
    }));
    EXPECT_TRUE(manager->hasProfileWithUUID("P-2"));
    GXHarbexManager::waitForManagedNetworksForTesting();
    EXPECT_TRUE(GXHarbexManager::currentNetworkIsManaged()) << "the list change refreshed the managed networks";
}

TEST_F(GXProfileManagerTest, QueuedProfilesAreInstalledOnlyOnASupervisedBox) {
    trust("trusted");
    queue("1-bad", profile("Q-1", "Bad", "stranger"));
    queue("2-good", profile("Q-2", "Good", "trusted"));

    // Unsupervised: both wait for the profile screens.
    manager->startWatchingForConfigurationChanges();
    // As the translator hands the service's notification on (the list's translation is the test above's).
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProfileQueuedNotification, nullptr);
    EXPECT_TRUE(installedUUIDs().empty());
    EXPECT_EQ(pf::contentsOfDirectory(root.pathFor("var/db/ConfigurationProfiles/Queue"))->size(), 2u);

    // Supervised: the failing one is logged and the next one installed all the same.
    supervise();
    // No wait follows the post: the checks below count on the manager having worked through the
    // queue by the time it returns.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProfileQueuedNotification, nullptr);
    EXPECT_EQ(manager->installedProfileCount(), 1u);
    EXPECT_EQ(installedUUIDs(), std::vector<std::string>{"Q-2"});
    EXPECT_TRUE(logged("Failed to install profile:"));
    // Q-1 is gone as well, so a refused profile leaves the queue and is not tried again at the
    // next notification.
    EXPECT_TRUE(pf::contentsOfDirectory(root.pathFor("var/db/ConfigurationProfiles/Queue"))->empty());
}

}  // namespace
