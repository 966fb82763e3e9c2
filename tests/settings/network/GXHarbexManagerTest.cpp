/*
 * Runs the Wi-Fi manager, its network objects and the list provider against an in-memory Wi-Fi
 * service. Scans and joins answer through posted notifications, so a test starts an operation,
 * turns the main loop until the notification shows up and then reads its object. The posted list
 * is shared by all steps of a test, which is why it is cleared before a second operation is
 * awaited.
 */
#include "settings/network/GXHarbexManager.h"

#include "platform/base/Error.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXPreferences.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXHarbexNetworksProvider.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <algorithm>

namespace {

using vtest::NetworkTest;

// The defaults make a network with a PSK selector on channel 6 at half strength, so a test spells
// out just the values it checks.
pf::WiFiNetwork accessPoint(std::string ssid, int channel = 6, double rssi = 0.5) {
    pf::WiFiNetwork network;
    network.ssid = std::move(ssid);
    network.channel = channel;
    network.scaledRSSI = rssi;
    // The last digit of the channel ends the address: 6 gives 06, while 1 and 11 both give 01.
    // Home and Office therefore share a bssid in the join tests and are told apart by ssid.
    network.bssid = "02:00:00:00:00:0" + std::to_string(channel % 10);
    network.rsnSelectors = std::vector<int>{pf::kWiFiAKMPSK};
    return network;
}

bool isKnown(pf::InMemoryWiFiService& wifi, const std::string& ssid) {
    auto known = wifi.knownNetworks();
    return std::any_of(known.begin(), known.end(), [&](const pf::WiFiNetwork& n) { return n.ssid == ssid; });
}

// The whole recorded line has to match, including the interface name, as in "disassociate wlan0".
bool called(pf::InMemoryWiFiService& wifi, const std::string& line) {
    return std::find(wifi.calls().begin(), wifi.calls().end(), line) != wifi.calls().end();
}

class GXHarbexManagerTest : public NetworkTest {
protected:
    // The box is on "Home", which it knows and no profile manages.
    void joinHome() {
        net.wifi.setAccessPoints({accessPoint("Home", 1, 0.9), accessPoint("Office", 11, 0.5)});
        // Home has to be a known network first, because the join tests later check whether it is
        // still known or was forgotten.
        ASSERT_TRUE(net.wifi.addKnownNetwork(accessPoint("Home", 1, 0.9)));
        bool done = false;
        // This join goes straight to the service and not through GXHarbexNetwork, so it leaves no
        // sample in the usage distributions that a later test compares exactly.
        net.wifi.associate("wlan0", accessPoint("Home", 1, 0.9), [&](int, std::optional<pf::WiFiNetwork>) { done = true; });
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
        // Notifications from getting onto Home are dropped, so joinOffice() cannot take one of
        // them for its own result.
        posted.clear();
    }
    // Reports a join in two stages: answered and error hold what the call itself returned, and the
    // returned value is the object of the result notification. A refused call gives a null value.
    pf::Value joinOffice(bool* answered, pf::Ref<pf::Error>* error) {
        auto office = GXHarbexNetwork::networkWithWiFiNetwork(accessPoint("Office", 11, 0.5));
        *answered = office->asyncAssociateUsingPasswordError(std::string("office-secret"), error);
        // A call refused at once posts no result, so waiting here would run until the wait gives
        // up.
        if (!*answered) return pf::Value();
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !postedNamed(GXHarbexNetworkJoinAttemptResultsAvailable).empty(); }));
        return postedNamed(GXHarbexNetworkJoinAttemptResultsAvailable).front().object;
    }
};

// Each case sets the WPA and RSN suite lists and the WEP flag of a record and checks the type
// derived from them. With WPA suites {1, 2} the 2 decides and the type is personal, while {1}
// alone is enterprise. With no list at all, the WEP flag chooses between WEP and open.
TEST(GXHarbexNetwork, SecurityTypeFollowsTheLargestKnownSuiteOfEachElement) {
    LogCapture logs{"GXLog"};
    struct Case {
        std::optional<std::vector<int>> wpa, rsn;
        bool wep;
        int type;
        const char* logLine;
    } cases[] = {
        {std::nullopt, std::vector<int>{2, 4}, false, kGXHarbexSecurityWPA2Personal, nullptr},
        {std::nullopt, std::vector<int>{1}, false, kGXHarbexSecurityWPA2Enterprise, "NET: WPA2 enterprise not supported"},
        {std::vector<int>{1}, std::nullopt, false, kGXHarbexSecurityWPAEnterprise, "NET: WPA enterprise not supported"},
        {std::vector<int>{1, 2}, std::nullopt, false, kGXHarbexSecurityWPAPersonal, nullptr},
        {std::nullopt, std::vector<int>{2, 8}, false, kGXHarbexSecurityWPA2Personal, nullptr},
        {std::nullopt, std::vector<int>{8}, false, kGXHarbexSecurityWPA2Personal, nullptr},
        {std::nullopt, std::nullopt, true, kGXHarbexSecurityWEP, nullptr},
        {std::nullopt, std::nullopt, false, kGXHarbexSecurityOpen, nullptr},
    };
    for (const auto& entry : cases) {
        // Without this, a warning logged for an earlier case could satisfy the check of a later
        // one.
        logs.clear();
        pf::WiFiNetwork record;
        record.ssid = "Net";
        record.wpaSelectors = entry.wpa;
        record.rsnSelectors = entry.rsn;
        record.isWEP = entry.wep;
        EXPECT_EQ(GXHarbexNetwork::networkWithWiFiNetwork(record)->securityType(), entry.type) << entry.type;
        // A null logLine means that the log is not checked for that case, not that it must be
        // empty.
        if (entry.logLine) {
            EXPECT_TRUE(logs.contains(5, "GXLog", entry.logLine)) << entry.logLine;
        }
    }
}

TEST(GXHarbexNetwork, BarsAreTheCeilingOfTheStrengthClampedToTheBarCount) {
    // With five bars, 0.5 gives 2.5 and rounds up to 3, and 0.01 gives 0.05 and still shows 1. The
    // clamp turns -0.3 into 0 and 1.4, which would be 7, into 5.
    for (auto [strength, bars] : {std::pair<float, int64_t>{0.5f, 3}, {1.0f, 5}, {0.01f, 1}, {0.0f, 0}, {-0.3f, 0}, {1.4f, 5}})
        EXPECT_EQ(GXHarbexManager::barsForSignalStrength(strength, 5), bars) << strength;
}

TEST_F(GXHarbexManagerTest, ScansAnswerWithNamedNetworksAndMarkDirectedOnes) {
    // An empty ssid stands for a network that does not broadcast its name; three access points
    // therefore give two results.
    pf::WiFiNetwork unnamed = accessPoint("", 3);
    net.wifi.setAccessPoints({accessPoint("Home", 1), unnamed, accessPoint("Hidden", 9)});
    GXHarbexManager::collectWirelessNetworks();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !postedNamed(GXHarbexNetworkScanResultsAvailable).empty(); }));
    pf::Value found = postedNamed(GXHarbexNetworkScanResultsAvailable).front().object;
    ASSERT_EQ(found.count(), 2u) << "the network without a name is dropped";
    EXPECT_EQ(found[0].objectValueAs<GXHarbexNetwork>()->name(), "Home");
    EXPECT_FALSE(found[0].objectValueAs<GXHarbexNetwork>()->isDirected());
    EXPECT_EQ(net.wifi.property(kGXHarbexPHYModeProperty), 30);

    // The answer to a lookup by name arrives under the same notification as a full scan, so the
    // first answer must go or the wait below would end at once with the old list.
    posted.clear();
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(GXHarbexNetwork::asyncNetworkWithNameError("Hidden", &error));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !postedNamed(GXHarbexNetworkScanResultsAvailable).empty(); }));
    found = postedNamed(GXHarbexNetworkScanResultsAvailable).front().object;
    ASSERT_EQ(found.count(), 1u);
    // The directed mark tells a network that was asked for by name from one found in a general
    // scan, where Home is not marked.
    EXPECT_TRUE(found[0].objectValueAs<GXHarbexNetwork>()->isDirected());
    EXPECT_EQ(net.wifi.lastDirectedSSID(), "Hidden");
}

TEST_F(GXHarbexManagerTest, WithoutADeviceScansAnswerNothingAndForgetsFail) {
    // This service has had no set-up at all, and it replaces the fixture's one before the manager
    // is reset so that the manager meets it from the start.
    pf::InMemoryWiFiService bare;
    pf::WiFiService::setShared(&bare);
    GXHarbexManager::resetForTesting();
    GXHarbexManager::collectWirelessNetworks();
    // No main loop turn comes before this check, so the notification must be posted from within
    // the call. Its object is null and not an empty list.
    ASSERT_EQ(postedNamed(GXHarbexNetworkScanResultsAvailable).size(), 1u) << "answered at once";
    EXPECT_TRUE(postedNamed(GXHarbexNetworkScanResultsAvailable).front().object.isNull());

    pf::Ref<pf::Error> error;
    EXPECT_FALSE(GXHarbexManager::forgetCurrentNetworkWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kGXErrorHarbexUnavailable);
    // Clearing the error proves that the second call sets it too and that the code is not left
    // over from the first.
    error = nullptr;
    auto home = GXHarbexNetwork::networkWithWiFiNetwork(accessPoint("Home"));
    EXPECT_FALSE(GXHarbexManager::forgetNetworkError(home.get(), &error)) << "the real result is answered";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kGXErrorHarbexUnavailable);
    EXPECT_EQ(GXHarbexManager::getCurrentWirelessSignalStrength(), 0);
    EXPECT_EQ(GXHarbexManager::currentWirelessChannel(), 0);
    // The bare service is a local of this test, so the shared pointer must leave it before the
    // test returns.
    pf::WiFiService::setShared(&net.wifi);
}

TEST_F(GXHarbexManagerTest, AJoinForgetsTheNetworkLeftOnlyOnceTheNewOneIsJoined) {
    joinHome();
    bool answered = false;
    pf::Ref<pf::Error> error;
    pf::Value result = joinOffice(&answered, &error);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(result["error"].isNull());
    auto joined = result["network"].objectValueAs<GXHarbexNetwork>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->name(), "Office");
    // Home was known and unmanaged when the box left it, which is the case in which a successful
    // join forgets the old network.
    EXPECT_FALSE(isKnown(net.wifi, "Home"));
    EXPECT_FALSE(called(net.wifi, "disassociate wlan0")) << "the new network is not left again";
    auto known = net.wifi.knownNetworks();
    auto office = std::find_if(known.begin(), known.end(), [](const pf::WiFiNetwork& n) { return n.ssid == "Office"; });
    ASSERT_NE(office, known.end());
    // The stored record gains a date from the join but does not keep the password that was used
    // for it.
    EXPECT_TRUE(office->associationDate.has_value());
    EXPECT_TRUE(office->password.empty());
    // One sample each, from Office: channel 11 and strength 0.5.
    EXPECT_EQ(pf::AggregateDictionary::shared().distributionForKey(kGXHarbexChannelUsageKey), std::vector<double>{11});
    EXPECT_EQ(pf::AggregateDictionary::shared().distributionForKey(kGXHarbexRSSIUsageKey), std::vector<double>{0.5});
    EXPECT_TRUE(net.wifi.isAutoJoinEnabled());
    // Office has strength 0.5, which agrees with the 3 that barsForSignalStrength() gives for five
    // bars.
    EXPECT_EQ(GXHarbexManager::getCurrentWirelessSignalStrength(), 3);
    EXPECT_EQ(GXHarbexManager::currentWirelessChannel(), 11);
    EXPECT_FALSE(allLines().find("office-secret") != std::string::npos) << "no secret in a log line";
}

TEST_F(GXHarbexManagerTest, AFailedJoinKeepsTheNetworkTheBoxWasOn) {
    joinHome();
    // This failure comes late: the call is still accepted, and the error arrives in the result
    // notification with a null network.
    net.wifi.setAssociationResult("Office", pf::kWiFiErrorTimeout);
    bool answered = false;
    pf::Ref<pf::Error> error;
    pf::Value result = joinOffice(&answered, &error);
    ASSERT_TRUE(answered);
    auto failure = result["error"].objectValueAs<pf::Error>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), kGXHarbexErrorDomain);
    EXPECT_EQ(failure->code(), pf::kWiFiErrorTimeout);
    EXPECT_TRUE(result["network"].isNull());
    EXPECT_TRUE(isKnown(net.wifi, "Home"));
    EXPECT_TRUE(net.wifi.isAutoJoinEnabled());

    // A service that refuses at once sends no result; automatic joining comes back all the same.
    posted.clear();
    // Here the call itself returns false and fills the error argument, so the caller must handle
    // both ways of failing.
    net.wifi.setImmediateAssociationResult("Office", pf::kWiFiErrorUnknown);
    pf::Value none = joinOffice(&answered, &error);
    EXPECT_FALSE(answered);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kGXHarbexErrorDomain);
    EXPECT_EQ(error->code(), pf::kWiFiErrorUnknown);
    EXPECT_TRUE(logged("HX: Immediate failure to associate with network (Office) " + std::to_string(pf::kWiFiErrorUnknown)))
        << allLines();
    EXPECT_TRUE(net.wifi.isAutoJoinEnabled());
    EXPECT_TRUE(isKnown(net.wifi, "Home"));
    // A result posted late would be delivered in this turn; checking without it could pass too
    // early.
    turnMainLoop();
    EXPECT_TRUE(postedNamed(GXHarbexNetworkJoinAttemptResultsAvailable).empty());
}

TEST_F(GXHarbexManagerTest, ManagedNetworksComeFromTheProfileService) {
    joinHome();
    GXHarbexManager::updateManagedNetworks();
    // The list is refreshed in the background, so each update is waited for before the managed
    // state is read.
    GXHarbexManager::waitForManagedNetworksForTesting();
    EXPECT_FALSE(GXHarbexManager::currentNetworkIsManaged()) << "no list";

    auto profiles = KRXPreferences::preferencesForDomain(KRXConfigurationProfileService::kKRXConfigurationProfileDomain);
    // Either key alone is enough to make Home managed. Each pass removes its key at the end, so
    // the second pass cannot succeed through the first one's list.
    for (const char* key : {KRXConfigurationProfileService::kKRXConfigurationManagedWiFiNetworksKey,
                            KRXConfigurationProfileService::kKRXConfigurationInstalledWiFiPayloadSSIDsKey}) {
        profiles->setObjectForKey(pf::Value::array({"Home"}), key);
        GXHarbexManager::updateManagedNetworks();
        GXHarbexManager::waitForManagedNetworksForTesting();
        EXPECT_TRUE(GXHarbexManager::currentNetworkIsManaged()) << key;
        profiles->setObjectForKey(pf::Value(), key);
    }
    // The last state checked was managed, so this also shows that a refresh can take that state
    // away again.
    profiles->setObjectForKey(pf::Value::array(), KRXConfigurationProfileService::kKRXConfigurationManagedWiFiNetworksKey);
    GXHarbexManager::updateManagedNetworks();
    GXHarbexManager::waitForManagedNetworksForTesting();
    EXPECT_FALSE(GXHarbexManager::currentNetworkIsManaged()) << "an empty list is no list";

    // A managed network is not forgotten by a join elsewhere.
    profiles->setObjectForKey(pf::Value::array({"Home"}), KRXConfigurationProfileService::kKRXConfigurationManagedWiFiNetworksKey);
    GXHarbexManager::updateManagedNetworks();
    GXHarbexManager::waitForManagedNetworksForTesting();
    // The same join makes the box forget Home when no profile lists it; the managed list is the
    // difference here.
    bool answered = false;
    pf::Ref<pf::Error> error;
    (void)joinOffice(&answered, &error);
    EXPECT_TRUE(isKnown(net.wifi, "Home"));
}

TEST_F(GXHarbexManagerTest, SetUpConfiguresTheServiceAndFollowsTheWiredLink) {
    // The test has called nothing yet, so these values come from the set-up done before its body
    // runs.
    EXPECT_EQ(GXHarbexManager::wirelessInterfaceName(), "wlan0");
    EXPECT_EQ(net.wifi.property(kGXHarbexRetryCapProperty), 120);
    EXPECT_EQ(net.wifi.property(kGXHarbexStagedAutoJoinProperty), 0);
    EXPECT_TRUE(net.wifi.isAutoJoinEnabled()) << "no wired link";
    // Being on Home gives the switch-off a network to leave, which the recorded disassociate call
    // then shows.
    joinHome();
    GXHarbexManager::setHarbexEnabled(false);
    EXPECT_FALSE(net.wifi.isAutoJoinEnabled());
    EXPECT_TRUE(called(net.wifi, "disassociate wlan0"));
    EXPECT_EQ(net.wifi.property(kGXHarbexWoWStateProperty), 0);
}

TEST_F(GXHarbexManagerTest, TheProviderHandsNetworksToTheListAndAnnouncesEveryChange) {
    auto provider = pf::make<GXHarbexNetworksProvider>();
    auto home = GXHarbexNetwork::networkWithWiFiNetwork(accessPoint("Home"));
    // The list mixes a network object with a plain string, and the provider has to serve both
    // kinds of row.
    provider->setNetworks({pf::Value(home), pf::Value("Other…")});
    // Setting an equal list again still announces a change: the provider does not compare, so two
    // calls make two notifications.
    provider->setNetworks({pf::Value(home), pf::Value("Other…")});
    EXPECT_EQ(postedNamed(GXProviderDataSetChangedNotification).size(), 2u);
    ASSERT_EQ(provider->dataCount(), 2);
    // A network row is handed out as a dictionary with its name, while the string row comes back
    // unchanged.
    EXPECT_EQ(provider->dataAtIndex(0)["name"], pf::Value("Home"));
    EXPECT_EQ(provider->dataAtIndex(1), pf::Value("Other…"));
    // The row's hash is the network's own hash written as decimal text.
    EXPECT_EQ(provider->hashForDataAtIndex(0), std::to_string(long(home->hash())));
    EXPECT_TRUE(provider->controlFactory().get());
}

}  // namespace
