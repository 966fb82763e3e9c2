#include "vaz/vurozu-core/src/Configuration/Configuration.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include "tests/vaz/support/LibraryFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace duzuraz;
using namespace duzuraz::config;

namespace {

std::string shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (pipe) pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string md5Base64(const std::string& text) {
    return shell("printf '%s' '" + text + "' | openssl md5 -binary | base64");
}

using ConfigurationTest = vaztest::LibraryFixture;

}  // namespace

TEST_F(ConfigurationTest, FirstStartWritesAStampedFileAndEveryStartCountsOn) {
    auto configuration = Configuration::getInstance();
    const std::string plain = readFile(vazFile("systemData"));
    EXPECT_EQ(plain, "CHECKSUM\n" + md5Base64("ver1wc1") + "\nver\n1\nwc\n1\n");
    EXPECT_EQ(protectedItem(), "CHECKSUM\n" + md5Base64("") + "\n");
    EXPECT_FALSE(std::filesystem::exists(vazFile("protectedData")));
    EXPECT_EQ(configuration->writeCount(), 1u);

    configuration.reset();
    restart();
    EXPECT_EQ(Configuration::getInstance()->writeCount(), 2u);
    EXPECT_NE(readFile(vazFile("systemData")).find("wc\n2\n"), std::string::npos);
}

TEST_F(ConfigurationTest, ChecksumCoversKeysAndValuesInOrder) {
    EXPECT_EQ(Configuration::calculateChecksum({{"c", "d"}, {"a", "b"}}), md5Base64("abcd"));
    EXPECT_EQ(Configuration::calculateChecksum({}).size(), 24u);
}

TEST_F(ConfigurationTest, ATamperedMapStartsAfreshWithoutTouchingTheOther) {
    {
        auto configuration = Configuration::getInstance();
        DURAdiroz::ScopedLock hold(*configuration);
        configuration->set(SystemKeys::UiVersion, "4.1", false);
        configuration->set(SystemKeys::UiCookies, "cookie", true);
    }
    restart();
    {
        auto configuration = Configuration::getInstance();
        EXPECT_EQ(configuration->get<std::string>(SystemKeys::UiVersion), "4.1");
        EXPECT_EQ(configuration->get<std::string>(SystemKeys::UiCookies), "cookie");
    }

    // One flipped byte in the plain file: it loads empty, the protected one survives.
    stop();
    std::string plain = readFile(vazFile("systemData"));
    plain[plain.find("4.1")] = '5';
    writeFile(vazFile("systemData"), plain);
    start();
    {
        auto configuration = Configuration::getInstance();
        EXPECT_EQ(configuration->get<std::string>(SystemKeys::UiVersion), "");
        EXPECT_EQ(configuration->writeCount(), 1u);
        EXPECT_EQ(configuration->get<std::string>(SystemKeys::UiCookies), "cookie");
    }

    // A protected map without its checksum loads empty too.
    stop();
    setProtectedItem("s/UI/cks\ncookie\n");
    start();
    EXPECT_EQ(Configuration::getInstance()->get<std::string>(SystemKeys::UiCookies), "");

    // A map stamped with the bypass marker loads as it stands, and is written back verified.
    stop();
    writeFile(vazFile("systemData"), std::string("CHECKSUM\n") + Configuration::kChecksumBypass + "\ns/UI/ver\nby hand\n");
    start();
    EXPECT_EQ(Configuration::getInstance()->get<std::string>(SystemKeys::UiVersion), "by hand");
    EXPECT_EQ(readFile(vazFile("systemData")).find(Configuration::kChecksumBypass), std::string::npos);
}

TEST_F(ConfigurationTest, ArbitraryBytesSurviveARestartWithAValidChecksum) {
    const std::string ticket("line1\nwc\n99\\n\r\0end", 19);
    {
        auto configuration = Configuration::getInstance();
        DURAdiroz::ScopedLock hold(*configuration);
        configuration->setByAccount("0", UserKeys::CTicket, ticket, false);
        configuration->set(SystemKeys::UiVersion, "after", false);
    }
    restart();
    auto configuration = Configuration::getInstance();
    EXPECT_EQ(configuration->getByAccount("0", UserKeys::CTicket), ticket);
    EXPECT_EQ(configuration->get<std::string>(SystemKeys::UiVersion), "after");
    EXPECT_EQ(configuration->writeCount(), 3u);  // start, the held write, restart: nothing was emptied
}

TEST_F(ConfigurationTest, WritesOnlyAtTheOutermostReleaseAndOnCleanup) {
    auto configuration = Configuration::getInstance();
    ASSERT_EQ(configuration->writeCount(), 1u);
    configuration->set(SystemKeys::UiVersion, "1", false);
    EXPECT_EQ(configuration->writeCount(), 1u);  // no lock released yet

    ASSERT_EQ(configuration->lock(), DZErr_OK);
    ASSERT_EQ(configuration->lock(), DZErr_OK);
    configuration->set(SystemKeys::UiVersion, "2", false);
    ASSERT_EQ(configuration->unlock(), DZErr_OK);
    EXPECT_EQ(configuration->writeCount(), 1u);
    ASSERT_EQ(configuration->unlock(), DZErr_OK);
    EXPECT_EQ(configuration->writeCount(), 2u);

    configuration->set(SystemKeys::UiVersion, "2", false);  // same value: nothing to write
    EXPECT_FALSE(configuration->isDirty());

    configuration->set(SystemKeys::UiVersion, "3", false);
    configuration.reset();
    Configuration::cleanup();
    EXPECT_NE(readFile(vazFile("systemData")).find("s/UI/ver\n3\n"), std::string::npos);
}

TEST_F(ConfigurationTest, KeysLiveUnderTheirAccountInOneMap) {
    auto configuration = Configuration::getInstance();
    configuration->set(UserKeys::LanguagePreferences, std::string("en"), false);
    EXPECT_TRUE(configuration->hasByAccount("0", "UI/lang"));
    EXPECT_EQ(configuration->get<std::string>(UserKeys::LanguagePreferences), "en");
    configuration->unset(UserKeys::LanguagePreferences);
    EXPECT_FALSE(configuration->hasByAccount("", "UI/lang"));

    configuration->setByAccount("1", UserKeys::ClientEncryptionKey, "k", true);
    configuration->setByAccount("1", UserKeys::ClientEncryptionKey, "k2", false);
    EXPECT_EQ(configuration->getByAccount("1", UserKeys::ClientEncryptionKey), "k2");
    configuration->setByAccount("1", UserKeys::CTicket, "t", false);
    configuration->setByAccount("10", UserKeys::ClientEncryptionKey, "x", true);
    configuration->set(SystemKeys::DeviceAccountList, std::string("1"), false);
    configuration->clear("1");
    EXPECT_EQ(configuration->getByAccount("1", UserKeys::ClientEncryptionKey), "");
    EXPECT_EQ(configuration->getByAccount("1", UserKeys::CTicket), "");
    EXPECT_EQ(configuration->getByAccount("10", UserKeys::ClientEncryptionKey), "x");
    EXPECT_TRUE(configuration->has(SystemKeys::DeviceAccountList));

    EXPECT_FALSE(configuration->get<bool>(SystemKeys::CertStatusEnable));
    configuration->set(SystemKeys::CertStatusEnable, true, false);
    EXPECT_EQ(configuration->getByAccount("s", "CERT/enable"), "true");
    EXPECT_TRUE(configuration->get<bool>(SystemKeys::CertStatusEnable));
    configuration->set(SystemKeys::CertStatusEnable, "1", false);
    EXPECT_TRUE(configuration->get<bool>(SystemKeys::CertStatusEnable));
    configuration->set(SystemKeys::CertPermissiveWindow, uint32_t{3600}, false);
    EXPECT_EQ(configuration->get<uint32_t>(SystemKeys::CertPermissiveWindow), 3600u);
}

TEST_F(ConfigurationTest, UserSpaceCountsUserEntriesAndTheStorageObject) {
    auto configuration = Configuration::getInstance();
    configuration->clear();
    configuration->set(SystemKeys::DeviceAccountList, std::string("1"), false);
    // The stamp entries after the clear: wc = 2, ver = 1.
    EXPECT_EQ(configuration->calculateUserSpace(), 2u + 1 + 3 + 1 + 7);
    configuration->set(SystemKeys::Storage, std::string("12345"), true);
    EXPECT_EQ(configuration->calculateUserSpace(), 2u + 1 + 3 + 1 + 7 + 5);

    EXPECT_EQ(SecureStoreBudget::budgetedSpace(SecureStoreBudget::TrustStore), 32768u);
    EXPECT_EQ(SecureStoreBudget::budgetedSpace(SecureStoreBudget::AccountSpace), 12288u);
    EXPECT_EQ(SecureStoreBudget::budgetedSpace(static_cast<SecureStoreBudget::Item>(8)), 0u);
    EXPECT_STREQ(UserKeys::toString(UserKeys::CTicketExpiration), "N/cTcktExp");
    EXPECT_STREQ(SystemKeys::toString(SystemKeys::UiBootCache), "UI/UiBootCache");
}
