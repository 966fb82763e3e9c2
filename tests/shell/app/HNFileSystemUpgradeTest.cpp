#include "shell/app/HNFileSystemUpgrade.h"

#include "platform/foundation/DataProtection.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/ObliterationService.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

pf::KeychainItem item(const char* service, const char* account, pf::Bytes secret) {
    pf::KeychainItem made;
    made.service = service;
    made.account = account;
    made.secret = std::move(secret);
    return made;
}

struct OfferedPaths final : KRXSettingsSaver {
    void addPathsToSaveTo(std::set<std::string>& paths) override { paths.insert(offered.begin(), offered.end()); }
    std::vector<std::string> offered;
};

struct LastRestore final : KRXSWUDiagnosticMonitorInterface {
    LastRestore() { setShared(this); }
    ~LastRestore() override { setShared(nullptr); }
    void noteStage(const std::string&) override {}
    void prepareForUpdateToOSBuild(const std::string&, bool, bool) override {}
    std::string lastRestoreFilePath() override { return path; }
    std::string path;
};

class HNFileSystemUpgradeTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // After the harness, whose start-up takes the log's test sink.
        recorder.emplace();
        upgrade.setSaversForTesting([this] { return std::vector<KRXSettingsSaver*>{&first, &second}; });
        upgrade.setInternalBuildForTesting(false);
    }
    void TearDown() override {
        pf::ObliterationService::setUnavailableForTesting(false);
        vtest::UIHarnessTest::TearDown();
    }

    std::string file(const std::string& relative, uint64_t size = 10) {
        std::string path = root().pathFor(relative);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << std::string(std::min<uint64_t>(size, 16), 'x');
        fs::resize_file(path, size);  // sparse: large sizes cost nothing
        return path;
    }
    // The probe the version is asked of, and the version the box is configured with.
    void useVersion(const char* version) {
        std::string probe = root().pathFor("var/mobile/Library/Preferences/com.zelto.dorvane.plist");
        fs::create_directories(fs::path(probe).parent_path());
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary(), probe, pf::PropertyListFormat::Binary));
        if (version) {
            std::string path = file("var/db/vimmera/fs-protection-version");
            std::ofstream(path) << version << "\n";
        }
    }
    bool eraseRequested() { return pf::fileExists(pf::boxPath(pf::ObliterationService::kRequestPath)); }
    std::vector<std::string> requestedExclusions() {
        auto request = pf::propertyListWithContentsOfFile(pf::boxPath(pf::ObliterationService::kRequestPath));
        std::vector<std::string> paths;
        for (const auto& path : request["ExclusionPaths"].arrayValue()) paths.push_back(path.stringValue());
        return paths;
    }
    bool waitScreenShown() {
        auto* top = dynamic_cast<GXContentController*>(GXApplicationStackManager::sharedInstance()->stack()->peekController());
        if (!top || GXApplicationStackManager::sharedInstance()->stack()->controllers().size() != 1) return false;
        for (const auto& child : top->subviews())
            if (dynamic_cast<GXWaitSpinnerControl*>(child.get())) return true;
        return false;
    }
    static bool contains(const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
    std::string boxForm(const std::string& path) { return path.substr(root().path().size()); }

    HNFileSystemUpgrade upgrade;
    OfferedPaths first, second;
    std::optional<vtest::LogRecorder> recorder;
};

TEST_F(HNFileSystemUpgradeTest, CandidatesAreFilteredByKindAndSize) {
    std::string exact = file("var/mobile/Library/exact", 102400);
    std::string over = file("var/mobile/Library/over", 102401);
    std::string target = file("var/mobile/Library/target");
    std::string link = root().pathFor("var/mobile/Library/link");
    fs::create_symlink("/etc/passwd", link);
    std::string fifo = root().pathFor("var/mobile/Library/fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string missing = root().pathFor("var/mobile/Library/missing");
    // A saver's folder: its files together within 32 MiB, links inside not followed.
    std::string store = root().pathFor("var/mobile/Library/Store");
    file("var/mobile/Library/Store/a.db", 20 << 20);
    file("var/mobile/Library/Store/b.db", 20 << 20);
    file("var/mobile/Library/Store/c.db", 200000);
    fs::create_symlink(target, store + "/d.link");
    first.offered = {exact, over, link, fifo, missing};
    second.offered = {store};
    auto keychain = pf::Keychain::sharedInstance();
    ASSERT_TRUE(keychain->addItem(item("svc", "alice", pf::Bytes{'s', '1'})));

    auto kept = upgrade.pathsToKeep();
    EXPECT_TRUE(contains(kept, boxForm(exact)));
    EXPECT_FALSE(contains(kept, boxForm(over)));
    EXPECT_TRUE(recorder->contains("ERROR: Skipping oversized file: " + over + " (102401 bytes)"));
    EXPECT_TRUE(contains(kept, boxForm(link)));
    EXPECT_FALSE(contains(kept, boxForm(fifo)));
    EXPECT_TRUE(recorder->contains("ERROR: Skipping non-file item: " + fifo));
    EXPECT_FALSE(contains(kept, boxForm(missing)));
    EXPECT_FALSE(recorder->contains(missing));
    EXPECT_TRUE(contains(kept, boxForm(store + "/a.db")));
    EXPECT_FALSE(contains(kept, boxForm(store + "/b.db")));
    EXPECT_TRUE(recorder->contains("ERROR: Skipping oversized file: " + store + "/b.db"));
    EXPECT_TRUE(contains(kept, boxForm(store + "/c.db")));
    EXPECT_FALSE(contains(kept, boxForm(store + "/d.link")));
    EXPECT_TRUE(recorder->contains("ERROR: Skipping non-file item: " + store + "/d.link"));
    EXPECT_TRUE(contains(kept, boxForm(keychain->path())));
    EXPECT_TRUE(contains(kept, boxForm(keychain->keyPath())));
}

TEST_F(HNFileSystemUpgradeTest, AnOldVersionPreservesErasesAndShowsTheWaitScreen) {
    useVersion("3");
    std::string kept = file("var/mobile/Library/kept");
    first.offered = {kept};
    auto keychain = pf::Keychain::sharedInstance();
    ASSERT_TRUE(keychain->addItem(item("svc", "alice", pf::Bytes{'t', 'o', 'p', 's', 'e', 'c', 'r', 'e', 't', '9'})));

    upgrade.checkForFileSystemUpgrade();
    EXPECT_TRUE(recorder->contains("Upgrading data partition file system..."));
    EXPECT_TRUE(recorder->contains("Preserved data before file system upgrade."));
    ASSERT_TRUE(eraseRequested());
    auto exclusions = requestedExclusions();
    EXPECT_TRUE(contains(exclusions, boxForm(kept)));
    EXPECT_TRUE(contains(exclusions, boxForm(HNFileSystemUpgrade::preservedDataPath())));
    EXPECT_TRUE(contains(exclusions, boxForm(keychain->path())));
    EXPECT_TRUE(waitScreenShown());

    // The marker file: private, an empty dictionary, holding no secret.
    struct stat status {};
    ASSERT_EQ(::stat(HNFileSystemUpgrade::preservedDataPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::string command = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                          "sys.exit(0 if d == {} else 1)\" '" + HNFileSystemUpgrade::preservedDataPath() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root().path())) {
        if (!entry.is_regular_file() || entry.path() == keychain->path() || entry.path() == keychain->keyPath())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(contents.find("topsecret9"), std::string::npos) << entry.path();
    }
}

TEST_F(HNFileSystemUpgradeTest, TheCurrentVersionMarkersAndFailuresDecideWhetherToErase) {
    struct Case {
        const char* version;
        bool internal, trigger, prohibit, unavailable;
        bool erase;
        const char* line;
    } cases[] = {
        {"4", false, false, false, false, false, nullptr},
        {"4", true, true, false, false, true, "Upgrading data partition file system..."},
        {"4", false, true, false, false, false, nullptr},
        {"3", true, false, true, false, false, "DEBUG: Skipping fsupgrade obliterate."},
        {"3", false, true, true, false, true, "Upgrading data partition file system..."},
        {"3", false, false, false, true, false, "ERROR: Upgrade obliterate call failed."},
        {nullptr, false, false, false, false, false, nullptr},  // no version file: the current one
        {"four", false, false, false, false, false, "ERROR: Failed to determine file system version - not upgrading."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version ? c.version : "none") + (c.trigger ? " trigger" : "") +
                     (c.prohibit ? " prohibit" : "") + (c.internal ? " internal" : ""));
        fs::remove_all(root().pathFor("var"));
        fs::remove_all(root().pathFor("var/db"));
        recorder->clear();
        useVersion(c.version);
        if (c.trigger) file("var/mobile/triggerobliterate");
        if (c.prohibit) file("var/mobile/prohibitobliterate");
        upgrade.setInternalBuildForTesting(c.internal);
        pf::ObliterationService::setUnavailableForTesting(c.unavailable);
        upgrade.checkForFileSystemUpgrade();
        EXPECT_EQ(eraseRequested(), c.erase);
        if (c.line) EXPECT_TRUE(recorder->contains(c.line));
        else EXPECT_FALSE(recorder->contains("Upgrading data partition file system..."));
        (void)pf::removeItem(HNFileSystemUpgrade::preservedDataPath());
        (void)pf::removeItem(pf::boxPath(pf::ObliterationService::kRequestPath));
    }
}

TEST_F(HNFileSystemUpgradeTest, TheProbeIsNeverMadeAndAPendingRestoreStopsTheCheck) {
    std::string probe = root().pathFor("var/mobile/Library/Preferences/com.zelto.dorvane.plist");
    upgrade.checkForFileSystemUpgrade();
    EXPECT_TRUE(recorder->contains("ERROR: Failed to determine file system version - not upgrading."));
    EXPECT_FALSE(fs::exists(probe));

    useVersion("3");
    file("var/mobile/Library/Application Support/Dorvane/preserved.plist");
    recorder->clear();
    upgrade.checkForFileSystemUpgrade();
    EXPECT_TRUE(recorder->contains("ERROR: Restore file still present when not expected - not upgrading."));
    EXPECT_EQ(recorder->lines().size(), 1u);
    EXPECT_FALSE(eraseRequested());
}

TEST_F(HNFileSystemUpgradeTest, KeychainItemsCrossTheEraseAndTheMarkerGoes) {
    useVersion("3");
    auto keychain = pf::Keychain::sharedInstance();
    ASSERT_TRUE(keychain->addItem(item("svc", "alice", pf::Bytes{'a', '1'})));
    ASSERT_TRUE(keychain->addItem(item("svc2", "bob", pf::Bytes{'b', '2'})));
    std::string lost = file("var/mobile/Library/lost");
    upgrade.checkForFileSystemUpgrade();
    ASSERT_TRUE(eraseRequested());
    std::string report;
    ASSERT_TRUE(pf::ObliterationService::performPendingErase(&report)) << report;
    EXPECT_FALSE(fs::exists(lost));

    EXPECT_TRUE(upgrade.performRestoreAfterFileSystemUpgradeIfNeeded());
    EXPECT_TRUE(recorder->contains("Restored data after file system upgrade."));
    EXPECT_FALSE(fs::exists(HNFileSystemUpgrade::preservedDataPath()));
    auto alice = pf::Keychain::sharedInstance()->findItem({"svc", "alice"});
    auto bob = pf::Keychain::sharedInstance()->findItem({"svc2", "bob"});
    ASSERT_TRUE(alice && bob);
    EXPECT_EQ(alice->secret, (pf::Bytes{'a', '1'}));
    EXPECT_EQ(bob->secret, (pf::Bytes{'b', '2'}));
    EXPECT_FALSE(upgrade.performRestoreAfterFileSystemUpgradeIfNeeded());
}

TEST_F(HNFileSystemUpgradeTest, PreservedFilesOfEveryShapeAreRestoredOrReportedAndDeleted) {
    const std::string path = HNFileSystemUpgrade::preservedDataPath();
    pf::KeychainItem carol = item("old", "carol", pf::Bytes{'c', '3'});
    pf::Value older = pf::Value::dictionary(
        {{"keychain-items", pf::Value::array({pf::Keychain::dictionaryFromItem(carol)})}});
    struct Case {
        pf::Value contents;  // null: garbage bytes
        std::vector<const char*> lines;
    } cases[] = {
        {pf::Value(), {"ERROR: Failed to deserialize preserved data ["}},
        {pf::Value::dictionary({{"keychain-items", pf::Value::dictionary()}}),
         {"ERROR: Preserved keychain items has unexpected format - skipped.", "Restored data after file system upgrade."}},
        {older, {"Restored data after file system upgrade."}},
    };
    for (const auto& c : cases) {
        recorder->clear();
        fs::create_directories(fs::path(path).parent_path());
        if (c.contents.isNull()) std::ofstream(path) << "garbage, not a list";
        else ASSERT_TRUE(pf::writePropertyListToFile(c.contents, path, pf::PropertyListFormat::Binary));
        EXPECT_TRUE(upgrade.performRestoreAfterFileSystemUpgradeIfNeeded());
        for (const char* line : c.lines) EXPECT_TRUE(recorder->contains(line)) << line;
        EXPECT_FALSE(fs::exists(path));
    }
    auto restored = pf::Keychain::sharedInstance()->findItem({"old", "carol"});
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->secret, (pf::Bytes{'c', '3'}));
}

TEST_F(HNFileSystemUpgradeTest, TheLaunchFlagErasesKeepingOnlyTheLastRestoreFile) {
    auto preferences = sharedDorvanePreferences();
    EXPECT_FALSE(upgrade.performObliterationIfNeeded());
    EXPECT_TRUE(recorder->contains("RESTORE: Checking obliterate on boot flag: 0"));
    EXPECT_FALSE(eraseRequested());

    LastRestore diagnostics;
    preferences->setBoolForKey(true, "ObliterateOnLaunch");
    EXPECT_TRUE(upgrade.performObliterationIfNeeded());
    EXPECT_TRUE(recorder->contains("RESTORE: ERROR: Expected last restore file missing."));
    ASSERT_TRUE(eraseRequested());
    EXPECT_TRUE(requestedExclusions().empty());
    EXPECT_TRUE(waitScreenShown());
    EXPECT_FALSE(preferences->boolForKeyDefaultValue("ObliterateOnLaunch", false));

    diagnostics.path = file("var/db/restore.log");
    preferences->setBoolForKey(true, "ObliterateOnLaunch");
    EXPECT_TRUE(upgrade.performObliterationIfNeeded());
    EXPECT_EQ(requestedExclusions(), std::vector<std::string>{"/var/db/restore.log"});

    pf::ObliterationService::setUnavailableForTesting(true);
    preferences->setBoolForKey(true, "ObliterateOnLaunch");
    recorder->clear();
    EXPECT_FALSE(upgrade.performObliterationIfNeeded());
    EXPECT_TRUE(recorder->contains("RESTORE: obliterate call failed."));
}

}  // namespace
