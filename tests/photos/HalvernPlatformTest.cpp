#include "photos/KRXHalvernMyZFPlatform.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

class HalvernPlatformTest : public testing::Test {
protected:
    void SetUp() override { KRXHalvernMyZFPlatform::resetComputedValuesForTesting(); }
    void TearDown() override { KRXHalvernMyZFPlatform::resetComputedValuesForTesting(); }
    void writeSystemVersion(const pf::Value& version) {
        std::string path = pf::boxPath("/System/Library/CoreServices/SystemVersion.plist");
        ASSERT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
        ASSERT_TRUE(pf::writePropertyListToFile(version, path, pf::PropertyListFormat::XML));
    }
    vtest::TestRoot root;
    vtest::CloudAccountManager accounts;
    pf::Ref<KRXHalvernMyZFPlatform> platform = pf::make<KRXHalvernMyZFPlatform>();
};

TEST_F(HalvernPlatformTest, TheSystemStringJoinsNameVersionAndBuildAndIsReadOnce) {
    writeSystemVersion(pf::Value::dictionary(
        {{"ProductName", "Vimmera"}, {"ProductVersion", "7.0"}, {"ProductBuildVersion", "12A100"}}));
    EXPECT_EQ(platform->OSString(), "Vimmera;7.0;12A100");
    writeSystemVersion(pf::Value::dictionary({{"ProductName", "Other"}}));
    EXPECT_EQ(platform->OSString(), "Vimmera;7.0;12A100");
    KRXHalvernMyZFPlatform::resetComputedValuesForTesting();
    // A missing value leaves the string nil.
    EXPECT_EQ(platform->OSString(), std::nullopt);
}

TEST_F(HalvernPlatformTest, TheDeviceIdentifierIsTheHostUUIDInHex) {
    pf::Bytes uuid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    vtest::writeDeviceFile(true, pf::Value::dictionary({{"HostUUID", uuid}}));
    EXPECT_EQ(platform->UDID(), "00112233445566778899aabbccddeeff");
    KRXHalvernMyZFPlatform::resetComputedValuesForTesting();
    vtest::writeDeviceFile(true, pf::Value::dictionary({{"HostUUID", pf::Bytes{1, 2, 3}}}));
    EXPECT_EQ(platform->UDID(), std::nullopt);
}

TEST_F(HalvernPlatformTest, PerPersonAnswersComeOnlyForTheSignedInAccount) {
    auto account = vtest::signInCloudAccount(accounts, "123", "https://cloud.example", "production");
    pf::Ref<KRXPushNotificationServer> push = KRXPushNotificationServer::sharedInstance();
    EXPECT_EQ(platform->baseURLForPersonID("123"), "https://cloud.example/stream");
    EXPECT_EQ(platform->contentURLForPersonID("123"), "https://cloud.example/content/123");
    EXPECT_EQ(platform->authTokenForPersonID("123"), "token-123");
    EXPECT_EQ(platform->pushTokenForPersonID("123"), push->publicToken());
    for (const char* other : {"456", ""}) {
        EXPECT_EQ(platform->baseURLForPersonID(other), std::nullopt);
        EXPECT_EQ(platform->contentURLForPersonID(other), std::nullopt);
        EXPECT_EQ(platform->authTokenForPersonID(other), std::nullopt);
        EXPECT_EQ(platform->pushTokenForPersonID(other), std::nullopt);
    }
    // Another person's authentication failure leaves the account alone; its own marks it.
    platform->daemonDidReceiveAuthenticationFailureForPersonID(nullptr, "456");
    EXPECT_FALSE(account->forceAuthentication());
    platform->daemonDidReceiveAuthenticationFailureForPersonID(nullptr, "123");
    EXPECT_TRUE(account->forceAuthentication());

    vtest::signInCloudAccount(accounts, "123", "https://cloud.example", "sandbox");
    EXPECT_EQ(platform->pushTokenForPersonID("123"), push->devToken());
    accounts.setCurrentAccount(nullptr);
    EXPECT_EQ(platform->baseURLForPersonID("123"), std::nullopt);
}

TEST_F(HalvernPlatformTest, TheBoxDownloadsAndDeletesButNeverUploads) {
    EXPECT_FALSE(platform->policyMayUpload());
    EXPECT_TRUE(platform->policyMayDownload());
    EXPECT_TRUE(platform->policyMaySendDelete());
    EXPECT_EQ(platform->fullNameFromFirstNameLastName("Ada", "Lovelace"), std::nullopt);
    std::string folder = platform->streamFolder();
    EXPECT_EQ(folder.substr(folder.rfind('/')), "/Halvern");
    EXPECT_TRUE(pf::fileExists(folder));
}

}  // namespace
