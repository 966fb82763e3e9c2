/*
 * Tests reading and writing preferences by domain, the log path helpers built on them, and the
 * device properties read from a property list. Tests that touch files make a TestRoot first. A
 * value set on a preferences object can be read back from it at once; reaching another process
 * takes a synchronise on both sides, the writer to store it and the reader to pick it up.
 */
#include "platform/services/KRXPreferences.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

constexpr const char* kDomain = "com.zelto.vimmera.test";

}  // namespace

TEST(KRXPreferences, AbsentOrMistypedKeysGiveEachTypedReadItsDefault) {
    vtest::TestRoot root;
    auto prefs = KRXPreferences::preferencesForDomain(kDomain);
    prefs->setObjectForKey(pf::Value("text"), "String");
    prefs->setObjectForKey(pf::Value::array({1}), "Array");
    // A value of the wrong type is treated like a missing key: the text isn't used as a number and
    // [1] isn't unwrapped to 1.
    for (const char* key : {"Absent", "String", "Array"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(prefs->boolForKeyDefaultValue(key, true));
        EXPECT_EQ(prefs->integerForKey(key), 0);
        EXPECT_EQ(prefs->integerForKeyDefaultValue(key, 42), 42);
        // Starts as true so that the call has to clear it.
        bool exists = true;
        EXPECT_EQ(prefs->integerForKeyKeyExists(key, &exists), 0);
        EXPECT_FALSE(exists);
        EXPECT_FLOAT_EQ(prefs->floatForKeyDefaultValue(key, 0.5f), 0.5f);
        EXPECT_DOUBLE_EQ(prefs->doubleForKeyDefaultValue(key, 2.25), 2.25);
    }
    EXPECT_FALSE(prefs->stringForKey("Absent"));
    EXPECT_FALSE(prefs->stringForKey("Array"));
    EXPECT_EQ(prefs->stringForKey("String"), std::optional<std::string>("text"));

    prefs->setIntegerForKey(0, "Zero");
    bool exists = false;
    EXPECT_EQ(prefs->integerForKeyKeyExists("Zero", &exists), 0);
    EXPECT_TRUE(exists) << "a stored 0 exists";
    prefs->setObjectForKey(pf::Value(), "Zero");
    EXPECT_TRUE(prefs->objectForKey("Zero").isNull()) << "a null value removes the key";
}

TEST(KRXPreferences, AValueSynchronisedInOneProcessIsReadInAnother) {
    vtest::TestRoot root;
    auto prefs = KRXPreferences::preferencesForDomain(kDomain);
    // prefs exists before the fork, so the parent holds an object that hasn't seen the child's
    // writes and has to pick them up through synchronize().
    pid_t child = fork();
    ASSERT_GE(child, 0);
    auto other = KRXPreferences::preferencesForDomain("com.zelto.vimmera.other");
    if (child == 0) {
        prefs->setBoolForKey(false, "Flag");
        prefs->setFloatForKey(0.25f, "Volume");
        prefs->setIntegerForKey(7, "Count");
        other->setObjectForKey(pf::Value("x"), "Name");
        // _exit skips destructors and exit handlers, so the child doesn't unwind the TestRoot that
        // the parent still uses or carry on as a second test run. Its status tells the parent
        // whether the write succeeded.
        _exit(KRXPreferences::synchronizeAllDomains() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(prefs->synchronize());
    // The defaults passed differ from the stored values, true against false and 1 against 0.25, so
    // a value that didn't arrive shows up.
    EXPECT_FALSE(prefs->boolForKeyDefaultValue("Flag", true));
    EXPECT_FLOAT_EQ(prefs->floatForKeyDefaultValue("Volume", 1), 0.25f);
    EXPECT_EQ(prefs->integerForKey("Count"), 7);
    ASSERT_TRUE(other->synchronize());
    EXPECT_EQ(other->stringForKey("Name"), std::optional<std::string>("x")) << "every domain was written";
}

TEST(KRXPreferences, DorvanePreferencesAreOneObjectMadeOnceAcrossThreads) {
    // Sized up front so that each thread writes its own slot: no lock is needed and no element
    // moves.
    std::vector<KRXPreferences*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = sharedDorvanePreferences().get(); });
    for (auto& thread : threads) thread.join();
    for (auto* prefs : seen) EXPECT_EQ(prefs, seen[0]);
    EXPECT_EQ(seen[0]->domain(), "com.zelto.dorvane");
}

TEST(KRXPreferences, LogFilePathsAcceptOnlyArraysAndLogAnythingElse) {
    vtest::TestRoot root;
    std::vector<std::string> lines;
    // Keeps just forced GXLog lines of level 5, the form in which a bad value is reported, so
    // other logging can't upset the comparison.
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.component == "GXLog" && line.level == 5 && line.forced) lines.push_back(line.message);
    });
    auto prefs = sharedDorvanePreferences();
    prefs->setObjectForKey(pf::Value("/tmp/log"), "BadLogKey");
    prefs->setObjectForKey(pf::Value::array(), "EmptyLogKey");
    prefs->setObjectForKey(pf::Value::array({"/var/log/a"}), "LogKey");

    EXPECT_FALSE(logFilePathsForKey(*prefs, "BadLogKey"));
    EXPECT_FALSE(logFilePathsForKey(*prefs, "Absent"));
    EXPECT_EQ(logFilePathsForKey(*prefs, "LogKey"), pf::Value::array({"/var/log/a"}));
    // An empty array is a valid value and isn't logged, but with no paths in it logging counts as
    // off.
    EXPECT_FALSE(isLoggingEnabledForKey(*prefs, "EmptyLogKey"));
    EXPECT_TRUE(isLoggingEnabledForKey(*prefs, "LogKey"));
    // The sink refers to the local lines, so it is removed before that goes out of scope.
    KRXLogSetTestSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"PREF: Bad preference value for key BadLogKey"}))
        << "only the mistyped key is logged, once";
}

TEST(KRXDevice, ReadsTheDeviceFileWithDefaultsForMissingKeys) {
    vtest::TestRoot root;
    EXPECT_EQ(KRXDevice::serialNumber(), "");
    EXPECT_EQ(KRXDevice::hardwareModel(), "");
    EXPECT_TRUE(KRXDevice::supports1080pOutput());
    EXPECT_FALSE(KRXDevice::isStoreDemoMode());

    ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::dictionary({{"SerialNumber", "C07X"}, {"HardwareModel", "K66ap"},
                               {"Supports1080pOutput", false}, {"StoreDemoMode", true}}),
        root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    // The same calls must now see the file, so the answers given before it existed can't have been
    // remembered.
    EXPECT_EQ(KRXDevice::serialNumber(), "C07X");
    EXPECT_EQ(KRXDevice::hardwareModel(), "K66ap");
    EXPECT_FALSE(KRXDevice::supports1080pOutput());
    EXPECT_TRUE(KRXDevice::isStoreDemoMode());
}

TEST(KRXDevice, AnInternalBuildIsFixedAtBuildTimeNotByAFile) {
    vtest::TestRoot root;
    std::string marker = root.pathFor("ZeltoInternal/Library/PreferenceBundles/Carrier Settings.bundle");
    ASSERT_TRUE(pf::createDirectory(marker, true));
    EXPECT_FALSE(KRXDevice::runningAnInternalBuild()) << "the default build is a release build";
    KRXDevice::setInternalBuildOverrideForTesting(true);
    EXPECT_TRUE(KRXDevice::runningAnInternalBuild());
    // nullopt returns to the build's own answer. The override is global, so leaving it set would
    // carry over into later tests.
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    EXPECT_FALSE(KRXDevice::runningAnInternalBuild());
}
