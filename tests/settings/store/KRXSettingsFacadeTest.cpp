/*
 * Drives the settings facade through its getters and setters and checks what each call leaves
 * behind: values in the preference domains, plists on disk, keychain items, usage counters,
 * notifications, and what the audio and cloud recorders were told. Notifications in `posted` pile
 * up over a test, while `SystemWatcher::received()` hands over only what came since the last call,
 * so its position among the setters matters. Counters are compared with a reading taken just
 * before the call, not with zero. Some tests also change state of the whole process, such as the
 * main display, the screen, the log sink or the shared facade, and put it back by hand at their
 * end.
 */
#include "settings/store/KRXSettingsFacade.h"

#include "platform/base/Error.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFLayer.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "tests/settings/SettingsTestSupport.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using vtest::SettingsTest;
using vtest::SystemWatcher;

// The one keychain entry the receiver password is expected under; the tests look it up directly,
// so they don't depend on the facade's own getter.
pf::KeychainQuery receiverPasswordItem() { return {"com.zelto.olvent", "melvira-password", pf::Value::dictionary()}; }

// A lookup that fails and an item that does not exist both come back as false, since the error is
// dropped.
bool keychainHas(const pf::KeychainQuery& query) {
    pf::Ref<pf::Error> error;
    return pf::Keychain::sharedInstance()->findItem(query, &error).has_value();
}

}  // namespace

// The first read with nothing stored settles on 2, writes it and passes it to the audio side. The
// second read finds the stored 2, so the list of formats stays at one entry.
TEST_F(SettingsTest, AudioFormatIsWrittenAndHandedOnOnTheFirstReadOnly) {
    EXPECT_EQ(facade().audioFormatSetting(), 2);
    EXPECT_EQ(dorvane()->objectForKey("AudioFormat"), pf::Value(2));
    EXPECT_EQ(audio.formats, std::vector<int64_t>{2});
    EXPECT_EQ(facade().audioFormatSetting(), 2);
    EXPECT_EQ(audio.formats.size(), 1u) << "a stored format is only read";

    facade().setAudioOutputQuality(1);
    EXPECT_EQ(facade().audioOutputQuality(), 1);
    EXPECT_EQ(audio.qualities, std::vector<int64_t>{1});
}

TEST_F(SettingsTest, MusicSettingsKeepTheirRules) {
    // Only 1 survives among these values: 5 and -1 are stored as 0, not clamped to the nearest
    // mode. Putting 1 between the others makes the stored value change back and forth.
    for (auto [given, stored] : {std::pair<int64_t, int64_t>{5, 0}, {1, 1}, {-1, 0}, {0, 0}}) {
        facade().setMusicRepeatMode(given);
        EXPECT_EQ(dorvane()->objectForKey("MusicRepeatMode"), pf::Value(stored)) << "given " << given;
    }

    facade().saveMusicVolume(0.5f);
    // Out-of-range volumes are dropped, not clamped. Clamping would store 1.0 and then 0.0, and
    // the read below would no longer give the earlier 0.5.
    for (float outside : {1.5f, -0.1f}) facade().saveMusicVolume(outside);
    EXPECT_FLOAT_EQ(facade().musicVolume(), 0.5f) << "a volume outside 0...1 is ignored";

    facade().setMusicVolumeControlEnabled(false);
    EXPECT_FLOAT_EQ(facade().musicVolume(), 1.0f);
    EXPECT_FALSE(facade().musicVolumeControlEnabled());
    // The exact list also shows that the repeat mode and volume calls above added nothing to it.
    EXPECT_EQ(postedNames(), std::vector<std::string>{"GXMPVolumeSupportChanged"});
    EXPECT_EQ(posted[0].object, nullptr);
}

TEST_F(SettingsTest, SoundCheckIsWrittenCountedAndAnnouncedToAnotherProcessOnlyWhenItChanges) {
    const std::string on = "com.zelto.vimmera.audio.soundcheck.on";
    // Read before any call, so that both the call without effect and the real change can be
    // measured against the same start.
    int64_t before = counter(on);
    {
        // The watcher lives only in this block and is gone before the fork below.
        SystemWatcher watcher;
        facade().setMusicUseSoundCheck(false);  // the default already
        EXPECT_TRUE(watcher.received().empty());
    }
    EXPECT_EQ(counter(on), before);
    EXPECT_TRUE(plistOnDisk("com.zelto.mobiletrivo").isNull()) << "nothing written";

    // The second process waits for the announcement, then reads the file. Its observer runs on
    // a thread of its own: the loop of this thread is a copy of the parent's, sources and all.
    int ready[2];
    // The pipe carries a single byte meaning that the child's observer is registered. Without it
    // the parent could change the setting before the child listens, and the child would miss the
    // announcement.
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        bool ok = false;
        std::thread observer([&] {
            auto notifications = pf::SystemNotifications::create();
            bool told = false;
            notifications->addObserverForName("com.zelto.mobiletrivo-prefsChanged", [&](const std::string&) { told = true; });
            (void)!write(ready[1], "r", 1);
            // The number of passes is limited, so a missing announcement ends in exit code 1 and
            // not in an endless loop.
            for (int pass = 0; pass < 200 && !told; ++pass) pf::RunLoop::current()->runOnce(1);
            pf::Value file = plistOnDisk("com.zelto.mobiletrivo");
            // Both must hold: the announcement arrived, and the file read after it already has the
            // new value. A post made before the write could fail here.
            ok = told && file["MusicSoundCheckEnabledSetting"] == pf::Value(true);
        });
        // `ok` is written by the observer's thread; joining first makes it ready to read.
        observer.join();
        // `_exit` ends the child without running exit handlers or static destructors, and keeps it
        // from going on with the remaining tests as a second test process.
        _exit(ok ? 0 : 1);
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0, which fails the assertion, where an open copy would leave the parent waiting.
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    facade().setMusicUseSoundCheck(true);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails the first half, so a crash cannot pass for an exit code of
    // 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process saw the value on disk";
    // Two calls were made since `before` was read, but only the second changed the value, hence
    // one count.
    EXPECT_EQ(counter(on), before + 1);
    EXPECT_TRUE(facade().musicUseSoundCheck());
}

TEST_F(SettingsTest, PlaybackResolutionDefaultFollowsTheBoxAndStaysForTheProcess) {
    struct Case {
        bool supports1080p;
        std::optional<bool> preferHD;
        int64_t expected;
    };
    // With no HD preference the default is 3 on a box that supports 1080p and 2 on one that does
    // not. A preference of false gives 1 even where 1080p is supported.
    for (const Case& c : {Case{true, std::nullopt, 3}, Case{false, std::nullopt, 2}, Case{true, false, 1}}) {
        SCOPED_TRACE(c.expected);
        writeDevice(pf::Value::dictionary({{"Supports1080pOutput", c.supports1080p}}));
        // A null value leaves the key without a preference, which clears what the previous round
        // wrote.
        dorvane()->setObjectForKey(c.preferHD ? pf::Value(*c.preferHD) : pf::Value(), "LumoraStorePreferHDVideo");
        // The computed default stays with the instance, so each case needs a new one; a reused
        // facade would repeat the first answer.
        auto fresh = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
        EXPECT_EQ(fresh->playbackResolution(), c.expected);
        // Flips the preference to one that would change the answer. In the first case false is
        // written, which would give 1 if the default were computed again, but the answer must stay
        // 3.
        dorvane()->setBoolForKey(!c.preferHD.value_or(true), "LumoraStorePreferHDVideo");
        EXPECT_EQ(fresh->playbackResolution(), c.expected) << "computed once";
        EXPECT_TRUE(dorvane()->objectForKey("LumoraStorePlaybackResolution").isNull()) << "not stored";
    }
}

// Starts from "480" on a box without 1080p, so asking for 3 is both a real change and one that
// must be capped: "720" is stored and the cloud client hears 2.
TEST_F(SettingsTest, SettingThePlaybackResolutionCapsStoresAndTellsTheCloudClient) {
    writeDevice(pf::Value::dictionary({{"Supports1080pOutput", false}}));
    dorvane()->setObjectForKey(pf::Value("480"), "LumoraStorePlaybackResolution");
    const std::string counterKey = "com.zelto.vimmera.video.changequalitysetting";
    int64_t before = counter(counterKey);

    facade().setPlaybackResolution(3);
    EXPECT_EQ(dorvane()->objectForKey("LumoraStorePlaybackResolution"), pf::Value("720"));
    EXPECT_EQ(dorvane()->objectForKey("LumoraStorePreferHDVideo"), pf::Value(true));
    EXPECT_EQ(cloud.resolutions, std::vector<int64_t>{2});
    EXPECT_EQ(postedNames(), std::vector<std::string>{"GXPlaybackResolutionPreferenceChangedKey"});

    facade().setPlaybackResolution(1);
    EXPECT_EQ(dorvane()->objectForKey("LumoraStorePreferHDVideo"), pf::Value(false));
    // The cloud client counts the other way round: the facade's 1, which is "480", reaches it as
    // 3.
    EXPECT_EQ(cloud.resolutions, (std::vector<int64_t>{2, 3}));

    facade().setPlaybackResolution(1);
    EXPECT_EQ(cloud.resolutions.size(), 2u) << "repeating the value does nothing";
    EXPECT_EQ(posted.size(), 2u);
    // Three calls but two changes; the repeated 1 is not counted either.
    EXPECT_EQ(counter(counterKey), before + 2);
}

// A stored text that matches no resolution reads as 1, or as 0 once the build counts as internal.
// The conversion to text has its own fallback: 9 gives "480" even while the internal override is
// on.
TEST_F(SettingsTest, AnUnknownStoredResolutionReadsByBuildKind) {
    dorvane()->setObjectForKey(pf::Value("999"), "LumoraStorePlaybackResolution");
    EXPECT_EQ(facade().playbackResolution(), 1);
    KRXDevice::setInternalBuildOverrideForTesting(true);
    EXPECT_EQ(facade().playbackResolution(), 0);
    for (auto [value, text] : {std::pair<int64_t, const char*>{0, "Auto"}, {1, "480"}, {2, "720"}, {3, "1080"}, {9, "480"}})
        EXPECT_EQ(KRXSettingsFacade::_stringForPlaybackResolution(value), text);
}

// The stored number is the opposite of the mode: mode 1 is written as 0 and mode 0 as 1. Code that
// reads the domain directly has to turn it round.
TEST_F(SettingsTest, OverscanModeIsStoredInvertedAndAnnouncedOnlyOnChange) {
    SystemWatcher watcher;
    auto olvent = domain("com.zelto.olvent");
    EXPECT_EQ(facade().displayOverscanOverrideMode(), 0);

    facade().setDisplayOverscanOverrideMode(1);
    // Looks at the file and not at the domain object, because another process told of the change
    // can only read what is on disk.
    EXPECT_EQ(plistOnDisk("com.zelto.olvent")["overscanOverride"], pf::Value(0)) << "on disk before the post";
    EXPECT_EQ(facade().displayOverscanOverrideMode(), 1);
    EXPECT_EQ(watcher.received(), std::vector<std::string>{"com.zelto.olvent.prefsChanged"});

    facade().setDisplayOverscanOverrideMode(1);
    EXPECT_TRUE(watcher.received().empty()) << "the same mode again posts nothing";

    facade().setDisplayOverscanOverrideMode(0);
    EXPECT_EQ(olvent->objectForKey("overscanOverride"), pf::Value(1));
    EXPECT_EQ(facade().displayOverscanOverrideMode(), 0);
    // One announcement here means the one for the switch back to 0; the earlier one was already
    // taken by the first `received()`.
    EXPECT_EQ(watcher.received().size(), 1u);
}

TEST_F(SettingsTest, SleepTimeoutCountsByValueTellsThePowerManagerAndPosts) {
    struct Case {
        int64_t minutes;
        const char* counter;
    };
    // The counter is picked by exact value: 15, 60 and 600 minutes have their own, while 45 has
    // none and is counted under "sleep.auto". The timeout itself is kept as given, so 45 is still
    // read back as 45.
    for (const Case& c : {Case{15, "sleep.15min"}, Case{60, "sleep.1hour"}, Case{600, "sleep.10hours"},
                          Case{45, "sleep.auto"}}) {
        std::string key = std::string("com.zelto.vimmera.settings.timeout.") + c.counter;
        int64_t before = counter(key);
        facade().setSleepTimeout(c.minutes);
        EXPECT_EQ(counter(key), before + 1) << c.minutes;
        EXPECT_EQ(KRXPowerManager::sleepTimeout(), c.minutes);
        EXPECT_EQ(facade().sleepTimeout(), c.minutes);
    }
    EXPECT_EQ(postedCount("KRXSettingsFacadeSleepTimeoutChanged"), 4u);
    // This notification carries the facade as its object, unlike the volume one, which is posted
    // with none.
    EXPECT_EQ(posted[0].object, &facade());
    KRXPowerManager::setSleepTimeout(0);  // its idle timer is the process's, not this test's
}

// Reading is what moves the password: the getter finds the old "playPassword", puts it in the
// keychain, removes the old copy and still returns "abc" from that same call.
TEST_F(SettingsTest, ReceiverPasswordLivesInTheKeychainAndMovesOutOfTheOldDomain) {
    SystemWatcher watcher;
    EXPECT_EQ(facade().melviraPassword(), "");
    EXPECT_FALSE(facade().melviraPasswordIsEnabled());

    auto olvent = domain("com.zelto.olvent");
    olvent->setObjectForKey(pf::Value("abc"), "playPassword");
    // The old copy has to be on disk first; otherwise its absence from the file below would prove
    // nothing.
    ASSERT_TRUE(olvent->synchronize());
    EXPECT_EQ(facade().melviraPassword(), "abc");
    EXPECT_TRUE(olvent->objectForKey("playPassword").isNull());
    EXPECT_FALSE(plistOnDisk("com.zelto.olvent").containsKey("playPassword")) << "the clear copy is gone from disk";
    EXPECT_TRUE(keychainHas(receiverPasswordItem()));
    EXPECT_TRUE(facade().melviraPasswordIsEnabled());

    const std::string counterKey = "com.zelto.vimmera.melvira.passwordset";
    int64_t before = counter(counterKey);
    // An empty password removes the keychain item and does not store an empty one, yet it still
    // counts as a password set.
    facade().setMelviraPassword("");
    EXPECT_FALSE(keychainHas(receiverPasswordItem()));
    EXPECT_EQ(facade().melviraPassword(), "");
    EXPECT_EQ(counter(counterKey), before + 1);
    // One entry for the whole test: neither the reads nor the move announced anything, only the
    // setter did.
    EXPECT_EQ(watcher.received(), std::vector<std::string>{"com.zelto.olvent.prefsChanged"});
}

TEST_F(SettingsTest, ReceiverSwitchesAreWrittenToDiskBeforeTheyAreAnnounced) {
    SystemWatcher watcher;
    facade().setMelviraPinModeIsEnabled(true);
    facade().setMelviraDenyInterruptionsIsEnabled(true);
    facade().setMelviraIsEnabled(false);
    facade().setOlventCRDModeType(1);
    pf::Value file = plistOnDisk("com.zelto.olvent");
    // Compares the whole file, so a key too many fails as well. The mode type 1 is stored as true
    // under "conferenceRoomMode".
    EXPECT_EQ(file, pf::Value::dictionary({{"pinMode", true}, {"denyInterruptions", true}, {"enabled", false},
                                           {"conferenceRoomMode", true}}));
    EXPECT_EQ(watcher.received().size(), 4u);
    // All four setters reach other processes, but only one notification is posted inside this one.
    EXPECT_EQ(postedNames(), std::vector<std::string>{"EnableMelvira"});
    EXPECT_EQ(facade().olventCRDModeType(), 1);

    facade().setOlventCRDModeCustomMessage("Welcome");
    EXPECT_EQ(facade().olventCRDModeCustomMessage(), std::optional<std::string>("Welcome"));
    // An empty message removes the key, and the getter then returns no value, which a caller can
    // tell from an empty text.
    facade().setOlventCRDModeCustomMessage("");
    EXPECT_TRUE(dorvane()->objectForKey("CRDMode.Message").isNull());
    EXPECT_FALSE(facade().olventCRDModeCustomMessage());
}

TEST_F(SettingsTest, PairingPasswordSettingIsLeftAloneWhileRestrictionsLockIt) {
    SystemWatcher watcher;
    auto profiles = domain(KRXConfigurationProfileService::kKRXConfigurationProfileDomain);
    // Listing the setting's name under "LockedSettings" is what locks it. The setter then returns
    // without writing or announcing, and being forced does not by itself make the getter answer
    // true.
    profiles->setObjectForKey(pf::Value::array({"forceOlventPairingPassword"}), "LockedSettings");
    EXPECT_TRUE(facade().olventVerifyDevicesIsForced());
    facade().setOlventVerifyDevicesIsEnabled(true);
    EXPECT_FALSE(facade().olventVerifyDevicesIsEnabled());
    EXPECT_TRUE(watcher.received().empty());

    // Clearing the list lifts the lock, and the very same call now takes effect, so the lock was
    // what stopped it before.
    profiles->setObjectForKey(pf::Value(), "LockedSettings");
    facade().setOlventVerifyDevicesIsEnabled(true);
    EXPECT_TRUE(facade().olventVerifyDevicesIsEnabled());
    EXPECT_EQ(watcher.received(), std::vector<std::string>{"com.zelto.olvent.prefsChanged"});
}

// A setting that was never answered reads as no, the same as an explicit no. Store demo mode comes
// first and gives yes even over the stored false.
TEST_F(SettingsTest, CrashReportingNeedsAnExplicitYesOutsideStoreDemoMode) {
    EXPECT_FALSE(facade().crashReportingEnabled());
    facade().setCrashReportingEnabled(true);
    EXPECT_TRUE(facade().crashReportingEnabled());
    facade().setCrashReportingEnabled(false);
    EXPECT_FALSE(facade().crashReportingEnabled());
    writeDevice(pf::Value::dictionary({{"StoreDemoMode", true}}));
    EXPECT_TRUE(facade().crashReportingEnabled());
}

// A value of the wrong type is removed by the read itself, so "on" gives false and leaves the key
// empty for a later dictionary.
TEST_F(SettingsTest, AddSiteSettingsRemoveAnythingButADictionary) {
    const char* key = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";
    dorvane()->setObjectForKey(pf::Value("on"), key);
    EXPECT_FALSE(facade().addSiteIsEnabled());
    EXPECT_TRUE(dorvane()->objectForKey(key).isNull());

    dorvane()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", true}, {"DeviceAuthorizations", pf::Value::array({"x"})}}), key);
    EXPECT_TRUE(facade().addSiteIsEnabled());
    EXPECT_EQ(facade().addSiteDeviceAuthorizations(), pf::Value::array({"x"}));
}

TEST_F(SettingsTest, LogPushIDKeepsOnlySafeCharacters) {
    struct Case {
        const char* serial;
        std::optional<std::string> account;
        const char* expected;
    };
    // Space, slash and @ each become one underscore, and the dot is kept. The dash belongs to the
    // account: it is missing without one and stays when the serial is empty. "é" takes two bytes
    // in UTF-8 but gives a single underscore. "UnknownID" appears only when serial and account are
    // both absent.
    const Case cases[] = {
        {"C07X", "a b/c@d", "C07X-a_b_c_d"},
        {"C07X", std::nullopt, "C07X"},
        {"", std::nullopt, "UnknownID"},
        {"", "é.x", "-_.x"},
    };
    for (const auto& c : cases) {
        writeDevice(pf::Value::dictionary({{"SerialNumber", c.serial}}));
        setActiveStoreAccount(c.account);
        EXPECT_EQ(facade().logPushID(), c.expected) << c.serial << " / " << c.account.value_or("(none)");
    }
}

TEST_F(SettingsTest, HostPlaylistNamesFollowARenamedHost) {
    const char* key = "StreamedSlideshowPlaylistName";
    dorvane()->setObjectForKey(pf::Value::dictionary({{"old", "Holidays"}, {"keep", "Other"}}), key);
    // An unknown old ID must not create an entry for the new one; the full comparison further down
    // would show it.
    facade().updateHostIDTo("missing", std::string("new"));
    // Writing under the new ID and then removing the old one would lose the entry when both are
    // the same.
    facade().updateHostIDTo("old", std::string("old"));
    EXPECT_EQ(dorvane()->objectForKey(key)["old"], pf::Value("Holidays")) << "a rename to itself keeps the entry";
    facade().updateHostIDTo("old", std::string("new"));
    EXPECT_EQ(dorvane()->objectForKey(key), pf::Value::dictionary({{"new", "Holidays"}, {"keep", "Other"}}));
    // Without a new ID the entry is dropped, and those of other hosts stay.
    facade().updateHostIDTo("new", std::nullopt);
    EXPECT_EQ(dorvane()->objectForKey(key), pf::Value::dictionary({{"keep", "Other"}}));
}

TEST_F(SettingsTest, HardwareModelMatchesTellsTheVariantBoardApart) {
    struct Case {
        const char* model;
        const char* prefix;
        bool matches;
    };
    // Starting with the prefix is not enough: "K66iap" begins with "K66" but must only match
    // "K66i". Other characters after the prefix do no harm, as "J33" still matches "J3". An empty
    // model matches nothing here.
    const Case cases[] = {{"K66ap", "K66", true}, {"K66iap", "K66", false}, {"K66iap", "K66i", true},
                          {"J33", "J3", true}, {"J33", "K66", false}, {"", "K66", false}};
    for (const auto& c : cases) {
        writeDevice(pf::Value::dictionary({{"HardwareModel", c.model}}));
        EXPECT_EQ(hardwareModelMatches(c.prefix), c.matches) << c.model << " / " << c.prefix;
    }
}

TEST_F(SettingsTest, ResourceDisplayHeightFallsBackThroughModeLayerAndBounds) {
    ASSERT_TRUE(GXWindow::rootLayer()) << "made before the screen is set up, as at start-up";
    // The main display, the screen's bounds and the root layer outlive this test. The checks from
    // here on use EXPECT, since a failing ASSERT would return before they are put back.
    auto previousDisplay = PFDisplay::mainDisplay();
    struct Case {
        double drawingHeight;
        const char* modes;  // of the display; "" is none
        bool supports1080p;
        const char* expected;
    };
    // A drawing height of 1080 decides at once, even over a 720 mode. At 900 the display's mode
    // decides; with no mode, 900 gives "1080" only if the box supports it. At 700 the answer is
    // "720" in spite of 1080p support.
    const Case cases[] = {
        {1080, "1280x720", true, "1080"},
        {900, "1920x1080", true, "1080"},
        {900, "1280x720", true, "720"},
        {900, "", true, "1080"},
        {900, "", false, "720"},
        {700, "", true, "720"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modes) + " " + c.expected);
        PFDisplay::setMainDisplay(pf::make<PFDisplay>(PFDisplay::parseModes(c.modes), std::vector<pf::Ref<PFDisplayMode>>{}));
        GXScreen::setHasMainScreen(true);
        GXScreen::setDrawingBounds({0, 0, 1600, c.drawingHeight});
        // The root view's layer follows the screen, so it tells nothing the screen did not.
        GXWindow::rootLayer()->setBounds({0, 0, 1600, c.drawingHeight});
        writeDevice(pf::Value::dictionary({{"Supports1080pOutput", c.supports1080p}}));
        EXPECT_EQ(facade().resourceDisplayHeight(), c.expected);
    }
    GXScreen::setHasMainScreen(false);
    GXWindow::rootLayer()->setBounds({0, 0, 1600, 900});
    PFDisplay::setMainDisplay(pf::make<PFDisplay>(std::vector<pf::Ref<PFDisplayMode>>{}, std::vector<pf::Ref<PFDisplayMode>>{}));
    // The last round left 1080p support switched on and the layer is 900 high, which gave "1080"
    // with a main screen; without one the answer falls to "720".
    EXPECT_EQ(facade().resourceDisplayHeight(), "720") << "no main screen";
    PFDisplay::setMainDisplay(previousDisplay);
    GXScreen::setHasMainScreen(true);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    GXWindow::rootLayer()->setBounds({0, 0, 1280, 720});
}

TEST_F(SettingsTest, ResourceDisplayHeightAsksTheRootLayerWhenScreenAndModeTellNothing) {
    // The window and the display manager are made on the box's own display, not on this one: a
    // later test of another screen size finds them as it left them.
    (void)GXDisplayManager::sharedInstance();
    (void)GXWindow::rootLayer();
    auto previousDisplay = PFDisplay::mainDisplay();
    PFDisplay::setMainDisplay(pf::make<PFDisplay>(PFDisplay::parseModes("1600x900"), std::vector<pf::Ref<PFDisplayMode>>{}));
    GXScreen::setDrawingBounds({0, 0, 1600, 900});
    // The layer is the only one of the three with a known height. The previous test got "1080"
    // from 900 with 1080p support, so "720" here can only come from the layer.
    GXWindow::rootLayer()->setBounds({0, 0, 1280, 720});
    writeDevice(pf::Value::dictionary({{"Supports1080pOutput", true}}));
    EXPECT_EQ(facade().resourceDisplayHeight(), "720");
    PFDisplay::setMainDisplay(previousDisplay);
    // The layer needs no reset, because it was given 1280x720 above.
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
}

TEST_F(SettingsTest, SoftwareUpdateSwitchPostsItsNameWithTheFacade) {
    facade().setAutomaticallyApplySoftwareUpdates(true);
    EXPECT_TRUE(facade().automaticallyApplySoftwareUpdates());
    // ASSERT and not EXPECT, because the next check reads the first entry and must not run on an
    // empty list.
    ASSERT_EQ(postedNames(), std::vector<std::string>{"SWU.AutoApply"});
    EXPECT_EQ(posted[0].object, &facade());
}

// An explicit no counts as an answer, so `allowLocationLookup()` being false does not tell whether
// the question was ever put; callers need both getters.
TEST_F(SettingsTest, LocationLookupTellsAnAnswerFromNoAnswer) {
    EXPECT_FALSE(facade().hasSetLocationLookup());
    facade().setAllowLocationLookup(false);
    EXPECT_TRUE(facade().hasSetLocationLookup());
    EXPECT_FALSE(facade().allowLocationLookup());
}

TEST_F(SettingsTest, PathsToSaveAreTheSettingsFilesOfTheMobileUser) {
    std::set<std::string> paths;
    facade().addPathsToSaveTo(paths);
    std::string folder = root.pathFor("var/mobile/Library/Preferences/");
    std::set<std::string> expected;
    for (const char* name : {".GlobalPreferences", "com.zelto.dorvane.Lumora", "com.zelto.dorvane",
                             "com.zelto.preferences-sounds", "com.zelto.dorvane.AlternateAudioAndSubtitlePreferences_v2",
                             "com.zelto.VimmeraIR", "com.zelto.olvent", "com.zelto.mobiletrivo", "com.zelto.soundpref"})
        expected.insert(folder + name + ".plist");
    // Sets are compared as a whole, so a missing file and an extra one both fail, while the order
    // in which the facade adds them does not matter.
    EXPECT_EQ(paths, expected);
}

TEST_F(SettingsTest, SignOnCredentialsRoundTripThroughOneKeychainItem) {
    // Marker texts, so that a getter that clears its out-parameters when nothing is stored would
    // be noticed.
    std::string account = "unchanged", password = "unchanged";
    facade().zeltoConnectIDPassword(&account, &password);
    EXPECT_EQ(account, "unchanged") << "no item leaves the out-parameters alone";
    EXPECT_TRUE(facade().zeltoConnectCredentialsValid()) << "no credentials are valid";

    ASSERT_TRUE(facade().setZeltoConnectIDPassword(std::string("dev@zelto"), std::string("s3cret")));
    // A different account name on purpose: the second save has to replace the first item and not
    // add one beside it.
    ASSERT_TRUE(facade().setZeltoConnectIDPassword(std::string("other@zelto"), std::string("n3w")));
    facade().zeltoConnectIDPassword(&account, &password);
    EXPECT_EQ(account, "other@zelto");
    EXPECT_EQ(password, "n3w");
    // Searches by service with no account, so a leftover item under the first account name would
    // be found too.
    auto items = pf::Keychain::sharedInstance()->findItems({"ZeltoConnect", std::nullopt, pf::Value::dictionary()});
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].attributes["generic"].dataValue().size(), 22u);

    // A release build never loads outside code to check them.
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(facade().zeltoConnectCredentialsValid(&error));
    EXPECT_FALSE(error);

    // Passing no account and no password is the way to delete the item.
    EXPECT_TRUE(facade().setZeltoConnectIDPassword(std::nullopt, std::nullopt));
    EXPECT_TRUE(facade().setZeltoConnectIDPassword(std::nullopt, std::nullopt)) << "a missing item counts as removed";
    EXPECT_TRUE(facade().zeltoConnectCredentialsValid());
}

TEST_F(SettingsTest, InternalBuildIsTheBuildFlagEvenWithTheMarkerPathPresent) {
    // The path is created under the test's own root, and its presence must not turn the answer
    // into yes.
    ASSERT_TRUE(pf::createDirectory(root.pathFor("ZeltoInternal/Library/PreferenceBundles/Carrier Settings.bundle"), true));
    EXPECT_FALSE(facade().runningAnInternalBuild());
}

TEST_F(SettingsTest, InterfaceSoundsAreWrittenWhereTheSoundHandlerReadsThem) {
    EXPECT_TRUE(facade().UISoundsEnabled());
    facade().setUISoundsEnabled(false);
    // The file must hold this one key and already be written when the setter returns, since the
    // default of true is not stored by the earlier read.
    EXPECT_EQ(plistOnDisk("com.zelto.soundpref"), pf::Value::dictionary({{"PlayDorvaneSounds", false}}));
    EXPECT_FALSE(facade().UISoundsEnabled());
}

TEST_F(SettingsTest, ADamagedKeychainLosesNoPasswordAndReportsNoSuccess) {
    SystemWatcher watcher;
    auto olvent = domain("com.zelto.olvent");
    olvent->setObjectForKey(pf::Value("abc"), "playPassword");
    ASSERT_TRUE(pf::createDirectory(root.pathFor("var/db/keychain"), true));
    // Replaces the keychain file with text that cannot be parsed, so both the move and a later
    // save have to fail.
    ASSERT_TRUE(pf::writeFileAtomically(pf::Keychain::sharedInstance()->path(), std::string_view("not a keychain")));
    std::vector<std::string> lines;
    KRXLogSetLevel(3);
    KRXLogSetTestSink([&](const KRXLogLine& line) { lines.push_back(line.message); });

    // The getter gives an empty password and does not fall back to the "abc" still held in the old
    // domain.
    EXPECT_EQ(facade().melviraPassword(), "") << "the keychain cannot be read";
    EXPECT_EQ(olvent->objectForKey("playPassword"), pf::Value("abc")) << "the old copy stays until the move succeeds";

    const std::string counterKey = "com.zelto.vimmera.melvira.passwordset";
    int64_t before = counter(counterKey);
    facade().setMelviraPassword(std::string("new"));
    // Sink and level are put back before the checks: the sink refers to the local `lines`, and the
    // ASSERT below could return while it was still installed.
    KRXLogSetTestSink(nullptr);
    KRXLogSetLevel(kKRXLogDefaultLevel);
    EXPECT_EQ(counter(counterKey), before) << "a password that was not stored is not counted";
    EXPECT_TRUE(watcher.received().empty());
    ASSERT_FALSE(lines.empty());
    // The sink was installed before the read, so the first line comes from the first failure that
    // was logged.
    EXPECT_NE(lines[0].find("[3]"), std::string::npos) << lines[0] << ": the log names the keychain's error code";
}

TEST_F(SettingsTest, TheCloudClientHearsTheResolutionOnItsOwnScale) {
    // The facade numbers 480, 720 and 1080 as 1, 2 and 3; the cloud client gets 4 minus that, so
    // 480 becomes 3 and 1080 becomes 1. Auto is 0 on both scales.
    for (auto [stored, told] : {std::pair<const char*, int64_t>{"Auto", 0}, {"480", 3}, {"720", 2}, {"1080", 1}}) {
        // Written straight to the domain, so the setter is not involved and only the explicit
        // update tells the client.
        dorvane()->setObjectForKey(pf::Value(stored), "LumoraStorePlaybackResolution");
        facade().updateCloudClientPlaybackResolution();
        EXPECT_EQ(cloud.resolutions.back(), told) << stored;
    }
}

TEST_F(SettingsTest, TheSharedFacadeInstallsItselfForTheUIFramework) {
    KRXSettingsFacade::initializePlatformFacade();
    EXPECT_EQ(KRXSettingsFacadeInterface::shared(), KRXSettingsFacade::sharedInstance().get());
    EXPECT_EQ(KRXSettingsFacade::sharedInstance().get(), KRXSettingsFacade::sharedInstance().get());
    // The installed pointer is global; clearing it keeps later tests in this process from finding
    // a facade they did not install.
    KRXSettingsFacadeInterface::setShared(nullptr);
}
