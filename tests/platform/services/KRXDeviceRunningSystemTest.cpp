/*
 * Checks what KRXDevice reports from a device file written under a temporary root, and how
 * shutdown requests reach their handler. Some values are fixed when first read and keep standing
 * for the running system, while others follow the file. KRXDevice and the shutdown service keep
 * static state, so the order of writing, reading and reloading matters.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/SystemApplicationService.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Replaces the whole file, so keys left out of properties are gone afterwards. An ASSERT that
// fails in here leaves only this helper; the calling test carries on.
void writeDevice(const vtest::TestRoot& root, pf::Value properties) {
    ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(properties, root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
}

TEST(KRXDeviceRunningSystem, VersionStaysAsStartedUntilANewProcessReadsIt) {
    vtest::TestRoot root;
    // Drops any version remembered from an earlier test, so that the first read below comes from
    // this root's file.
    KRXDevice::reloadForTesting();
    writeDevice(root, pf::Value::dictionary({{"SystemVersion", "7.0"}, {"SystemBuildVersion", "12A100"},
                                             {"ProductType", "Box4,1"}, {"SystemReleaseType", "Customer"}}));
    EXPECT_EQ(KRXDevice::systemVersion(), "7.0");
    EXPECT_EQ(KRXDevice::productType(), "Box4,1");
    EXPECT_EQ(KRXDevice::systemReleaseType(), "Customer");

    // An applied update rewrites the file: what runs now does not change, a new process sees it.
    writeDevice(root, pf::Value::dictionary({{"SystemVersion", "7.1"}, {"SystemBuildVersion", "12B20"},
                                             {"ProductType", "Box4,1"}, {"SystemReleaseType", ""}}));
    EXPECT_EQ(KRXDevice::systemVersion(), "7.0");
    // The build was not asked for before the rewrite, yet the old one is reported: reading the
    // version fixed both together, so they never come from two different systems.
    EXPECT_EQ(KRXDevice::systemBuildVersion(), "12A100");
    // The release type is not held back and follows the rewritten file at once.
    EXPECT_EQ(KRXDevice::systemReleaseType(), "");
    // Stands in for a new process by forgetting the values fixed so far.
    KRXDevice::reloadForTesting();
    EXPECT_EQ(KRXDevice::systemVersion(), "7.1");
    EXPECT_EQ(KRXDevice::systemBuildVersion(), "12B20");
}

// There is no reload between the rounds: the second root must give 6.1 even though 6.0 was read
// just before, so the remembered version cannot outlive its root.
TEST(KRXDeviceRunningSystem, EachBoxRootHasItsOwnRunningSystem) {
    std::string first;
    for (const char* version : {"6.0", "6.1"}) {
        vtest::TestRoot root;
        writeDevice(root, pf::Value::dictionary({{"SystemVersion", version}}));
        EXPECT_EQ(KRXDevice::systemVersion(), version);
    }
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
}

TEST(KRXDeviceFacts, AboutFactsComeFromTheDeviceFileAndAreEmptyWithoutIt) {
    vtest::TestRoot root;
    // These reads come before the file exists. The same facts are found once it is written, so a
    // missing file is not remembered.
    EXPECT_EQ(KRXDevice::modelNumber(), "");
    EXPECT_EQ(KRXDevice::inverseUniqueID(), "");
    writeDevice(root, pf::Value::dictionary({{"ModelNumber", "V1469"}, {"MarketingPartNumber", "MD199"},
                                             {"RegionInfo", "LL/A"}, {"InverseUniqueIdentifier", "0123456789abcdef"},
                                             {"SerialNumber", 7}}));
    EXPECT_EQ(KRXDevice::modelNumber(), "V1469");
    EXPECT_EQ(KRXDevice::marketingPartNumber(), "MD199");
    EXPECT_EQ(KRXDevice::regionInfo(), "LL/A");
    EXPECT_EQ(KRXDevice::inverseUniqueID(), "0123456789abcdef");
    EXPECT_EQ(KRXDevice::serialNumber(), "") << "a number where a string belongs counts as missing";
}

// The Settings switch writes the demo domain and restarts: its value must hold over the device
// file's, either way, while a box whose switch was never used keeps what its device file says.
TEST(KRXDeviceFacts, TheDemoSwitchWinsOverTheDeviceFileOnceSet) {
    // An unset optional means that the file or the domain is not written at all, which differs
    // from writing false: {true, unset} gives true, but {true, false} gives false.
    struct Case {
        std::optional<bool> file;
        std::optional<bool> demoDomain;
        bool expected;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt, false}, Case{true, std::nullopt, true},
                          Case{true, false, false}, Case{false, true, true}, Case{std::nullopt, true, true}}) {
        // A new root for each case keeps one case's device file from reaching the next: the last
        // case has none, right after one that wrote false.
        vtest::TestRoot root;
        if (c.file) writeDevice(root, pf::Value::dictionary({{"StoreDemoMode", *c.file}}));
        pf::Ref<KRXPreferences> demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
        if (c.demoDomain) {
            demo->setBoolForKey(*c.demoDomain, "StoreDemoMode");
            ASSERT_TRUE(demo->synchronize());
        }
        // The message prints -1 for a source that was not set, next to 0 and 1 for its values.
        EXPECT_EQ(KRXDevice::isStoreDemoMode(), c.expected)
            << "file " << (c.file ? int(*c.file) : -1) << " domain " << (c.demoDomain ? int(*c.demoDomain) : -1);
    }
}

TEST(SystemApplicationService, ShutDownGoesToTheInstalledHandlerOnly) {
    std::vector<bool> requests;
    pf::SystemApplicationService::shutDown(true);  // no handler: only logged
    pf::SystemApplicationService::setShutDownHandler([&](bool reboot) { requests.push_back(reboot); });
    pf::SystemApplicationService::shutDown(true);
    pf::SystemApplicationService::shutDown(false);
    // The handler refers to the local vector, so it must be removed before the test ends. The call
    // after this one has no handler to reach.
    pf::SystemApplicationService::setShutDownHandler(nullptr);
    pf::SystemApplicationService::shutDown(true);
    // Four requests were made, but only the two in between count, each with its own reboot flag.
    EXPECT_EQ(requests, (std::vector<bool>{true, false}));
}

}  // namespace
