/*
 * Runs the display manager against made-up televisions and checks which mode it picks, how it
 * retries, and what it stores. The fixture supplies a temporary root, a manual clock and a log
 * recorder; `start` builds a manager and turns the run loop, and mode attempts are then read back
 * from the log. Preferences, services and consent have to be in place before `start`, because the
 * manager acts on them while starting up. Shared state such as the main display, the clock and the
 * services is put back afterwards.
 */
#include "ui/core/display/GXDisplayManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPowerManager.h"
#include "tests/support/TestEDID.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeDisplayServices.h"
#include "tests/ui/doubles/LogRecorder.h"
#include "ui/core/display/GXDiagnosticsConsentInterface.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/display/GXShellPreferences.h"
#include "ui/core/display/GXSystemDisplayServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

// `modes` is a comma-separated list of sizes such as "1920x1080,1280x720"; an empty string stands
// for no television.
pf::Ref<PFDisplay> displayWith(std::string_view modes) {
    return pf::make<PFDisplay>(PFDisplay::parseModes(modes), std::vector<pf::Ref<PFDisplayMode>>{});
}

std::string sizeOf(const PFDisplayMode* mode) {
    return mode ? std::to_string(mode->width()) + "x" + std::to_string(mode->height()) : "none";
}

class GXDisplayManagerTest : public testing::Test {
protected:
    void SetUp() override {
        clock = pf::ManualClock::install();
        // The shared display manager of the process watches this one; later screens must find it.
        previousMain = PFDisplay::mainDisplay();
    }
    void TearDown() override {
        PFDisplay::setMainDisplay(previousMain);
        // Removes the manual clock, so later tests do not run on a clock that stands still.
        pf::Clock::setCurrent(nullptr);
    }

    // A manager of `display`, which is also the main display, set up as at start-up.
    pf::Ref<GXDisplayManager> start(pf::Ref<PFDisplay> display, bool isMain = true) {
        // The main display is set before the manager is made, since the manager begins choosing a
        // mode at start-up. Passing false for `isMain` leaves the main display as the caller
        // arranged it.
        if (isMain) PFDisplay::setMainDisplay(display);
        auto manager = pf::make<GXDisplayManager>(display);
        runLoop();
        return manager;
    }
    void runLoop() {
        // Several passes let work that is queued during one pass run in a following one.
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    }
    void wait(double seconds) {
        // Time moves first, so that whatever has become due is found when the run loop turns.
        clock->advance(seconds);
        runLoop();
    }
    // Returns the attempts logged since the recorder was created or last cleared, oldest first, so
    // a test can compare the exact sequence.
    std::vector<std::string> attempts() {
        return log.messagesStartingWith("Attempting to set current mode to");
    }
    static pf::Value preference(const char* key) {
        return pf::PreferenceStore::sharedInstance()->copyAppValue(key, kGXShellPreferenceDomain);
    }
    static void setPreference(const char* key, const pf::Value& value) {
        pf::PreferenceStore::sharedInstance()->setAppValue(key, value, kGXShellPreferenceDomain);
    }

    // Declared first, so it exists before the other members and is destroyed after them.
    vtest::TestRoot root;
    pf::Ref<PFDisplay> previousMain;
    std::shared_ptr<pf::ManualClock> clock;
    LogRecorder log{kGXDisplayLogComponent};
};

// The user's diagnostics choice as the settings would answer it; installed for its lifetime.
struct Consent final : GXDiagnosticsConsentInterface {
    // While no Consent object exists there is no shared answer at all, which differs from an
    // answer of false. The object registers its own address, so it has to stay where it was
    // constructed.
    explicit Consent(bool allowed) : allowed(allowed) { setShared(this); }
    ~Consent() override { setShared(nullptr); }
    bool diagnosticsSubmissionAllowed() override { return allowed; }
    bool allowed;
};

// The box's own display services for the test's lifetime.
struct SystemServices {
    SystemServices() { GXInstallSystemDisplayServices(); }
    ~SystemServices() { GXDisplayServices::setShared(nullptr); }
};

// Builds the whole expected log line. attempt("1920x1080", 60) ends in "<PFDisplayMode 1920x1080>
// refreshRate:60.000000 isVirtual:NO"; the decimals are fixed text, so this works for whole rates
// only.
std::string attempt(const char* size, int rate) {
    return std::string("Attempting to set current mode to mode:<PFDisplayMode ") + size +
           "> refreshRate:" + std::to_string(rate) + ".000000 isVirtual:NO";
}

}  // namespace

TEST_F(GXDisplayManagerTest, OffersTheModesUpTo1080AtBothRatesAndTriesFullHDAt60First) {
    auto display = displayWith("1280x720,3840x2160,1920x1080");
    auto manager = start(display);
    std::vector<std::string> modes;
    for (auto& m : manager->allPotentialModes())
        modes.push_back(sizeOf(m->displayMode()) + "@" + std::to_string(int(m->refreshRate())));
    // The larger size comes first although the television lists 1280x720 first, and within a size
    // 60 precedes 50. Two accepted sizes at two rates give four modes.
    EXPECT_EQ(modes, (std::vector<std::string>{"1920x1080@60", "1920x1080@50", "1280x720@60",
                                               "1280x720@50"}));
    EXPECT_EQ(log.messagesStartingWith("Skipping out of range mode"),
              (std::vector<std::string>{"Skipping out of range mode <PFDisplayMode 3840x2160>."}));
    ASSERT_FALSE(attempts().empty());
    EXPECT_EQ(attempts()[0], attempt("1920x1080", 60));
    EXPECT_EQ(sizeOf(display->currentMode()), "1920x1080");
    EXPECT_TRUE(manager->currentModeIsAuto());
}

TEST_F(GXDisplayManagerTest, RestoresTheStoredPreferenceOfThisTelevision) {
    auto display = displayWith("1920x1080,1280x720");
    // Stored before start-up and keyed by the display's unique id, so the choice belongs to this
    // television and not to whichever one is connected.
    setPreference("TVResolutions",
                  pf::Value::dictionary({{display->uniqueId(),
                                          pf::Value::dictionary({{"TVResolutionWidth", 1280},
                                                                 {"TVResolutionHeight", 720},
                                                                 {"TVRefreshRate", 50.0},
                                                                 {"Virtual", false}})}}));
    auto manager = start(display);
    // Comparing the full list shows that the stored mode is tried directly, without an attempt at
    // 1920x1080 first.
    EXPECT_EQ(attempts(), (std::vector<std::string>{attempt("1280x720", 50)}));
    EXPECT_EQ(sizeOf(display->currentMode()), "1280x720");
    EXPECT_FALSE(manager->currentModeIsAuto());

    EXPECT_TRUE(manager->setCurrentModeToAuto());
    EXPECT_TRUE(manager->currentModeIsAuto());
    EXPECT_EQ(sizeOf(display->currentMode()), "1920x1080");
}

TEST_F(GXDisplayManagerTest, ABrokenPreferenceIsRemovedOnRead) {
    // A string stands where a dictionary keyed by television is expected. The manager must drop
    // the whole entry instead of keeping the unreadable value.
    setPreference("TVResolutions", pf::Value("1080p"));
    auto manager = start(displayWith("1920x1080"));
    EXPECT_TRUE(preference("TVResolutions").isNull());
    EXPECT_FALSE(log.messagesStartingWith("Bad resolution preferences - resetting.").empty());
}

TEST_F(GXDisplayManagerTest, AFailedModeChangeIsRetriedTwiceThenLesserModesAreTried) {
    // The screen drives another output than the manager's display, so that switching the
    // screen does not change the display: every switch of a size the screen offers fails.
    PFDisplay::setMainDisplay(displayWith("1920x1080,1280x720"));
    // This display shows 1280x720, the first size in its list. That is why a later attempt at this
    // size can count as a success even though switching has no effect here.
    auto display = displayWith("1280x720,1920x1080");
    auto manager = start(display, false);
    EXPECT_EQ(attempts(), (std::vector<std::string>{attempt("1920x1080", 60)}));
    EXPECT_EQ(manager->modeChangeFailureCount(), 1);
    EXPECT_TRUE(manager->hasPendingRetry());

    // The retry is due 20 seconds after the failure: nothing at 19.9, and the second attempt by
    // 20.1.
    wait(19.9);
    EXPECT_EQ(attempts().size(), 1u);
    wait(0.2);
    EXPECT_EQ(attempts().size(), 2u);
    EXPECT_EQ(manager->modeChangeFailureCount(), 2);

    // Clearing the log leaves just the final round. The third try at 1920x1080@60 fails and uses
    // up the retries, so the manager goes down its list at once, to 50 and then to 1280x720.
    log.clear();
    wait(20);
    EXPECT_EQ(attempts(), (std::vector<std::string>{attempt("1920x1080", 60),
                                                    attempt("1920x1080", 50),
                                                    attempt("1280x720", 60)}));
    EXPECT_EQ(manager->modeChangeFailureCount(), 0);  // 1280 x 720 is what the display shows
    EXPECT_FALSE(manager->hasPendingRetry());
}

TEST_F(GXDisplayManagerTest, NamesStandardModes) {
    auto manager = start(displayWith("1920x1080"));
    auto mode = [](uint32_t w, uint32_t h, double rate) {
        return pf::make<GXDisplayMode>(PFDisplayMode::modeWithSize(w, h), rate, false);
    };
    // The rate is rounded for the name, so 59.94 reads as 60. A size without a standard name, such
    // as 1024x768, gives an empty string.
    EXPECT_EQ(manager->stringForDisplayMode(*mode(1920, 1080, 59.94)), "1080p60");
    EXPECT_EQ(manager->stringForDisplayMode(*mode(720, 576, 50)), "576p50");
    EXPECT_EQ(manager->stringForDisplayMode(*mode(1024, 768, 60)), "");
    // Equality ignores the last constructor argument but compares rates exactly: 60 and 59.94
    // differ even though both are named "1080p60".
    EXPECT_TRUE(mode(1920, 1080, 60)->isEqual(*pf::make<GXDisplayMode>(
        PFDisplayMode::modeWithSize(1920, 1080), 60, true)));
    EXPECT_FALSE(mode(1920, 1080, 60)->isEqual(*mode(1920, 1080, 59.94)));
}

TEST_F(GXDisplayManagerTest, ColourModeOneRemovesThePreference) {
    auto display = displayWith("1920x1080");
    auto manager = start(display);
    EXPECT_TRUE(manager->setColorMode(kGXDisplayColorModeRGBFullRange));
    // The preference holds the number, while the display is given the mode's name.
    EXPECT_EQ(preference("DisplayColorMode").intValue(), 4);
    EXPECT_EQ(display->colorMode(), "RGBFullRange");
    EXPECT_EQ(manager->colorMode(), kGXDisplayColorModeRGBFullRange);
    EXPECT_TRUE(manager->setColorMode(kGXDisplayColorModeAuto));
    // The automatic mode is expressed by having no preference, so choosing it removes the entry
    // instead of storing a value.
    EXPECT_TRUE(preference("DisplayColorMode").isNull());
}

TEST_F(GXDisplayManagerTest, EachTelevisionsEDIDIsRecordedOnce) {
    FakeDisplayServices services;
    // The explicit length of 4 is needed because the data begins with a zero byte, which would end
    // an ordinary C string at once.
    services.properties = {{"EDID", pf::Value::data("\x00\xff\xff\xff", 4)},
                           {"ProductID", 0},
                           {"WeekOfManufacture", 12},
                           {"Product", "TV-55"},
                           {"Physical Address", 4096}};
    auto manager = start(displayWith("1280x720,1920x1080"));  // switched to 1920 x 1080
    EXPECT_EQ(services.wakes, 1);
    // Recording the same television again must not add a second entry.
    manager->_recordEDID();
    pf::Value recorded = manager->EDIDsToSubmit();
    ASSERT_EQ(recorded.count(), 1u);
    const pf::Value& details = recorded[recorded.allKeys()[0]];
    EXPECT_EQ(details["WeekOfManufacture"].intValue(), 12);
    // A product id of 0 counts as absent and is left out, while the week of manufacture is kept.
    EXPECT_FALSE(details.containsKey("ProductID"));
    // The property arrives as "Physical Address" and is recorded under a key without the space.
    EXPECT_EQ(details["PhysicalAddress"].intValue(), 4096);
    manager->resetEDIDList();
    EXPECT_EQ(manager->EDIDsToSubmit().count(), 0u);
    // Resetting also forgets that this television was already recorded, so the next call records
    // it again.
    manager->_recordEDID();
    EXPECT_EQ(manager->EDIDsToSubmit().count(), 1u);
}

// The program's own services: what the display read from the television reaches the records.
TEST_F(GXDisplayManagerTest, TheBoxsServicesRecordTheEDIDTheDisplayRead) {
    pf::Bytes edid = vtest::makeTestEDID();
    auto display = displayWith("1920x1080");
    ASSERT_TRUE(display->setEDID(edid));

    // With no services installed beforehand, the record checked below must come through the ones
    // installed here.
    ASSERT_EQ(GXDisplayServices::shared(), nullptr);
    SystemServices services;
    // Consent must exist before `start`, because the record is made during start-up; this test
    // does not call _recordEDID itself.
    Consent consent(true);
    auto manager = start(display);

    pf::Value recorded = manager->EDIDsToSubmit();
    ASSERT_EQ(recorded.count(), 1u);
    // The key is the textual description of the raw EDID bytes, so different EDID data leads to a
    // different entry.
    EXPECT_EQ(recorded.allKeys()[0], pf::Value(edid).description());
    const pf::Value& details = recorded[recorded.allKeys()[0]];
    EXPECT_EQ(details["ProductID"].intValue(), 0x1234);
    EXPECT_EQ(details["YearOfManufacture"].intValue(), 2020);
    EXPECT_EQ(details["ManufacturerPNPID"].stringValue(), "SAM");
    EXPECT_FALSE(details.containsKey("WeekOfManufacture"));  // the product id stands for it
}

// Without the user's consent, or before it is known, the box's services keep no television's
// identification.
TEST_F(GXDisplayManagerTest, TheBoxsServicesRecordNoEDIDWithoutConsent) {
    auto display = displayWith("1920x1080");
    ASSERT_TRUE(display->setEDID(vtest::makeTestEDID()));
    SystemServices services;
    for (std::optional<bool> allowed : {std::optional<bool>(), std::optional<bool>(false)}) {
        // The condition tests whether the optional holds a value, not whether that value is true;
        // an optional holding false therefore reads as "consent refused".
        SCOPED_TRACE(allowed ? "consent refused" : "no consent known");
        std::optional<Consent> consent;
        // Constructed in place, because Consent registers its own address as the shared one. It is
        // declared before the manager and so outlives it in each round.
        if (allowed) consent.emplace(*allowed);
        auto manager = start(display);
        manager->_recordEDID();
        EXPECT_EQ(manager->EDIDsToSubmit().count(), 0u);
    }
}

// The box's own services wake a sleeping box when a television comes or a mode is chosen.
TEST_F(GXDisplayManagerTest, TheBoxsServicesWakeTheSleepingBoxOnADisplayChange) {
    // The sleep state belongs to the process, so it is reset here and again at the end.
    KRXPowerManager::resetForTesting();
    int wakes = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    auto observer = center->addObserverForNameObjectQueueUsingBlock(
        kKRXPowerManagerDeviceWillWakeNotification, nullptr, nullptr, [&](pf::Notification*) { ++wakes; });
    auto display = displayWith("");  // no television yet
    SystemServices services;
    auto manager = start(display);
    // Searches at the time of the call, since the manager has no modes until the first case has
    // plugged a television in. Returns null when no mode has that size.
    auto modeOf = [&](int width, int height) -> pf::Ref<GXDisplayMode> {
        for (const auto& mode : manager->allPotentialModes())
            if (int(mode->width()) == width && int(mode->height()) == height) return mode;
        return nullptr;
    };
    // The order matters: the first case supplies the modes that the other two need. Choosing
    // 1280x720 moves away from the automatic mode, so the last case has something to change back.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a television plugged in", [&] { display->setModes(PFDisplay::parseModes("1920x1080,1280x720"), {}); }},
        {"a mode chosen", [&] { ASSERT_TRUE(manager->setUserPreferredMode(*modeOf(1280, 720))); }},
        {"the automatic mode chosen", [&] { EXPECT_TRUE(manager->setCurrentModeToAuto()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the box awake, so it is put to sleep again before each change.
        // Comparing with `before` then demands exactly one wake per change.
        KRXPowerManager::setDeviceAsleepForTesting(true);
        int before = wakes;
        c.change();
        runLoop();
        EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
        EXPECT_EQ(wakes, before + 1);
    }
    // The block refers to the local `wakes`, so the observer must be gone before this function
    // returns.
    center->removeObserver(observer.get());
    KRXPowerManager::resetForTesting();
}

TEST_F(GXDisplayManagerTest, TheDiagnosticLogStartsAfreshPastOneHundredKilobytes) {
    setPreference("KRXDisplayLogs", true);
    // The program points $TMPDIR at the box's own temporary folder; the log must not nest a
    // second root below it.
    std::string tmp = root.path() + "/var/tmp";
    const char* previous = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer returned by getenv; afterwards
    // `previous` is used just to tell unset from set.
    std::string saved = previous ? previous : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    GXDisplayManager::logMessage("first");
    std::string path = root.path() + "/var/tmp/KRXDisplayLog.txt";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // 100 x 1024 is 102400, so this makes the file one byte longer than one hundred kilobytes.
    std::filesystem::resize_file(path, 102401);
    GXDisplayManager::logMessage("second");
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A size under 200 shows that the old content was discarded, not merely that the new line was
    // appended.
    EXPECT_LT(content.size(), 200u);
    EXPECT_NE(content.find("] second\n"), std::string::npos);
    EXPECT_EQ(content.find("first"), std::string::npos);

    // Another box root in the same process gets its own log.
    {
        // TMPDIR still points below the first root here, so the log's place has to follow the
        // current root and not the environment.
        vtest::TestRoot other;
        setPreference("KRXDisplayLogs", true);
        GXDisplayManager::logMessage("third");
        EXPECT_TRUE(std::filesystem::exists(other.path() + "/var/tmp/KRXDisplayLog.txt"));
    }
    if (previous) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}
