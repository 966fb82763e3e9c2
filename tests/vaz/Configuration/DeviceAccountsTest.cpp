#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-device/velorn/FileSystem.h"

#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"

#include <thread>

using namespace duzuraz;
using namespace duzuraz::config;
using crypto::RodoCryptoFactory;

namespace {

constexpr uint64_t kNowMs = 1388534400000ull;

class DeviceAccountsTest : public vaztest::LibraryFixture {
protected:
    DeviceAccountsTest() : clock(pf::Date::dateWithTimeIntervalSince1970(kNowMs / 1000.0)) {
        startSystemData();
        accounts = DeviceAccounts::instance();
    }
    ~DeviceAccountsTest() override {
        accounts.reset();
        DeviceAccounts::cleanup();
    }

    std::string create() {
        std::string key;
        EXPECT_EQ(accounts->createAccount(key), DZErr_OK);
        return key;
    }
    std::string storedList() {
        return device::FileSystem::readMapFile(vazFile("systemData"))["s/DevAccts"];
    }
    device::ISystem::Map protectedEntries() {
        auto item = protectedItem();
        return item ? device::FileSystem::parseMap(*item) : device::ISystem::Map();
    }
    // Pads the per-user entries until the configuration counts `used` bytes.
    void useSpace(uint32_t used) {
        auto configuration = Configuration::getInstance();
        configuration->setByAccount("9", "pad", "", false);
        const uint32_t base = configuration->calculateUserSpace();
        ASSERT_LE(base, used);
        configuration->setByAccount("9", "pad", std::string(used - base, 'p'), false);
        ASSERT_EQ(configuration->calculateUserSpace(), used);
    }

    vaztest::ManualTime clock;
    std::shared_ptr<DeviceAccounts> accounts;
};

TEST_F(DeviceAccountsTest, KeysAreHandedOutOnceAndTheListIsStored) {
    EXPECT_EQ(create(), "1");
    {
        DURAdiroz::ScopedLock hold(*Configuration::getInstance());
    }
    EXPECT_EQ(storedList(), "1|1|0");
    EXPECT_EQ(create(), "2");
    EXPECT_EQ(accounts->deleteAccount("1"), DZErr_OK);
    EXPECT_EQ(accounts->deleteAccount("1"), DZErr_DeviceAccount_InvalidKey);
    EXPECT_EQ(create(), "3");
    EXPECT_EQ(Configuration::getInstance()->get<std::string>(SystemKeys::DeviceAccountList), "3|2|0|3|0");
    EXPECT_EQ(accounts->setCurrentAccount("3"), DZErr_OK);
    EXPECT_EQ(storedList(), "3|2|0|3|1388534400000");
    std::string current;
    EXPECT_EQ(accounts->getCurrentAccount(current), DZErr_OK);
    EXPECT_EQ(current, "3");

    // A restart reads the same list back.
    accounts.reset();
    DeviceAccounts::cleanup();
    restart();
    startSystemData();
    accounts = DeviceAccounts::instance();
    EXPECT_TRUE(accounts->isValidKey("2"));
    EXPECT_TRUE(accounts->isValidKey("3"));
    EXPECT_FALSE(accounts->isValidKey("1"));
    EXPECT_EQ(create(), "4");
}

TEST_F(DeviceAccountsTest, AtMostFiveAccountsAlsoWhenThreadsRaceForTheLastPlace) {
    for (int i = 0; i < 4; ++i) create();
    std::string keys[2];
    DZErrors results[2];
    std::thread a([&] { results[0] = accounts->createAccount(keys[0]); });
    std::thread b([&] { results[1] = accounts->createAccount(keys[1]); });
    a.join();
    b.join();
    EXPECT_EQ((results[0] == DZErr_OK) + (results[1] == DZErr_OK), 1);
    EXPECT_EQ(results[0] == DZErr_OK ? results[1] : results[0], DZErr_DeviceAccount_TooManyAccounts);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_DeviceAccount_TooManyAccounts), 0xF0030003u);
    std::string untouched = "none";
    EXPECT_EQ(accounts->createAccount(untouched), DZErr_DeviceAccount_TooManyAccounts);
    EXPECT_EQ(untouched, "none");
    EXPECT_EQ(accounts->getDeviceAccounts().size(), 5u);
    EXPECT_EQ(Configuration::getInstance()->get<std::string>(SystemKeys::DeviceAccountList).rfind("5|", 0), 0u)
        << "no number handed out for a refused account";
}

TEST_F(DeviceAccountsTest, SecureStoreSpaceDecidesAdmission) {
    vaztest::RecordingSink sink;
    useSpace(49152);
    EXPECT_EQ(create(), "1");
    useSpace(49153);
    std::string key = "none";
    EXPECT_EQ(accounts->createAccount(key), DZErr_NoMemory);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_NoMemory), 0xF0000002u);
    EXPECT_EQ(key, "none");
    bool logged = false;
    for (const auto& message : sink.messages())
        logged |= message.traceArea == &DURAdiroz::TRACE_SECURE_STORE &&
                  message.text == "Unable to add new device account due to insufficient secure store space: used space 49153";
    EXPECT_TRUE(logged);
}

TEST_F(DeviceAccountsTest, SwitchingParksTheOutgoingKeysAndLoadsTheIncomingOnes) {
    const std::vector<uint8_t> keyOne(16, 1), hmacOne(32, 1);
    ASSERT_EQ(create(), "1");
    ASSERT_EQ(create(), "2");
    ASSERT_EQ(accounts->setCurrentAccount("1"), DZErr_OK);
    RodoCryptoFactory::setEphemeralKeys({}, std::vector<uint8_t>(32, 9));
    {
        DURAdiroz::ScopedLock hold(*Configuration::getInstance());
        RodoCryptoFactory::setKeys(keyOne, hmacOne);
        Configuration::getInstance()->setByAccount("1", "Kce", "", true);  // stale, to be parked over
    }

    EXPECT_EQ(accounts->setCurrentAccount("7"), DZErr_DeviceAccount_InvalidKey);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_DeviceAccount_InvalidKey), 0xF0030001u);
    EXPECT_EQ(systemData().currentDeviceAccount(), "1");
    EXPECT_EQ(protectedEntries()["1/Kce"], "AQEBAQEBAQEBAQEBAQEBAQ==");

    const uint32_t writes = Configuration::getInstance()->writeCount();
    EXPECT_EQ(accounts->setCurrentAccount("1"), DZErr_OK);
    EXPECT_EQ(Configuration::getInstance()->writeCount(), writes) << "the current account again writes nothing";

    EXPECT_EQ(accounts->setCurrentAccount("2"), DZErr_OK);
    std::vector<uint8_t> encryption, hmac, ephemeralEncryption, ephemeralHmac;
    RodoCryptoFactory::getKeys(encryption, hmac);
    RodoCryptoFactory::getEphemeralKeys(ephemeralEncryption, ephemeralHmac);
    EXPECT_TRUE(encryption.empty() && hmac.empty()) << "account 2 has no keys yet";
    EXPECT_TRUE(ephemeralHmac.empty());
    EXPECT_EQ(accounts->setCurrentAccount("1"), DZErr_OK);
    RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_EQ(encryption, keyOne);
    EXPECT_EQ(hmac, hmacOne);
}

TEST_F(DeviceAccountsTest, DeletingTheCurrentAccountRemovesItsEntries) {
    ASSERT_EQ(create(), "1");
    ASSERT_EQ(accounts->setCurrentAccount("1"), DZErr_OK);
    RodoCryptoFactory::setKeys(std::vector<uint8_t>(16, 1), std::vector<uint8_t>(32, 1));
    Configuration::getInstance()->setByAccount("1", "N/cTckt", "ticket", true);
    ASSERT_EQ(protectedEntries().count("1/Kce"), 1u);

    EXPECT_EQ(accounts->deleteAccount("1"), DZErr_OK);
    for (const auto& [key, value] : protectedEntries()) EXPECT_NE(key.rfind("1/", 0), 0u) << key;
    for (const auto& [key, value] : device::FileSystem::readMapFile(vazFile("systemData")))
        EXPECT_NE(key.rfind("1/", 0), 0u) << key;
    std::string current = "untouched";
    EXPECT_EQ(accounts->getCurrentAccount(current), DZErr_DeviceAccount_NoCurrentKey);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_DeviceAccount_NoCurrentKey), 0xF0030002u);
    EXPECT_EQ(current, "untouched");
}

TEST_F(DeviceAccountsTest, ListOrderAndDamagedStoredLists) {
    Configuration::getInstance()->set(SystemKeys::DeviceAccountList, "12|2|5|10|6", false);
    accounts->load();
    auto listed = accounts->getDeviceAccounts();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->key, "10");
    EXPECT_EQ(listed[1]->key, "2");
    EXPECT_EQ(listed[1]->lastUsed, 5u);

    Configuration::getInstance()->set(SystemKeys::DeviceAccountList, "5|x|3|7", false);
    accounts->load();
    listed = accounts->getDeviceAccounts();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->key, "x");
    EXPECT_EQ(listed[0]->lastUsed, 3u);
    EXPECT_EQ(create(), "6");

    Configuration::getInstance()->set(SystemKeys::DeviceAccountList, "||", false);
    accounts->load();
    EXPECT_TRUE(accounts->getDeviceAccounts().empty());
    EXPECT_EQ(create(), "1");
}

}  // namespace
