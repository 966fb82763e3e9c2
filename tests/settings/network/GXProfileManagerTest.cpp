#include "settings/network/GXProfileManager.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace profiles = KRXConfigurationProfileService;

// Profiles signed with `openssl cms -sign` by a certificate authority the test makes; the box
// trusts it once its certificate is among the anchors.
class GXProfileManagerTest : public vtest::NetworkTest {
protected:
    void SetUp() override {
        _work = root.pathFor("tmp/signing");
        std::filesystem::create_directories(_work);
        makeSigner("trusted");
        makeSigner("stranger");
    }
    void TearDown() override {
        GXProfileManager::sharedInstance()->resetForTesting();
        GXProfileManagerInterface::setShared(nullptr);
    }

    void makeSigner(const std::string& name) {
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                                    " -keyout " + _work + "/" + name + ".key -out " + _work + "/" + name +
                                    ".pem >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void trust(const std::string& signer) {
        std::filesystem::create_directories(root.pathFor("etc/ConfigurationProfiles/Anchors"));
        std::filesystem::copy_file(_work + "/" + signer + ".pem",
                                   root.pathFor("etc/ConfigurationProfiles/Anchors/" + signer + ".pem"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A profile with one Wi-Fi payload for `ssid`, signed by `signer` (or not signed at all).
    pf::Bytes profile(const std::string& uuid, const std::string& ssid, const std::string& signer) {
        pf::Value plist = pf::Value::dictionary(
            {{"PayloadUUID", uuid},
             {"PayloadContent",
              pf::Value::array({pf::Value::dictionary({{"PayloadType", "wifi"}, {"SSID_STR", ssid}})})}});
        auto data = pf::dataWithPropertyList(plist, pf::PropertyListFormat::XML);
        const std::string in = _work + "/" + uuid + ".plist", out = _work + "/" + uuid + ".der";
        EXPECT_TRUE(pf::writeFileAtomically(in, *data));
        if (signer.empty()) return *data;
        const std::string command = "openssl cms -sign -binary -nodetach -outform DER -in " + in + " -signer " + _work +
                                    "/" + signer + ".pem -inkey " + _work + "/" + signer + ".key -out " + out;
        EXPECT_EQ(std::system(command.c_str()), 0);
        return pf::readFile(out).value_or(pf::Bytes());
    }
    void queue(const std::string& name, const pf::Bytes& data) {
        const std::string folder = root.pathFor("var/db/ConfigurationProfiles/Queue");
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(pf::writeFileAtomically(folder + "/" + name, data));
    }
    void supervise() {
        std::filesystem::create_directories(root.pathFor("var/db/ConfigurationProfiles"));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"IsSupervised", true}}),
                                                root.pathFor("var/db/ConfigurationProfiles/CloudConfiguration.plist"),
                                                pf::PropertyListFormat::XML));
    }
    std::vector<std::string> installedUUIDs() {
        std::vector<std::string> uuids;
        for (const auto& installed : profiles::installedProfiles(profiles::kKRXProfileFilterInstalled))
            uuids.push_back(installed.uuid);
        return uuids;
    }

    GXProfileManager* manager = GXProfileManager::sharedInstance();

private:
    std::string _work;
};

TEST_F(GXProfileManagerTest, OnlyAProfileSignedByATrustedSignerIsInstalled) {
    trust("trusted");
    struct Case {
        const char* what;
        std::string signer;
        bool installed;
    };
    const Case cases[] = {{"unsigned", "", false}, {"untrusted signer", "stranger", false}, {"trusted", "trusted", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    EXPECT_EQ(attributes->permissions & 0777, 0700u);

    // A UUID that would name a path outside the folder is refused.
    pf::Ref<pf::Error> error;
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
    GXHarbexManager::waitForManagedNetworksForTesting();
    EXPECT_FALSE(GXHarbexManager::currentNetworkIsManaged());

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
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProfileQueuedNotification, nullptr);
    EXPECT_EQ(manager->installedProfileCount(), 1u);
    EXPECT_EQ(installedUUIDs(), std::vector<std::string>{"Q-2"});
    EXPECT_TRUE(logged("Failed to install profile:"));
    EXPECT_TRUE(pf::contentsOfDirectory(root.pathFor("var/db/ConfigurationProfiles/Queue"))->empty());
}

}  // namespace
