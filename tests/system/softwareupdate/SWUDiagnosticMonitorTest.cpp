#include "system/softwareupdate/KRXSWUDiagnosticMonitor.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVURLBag.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "tests/support/RefusingPort.h"
#include "tests/system/softwareupdate/SWUBeacons.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using pf::Value;

// SetUp writes this into the box's device.plist, so a fresh attempt reports it as fromOS. The
// restart test also uses it as a target build, to mean that the update took.
constexpr const char* kRunningBuild = "12A100";
constexpr const char* kBeaconPath = vtest::kSWUBeaconPath;

// The stage monitor over the store stand-in's bag and beacon route, on a box running build
// 12A100, with the main queue's clock moved by hand.
class SWUDiagnosticMonitorTest : public FakeStoreTest {
protected:
    // The order matters: the base class sets up first, the plist must be on disk before KRXDevice
    // rereads it, and the monitor is reset last, so that what it reads afterwards is this test's
    // box and clock.
    void SetUp() override {
        FakeStoreTest::SetUp();
        ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(
            Value::dictionary({{"SystemVersion", "7.0"}, {"SystemBuildVersion", kRunningBuild}, {"ProductType", "Box4,1"}}),
            root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
        KRXDevice::reloadForTesting();
        // A customer's box: an attempt names the kind of build it runs.
        KRXDevice::setInternalBuildOverrideForTesting(false);
        clock = pf::ManualClock::install();
        KRXSWUDiagnosticMonitor::resetForTesting();
    }
    // The build override, the settings, the log and the clock belong to the process, not to the
    // fixture, so each must be put back or it would reach into a later test.
    void TearDown() override {
        KRXSWUDiagnosticMonitor::resetForTesting();
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        KRXSettingsFacade::sharedInstance()->setAutomaticallyApplySoftwareUpdates(false);
        KRXSWUUpdateLogResetForTesting();
        pf::Clock::setCurrent(nullptr);
        KRXDevice::reloadForTesting();
    }

    // The bag with the script's extra keys (the stand-in's own bag holds the monitoring URL).
    void loadBag(Value script = Value::dictionary()) {
        // The script has to reach the store before the bag is invalidated, or the load that
        // follows could bring the previous case's bag. A failed ASSERT here only leaves this
        // function, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        store.setScript(script);
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }

    static pf::Ref<KRXPreferences> prefs() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }
    static std::string pref(const char* key) { return prefs()->stringForKey(key).value_or("<none>"); }

    // The main loop runs (never waiting on it: under the manual clock its limit would not come)
    // until `done` holds, ten seconds at most.
    static bool spin(const std::function<bool()>& done) {
        for (int i = 0; i < 10000 && !done(); ++i) {
            pf::RunLoop::main()->runOnce(0);
            // A real millisecond, since the answers need real time to arrive and the manual clock
            // gives them none.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more because the loop stops at its limit without looking at what the last
        // turn did.
        return done();
    }
    // A few turns of the main loop, for what is due already.
    static void turn() {
        for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0);
    }
    // Counts the line the monitor logs when a try has come to a result, whatever the result: a 503
    // counts, and so does a refused connection, logged as result 0. The count runs from the last
    // log.clear(), so a test that does not clear must wait for a running total.
    size_t answered() const {
        auto lines = log.linesOf("KRXSWU");
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("MON: Monitored stage ", 0) == 0; }));
    }
    // Waits until `count` beacons have been answered and handled.
    bool waitForAnswers(size_t count) { return spin([&] { return answered() >= count; }); }
    bool logged(const std::string& line) const {
        auto lines = log.linesOf("KRXSWU");
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Every beacon the stand-in received (each a GET), as its decoded query.
    std::vector<Value> beacons() const {
        // The method is checked and then taken out, so that what is left is the query alone and
        // can be compared with an expected dictionary as a whole.
        auto found = vtest::SWUBeaconsOf(store);
        for (auto& beacon : found) {
            EXPECT_EQ(beacon["(method)"], Value("GET"));
            beacon.removeObjectForKey("(method)");
        }
        return found;
    }
    std::vector<std::string> stages() const {
        std::vector<std::string> names;
        for (const auto& beacon : beacons()) names.push_back(beacon["stage"].stringValue());
        return names;
    }

    LogCapture log{"KRXSWU"};
    std::shared_ptr<pf::ManualClock> clock;
};

TEST_F(SWUDiagnosticMonitorTest, MonitoringURLComesFromTheBagOrTheOverride) {
    // A null override removes the preference. An empty expected string means that the monitor
    // finds no URL at all.
    struct Case {
        const char* name;
        Value script;
        const char* override;
        std::string expected;
    };
    // A usable override wins over the bag, and one that does not parse falls back to it. The last
    // row replaces the bag's metrics with an empty dictionary, which leaves the monitor without a
    // URL.
    const Case cases[] = {
        {"the stand-in's bag", Value::dictionary(), nullptr, store.url(kBeaconPath)},
        {"an override", Value::dictionary(), "https://h/m", "https://h/m"},
        {"an override that is no URL", Value::dictionary(), "not a url", store.url(kBeaconPath)},
        {"no bag value", Value::dictionary({{"bag", Value::dictionary({{"metrics", Value::dictionary()}})}}), nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadBag(c.script));
        prefs()->setObjectForKey(c.override ? Value(c.override) : Value(), "SWU.updateMonitoringURL.override");
        prefs()->setObjectForKey(Value(), "SWU.lastAttemptUUID");  // no earlier attempt to close
        KRXSWUDiagnosticMonitor::resetForTesting();
        log.clear();
        // The second argument marks a restore and the third a manual start; they show up in
        // beacons as isRestore and trigger.
        KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A200", false, true);
        auto monitor = KRXSWUDiagnosticMonitor::_instance();
        EXPECT_EQ(monitor->baseURL(), c.expected);
        std::string uuid = monitor->uuid();
        // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters.
        EXPECT_EQ(uuid.size(), 36u);
        // The attempt is kept whether or not its stages can be sent.
        EXPECT_EQ(pref("SWU.lastAttemptUUID"), uuid);
        EXPECT_EQ(pref("SWU.targetOSBuild"), "12A200");
        if (c.expected.empty()) {
            EXPECT_TRUE(logged("MON: Store bag missing update monitoring URL."));
            KRXSWUDiagnosticMonitor::noteStage("assetDownloadStarted");
            EXPECT_TRUE(logged("MON: No monitor URL - skipping stage assetDownloadStarted)."));
            EXPECT_TRUE(logged(pf::format("MON: Started monitoring update from %@ to 12A200 Customer with UUID %@ (queueing:YES).",
                                          kRunningBuild, uuid)));
        }
    }
    prefs()->setObjectForKey(Value(), "SWU.updateMonitoringURL.override");
    // Three cases had a URL but noted no stage, and the fourth had no URL for its stage, so
    // starting an attempt must not send anything by itself.
    EXPECT_TRUE(beacons().empty());
}

TEST_F(SWUDiagnosticMonitorTest, BeaconsCarryTheAttemptsFacts) {
    struct Case {
        const char* name;
        bool internal;
        bool manual;
        bool autoApply;
        const char* type;
        const char* trigger;
    };
    // The first row sets both manual and autoApply and expects "manual", so a manual start
    // outranks the setting. Without one, the setting chooses between "autoapply" and "background".
    const Case cases[] = {
        {"manual", false, true, true, "customer", "manual"},
        {"automatic updates on", false, false, true, "customer", "autoapply"},
        {"background", false, false, false, "customer", "background"},
        {"internal build", true, true, false, "internal", "manual"},
    };
    ASSERT_NO_FATAL_FAILURE(loadBag());
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        KRXSettingsFacade::sharedInstance()->setAutomaticallyApplySoftwareUpdates(c.autoApply);
        KRXSWUDiagnosticMonitor::resetForTesting();
        KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A200", false, c.manual);
        KRXSWUDiagnosticMonitor::noteStage("assetDownloadStarted");
        // The log is not cleared between cases, so the wait is for the total so far: the fourth
        // case waits for four answers.
        ASSERT_TRUE(waitForAnswers(++sent));
        Value beacon = beacons().back();
        std::string uuid = KRXSWUDiagnosticMonitor::_instance()->uuid();
        // Compared whole, so that a field too many fails as surely as one missing or wrong.
        EXPECT_EQ(beacon, Value::dictionary({{"stage", "assetDownloadStarted"},
                                             {"fromOS", kRunningBuild},
                                             {"toOS", "12A200"},
                                             {"type", c.type},
                                             {"isRestore", "no"},
                                             {"clientId", uuid},
                                             {"hwModel", "Box4,1"},
                                             {"trigger", c.trigger}}));
        EXPECT_EQ(uuid.size(), 36u);
        // The query stays out of the log.
        for (const auto& line : log.linesOf("KRXSWU")) EXPECT_EQ(line.find("hwModel"), std::string::npos) << line;
        // A progress stage leaves the attempt open; the next case's start closes it first.
        prefs()->setObjectForKey(Value(), "SWU.lastAttemptUUID");
    }
}

TEST_F(SWUDiagnosticMonitorTest, EachStageClassHasItsFollowUp) {
    vtest::RefusingPort refusing;
    struct Case {
        const char* name;
        const char* stage;
        Value statuses;
        bool unreachable;
        std::vector<std::string> sent;
        bool ends;
    };
    // A failed stage is followed by updateFailed and a cancelled one by updateCanceledByUser, and
    // either closes the attempt. updateCanceledForRedownload closes it without a follow-up,
    // although its name also speaks of cancelling. In the 404 row applyFailed goes out twice
    // before updateFailed: the follow-up waits until its stage has been taken.
    const Case cases[] = {
        {"failed", "assetDownloadFailed", Value(200), false, {"assetDownloadFailed", "updateFailed"}, true},
        {"cancelled", "extractCanceledBySlowUpdate", Value(200), false,
         {"extractCanceledBySlowUpdate", "updateCanceledByUser"}, true},
        {"progress", "assetDownloadStarted", Value(200), false, {"assetDownloadStarted"}, false},
        {"final", "updateCanceledForRedownload", Value(200), false, {"updateCanceledForRedownload"}, true},
        {"not found, then taken", "applyFailed", Value::array({404, 200}), false, {"applyFailed", "applyFailed", "updateFailed"}, true},
        {"no connection", "brainDownloadFailed", Value(200), true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loadBag(Value::dictionary({{"beaconStatus", c.statuses}})));
        prefs()->setObjectForKey(c.unreachable ? Value(pf::format("https://127.0.0.1:%d/m", refusing.port())) : Value(),
                                 "SWU.updateMonitoringURL.override");
        KRXSWUDiagnosticMonitor::resetForTesting();
        log.clear();
        size_t before = beacons().size();
        KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A200", false, true);
        std::string uuid = KRXSWUDiagnosticMonitor::_instance()->uuid();
        KRXSWUDiagnosticMonitor::noteStage(c.stage);
        // Unreachable, the stage and its follow-up are each tried once.
        size_t expected = c.unreachable ? 2 : c.sent.size();
        if (c.statuses.isArray()) {
            ASSERT_TRUE(waitForAnswers(1));
            // The line names 240 s, yet moving the clock 120 s is enough for the second try: 240
            // is the wait that would come after it, as in the 120, 240, 480, 960 of the retry test
            // below.
            EXPECT_TRUE(logged(pf::format("MON: Scheduling re-monitor of stage %@ for %@ in 240s", c.stage, uuid)));
            clock->advance(120);
        }
        ASSERT_TRUE(waitForAnswers(expected));
        // Gives a surplus beacon the chance to go out before the list is compared.
        turn();
        auto names = stages();
        EXPECT_EQ(std::vector<std::string>(names.begin() + long(before), names.end()), c.sent);
        if (c.unreachable) {
            for (const char* stage : {c.stage, "updateFailed"}) {
                std::string prefix = pf::format("MON: Monitored stage %@ for %@ retryDelay: 120s result: 0 [", stage, uuid);
                auto lines = log.linesOf("KRXSWU");
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }))
                    << prefix;
            }
        }
        // A refused connection closes the attempt even though nothing was delivered, unlike
        // repeated 503 answers, after which it stays open.
        EXPECT_EQ(logged(pf::format("MON: Terminated monitoring for UUID %@", uuid)), c.ends);
        EXPECT_EQ(pref("SWU.lastAttemptUUID"), c.ends ? "<none>" : uuid);
        EXPECT_EQ(pref("SWU.targetOSBuild"), c.ends ? "<none>" : "12A200");
        // The progress case leaves its attempt stored; without this the next case's start would
        // close it first and send a beacon that the case does not expect.
        prefs()->setObjectForKey(Value(), "SWU.lastAttemptUUID");
    }
    prefs()->setObjectForKey(Value(), "SWU.updateMonitoringURL.override");
}

TEST_F(SWUDiagnosticMonitorTest, ServerErrorsAreRetriedWithDoublingWaitsFiveTimesAtMost) {
    ASSERT_NO_FATAL_FAILURE(loadBag(Value::dictionary({{"beaconStatus", 503}})));
    KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A200", false, true);
    std::string uuid = KRXSWUDiagnosticMonitor::_instance()->uuid();
    double start = clock->uptime();
    KRXSWUDiagnosticMonitor::noteStage("assetDownloadFailed");
    std::vector<double> sentAt;
    // Five tries have four waits between them, each twice the one before. The tries fall at 0,
    // 120, 120 + 240 = 360, 360 + 480 = 840 and 840 + 960 = 1800 s.
    const double waits[] = {120, 240, 480, 960};
    for (size_t attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(waitForAnswers(attempt + 1)) << "attempt " << attempt;
        sentAt.push_back(clock->uptime() - start);
        // The fifth try is the last, so there is no wait to step through after it.
        if (attempt == 4) break;
        // Just before the wait is over nothing goes out.
        clock->advance(waits[attempt] - 1);
        turn();
        EXPECT_EQ(beacons().size(), attempt + 1);
        clock->advance(1);
    }
    // Exact comparison of doubles works here because the uptime moves only by the whole seconds
    // added above.
    EXPECT_EQ(sentAt, (std::vector<double>{0, 120, 360, 840, 1800}));
    EXPECT_TRUE(logged(pf::format("MON: Failed to note stage assetDownloadFailed for UUID %@ result: 503 [(null)].", uuid)));
    // A sixth try would be due after 1920 s if the doubling went on, so 4000 s is far enough to
    // show one.
    clock->advance(4000);
    turn();
    // No updateFailed among them either: the follow-up is not sent while its stage is undelivered.
    EXPECT_EQ(stages(), std::vector<std::string>(5, "assetDownloadFailed"));
    // Not delivered: the attempt stays open for the next start to close.
    EXPECT_EQ(pref("SWU.lastAttemptUUID"), uuid);
}

TEST_F(SWUDiagnosticMonitorTest, ARestartReportsTheStoredAttemptsOutcome) {
    struct Case {
        const char* name;
        const char* storedUUID;
        const char* target;
        const char* stage;   // none: nothing sent
        const char* fromOS;
    };
    // The running build, 12A100, decides the outcome. A target equal to it means updateSucceeded,
    // with fromOS taken from LastUpdatedFromOSBuild because the box has already left its old
    // build. A target of 12A999 means updateFailed, and the box is still on the build it started
    // from.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, nullptr, nullptr},
        {"restarted into the target", "11111111-2222-3333-4444-555555555555", kRunningBuild, "updateSucceeded", "11B50"},
        {"restarted into another build", "66666666-2222-3333-4444-555555555555", "12A999", "updateFailed", kRunningBuild},
    };
    ASSERT_NO_FATAL_FAILURE(loadBag());
    prefs()->setObjectForKey("11B50", "LastUpdatedFromOSBuild");
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs()->setObjectForKey(c.storedUUID ? Value(c.storedUUID) : Value(), "SWU.lastAttemptUUID");
        prefs()->setObjectForKey(c.target ? Value(c.target) : Value(), "SWU.targetOSBuild");
        // Reset only after the preferences are planted, so that the monitor meets them as it would
        // at a start.
        KRXSWUDiagnosticMonitor::resetForTesting();
        log.clear();
        KRXSWUDiagnosticMonitor::noteStage("applicationRestarted");
        if (!c.stage) {
            EXPECT_TRUE(logged("MON: No lastAttemptUUID, ignoring app restart."));
            turn();
            EXPECT_EQ(beacons().size(), sent);
            continue;
        }
        ASSERT_TRUE(waitForAnswers(1));
        ++sent;
        Value beacon = beacons().back();
        EXPECT_EQ(beacon["stage"], Value(c.stage));
        EXPECT_EQ(beacon["fromOS"], Value(c.fromOS));
        EXPECT_EQ(beacon["toOS"], Value(c.target));
        EXPECT_EQ(beacon["clientId"], Value(c.storedUUID));
        EXPECT_TRUE(logged(pf::format("MON: Terminated monitoring for UUID %@", c.storedUUID)));
        // Once reported, the attempt is gone from the preferences, so another restart would not
        // report it again.
        EXPECT_EQ(pref("SWU.lastAttemptUUID"), "<none>");
    }
}

TEST_F(SWUDiagnosticMonitorTest, ANewAttemptClosesTheOldOneFirstAndLateAnswersLeaveItAlone) {
    // The old attempt's stage is refused once; its outcome and the stage's second try are taken.
    ASSERT_NO_FATAL_FAILURE(loadBag(Value::dictionary({{"beaconStatus", Value::array({503, 200})}})));
    KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A200", false, true);
    std::string old = KRXSWUDiagnosticMonitor::_instance()->uuid();
    KRXSWUDiagnosticMonitor::noteStage("assetDownloadFailed");
    ASSERT_TRUE(waitForAnswers(1));

    // Starting the new attempt sends the old one's updateFailed at once, while the refused
    // assetDownloadFailed still waits for its second try.
    KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A300", false, false);
    std::string current = KRXSWUDiagnosticMonitor::_instance()->uuid();
    ASSERT_NE(current, old);
    ASSERT_TRUE(waitForAnswers(2));
    // The old stage's first retry wait, which goes on although its attempt has been closed.
    clock->advance(120);
    ASSERT_TRUE(waitForAnswers(3));
    turn();

    auto sent = beacons();
    // Exactly three: the 503, the outcome and the late second try. That the late try is taken must
    // not bring a second updateFailed for the old attempt.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["stage"], Value("updateFailed"));  // the old attempt's outcome, first
    EXPECT_EQ(sent[1]["toOS"], Value("12A200"));
    // The third beacon goes out when the new attempt is already current, so a retry has to keep
    // the UUID it was first sent with.
    for (const auto& beacon : sent) EXPECT_EQ(beacon["clientId"], Value(old));
    // Neither the old outcome's answer nor the late second try touched the new attempt.
    EXPECT_EQ(pref("SWU.lastAttemptUUID"), current);
    EXPECT_EQ(pref("SWU.targetOSBuild"), "12A300");
    EXPECT_FALSE(logged(pf::format("MON: Terminated monitoring for UUID %@", current)));
}

TEST_F(SWUDiagnosticMonitorTest, ARestoreLeavesItsAttemptInAFileForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(loadBag());
    KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild("12A200", true, true);
    std::string uuid = KRXSWUDiagnosticMonitor::_instance()->uuid();
    KRXSWUDiagnosticMonitor::noteStage("applySucceeded");
    std::string path = KRXSWUDiagnosticMonitor::lastRestoreFilePath();
    // Read before any answer is awaited, so the file must be in place by the time noteStage
    // returns. A restore may wipe the preferences before an answer comes.
    auto text = pf::readTextFile(path);
    ASSERT_TRUE(text);
    // The file must be an XML property list, holding the same two keys that the preferences use.
    EXPECT_EQ(text->rfind("<?xml", 0), 0u);
    EXPECT_EQ(pf::propertyListWithData(*text),
              Value::dictionary({{"SWU.targetOSBuild", "12A200"}, {"SWU.lastAttemptUUID", uuid}}));
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(beacons().back()["isRestore"], Value("yes"));

    // The restore erased the preferences; the next start finds the attempt in the file.
    prefs()->setObjectForKey(Value(), "SWU.lastAttemptUUID");
    prefs()->setObjectForKey(Value(), "SWU.targetOSBuild");
    KRXSWUDiagnosticMonitor::resetForTesting();
    // Making the instance is what takes the attempt out of the file and back into the preferences;
    // no stage has to be noted for it.
    auto monitor = KRXSWUDiagnosticMonitor::_instance();
    // The file's two keys carry no restore flag, yet an attempt taken from it counts as a restore.
    EXPECT_TRUE(monitor->isRestore());
    EXPECT_EQ(pref("SWU.lastAttemptUUID"), uuid);
    EXPECT_EQ(pref("SWU.targetOSBuild"), "12A200");
    // The file is used up by one start, so a later one cannot bring a finished attempt back.
    EXPECT_FALSE(pf::fileExists(path));

    // A file that is no property list is only removed.
    ASSERT_TRUE(pf::writeFileAtomically(path, std::string_view("not a list")));
    // The start above put the UUID back; it is cleared so that only the unreadable file could
    // supply one.
    prefs()->setObjectForKey(Value(), "SWU.lastAttemptUUID");
    KRXSWUDiagnosticMonitor::resetForTesting();
    EXPECT_FALSE(KRXSWUDiagnosticMonitor::_instance()->isRestore());
    EXPECT_EQ(pref("SWU.lastAttemptUUID"), "<none>");
    EXPECT_FALSE(pf::fileExists(path));
}

}  // namespace
