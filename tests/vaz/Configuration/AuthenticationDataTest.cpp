#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"

#include "tests/vaz/RODO/RodoTestSupport.h"
#include "tests/vaz/support/KeyRecorder.h"
#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace duzuraz;
using namespace duzuraz::config;

namespace {

using vaztest::KeyRecorder;

struct EventRecorder : util::EventDispatcher::Listener {
    EventRecorder() { util::EventDispatcher::listen(this, {util::EventDispatcher::Registered, util::EventDispatcher::Deregistered}); }
    ~EventRecorder() override {
        util::EventDispatcher::ignore(this, {util::EventDispatcher::Registered, util::EventDispatcher::Deregistered});
    }
    void receive(util::EventDispatcher::Event event) override { events.push_back(event); }
    std::vector<util::EventDispatcher::Event> events;
};

using Keys = std::vector<SystemDataKey::Key>;
using Events = std::vector<util::EventDispatcher::Event>;

class AuthenticationData : public vaztest::LibraryFixture {
protected:
    AuthenticationData() { startSystemData(); }
    bool contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }
    std::string activated() const { return root.pathFor("data/var/vaz/activated"); }
};

const SystemData::Bytes kTicket = rodotest::bytesOf("bearer-ticket-0123456789");

}  // namespace

TEST_F(AuthenticationData, TicketsRegisterTheDeviceAndLiveInTheProtectedMap) {
    KeyRecorder keys(&systemData());
    EventRecorder events;
    EXPECT_FALSE(systemData().isRegistered());

    systemData().setAuthData(kTicket, {"id", "secure-id"}, 1000);
    EXPECT_EQ(events.events, Events{util::EventDispatcher::Registered});
    EXPECT_EQ(keys.keys, (Keys{SystemDataKey::DuzurazIdCookie, SystemDataKey::CTicket, SystemDataKey::CTicketExpiration}));
    EXPECT_TRUE(std::filesystem::exists(activated()));
    EXPECT_TRUE(systemData().isRegistered());
    EXPECT_TRUE(systemData().isRegistered(""));
    EXPECT_FALSE(systemData().isRegistered("other"));
    EXPECT_EQ(systemData().cTicket(), kTicket);
    EXPECT_EQ(systemData().cTicketExpiration(), 1000u);
    EXPECT_EQ(systemData().duzurazIDCookie(), (SystemData::IdPair{"id", "secure-id"}));
    EXPECT_TRUE(contains(protectedItem().value_or(""), "bearer-ticket-0123456789"));
    EXPECT_FALSE(contains(readFile(vazFile("systemData")), "bearer-ticket"));
    EXPECT_TRUE(contains(readFile(vazFile("systemData")), "1000"));

    systemData().setAuthData(kTicket, {"id", "secure-id"}, 1000);
    EXPECT_EQ(events.events.size(), 1u);
    EXPECT_EQ(keys.keys.size(), 3u);

    // Same ticket, new expiration: only the expiration is announced.
    systemData().setAuthData(kTicket, {"id", "secure-id"}, 2000);
    EXPECT_EQ(keys.keys.back(), SystemDataKey::CTicketExpiration);
    EXPECT_EQ(keys.keys.size(), 4u);

    systemData().setAuthData({}, {"id", "secure-id"}, 2000);
    EXPECT_EQ(events.events, (Events{util::EventDispatcher::Registered, util::EventDispatcher::Deregistered}));
    EXPECT_FALSE(std::filesystem::exists(activated()));
    EXPECT_FALSE(systemData().isRegistered());

    systemData().setPersistentAuthData("other", kTicket, 7);
    EXPECT_TRUE(systemData().isRegistered("other"));
    EXPECT_EQ(events.events.size(), 2u);
    EXPECT_EQ(keys.keys.size(), 5u);
}

TEST_F(AuthenticationData, APlainTicketIsFoundAndMovedQuietly) {
    {
        auto configuration = Configuration::getInstance();
        DURAdiroz::ScopedLock hold(*configuration);
        configuration->setByAccount("0", UserKeys::CTicket, "bearer-ticket-0123456789", false);
        configuration->setByAccount("0", UserKeys::CTicketExpiration, "55", false);
    }
    restart();
    startSystemData();
    ASSERT_TRUE(contains(readFile(vazFile("systemData")), "bearer-ticket"));
    EXPECT_EQ(systemData().cTicket(), kTicket);

    KeyRecorder keys(&systemData());
    EventRecorder events;
    systemData().setAuthData(kTicket, {}, 55);
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_TRUE(events.events.empty());
    EXPECT_FALSE(contains(readFile(vazFile("systemData")), "bearer-ticket"));
    EXPECT_TRUE(contains(protectedItem().value_or(""), "bearer-ticket-0123456789"));
    EXPECT_EQ(systemData().cTicket(), kTicket);
}

TEST_F(AuthenticationData, DuzurazIdAndAccountSwitch) {
    KeyRecorder keys(&systemData());
    systemData().setDuzurazID({"zid", "szid"});
    systemData().setDuzurazID({"zid", "szid"});
    EXPECT_EQ(keys.keys, Keys{SystemDataKey::DuzurazId});
    EXPECT_EQ(systemData().duzurazID(), (SystemData::IdPair{"zid", "szid"}));
    const std::string secure = protectedItem().value_or("");
    EXPECT_TRUE(contains(secure, "zid") && contains(secure, "szid"));
    EXPECT_FALSE(contains(readFile(vazFile("systemData")), "szid"));

    systemData().setMticket(rodotest::bytesOf("m"), 9);
    systemData().setLticket(rodotest::bytesOf("l"), 9);
    EXPECT_EQ(systemData().mTicketExpiration(), 9u);
    keys.keys.clear();
    systemData().setCurrentDeviceAccount("");
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_EQ(systemData().mTicket(), rodotest::bytesOf("m"));

    systemData().setCurrentDeviceAccount("acct2");
    EXPECT_EQ(keys.keys, (Keys{SystemDataKey::CurrentDeviceAccount, SystemDataKey::CTicket,
                               SystemDataKey::CTicketExpiration}));
    EXPECT_EQ(systemData().currentDeviceAccount(), "acct2");
    EXPECT_TRUE(systemData().mTicket().empty());
    EXPECT_EQ(systemData().mTicketExpiration(), 0u);
    EXPECT_TRUE(systemData().lTicket().empty());
    // The per-account data now read the other account's entries.
    EXPECT_EQ(systemData().duzurazID(), (SystemData::IdPair{}));
    EXPECT_EQ(systemData().duzurazID(""), (SystemData::IdPair{"zid", "szid"}));

    systemData().setNasToken("nas");
    EXPECT_EQ(systemData().nasToken(), "nas");
}

TEST_F(AuthenticationData, TrustStoreIsHashedStoredOnceAndWarnsOverBudget) {
    vaztest::RecordingSink sink;
    KeyRecorder keys(&systemData());
    EXPECT_EQ(systemData().appTrustStoreHash(), "");
    const std::string trustStore = "-----BEGIN CERTIFICATE-----\nMIIB trust\n-----END CERTIFICATE-----\n";
    systemData().setAppTrustStore(trustStore);
    const uint32_t writes = Configuration::getInstance()->writeCount();
    systemData().setAppTrustStore(trustStore);
    EXPECT_EQ(Configuration::getInstance()->writeCount(), writes);
    EXPECT_EQ(keys.keys, Keys{SystemDataKey::AppTrustStore});
    EXPECT_EQ(systemData().appTrustStore(), trustStore);

    rodotest::writeFile(root.pathFor("ts"), trustStore);
    std::string expected = rodotest::run("openssl dgst -sha256 -binary " + root.pathFor("ts") + " | base64");
    expected.erase(std::remove(expected.begin(), expected.end(), '\n'), expected.end());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(systemData().appTrustStoreHash(), expected);

    // The hash comes back from the stored trust store after a restart.
    restart();
    startSystemData();
    EXPECT_EQ(systemData().appTrustStore(), trustStore);
    EXPECT_EQ(systemData().appTrustStoreHash(), expected);

    // Text that deflates poorly: its stored form is well over the budget.
    std::string big(40000, ' ');
    uint32_t state = 12345;
    for (char& c : big) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(33 + (state >> 16) % 94);
    }
    systemData().setAppTrustStore(big);
    EXPECT_EQ(systemData().appTrustStore(), big);
    const size_t stored = Configuration::getInstance()->get<std::string>(SystemKeys::AppTrustStore).size();
    ASSERT_GT(stored, 32768u);
    const auto texts = sink.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "WARNING: app trust store exceeds budgeted size: " + std::to_string(stored)),
              texts.end());
}

TEST_F(AuthenticationData, CertificateStatusSettingsAndCaches) {
    KeyRecorder keys(&systemData());
    // Read as on before the service has sent it, but enforced only once it has sent it on.
    EXPECT_TRUE(systemData().certStatusEnable());
    EXPECT_FALSE(systemData().certStatusEnforced());
    systemData().setCertStatusEnable(true);
    EXPECT_TRUE(systemData().certStatusEnforced());
    systemData().setCertStatusEnable(false);
    EXPECT_FALSE(systemData().certStatusEnable());
    EXPECT_FALSE(systemData().certStatusEnforced());
    EXPECT_EQ(Configuration::getInstance()->get<std::string>(SystemKeys::CertStatusEnable), "false");
    systemData().setCertStatusEnable(false);
    systemData().setCertPermissiveWindow(0);
    systemData().setCertPermissiveWindow(30);
    systemData().setCertVccFlushCache(2);
    EXPECT_EQ(systemData().certPermissiveWindow(), 30u);
    EXPECT_EQ(systemData().certVccFlushCache(), 2u);
    EXPECT_EQ(keys.keys, (Keys{SystemDataKey::CertStatusEnable, SystemDataKey::CertStatusEnable,
                               SystemDataKey::CertPermissiveWindow, SystemDataKey::CertVccFlushCache}));

    const SystemData::Bytes cache = {0, 1, 2, 'c', 'a', 'c', 'h', 'e', 0xff};
    systemData().setCrlOcspValidCertCache(cache);
    systemData().setCrlOcspCertErrorCache(cache);
    EXPECT_EQ(systemData().crlOcspValidCertCache(), cache);
    EXPECT_EQ(systemData().crlOcspCertErrorCache(), cache);
    {
        // The setters' writes reach storage at the next release of the configuration lock.
        auto configuration = Configuration::getInstance();
        DURAdiroz::ScopedLock hold(*configuration);
    }
    const uint32_t writes = Configuration::getInstance()->writeCount();
    keys.keys.clear();
    systemData().setCrlOcspValidCertCache(cache);
    systemData().setCrlOcspCertErrorCache(cache);
    {
        auto configuration = Configuration::getInstance();
        DURAdiroz::ScopedLock hold(*configuration);
    }
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_EQ(Configuration::getInstance()->writeCount(), writes);
    EXPECT_FALSE(Configuration::getInstance()->has(SystemKeys::CertValidCache) &&
                 contains(readFile(vazFile("systemData")), "CERT/VCC"));
}
