/*
 * Runs a settings migration against a temporary root and checks what it leaves in preferences, on
 * disk, in the log and with the infrared receiver. The fixture installs a fake receiver and a fake
 * account source as shared instances, and its observer counts start notifications and can play the
 * tool's answer. A test first writes the version the settings come from, then calls the blocking
 * migrate() and inspects the result. Because a migration records the running version, a test that
 * migrates more than once has to reset that record first.
 */
#include "app/startup/SettingsMigration.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXIRMigration.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "settings/store/KRXSettingsMigrationAccountSource.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this; the last test hands it to posix_spawn so that
// the launcher inherits the environment.
extern char** environ;

namespace {

using V = pf::Value;

// The infrared receiver as the migrator sees it: what it knows, and the commands it was given in
// order. Each command also notes whether the facade had migrated yet.
class RecordingReceiver final : public KRXHIDSystemClientInterface {
public:
    std::string mcuVersion() override { return "01.02"; }
    bool isPairedWithZeltoRemote() override { return paired; }
    pf::Value remotes() override { return learned; }
    void rereadRemotes() override { record("reread"); }
    // Nothing is stored: the command is noted as "key=value" and reported as accepted, which gives
    // strings such as "com.zelto.VimmeraHID.command=stop before clients".
    bool setPropertyForKey(const pf::Value& value, const std::string& key) override {
        record(key + "=" + value.stringValue());
        return true;
    }
    void record(const std::string& command) {
        // A null ClosedCaptioningMode is taken as proof that the facade has run, since its
        // migration removes that key. The suffix therefore means something only if the test set
        // the key beforehand; otherwise every command would read "after clients".
        const bool clientsRan =
            KRXPreferences::preferencesForDomain("com.zelto.dorvane")->objectForKey("ClosedCaptioningMode").isNull();
        commands.push_back(command + (clientsRan ? " after clients" : " before clients"));
    }

    // With this false and the learned list empty, as by default, a migration from an older version
    // starts the hand-shake and waits for an answer. Tests about other things set it to true to
    // skip that.
    bool paired = false;
    pf::Value learned = pf::Value::array();
    std::vector<std::string> commands;
};

// Supplies one account, enabled and with the password "secret", which the tests later expect to
// find in the facade.
class OneAccount final : public KRXSettingsMigrationAccountSource {
public:
    std::optional<MelviraAccount> melviraAccount() override { return MelviraAccount{V(true), "secret"}; }
};

// A temporary box whose settings an older release wrote, on the manual clock of the harness,
// running 7.1.0. The preferences tool's side is played through system-wide notifications.
class SettingsMigrationTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        ASSERT_TRUE(pf::createDirectory(bundle, true));
        // This gives the running version that the tests expect to see recorded after a migration;
        // it has to be on disk before migrate() is called.
        ASSERT_TRUE(pf::writePropertyListToFile(V::dictionary({{"PFBundleVersion", "7.1.0"}}), bundle + "/Info.plist",
                                                pf::PropertyListFormat::XML));
        ui().captureLog({kKRXSystemLog}, 6);
        // The shared pointers refer to members of the fixture, so TearDown has to reset them
        // before the fixture is destroyed.
        KRXHIDSystemClientInterface::setShared(&receiver);
        KRXSettingsMigrationAccountSource::setShared(&account);
        notifications = pf::SystemNotifications::create();
        ASSERT_TRUE(notifications);
        notifications->addObserverForName(pf::kKRXIRMigrationStartNotification, [this](const std::string&) {
            ++starts;
            // The answer is read when the start notification is delivered, not when the observer
            // is added, so a test can choose it for each case. An empty string means that the
            // fixture stays silent.
            if (!answer.empty()) (void)pf::SystemNotifications::postNotificationName(answer);
        });
    }
    void TearDown() override {
        KRXHIDSystemClientInterface::setShared(nullptr);
        KRXSettingsMigrationAccountSource::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    // The cast yields null if the current clock is not a manual one, so this relies on the harness
    // having installed it.
    static std::shared_ptr<pf::ManualClock> clock() {
        return std::dynamic_pointer_cast<pf::ManualClock>(pf::Clock::current());
    }
    pf::Ref<KRXPreferences> dorvane() { return KRXPreferences::preferencesForDomain("com.zelto.dorvane"); }
    // Builds a new migration for each call, so one test can migrate repeatedly with only
    // preferences, files and the fakes carrying over. The facade is registered by class name, and
    // no modal loop may be left running afterwards.
    void migrate() {
        vimmera::SettingsMigration migration;
        migration.registerClient("KRXSettingsFacade");
        migration.migrate();
        EXPECT_FALSE(GXDialog::isInModalLoop());
    }
    // Compares the whole message, not a part of it, over all lines captured since the last
    // clearRecords().
    bool logged(const std::string& text) {
        auto records = ui().logLines();
        return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.message == text; });
    }
    // Posts a name of our own and runs the main loop until it is heard: whatever was posted
    // before it has been heard too.
    void drainSystemNotifications() {
        bool heard = false;
        int token = notifications->addObserverForName("com.example.settings-migration.marker",
                                                      [&](const std::string&) { heard = true; });
        ASSERT_TRUE(pf::SystemNotifications::postNotificationName("com.example.settings-migration.marker"));
        while (!heard) pf::RunLoop::current()->runOnce(1);
        // The callback writes to the local flag by reference, so it must be gone before this
        // function returns.
        notifications->removeObserver(token);
    }

    RecordingReceiver receiver;
    OneAccount account;
    pf::Ref<pf::SystemNotifications> notifications;
    std::string answer;
    int starts = 0;
};

TEST_F(SettingsMigrationTest, EqualVersionsRunNoClientAndWriteNothing) {
    dorvane()->setObjectForKey(V("7.1.0"), "KRXLastMigratedVersion");
    dorvane()->setIntegerForKey(1, "ClosedCaptioningMode");
    // Puts the values on disk so that the file contents read next are a true baseline for the
    // comparison at the end.
    ASSERT_TRUE(dorvane()->synchronize());
    const auto before = pf::readFile(root().pathFor("var/mobile/Library/Preferences/com.zelto.dorvane.plist"));
    migrate();
    // A start notification would be heard only once the loop runs, so the zero count below means
    // something only after this.
    drainSystemNotifications();
    EXPECT_TRUE(logged("Migration unnecessary (7.1.0 -> 7.1.0)"));
    EXPECT_TRUE(logged("Migration complete."));
    EXPECT_EQ(dorvane()->integerForKey("ClosedCaptioningMode"), 1);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(receiver.commands.empty());
    EXPECT_EQ(pf::readFile(root().pathFor("var/mobile/Library/Preferences/com.zelto.dorvane.plist")), before);
}

TEST_F(SettingsMigrationTest, WithNeitherVersionNothingMigrates) {
    migrate();
    EXPECT_TRUE(logged("Migration unnecessary (no last migration nor updated from)"));
    // The running version is not recorded either when there is no version to migrate from.
    EXPECT_TRUE(dorvane()->objectForKey("KRXLastMigratedVersion").isNull());
}

// Which of the facade's three steps run for the version the settings come from, each seen by
// what it leaves behind; the running version is recorded after them.
TEST_F(SettingsMigrationTest, TheFacadeRunsTheStepsOfEveryLaterRelease) {
    // The flags say which steps are expected. The rows bracket each limit: morwen runs from 5.0.2
    // but not from 5.1.0, dunmarra from 5.1.0 but not from 6.0.0, tyrrell from 6.9.9 but not from
    // 7.0.0. The row with 6.9.9 and 5.0.0 shows that the last migrated version wins over the one
    // updated from.
    struct Case {
        const char* lastMigrated;
        const char* updatedFrom;
        bool morwen, dunmarra, tyrrell;
    } cases[] = {
        {"", "5.0.2", true, true, true},     {"4.4.0", "", true, true, true},
        {"5.1.0", "", false, true, true},    {"", "6.0.0", false, false, true},
        {"6.9.9", "5.0.0", false, false, true}, {"7.0.0", "", false, false, false},
    };
    receiver.paired = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lastMigrated) + " / " + c.updatedFrom);
        // Without this, a line logged for an earlier row would satisfy logged() in a later one.
        ui().clearRecords();
        auto domain = dorvane();
        // An empty string in the table becomes a null value, meaning no entry. The reset matters
        // because the previous pass left 7.1.0 here, which would make the next migration
        // unnecessary.
        domain->setObjectForKey(*c.lastMigrated ? V(c.lastMigrated) : V(), "KRXLastMigratedVersion");
        domain->setObjectForKey(*c.updatedFrom ? V(c.updatedFrom) : V(), "LastUpdatedFromKRX");
        // The tyrrell step consumes this key and writes "Legacy" in its place, so both keys are
        // put back to their old state before each row.
        domain->setBoolForKey(true, "LegacyFotorillEnabled");
        domain->setObjectForKey(V(), "MyCloudPhotosType");
        KRXPreferences::preferencesForDomain(kKRXOlventPreferencesDomain)->setObjectForKey(V(), "enabled");
        migrate();
        EXPECT_EQ(logged("Migrating Melvira enabled: 1"), c.morwen);
        EXPECT_EQ(logged("Re-enabling saver over music during migration."), c.dunmarra);
        EXPECT_EQ(domain->stringForKey("MyCloudPhotosType"), c.tyrrell ? std::optional<std::string>("Legacy") : std::nullopt);
        EXPECT_EQ(domain->objectForKey("LegacyFotorillEnabled").isNull(), c.tyrrell);
        // Holds for the 7.0.0 row too: the version is recorded even when none of the three steps
        // had work to do.
        EXPECT_EQ(domain->stringForKey("KRXLastMigratedVersion"), std::optional<std::string>("7.1.0"));
    }
}

TEST_F(SettingsMigrationTest, TheOldReleasesSettingsTakeTheirNewForm) {
    receiver.paired = true;
    struct Case {
        int64_t captioningMode;
        bool sdh;
        int64_t renderMode;
        bool legacyPhotos;
        const char* photosType;
    } cases[] = {{0, false, 1, false, "None"}, {3, true, 2, true, "Legacy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captioningMode);
        auto facade = KRXSettingsFacade::sharedInstance();
        facade->setSubtitleRenderMode(1);
        // Starts from the opposite of the expected value, so the check below can pass only if the
        // migration really wrote the setting.
        facade->setPreferSDHOverRegularSubtitles(!c.sdh);
        auto domain = dorvane();
        // Drops the 7.1.0 recorded by the previous pass, so that 5.0.2 counts as the source
        // version again.
        domain->setObjectForKey(V(), "KRXLastMigratedVersion");
        domain->setObjectForKey(V("5.0.2"), "LastUpdatedFromKRX");
        domain->setIntegerForKey(c.captioningMode, "ClosedCaptioningMode");
        domain->setBoolForKey(c.legacyPhotos, "LegacyFotorillEnabled");
        migrate();
        EXPECT_EQ(facade->preferSDHOverRegularSubtitles(), c.sdh);
        // Captioning mode 0 leaves the render mode at the 1 set above, while mode 3 turns it into
        // 2 and also switches the SDH preference on.
        EXPECT_EQ(facade->subtitleRenderMode(), c.renderMode);
        EXPECT_TRUE(domain->objectForKey("ClosedCaptioningMode").isNull());
        EXPECT_EQ(domain->stringForKey("MyCloudPhotosType"), std::optional<std::string>(c.photosType));
    }
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->melviraIsEnabled());
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->melviraPassword(), "secret");
}

TEST_F(SettingsMigrationTest, PlaybackManagementDefaultsAreClearedOnlyFromTheShellsDomain) {
    receiver.paired = true;
    auto other = KRXPreferences::preferencesForDomain("com.example.other");
    other->setIntegerForKey(5, "BufferSeconds");
    ASSERT_TRUE(other->synchronize());
    auto domain = dorvane();
    domain->setObjectForKey(V("6.1.0"), "LastUpdatedFromKRX");
    domain->setIntegerForKey(7, "PlaybackStallLimit");
    domain->setIntegerForKey(8, "KeptSetting");
    // The inner keys name the defaults to clear; their values are not applied, as
    // PlaybackStallLimit disappears instead of becoming 1. The entry holding a string instead of a
    // dictionary checks that such input does not upset the migration.
    domain->setObjectForKey(V::dictionary({{"defaults", V::dictionary({
                                                             {"com.zelto.dorvane", V::dictionary({{"PlaybackStallLimit", 1}})},
                                                             {"com.example.other", V::dictionary({{"BufferSeconds", 1}})},
                                                             {"com.zelto.olvent", V("not a dictionary")},
                                                         })}}),
                            "KRXPlaybackManagementSettings");
    migrate();
    EXPECT_TRUE(domain->objectForKey("PlaybackStallLimit").isNull());
    // KeptSetting is in the shell's own domain but not listed, so it stays at 8.
    EXPECT_EQ(domain->integerForKey("KeptSetting"), 8);
    EXPECT_TRUE(domain->objectForKey("KRXPlaybackManagementSettings").isNull());
    // BufferSeconds is listed, but under another domain, so it keeps its 5 and the refusal is
    // logged.
    EXPECT_EQ(other->integerForKey("BufferSeconds"), 5);
    EXPECT_TRUE(logged("settings migration: not clearing com.example.other"));
}

TEST_F(SettingsMigrationTest, TheOldMediaLibraryGoesUnlessALinkLeadsThere) {
    receiver.paired = true;
    const std::string media = root().pathFor("private/var/mobile/Media");
    const std::string elsewhere = root().pathFor("elsewhere");
    ASSERT_TRUE(pf::createDirectory(media + "/Lumora_Control/Music", true));
    ASSERT_TRUE(pf::createDirectory(elsewhere + "/kept", true));
    dorvane()->setObjectForKey(V("5.0.0"), "LastUpdatedFromKRX");
    migrate();
    EXPECT_FALSE(pf::fileExists(media + "/Lumora_Control"));

    // A link in its place (or on the way to it) is left alone, and so is what it points at.
    ASSERT_EQ(symlink(elsewhere.c_str(), (media + "/Lumora_Control").c_str()), 0);
    // The first pass recorded 7.1.0 under this key, and it takes precedence over
    // LastUpdatedFromKRX, so this is the key to set back for a second migration.
    dorvane()->setObjectForKey(V("5.0.0"), "KRXLastMigratedVersion");
    migrate();
    EXPECT_TRUE(pf::fileExists(elsewhere + "/kept"));
    EXPECT_TRUE(pf::attributesOfItem(media + "/Lumora_Control")->isSymbolicLink);
}

// The hand-shake with the preferences tool, by what the receiver knows and how the tool answers.
TEST_F(SettingsMigrationTest, TheRemotesPreferencesMoveFirstOnABoxWithoutARemote) {
    struct Case {
        const char* name;
        bool paired;
        bool learned;
        std::string answer;
        // One start is expected only when the box is neither paired nor has a learned remote.
        int starts;
        std::vector<std::string> commands;
    } cases[] = {
        {"paired", true, false, "", 0, {}},
        {"one learned remote", false, true, "", 0, {}},
        {"moved",
         false,
         false,
         pf::kKRXIRMigrationFinishNotification,
         1,
         {"com.zelto.VimmeraHID.command=stop before clients", "com.zelto.VimmeraHID.command=start before clients",
          "reread before clients"}},
        {"nothing moved", false, false, pf::kKRXIRMigrationNoChangesNotification, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clearRecords();
        // The observer adds to this counter for the life of the fixture, so each case starts again
        // from zero.
        starts = 0;
        receiver.commands.clear();
        receiver.paired = c.paired;
        receiver.learned = c.learned ? V::array({V::dictionary({{"uuid", "R1"}, {"name", "Remote"}})}) : V::array();
        answer = c.answer;
        // Needed for the "before clients" suffix in the recorded commands, and checked below to
        // show that the facade ran in each case, whatever the hand-shake did.
        dorvane()->setIntegerForKey(1, "ClosedCaptioningMode");
        KRXPreferences::preferencesForDomain("com.zelto.dorvane")->setObjectForKey(V("5.0.0"), "KRXLastMigratedVersion");
        const double before = pf::Clock::currentUptime();
        migrate();
        EXPECT_EQ(pf::Clock::currentUptime(), before) << "the answer ends the wait at once";
        // In the cases without a hand-shake nothing has waited for notifications, so a wrongly
        // posted start would be counted only now.
        drainSystemNotifications();
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(receiver.commands, c.commands);
        EXPECT_EQ(logged("Migrating remote settings"), c.starts == 1);
        EXPECT_EQ(logged("Not migrating remote settings (pre-existing settings)"), c.starts == 0);
        EXPECT_TRUE(dorvane()->objectForKey("ClosedCaptioningMode").isNull());
        EXPECT_EQ(dorvane()->stringForKey("KRXLastMigratedVersion"), std::optional<std::string>("7.1.0"));
    }
}

TEST_F(SettingsMigrationTest, WithoutAnAnswerTheClientsRunAfterTwentySecondsAndALateAnswerDoesNothing) {
    dorvane()->setObjectForKey(V("5.0.0"), "LastUpdatedFromKRX");
    dorvane()->setIntegerForKey(1, "ClosedCaptioningMode");
    const double started = pf::Clock::currentUptime();
    // Nineteen seconds pass in the first slice and one more in the next: the wait then ends.
    pf::RunLoop::main()->perform([] {
        // The block runs once migrate() turns the main loop. At 19 seconds the wait must still be
        // going on, or the nested block would not run within it and the elapsed time would read 19
        // instead of 20.
        clock()->advance(19.0);
        pf::RunLoop::main()->perform([] { clock()->advance(1.0); });
    });
    migrate();
    EXPECT_EQ(pf::Clock::currentUptime() - started, 20.0);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(dorvane()->objectForKey("ClosedCaptioningMode").isNull());
    EXPECT_EQ(dorvane()->stringForKey("KRXLastMigratedVersion"), std::optional<std::string>("7.1.0"));

    ASSERT_TRUE(pf::SystemNotifications::postNotificationName(pf::kKRXIRMigrationFinishNotification));
    drainSystemNotifications();
    // A finish answer in time would have produced the stop, start and reread commands; after the
    // wait has ended it must produce none.
    EXPECT_TRUE(receiver.commands.empty());
}

// The built launcher starts the built tool on the shell's post, and the tool's answer ends the wait.
TEST_F(SettingsMigrationTest, TheLaunchedToolAnswersTheShell) {
    ASSERT_TRUE(pf::createDirectory(root().pathFor("var/mobile"), true));
    ASSERT_TRUE(pf::createDirectory(root().pathFor("var/run/notify"), true));
    // These strings must outlive the spawn call, because argv below holds pointers into their
    // buffers.
    const std::string launchd = VIMMERA_LAUNCHD, entries = VIMMERA_LAUNCH_ENTRIES, rootPath = root().path();
    std::vector<char*> argv = {const_cast<char*>(launchd.c_str()), const_cast<char*>("--root"),
                               const_cast<char*>(rootPath.c_str()), const_cast<char*>("--entries"),
                               const_cast<char*>(entries.c_str()), nullptr};
    // The launcher listens once its socket is there.
    auto sockets = [&] {
        // Stays at zero if the folder cannot be opened.
        size_t count = 0;
        if (DIR* folder = opendir(root().pathFor("var/run/notify").c_str())) {
            while (dirent* entry = readdir(folder)) count += std::string(entry->d_name).find(".sock") != std::string::npos;
            closedir(folder);
        }
        return count;
    };
    // Other sockets may be there already, so the launcher is recognised by the count growing, not
    // by a socket being present.
    const size_t before = sockets();
    // The tool lives on for its 20 s after the test; it must not hold the test's output open.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t launcher = -1;
    const int spawned = posix_spawn(&launcher, argv[0], &quiet, nullptr, argv.data(), environ);
    // Released before the result is checked, so a failed spawn does not skip it.
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    // The harness's clock stands still, so the launcher's start is waited for on the steady one.
    for (int pass = 0; pass < 400 && sockets() <= before; ++pass) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The loop gives up after 400 passes of 25 ms, about ten seconds, so this tells a started
    // launcher from a timeout.
    ASSERT_GT(sockets(), before);

    dorvane()->setObjectForKey(V("5.0.0"), "LastUpdatedFromKRX");
    // The fixture's answer is left empty and nothing advances the manual clock, so the reply that
    // ends this wait has to come from the launched tool.
    migrate();
    // Ends the launcher before the checks, so it is stopped whether or not they hold.
    vtest::endChild(launcher);
    EXPECT_EQ(starts, 1);
    // Nothing of the remote's was there to move: the tool says so, and the service keeps running.
    EXPECT_TRUE(receiver.commands.empty());
    EXPECT_EQ(dorvane()->stringForKey("KRXLastMigratedVersion"), std::optional<std::string>("7.1.0"));
}

}  // namespace
