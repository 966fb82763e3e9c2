/*
 * Runs a real KRXSWUpdateEngine against a local update server and follows it through states such
 * as idle, download-confirm, apply-confirm, apply and reboot. Tests feed it events with
 * processEvent(), pump the main run loop until a state, notification or log line appears, and then
 * compare what was recorded. Notifications, log lines, disk-space requests and restarts are
 * collected under one mutex. Disk space, installer steps and shutdown, and in some tests the
 * clock, are scripted through process-wide hooks that the teardown resets. Tests that need an
 * offer publish it before they start the engine.
 */
#include "system/softwareupdate/KRXSWUpdateEngine.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/SystemApplicationService.h"
#include "platform/softwareupdate/QXUUpdate.h"
#include "platform/softwareupdate/QXUUpdateBrainAssetLoader.h"
#include "settings/store/KRXSettingsFacade.h"
#include "platform/foundation/URL.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "system/softwareupdate/KRXSWUDiagnosticMonitor.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "tests/support/TestRoot.h"
#include "tests/support/assets/SilentListener.h"
#include "tests/support/assets/UpdateServer.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/system/softwareupdate/SWUBeacons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using pf::Value;

// The fixture observes just these names. posted() comes back empty for a notification that is not
// listed here, whether or not the engine sent it.
constexpr const char* kNotifications[] = {
    KRXSWUCheckStarted,   KRXSWUCheckFinished,  KRXSWUDownloadStarted,  KRXSWUDownloadFinished,
    KRXSWUApplyStarted,   KRXSWUApplyFailed,    KRXSWUApplySucceeded,   KRXSWUProgress,
    KRXSWUDiskSpaceRequest, KRXSWUpdateSlowUpdate, KRXSWUpdateRedownloadStarted};

// Keeps the name and userInfo apart from the notification object, so that tests can look at them
// long after it was delivered.
struct Posted {
    std::string name;
    Value userInfo;
};

// The stage monitor's and scheduler's side of the engine, as a record.
class RecordingNeighbours final : public KRXSWUDiagnosticMonitorInterface, public KRXSWUCheckerInterface {
public:
    // Stages are stored in the order they arrive, but the tests only ask whether a stage is among
    // them.
    void noteStage(const std::string& stage) override { stages.push_back(stage); }
    // Joins build and trigger in one string, so preparing for 12B20 after a manual check is
    // recorded as "12B20/manual". The unnamed flag is not recorded.
    void prepareForUpdateToOSBuild(const std::string& build, bool, bool manual) override {
        prepared.push_back(build + (manual ? "/manual" : "/auto"));
    }
    void schedulePostponedRecheck() override { ++rechecks; }
    std::vector<std::string> stages, prepared;
    int rechecks = 0;
};

// Returns 0 when the info carries no error object, so 0 reads as "no failure" in the comparisons
// below.
int64_t errorCode(const Value& info) {
    auto error = info[KRXSWUFailedErrorKey].objectValueAs<pf::Error>();
    return error ? error->code() : 0;
}

class SWUEngineTest : public testing::Test {
protected:
    void SetUp() override {
        // Device facts read by an earlier test are dropped before the new file is written, so the
        // next read finds version 7.0 and build 12A100.
        KRXDevice::reloadForTesting();
        writeDevice("7.0", "12A100");
        KRXSWUUpdateLogResetForTesting();
        // The update server signs with a key of its own and uses its own certificate authority.
        // Both have to be registered before the engine fetches a catalogue from it.
        as::setSigningKeyForTesting(_server.publicKeyPEM());
        as::setExtraTrustAnchorFileForTesting(_server.caFile());
        ASSetAssetServerURLForAssetType(_server.url("catalogue.xml"), kASAssetTypeSoftwareUpdate);
        // Free space is 100 GiB and capacity 200 GiB. The casts matter, since shifting a plain int
        // 100 by 30 bits would overflow. The capacity returns later as the amount requested when
        // the whole video cache is to go.
        KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(uint64_t(100) << 30);
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(uint64_t(200) << 30);
        KRXSWUDiagnosticMonitorInterface::setShared(&_neighbours);
        KRXSWUCheckerInterface::setShared(&_neighbours);
        KRXLogSetLevel(5);
        for (const char* component : {kKRXSWULogComponent, kKRXSWUDebugLogComponent}) KRXLogEnableComponent(component);
        // The sink takes the mutex because the log is also read from another thread: the time
        // keeper in the full-update test searches it while the engine is writing.
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _log.push_back(line.message);
        });
        // Records the request in place of shutting anything down. The uptime comes from pf::Clock,
        // so under a manual clock the tests measure delays in the seconds they advanced
        // themselves.
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) {
            std::lock_guard lock(_mutex);
            _restarts.push_back({pf::Clock::currentUptime(), reboot});
        });
        for (const char* name : kNotifications)
            _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    std::lock_guard lock(_mutex);
                    _posted.push_back({n->name(), n->userInfo()});
                    // The requested amounts are also kept in a list of their own, so a run of
                    // requests can be compared as one vector.
                    if (n->name() == KRXSWUDiskSpaceRequest)
                        _spaceRequests.push_back(uint64_t(n->userInfo()[KRXSWUDiskSpaceKey].intValue()));
                }));
    }
    // The engine goes first, while the observers, the log sink and the neighbours it reports to
    // are still in place. After that, the hooks that refer to this fixture are detached.
    void TearDown() override {
        if (_engine) _engine = nullptr;
        for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(kKRXLogDefaultLevel);
        KRXSWUDiagnosticMonitorInterface::setShared(nullptr);
        KRXSWUCheckerInterface::setShared(nullptr);
        KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::nullopt);
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(std::nullopt);
        as::setSigningKeyForTesting(std::nullopt);
        as::setExtraTrustAnchorFileForTesting("");
        // A test that stops at a failed ASSERT skips its own resets, so both installer steps are
        // put back to Run here.
        QXUSetTestBehaviour(QXUStep::Prepare, QXUTestBehaviour::Run);
        QXUSetTestBehaviour(QXUStep::Apply, QXUTestBehaviour::Run);
        // Lets go of an apply that is still held, so that an aborted test does not leave one
        // waiting.
        QXUReleaseHeldStepsForTesting();
        KRXSWUUpdateLogResetForTesting();
        // Ends the manual clock that some tests install.
        pf::Clock::setCurrent(nullptr);
        KRXDevice::reloadForTesting();
    }

    // The model matches the SupportedDevices of the offers made below, and the Customer release
    // type is what makes the engine turn down a Beta offer.
    void writeDevice(const char* version, const char* build) {
        ASSERT_TRUE(pf::createDirectory(_root.pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(
            Value::dictionary({{"SystemVersion", version}, {"SystemBuildVersion", build}, {"ProductType", "Box4,1"},
                               {"SystemReleaseType", "Customer"}}),
            _root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    }

    // An offer with its payload and brain published; `payloadDigestOf` and `brainDigestOf`
    // replace the bytes the signed digests are taken of.
    Value offer(const char* version, const char* build, const char* type, const char* prereqVersion = nullptr,
                const char* prereqBuild = nullptr, const std::string& entries = kPayload,
                std::optional<std::string> payloadDigestOf = {}, std::optional<std::string> brainDigestOf = {}) {
        // The suffix keeps a full and a delta offer of the same build apart on the server: version
        // 7.1 with build 12B20 gives 7.1-12B20.tar and 7.1-12B20-delta.tar.
        std::string name = std::string(version) + "-" + build + (prereqVersion ? "-delta" : "");
        std::string archive = _server.publishArchive(name + ".tar", entries);
        // The published brain is itself a small property list that names the two steps, prepare
        // and apply.
        auto manifest = pf::dataWithPropertyList(Value::dictionary({{"Steps", Value::array({"prepare", "apply"})}}),
                                                 pf::PropertyListFormat::XML);
        std::string brain(manifest->begin(), manifest->end());
        _server.publish(name + ".brain", brain);
        // The digests are taken of the published bytes unless a replacement is given. Passing
        // "other" therefore publishes intact data under a digest that cannot match it. The sizes
        // of 65536 unpacked and 4096 installed bytes are tiny beside the scripted 100 GiB, so
        // space matters only in tests that lower it.
        Value v = Value::dictionary({{"OSVersion", version},
                                     {"Build", build},
                                     {"ReleaseType", type},
                                     {"SupportedDevices", Value::array({"Box4,1"})},
                                     {ASAttributePayloadURL, name + ".tar"},
                                     {ASAttributePayloadSHA256, vtest::UpdateServer::sha256Hex(payloadDigestOf.value_or(archive))},
                                     {ASAttributeDownloadSize, int64_t(archive.size())},
                                     {ASAttributeUnarchivedSize, int64_t(65536)},
                                     {ASAttributeInstallationSize, int64_t(4096)},
                                     {ASAttributeBrainURL, _server.url(name + ".brain")},
                                     {ASAttributeBrainSHA256, vtest::UpdateServer::sha256Hex(brainDigestOf.value_or(brain))},
                                     {ASAttributeBrainSize, int64_t(brain.size())}});
        // Without these two keys the offer is a full update that asks nothing of the installed
        // system.
        if (prereqVersion) v.setObjectForKey(prereqVersion, "PrerequisiteOSVersion");
        if (prereqBuild) v.setObjectForKey(prereqBuild, "PrerequisiteBuild");
        return v;
    }
    void publishOffers(std::initializer_list<Value> offers, bool signedRight = true) {
        // With signedRight false the catalogue goes out with a signature the engine has to refuse,
        // which fails the check itself.
        _server.publishCatalogue("catalogue.xml", Value::array(offers), signedRight);
    }

    // A manual check, its confirmation and the download, up to the wait before apply.
    void downloadTheOffer() {
        // A failed ASSERT returns from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well. It needs a published offer and an idle engine.
        _engine->processEvent("manual-check-fired");
        ASSERT_TRUE(runUntilState("download-confirm"));
        _engine->processEvent("confirm-download");
        ASSERT_TRUE(runUntilState("apply-confirm"));
    }

    // Makes the engine and lets it purge into "idle".
    void start() {
        // Waiting for "idle" matters because the tests send their first event right after this
        // call.
        _engine = pf::make<KRXSWUpdateEngine>();
        ASSERT_TRUE(runUntilState("idle"));
    }
    // Pumps the main run loop until done() holds and returns false once the time is up. The limit
    // is measured on the steady clock, so it still runs out when pf::Clock is manual. done() is
    // tested before each pass, so a condition that already holds returns at once.
    bool runUntil(const std::function<bool()>& done, double seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Never waiting inside the run loop: under a manual clock its waits end only when the
        // clock moves.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Sleeps only when the pass handled nothing, so a backlog of work is drained without
            // pauses.
            if (pf::RunLoop::main()->runOnce(0) != pf::RunLoop::RunResult::HandledSource)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool runUntilState(const std::string& state) {
        // Only a state the engine stays in can be awaited reliably, since one entered and left
        // within a single pass goes unseen. A failure is noted here and also returned, so the
        // caller can decide whether to stop.
        bool reached = runUntil([&] { return _engine->currentState() == state; });
        EXPECT_TRUE(reached) << "still in " << _engine->currentState().value_or("none") << ", waiting for " << state;
        return reached;
    }
    void settle() {
        // Twenty passes with 2 ms between them give late work about 40 ms of real time to arrive.
        // This is for places where there is no condition to wait for.
        for (int i = 0; i < 20; ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::vector<Posted> posted(const std::string& name) {
        // Hands out copies, so the caller can compare them without holding the lock. Since
        // std::mutex is not recursive, this must not be called by code that already holds it; the
        // same goes for the log helpers and clearRecords().
        std::lock_guard lock(_mutex);
        std::vector<Posted> out;
        for (auto& p : _posted)
            if (p.name == name) out.push_back(p);
        return out;
    }
    bool logged(const std::string& line) {
        std::lock_guard lock(_mutex);
        // Matches a complete line; loggedContaining() is for lines with parts that vary or do not
        // matter.
        return std::find(_log.begin(), _log.end(), line) != _log.end();
    }
    bool loggedContaining(const std::string& part) {
        std::lock_guard lock(_mutex);
        return std::any_of(_log.begin(), _log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Empties the notifications and the log only. Space requests, restarts and the neighbours'
    // records stay, so a test that counts those anew has to clear them itself.
    void clearRecords() {
        std::lock_guard lock(_mutex);
        _posted.clear();
        _log.clear();
    }

    // The hosts file is here on purpose. The engine's do-not-patch list names /private/etc/hosts,
    // so after an apply System/version.txt must exist on the updated system and this file must
    // not.
    static inline const std::string kPayload = R"([{"name": "System", "type": "dir"},
                                                   {"name": "System/version.txt", "data": "7.1"},
                                                   {"name": "private", "type": "dir"},
                                                   {"name": "private/etc", "type": "dir"},
                                                   {"name": "private/etc/hosts", "data": "127.0.0.1 update"}])";

    vtest::TestRoot _root;
    vtest::UpdateServer _server;
    RecordingNeighbours _neighbours;
    pf::Ref<KRXSWUpdateEngine> _engine;
    // Guards the log, the notifications, the space requests and the restarts.
    std::mutex _mutex;
    std::vector<std::string> _log;
    std::vector<Posted> _posted;
    std::vector<uint64_t> _spaceRequests;
    std::vector<std::pair<double, bool>> _restarts;
    std::vector<pf::Ref<pf::Object>> _observers;
};

// Three offers compete. 7.2 is the newest but a Beta, so the Customer system rejects it. Of the
// two that lead to 12B20, the delta wins because its prerequisites, 7.0 and 12A100, are exactly
// what is installed.
TEST_F(SWUEngineTest, AManualCheckChoosesTheUpdateForTheInstalledSystemAndWaitsForConfirmation) {
    publishOffers({offer("7.1", "12B20", "Customer"), offer("7.1", "12B20", "Customer", "7.0", "12A100"),
                   offer("7.2", "12C5", "Beta")});
    start();
    _engine->processEvent("manual-check-fired");
    ASSERT_TRUE(runUntilState("download-confirm"));
    EXPECT_TRUE(logged("Rejecting asset: different release types to 7.2/12C5 (Customer installed != Beta)."));
    EXPECT_TRUE(logged("Accepting asset: prereqs met for update to 7.1/12B20 (7.0/12A100 installed == 7.0/12A100 required)."));
    ASSERT_TRUE(_engine->asset());
    // Tells the delta from the full offer of the same build, which carries no such key.
    EXPECT_EQ(_engine->asset()->attributes()["PrerequisiteBuild"].stringValue(), "12A100");
    auto finished = posted(KRXSWUCheckFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].userInfo[KRXSWUAvailableKey].boolValue());
    EXPECT_FALSE(finished[0].userInfo[KRXSWUCheckAutoCheckKey].boolValue());
    EXPECT_TRUE(finished[0].userInfo[KRXSWUFailedErrorKey].isNull());
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("SWU.LastUpdateCheckDate").isDate());
    EXPECT_TRUE(logged("Corvisk credentials entered: NO"));
    EXPECT_TRUE(_engine->isChecking() == false);

    // A cancel here forgets the offer and asks for a later recheck.
    _engine->processEvent("cancel-update");
    EXPECT_EQ(_engine->currentState(), "idle");
    EXPECT_FALSE(_engine->asset());
    EXPECT_EQ(_neighbours.rechecks, 1);
}

TEST_F(SWUEngineTest, TheWholeRoadEndsWithTheUpdateAppliedAndOneRestartTwoSecondsLater) {
    // Installed before the engine starts, so that the engine's timers run on this clock from the
    // beginning and time passes only through advance().
    auto clock = pf::ManualClock::install();
    publishOffers({offer("7.1", "12B20", "Customer", "7.0", "12A100")});
    start();
    _engine->setStep2ImagePath(_root.pathFor("step2.tga"));
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    auto downloaded = posted(KRXSWUDownloadFinished);
    ASSERT_EQ(downloaded.size(), 1u);
    EXPECT_TRUE(downloaded[0].userInfo[KRXSWUSucceededKey].boolValue());
    EXPECT_EQ(_neighbours.prepared, std::vector<std::string>{"12B20/manual"});
    // Progress up to this index belongs to the check and the download; what follows is judged
    // separately as the apply's own.
    size_t progressBeforeApply = posted(KRXSWUProgress).size();

    // The success steps hold the main thread for up to 30 clock seconds; time moves on from here.
    std::atomic<bool> stop{false};
    // The main thread cannot move the clock while the success steps block it, so a second thread
    // does. Once the reboot line is logged it advances 2 seconds, which makes the restart due, and
    // allows up to 400 times 5 ms, about 2 real seconds, for it to be recorded. The further 30
    // seconds end the blocked wait.
    std::thread timeKeeper([&] {
        while (!stop && !loggedContaining("Attempting to reboot in 2s")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The main thread gave up before the reboot line appeared, so the clock is left alone.
        if (stop) return;
        clock->advance(2);
        for (int i = 0; i < 400 && !stop; ++i) {
            {
                // The lock covers just this look. Holding it through the sleep would keep the
                // shutdown handler from recording the restart being waited for.
                std::lock_guard lock(_mutex);
                if (!_restarts.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        clock->advance(30);
    });
    _engine->processEvent("start-apply");
    // The state alone is not enough: the log line shows that the blocking wait after the restart
    // request has run out too.
    bool rebooted = runUntil([&] { return _engine->currentState() == "reboot" && logged("Should have rebooted by now; proceeding."); });
    // The thread is stopped and joined before any ASSERT can return from the test. It uses local
    // variables, and destroying a std::thread that is still joinable terminates the process.
    stop = true;
    timeKeeper.join();
    ASSERT_TRUE(rebooted) << "state " << _engine->currentState().value_or("none");

    EXPECT_EQ(posted(KRXSWUApplyStarted).size(), 1u);
    EXPECT_EQ(posted(KRXSWUApplySucceeded).size(), 1u);
    EXPECT_TRUE(posted(KRXSWUApplyFailed).empty());
    std::vector<double> applyProgress;
    auto progress = posted(KRXSWUProgress);
    for (size_t i = progressBeforeApply; i < progress.size(); ++i)
        applyProgress.push_back(progress[i].userInfo[KRXSWUProgressAmountKey].doubleValue());
    ASSERT_FALSE(applyProgress.empty());
    // Verification climbs through 10 to 40 before preparation and apply each run from 50 to 100.
    auto firstInstall = std::find_if(applyProgress.begin(), applyProgress.end(), [](double v) { return v >= 50; });
    // Had the first value already been 50 or more, verification would have reported no progress at
    // all.
    ASSERT_NE(firstInstall, applyProgress.begin()) << ::testing::PrintToString(applyProgress);
    // Only the verification part has to rise steadily. The values after it fall back to 50 when
    // the apply follows the preparation, so they are checked for their range alone.
    EXPECT_TRUE(std::is_sorted(applyProgress.begin(), firstInstall)) << ::testing::PrintToString(applyProgress);
    EXPECT_TRUE(std::all_of(applyProgress.begin(), firstInstall, [](double v) { return v >= 0 && v <= 40; }));
    EXPECT_TRUE(std::all_of(firstInstall, applyProgress.end(), [](double v) { return v >= 50 && v <= 100; }));
    EXPECT_DOUBLE_EQ(applyProgress.back(), 100);

    std::string system = QXUSystemPath();
    EXPECT_TRUE(pf::fileExists(system + "/System/version.txt"));
    EXPECT_FALSE(pf::fileExists(system + "/private/etc/hosts"));
    auto prefs = sharedDorvanePreferences();
    EXPECT_EQ(prefs->stringForKey("LastUpdatedFromOS").value_or(""), "7.0");
    EXPECT_EQ(prefs->stringForKey("LastUpdatedFromOSBuild").value_or(""), "12A100");
    // Drops the cached device facts, so that the version and build below are read afresh after the
    // update and not remembered from before it.
    KRXDevice::reloadForTesting();
    EXPECT_EQ(KRXDevice::systemVersion(), "7.1");
    EXPECT_EQ(KRXDevice::systemBuildVersion(), "12B20");

    // Held until the end of the test, so nothing below may call posted() or one of the log
    // helpers, which take the same mutex.
    std::lock_guard lock(_mutex);
    ASSERT_EQ(_restarts.size(), 1u);
    EXPECT_TRUE(_restarts[0].second);
    for (const char* stage : {"assetDownloadStarted", "assetDownloadSucceeded", "brainDownloadStarted",
                              "brainDownloadSucceeded", "extractStarted", "extractSucceeded", "applyStarted",
                              "applySucceeded"})
        EXPECT_NE(std::find(_neighbours.stages.begin(), _neighbours.stages.end(), stage), _neighbours.stages.end()) << stage;
    std::error_code ec;
    std::filesystem::create_directories("test-artifacts", ec);
    // Keeps a copy of the update log to read after the run. Errors go into ec and are not
    // examined, so a copy that cannot be made does not fail the test.
    std::filesystem::copy_file(KRXSWUUpdateLogPath(), "test-artifacts/UpdateLog.txt",
                               std::filesystem::copy_options::overwrite_existing, ec);
}

TEST_F(SWUEngineTest, RefusedCataloguesAndPayloadsEndTheAttemptInTheirOwnWay) {
    struct Case {
        const char* name;
        // Runs inside the loop, so each row replaces the catalogue of the row before it.
        std::function<void()> publish;
        const char* failedNotification;  // null: the check itself fails
        const char* endState;
    };
    // A payload with a symbolic link that points outside the unpacked tree. The attempt has to
    // fail and leave no System folder behind.
    const std::string linked = R"([{"name": "System", "type": "dir"}, {"name": "System/l", "type": "symlink", "target": "/etc/passwd"}])";
    // The bad signature ends the check itself. The other three rows pass the check, because their
    // catalogue is properly signed, and fail later on the payload or the brain.
    const Case cases[] = {
        {"bad signature", [&] { publishOffers({offer("7.1", "12B20", "Customer")}, false); }, nullptr, "idle"},
        {"payload digest", [&] { publishOffers({offer("7.1", "12B20", "Customer", nullptr, nullptr, kPayload, "other")}); },
         KRXSWUApplyFailed, "idle"},
        {"link in payload", [&] { publishOffers({offer("7.1", "12B20", "Customer", nullptr, nullptr, linked)}); },
         KRXSWUApplyFailed, "idle"},
        {"brain digest",
         [&] { publishOffers({offer("7.1", "12B20", "Customer", nullptr, nullptr, kPayload, std::nullopt, "other")}); },
         KRXSWUApplyFailed, "idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.publish();
        start();
        _engine->processEvent("manual-check-fired");
        if (!c.failedNotification) {
            ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUCheckFinished).empty(); }));
            EXPECT_NE(errorCode(posted(KRXSWUCheckFinished)[0].userInfo), 0);
            EXPECT_EQ(_engine->currentState(), "idle");
            EXPECT_TRUE(posted(KRXSWUDownloadStarted).empty());
        } else {
            ASSERT_TRUE(runUntilState("download-confirm"));
            _engine->processEvent("confirm-download");
            // The failure may come before the engine reaches apply-confirm or only after the apply
            // has begun. Both are awaited, and start-apply is sent only if the engine did get to
            // apply-confirm.
            bool failedEarly = runUntil([&] {
                return _engine->currentState() == "apply-confirm" || !posted(c.failedNotification).empty();
            });
            ASSERT_TRUE(failedEarly);
            if (_engine->currentState() == "apply-confirm") _engine->processEvent("start-apply");
            ASSERT_TRUE(runUntil([&] {
                auto failures = posted(c.failedNotification);
                // The argument true is the fallback for an absent key, so only a notification that
                // carries an explicit false ends the wait.
                return std::any_of(failures.begin(), failures.end(),
                                   [](const Posted& p) { return !p.userInfo[KRXSWUSucceededKey].boolValue(true); });
            }));
            ASSERT_TRUE(runUntilState(c.endState));
            EXPECT_TRUE(posted(KRXSWUApplySucceeded).empty());
            EXPECT_FALSE(pf::fileExists(QXUSystemPath() + "/System"));
        }
        // The order matters: the engine goes, its late work is let through, and only then are the
        // records cleared. Otherwise a notification from this row could satisfy a wait in the
        // next.
        _engine = nullptr;
        settle();
        clearRecords();
    }
}

TEST_F(SWUEngineTest, ChecksDuringAnAttemptAreRefusedAndStrayEventsChangeNothing) {
    KRXDevice::reloadForTesting();
    // ProductType is left out, so the device has no model, and the restore check below must end
    // with KRXSWUErrorNoModel.
    ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{"SystemVersion", "7.0"}, {"SystemBuildVersion", "12A100"}}),
                                            _root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    start();  // no model: no query
    EXPECT_TRUE(logged("Failed to get model ID, no updates will be offered."));

    _engine->processEvent("cancel-update");
    EXPECT_EQ(_engine->currentState(), "idle");
    EXPECT_TRUE(logged("Ignoring cancel during state idle."));

    _engine->processEvent("restore-request");
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUCheckFinished).empty(); }));
    EXPECT_EQ(_engine->currentState(), "idle");
    // Even a check that cannot query anything is announced once, with the restoring flag of the
    // request that caused it.
    auto started = posted(KRXSWUCheckStarted);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].userInfo[KRXSWURestoringKey].boolValue());
    EXPECT_EQ(errorCode(posted(KRXSWUCheckFinished)[0].userInfo), KRXSWUErrorNoModel);

    // Events no state expects are dropped.
    for (const char* stray : {"download-ok", "verify-ok", "apply-ok", "timeout", "no-space"}) {
        // Each of these names reports the outcome of work that an idle engine has not begun.
        _engine->processEvent(stray);
        EXPECT_EQ(_engine->currentState(), "idle") << stray;
    }
}

TEST_F(SWUEngineTest, AManualCheckDuringADownloadIsRefusedWithCodeThreeAndTheDownloadGoesOn) {
    publishOffers({offer("7.1", "12B20", "Customer")});
    start();
    _engine->processEvent("manual-check-fired");
    ASSERT_TRUE(runUntilState("download-confirm"));
    _engine->processEvent("confirm-download");
    // A quick server can finish the download before the first look, so apply-confirm is accepted
    // as well.
    ASSERT_TRUE(runUntil([&] { return _engine->isDownloading() || _engine->currentState() == "apply-confirm"; }));
    // Stand in the download state whatever the server's speed: the test hook's report.
    clearRecords();
    // The records were cleared just before this event; the first check's finished notification
    // would otherwise end the next wait at once.
    _engine->processEvent("manual-check-fired");
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUCheckFinished).empty(); }));
    auto finished = posted(KRXSWUCheckFinished)[0].userInfo;
    EXPECT_EQ(errorCode(finished), KRXSWUErrorCheckRefused);
    EXPECT_FALSE(finished[KRXSWUAvailableKey].boolValue(true));
    // The refused check is still announced as started, and its finished notification carries the
    // refusal.
    EXPECT_EQ(posted(KRXSWUCheckStarted).size(), 1u);
    ASSERT_TRUE(runUntilState("apply-confirm"));
}

TEST_F(SWUEngineTest, DownloadReportsBecomeProgressAndAStallFailsWithCodeFour) {
    // The payload's server never answers, so only the reports made here move the download.
    vtest::SilentListener silent;
    Value stuck = offer("7.1", "12B20", "Customer");
    // The address is swapped before the catalogue is published, so the signature covers the
    // changed offer.
    stuck.setObjectForKey(silent.url(), ASAttributePayloadURL);
    publishOffers({stuck});
    start();
    _engine->processEvent("manual-check-fired");
    ASSERT_TRUE(runUntilState("download-confirm"));
    // The test's own reference to the asset, through which the reports below are injected.
    pf::Ref<ASAsset> asset = _engine->asset();
    _engine->processEvent("confirm-download");
    ASSERT_TRUE(runUntilState("download"));
    EXPECT_TRUE(_engine->isDownloading());
    // The framework's own first reports go through before the injected ones.
    std::promise<void> drained;
    // The block is queued behind the reports the framework has already made, so waiting for it and
    // then settling brings those to the main loop. clearRecords() then drops them, and the count
    // of three below covers the injected reports alone.
    ASAsset::frameworkQueue()->async([&] { drained.set_value(); });
    drained.get_future().wait();
    settle();
    clearRecords();
    auto report = [&](Value state) { asset->reportProgressForTesting(std::move(state), nullptr); };
    // A fraction of 0.5 with 30 seconds left becomes an amount of 50 and a time of 30. The next
    // report, 0.005, becomes 0.5, and although it also estimates 30 seconds its time is given as
    // -1. The queued report sets only the queued flag that is checked here.
    report(Value::dictionary({{ASStateOperation, ASOperationDownloadingAsset}, {ASStateOperationProgress, 0.5},
                              {ASStateOperationEstimatedTimeRemaining, 30}}));
    report(Value::dictionary({{ASStateOperation, ASOperationDownloadingAsset}, {ASStateOperationProgress, 0.005},
                              {ASStateOperationEstimatedTimeRemaining, 30}}));
    report(Value::dictionary({{ASStateOperation, ASOperationDownloadQueued}}));
    // All three must have arrived before the stall is reported, because the stall ends the
    // attempt.
    ASSERT_TRUE(runUntil([&] { return posted(KRXSWUProgress).size() >= 3; }));
    report(Value::dictionary({{ASStateOperation, ASOperationStalled}}));
    ASSERT_TRUE(runUntilState("idle"));
    auto progress = posted(KRXSWUProgress);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_DOUBLE_EQ(progress[0].userInfo[KRXSWUProgressAmountKey].doubleValue(), 50);
    EXPECT_DOUBLE_EQ(progress[0].userInfo[KRXSWUProgressTimeKey].doubleValue(), 30);
    EXPECT_NEAR(progress[1].userInfo[KRXSWUProgressAmountKey].doubleValue(), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(progress[1].userInfo[KRXSWUProgressTimeKey].doubleValue(), -1);
    EXPECT_TRUE(progress[2].userInfo[KRXSWUProgressQueuedKey].boolValue());
    auto finished = posted(KRXSWUDownloadFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(errorCode(finished[0].userInfo), KRXSWUErrorStalled);
    EXPECT_FALSE(finished[0].userInfo[KRXSWUSucceededKey].boolValue(true));
    EXPECT_NE(std::find(_neighbours.stages.begin(), _neighbours.stages.end(), "assetDownloadFailed"), _neighbours.stages.end());
    // The failed attempt gives up its offer, so a later download has to begin with a new check.
    EXPECT_FALSE(_engine->asset());
}

TEST_F(SWUEngineTest, ApplySpaceIsAskedForWithShrinkingPaddingThenJudgedByTheInstallationAlone) {
    // Free 1.6 GiB against an installation of 1.5 GiB, and a video cache that frees nothing.
    Value big = offer("7.1", "12B20", "Customer");
    big.setObjectForKey(int64_t(1610612736), ASAttributeInstallationSize);
    publishOffers({big});
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(uint64_t(1717986918));
    start();
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    // Makes preparation fail, so the attempt ends right after the space check this part is about
    // and installs nothing.
    QXUSetTestBehaviour(QXUStep::Prepare, QXUTestBehaviour::Fail);
    _engine->processEvent("start-apply");
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUApplyFailed).empty(); }));
    // Each request is installation plus padding minus free space, and the padding halves from 1
    // GiB to 128 MiB. The first is 1610612736 + 1073741824 - 1717986918 = 966367642 and the last
    // 1610612736 + 134217728 - 1717986918 = 26843546. As nothing is freed, the final check drops
    // the padding, and 1610612736 fits into 1717986918.
    EXPECT_EQ(_spaceRequests, (std::vector<uint64_t>{966367642, 429496730, 161061274, 26843546}));
    EXPECT_TRUE(logged("Sufficient prepare/apply space. Continuing..."));
    EXPECT_TRUE(logged("Prepare/Apply space check: required:1610612736 unused:1717986918 (installation:1610612736 padding:0)."));
    // Preparation failed (the hook): the platform's error, without the marks.
    auto failed = posted(KRXSWUApplyFailed);
    // The success key is absent here, whereas a failed space check reports it as false.
    EXPECT_TRUE(failed.back().userInfo[KRXSWUSucceededKey].isNull());
    ASSERT_TRUE(runUntilState("idle"));

    // Below the installation size the attempt fails with code 5, and the next download check
    // first asks for the whole cache.
    _engine = nullptr;
    settle();
    clearRecords();
    {
        // In a scope of its own, so the lock is free again before start() pumps the loop and the
        // observers need it.
        std::lock_guard lock(_mutex);
        _spaceRequests.clear();
    }
    QXUSetTestBehaviour(QXUStep::Prepare, QXUTestBehaviour::Run);
    // 1 GiB is less than the installation's 1610612736 bytes, so the check fails even with no
    // padding at all.
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(uint64_t(1073741824));
    start();
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    _engine->processEvent("start-apply");
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUApplyFailed).empty(); }));
    EXPECT_EQ(errorCode(posted(KRXSWUApplyFailed).back().userInfo), KRXSWUErrorNoSpace);
    // The mark is kept in the engine and has to outlast the failed attempt. The same engine object
    // is therefore used for the download that follows.
    EXPECT_TRUE(_engine->failedToClearDownloadSpaceOnPriorAttempt());
    ASSERT_TRUE(runUntilState("idle"));
    clearRecords();
    {
        std::lock_guard lock(_mutex);
        _spaceRequests.clear();
    }
    _engine->processEvent("manual-check-fired");
    ASSERT_TRUE(runUntilState("download-confirm"));
    _engine->processEvent("confirm-download");
    // The request for space comes before the download is announced, so once this notification is
    // there the list can be examined.
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUDownloadStarted).empty(); }));
    EXPECT_TRUE(loggedContaining("Deleting entire video cache due to repeated space check failures"));
    std::lock_guard lock(_mutex);
    ASSERT_FALSE(_spaceRequests.empty());
    // This is the scripted capacity of 200 GiB: the whole disk is asked for, instead of the amount
    // the small payload would need.
    EXPECT_EQ(_spaceRequests.front(), uint64_t(200) << 30);
}

// Every space check that fails, the verification's too, has the next download first ask for
// the whole video cache.
TEST_F(SWUEngineTest, AVerificationWithoutSpaceFailsWithCodeFiveAndMarksTheNextDownload) {
    publishOffers({offer("7.1", "12B20", "Customer")});
    start();
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    // Room for the brain, none for the unpacked update, and a video cache that frees nothing.
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(uint64_t(4096));
    _engine->processEvent("start-apply");
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUApplyFailed).empty(); }));
    EXPECT_TRUE(logged("Insufficient asset verify/unarchive space."));
    EXPECT_TRUE(logged("Unable to clear asset verify/unarchive space. Failing update."));
    auto failed = posted(KRXSWUApplyFailed).back().userInfo;
    EXPECT_EQ(errorCode(failed), KRXSWUErrorNoSpace);
    // With true as the fallback, this passes only if the key is present and false.
    EXPECT_FALSE(failed[KRXSWUSucceededKey].boolValue(true));
    ASSERT_TRUE(runUntilState("idle"));
    EXPECT_TRUE(_engine->failedToClearDownloadSpaceOnPriorAttempt());
}

TEST_F(SWUEngineTest, ASlowApplyGivenUpByTheUserRestartsTwoSecondsLater) {
    auto clock = pf::ManualClock::install();
    publishOffers({offer("7.1", "12B20", "Customer")});
    // Shortens the slow-update limit to 5 seconds and has to be set before the engine starts its
    // timer.
    sharedDorvanePreferences()->setDoubleForKey(5, "SWU.SlowUpdateTimeout");
    start();
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    // The apply now runs until it notices a cancel, which gives the test time to let the
    // slow-update limit pass.
    QXUSetTestBehaviour(QXUStep::Apply, QXUTestBehaviour::HoldUntilCancelled);
    _engine->processEvent("start-apply");
    ASSERT_TRUE(runUntilState("apply"));
    // The options line shows that the installer step has really been called. Moving the clock on
    // the state alone could come too early.
    ASSERT_TRUE(runUntil([&] { return loggedContaining("QXU Apply options:"); }));
    // The slow-update timer started with verification; the held apply reports once per second.
    clock->advance(5);
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUpdateSlowUpdate).empty(); }));
    double timedOut = pf::Clock::currentUptime();
    _engine->processEvent("timeout");
    // The engine changes state at once, although the apply it has asked to stop is still running.
    EXPECT_EQ(_engine->currentState(), "reboot");
    // The held apply sees the cancel at its next report and returns; the restart follows 2 s
    // after that.
    auto restarted = [&] {
        std::lock_guard lock(_mutex);
        return !_restarts.empty();
    };
    // Moving one second at a time lets the apply make its next report, see the cancel and return,
    // and then lets the 2-second restart delay run. The 0.2 is real time for the threads to handle
    // each step.
    for (int second = 0; second < 10 && !restarted(); ++second) {
        clock->advance(1);
        runUntil([&] { return restarted(); }, 0.2);
    }
    ASSERT_TRUE(restarted());
    EXPECT_TRUE(loggedContaining("Attempting to cancel QXUOperation"));
    EXPECT_TRUE(loggedContaining("QXU Apply result: 0"));
    {
        std::lock_guard lock(_mutex);
        EXPECT_EQ(_restarts.size(), 1u);
        // Up to one second passes until the next report and two more until the restart, which
        // leaves one step of the loop as slack.
        EXPECT_LE(_restarts[0].first - timedOut, 4);
    }
    // The restart after a given-up update is counted once, and the date of the last check is
    // removed.
    EXPECT_EQ(sharedDorvanePreferences()->integerForKey("SWU.SlowUpdateRebootCount"), 1);
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("SWU.LastUpdateCheckDate").isNull());
}

TEST_F(SWUEngineTest, CredentialsReachTheInstallerButNeverTheLog) {
    ASSERT_TRUE(KRXSettingsFacade::sharedInstance()->setZeltoConnectIDPassword(std::string("id"), std::string("pw-secret")));
    publishOffers({offer("7.1", "12B20", "Customer")});
    // Makes the apply fail after the credentials have been added and the options logged, so every
    // log line of interest is written without installing anything.
    sharedDorvanePreferences()->setBoolForKey(true, "_SWU.DONOTUPDATE");
    start();
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    _engine->processEvent("start-apply");
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUApplyFailed).empty(); }));
    EXPECT_EQ(errorCode(posted(KRXSWUApplyFailed).back().userInfo), KRXSWUErrorApplyFailed);
    EXPECT_TRUE(logged("Corvisk credentials entered: YES"));
    EXPECT_TRUE(logged("QXU Apply: adding credentials for id"));
    EXPECT_TRUE(logged("QXU Apply failing because _SWU.DONOTUPDATE is set."));
    // The account name may appear in the log, but the password may not, either in the lines caught
    // by the sink or in the update log file.
    EXPECT_FALSE(loggedContaining("pw-secret"));
    std::ifstream file(KRXSWUUpdateLogPath());
    std::stringstream contents;
    contents << file.rdbuf();
    EXPECT_EQ(contents.str().find("pw-secret"), std::string::npos);
    // Shows that the file did receive the installer's options, so the absence of the password is
    // not just that of an empty file.
    EXPECT_NE(contents.str().find("QXU Prepare options:"), std::string::npos);
    ASSERT_TRUE(runUntilState("idle"));
    sharedDorvanePreferences()->setObjectForKey(Value(), "_SWU.DONOTUPDATE");
    (void)KRXSettingsFacade::sharedInstance()->setZeltoConnectIDPassword(std::nullopt, std::nullopt);
}

// Needs no engine, since doNotPatchList() is static. The hosts file is on the list in each case
// and the SSH service on any internal build. The shell and the debug server also need the
// developer preference.
TEST(SWUEngineDoNotPatch, TheDeveloperAndInternalSetsComeOnlyOnAnInternalBuild) {
    vtest::TestRoot root;
    auto contains = [](const Value& list, const char* path) {
        // Entries are compared as complete strings, so a listed parent folder would not count as a
        // match for a path inside it.
        for (const Value& v : list.arrayValue())
            if (v.stringValue() == path) return true;
        return false;
    };
    struct Case {
        bool internal, developer;
        bool keepsShell, keepsSSH;
    } cases[] = {{false, false, false, false},
                 {false, true, false, false},  // a preference never holds back a customer's update
                 {true, false, false, true},
                 {true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "internal " << c.internal << ", developer " << c.developer);
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        sharedDorvanePreferences()->setBoolForKey(c.developer, "_KRX_SWU_Developer");
        Value list = KRXSWUpdateEngine::doNotPatchList();
        EXPECT_TRUE(contains(list, "/private/etc/hosts"));
        EXPECT_EQ(contains(list, "/Applications/Vimmera.app"), c.keepsShell);
        EXPECT_EQ(contains(list, "/Developer/usr/bin/debugserver"), c.keepsShell);
        EXPECT_EQ(contains(list, "/System/Library/LaunchDaemons/com.dropbear.sshd.plist"), c.keepsSSH);
    }
    // This test does not use the fixture, so it has to undo the build override itself.
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    sharedDorvanePreferences()->setObjectForKey(Value(), "_KRX_SWU_Developer");
}

}  // namespace

namespace {

TEST_F(SWUEngineTest, AnApplyThatIgnoresTheCancelStillEndsInARestartSixtyTwoSecondsLater) {
    auto clock = pf::ManualClock::install();
    publishOffers({offer("7.1", "12B20", "Customer")});
    sharedDorvanePreferences()->setDoubleForKey(5, "SWU.SlowUpdateTimeout");
    start();
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    // This hold goes on in spite of the cancel, so the restart has to come from the engine's own
    // limit and not from the apply returning.
    QXUSetTestBehaviour(QXUStep::Apply, QXUTestBehaviour::HoldRegardless);
    _engine->processEvent("start-apply");
    ASSERT_TRUE(runUntilState("apply"));
    ASSERT_TRUE(runUntil([&] { return loggedContaining("QXU Apply options:"); }));
    clock->advance(5);
    ASSERT_TRUE(runUntil([&] { return !posted(KRXSWUpdateSlowUpdate).empty(); }));
    double timedOut = pf::Clock::currentUptime();
    _engine->processEvent("timeout");
    auto restarted = [&] {
        std::lock_guard lock(_mutex);
        return !_restarts.empty();
    };
    // The main loop keeps running while the apply holds on: its reports are still shown.
    for (int second = 0; second < 70 && !restarted(); ++second) {
        clock->advance(1);
        runUntil([&] { return restarted(); }, 0.05);
    }
    ASSERT_TRUE(restarted());
    {
        std::lock_guard lock(_mutex);
        // The clock moves in whole seconds, so the recorded uptime may be one step away from 62;
        // the extra hundredth absorbs rounding.
        EXPECT_NEAR(_restarts[0].first - timedOut, 62, 1.01);
    }
    // Let go, it still hears the cancel and fails, so nothing of this attempt outlives the test.
    QXUReleaseHeldStepsForTesting();
    // The released apply sees the cancel only at its next report, so the clock has to keep moving
    // until the result is logged.
    for (int second = 0; second < 5 && !loggedContaining("QXU Apply result:"); ++second) {
        clock->advance(1);
        runUntil([&] { return loggedContaining("QXU Apply result:"); }, 0.2);
    }
    EXPECT_TRUE(loggedContaining("QXU Apply result: 0"));
    settle();
}

TEST_F(SWUEngineTest, TheOldUpdatesFolderGoesAtStartAndALinkThereIsRemovedNotFollowed) {
    std::string outside = _root.pathFor("elsewhere");
    ASSERT_TRUE(pf::createDirectory(outside, true));
    ASSERT_TRUE(pf::writeFileAtomically(outside + "/keep.txt", "mine"));
    std::string updates = KRXSWUpdateEngine::oldUpdatesFolderPath();
    // Only the parent folder is created, because the link itself takes the place of the updates
    // folder.
    ASSERT_TRUE(pf::createDirectory(updates.substr(0, updates.rfind('/')), true));
    std::filesystem::create_directory_symlink(outside, updates);
    start();
    // symlink_status() examines the link itself. A plain exists() on the path would follow it to
    // the folder outside and could not show whether the link is there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(updates)));
    // The file behind the link must survive, which shows that the removal did not descend into the
    // target.
    EXPECT_TRUE(pf::fileExists(outside + "/keep.txt"));
    EXPECT_TRUE(logged("file found in place of folder at " + updates + " - removing"));
}

}  // namespace

namespace {

// The real stage monitor beside the engine, its beacons going to the store stand-in's bag URL.
class SWUEngineBeaconsTest : public SWUEngineTest {
protected:
    void SetUp() override {
        // The base setup comes first because it puts the recording double in the monitor's slot;
        // installShared() below then replaces it with the real one. The scheduler's calls still go
        // to the double.
        SWUEngineTest::SetUp();
        ASSERT_TRUE(_store.isRunning());
        // The verifier must be in place before the bag is loaded, and a bag kept from earlier is
        // invalidated so that this load has to ask the fake store.
        QVURLBag::setVerifier(&_verifier);
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        KRXSWUDiagnosticMonitor::resetForTesting();
        KRXSWUDiagnosticMonitor::installShared();
    }
    void TearDown() override {
        // The base teardown drops the engine, so nothing reports to the monitor any more when it
        // is reset.
        SWUEngineTest::TearDown();
        KRXSWUDiagnosticMonitor::resetForTesting();
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
    }
    std::vector<Value> beacons() const { return vtest::SWUBeaconsOf(_store); }
    bool sent(const std::string& stage) const {
        auto all = beacons();
        return std::any_of(all.begin(), all.end(), [&](const Value& beacon) { return beacon["stage"] == Value(stage); });
    }

    vtest::FakeStore _store;
    // Built from the store's certificate path. Members are initialised in the order they are
    // declared, so this one has to stay below _store.
    vtest::TestBagVerifier _verifier{_store.caPath()};
};

TEST_F(SWUEngineBeaconsTest, AnAttemptSendsItsStagesWithItsFacts) {
    publishOffers({offer("7.1", "12B20", "Customer")});
    start();
    // The start itself: no attempt was open.
    EXPECT_TRUE(runUntil([&] { return logged("MON: No lastAttemptUUID, ignoring app restart."); }));
    ASSERT_NO_FATAL_FAILURE(downloadTheOffer());
    // Waits for the last stage of the download, so that the list examined below holds the beacons
    // up to that point.
    ASSERT_TRUE(runUntil([&] { return sent("assetDownloadSucceeded"); }));
    std::string attempt = sharedDorvanePreferences()->stringForKey("SWU.lastAttemptUUID").value_or("");
    // 36 characters is the length of a UUID in its usual text form: 32 hexadecimal digits and 4
    // hyphens.
    ASSERT_EQ(attempt.size(), 36u);
    EXPECT_EQ(sharedDorvanePreferences()->stringForKey("SWU.targetOSBuild"), std::optional<std::string>("12B20"));
    auto all = beacons();
    ASSERT_FALSE(all.empty());
    // The first beacon already belongs to the download, so neither the start of the engine nor the
    // check before it sent one.
    EXPECT_EQ(all.front()["stage"], Value("assetDownloadStarted"));
    // Each beacon repeats the facts of the attempt, and its clientId is the attempt's UUID, which
    // ties the stages of one attempt together.
    for (const auto& beacon : all) {
        EXPECT_EQ(beacon["clientId"], Value(attempt));
        EXPECT_EQ(beacon["fromOS"], Value("12A100"));
        EXPECT_EQ(beacon["toOS"], Value("12B20"));
        EXPECT_EQ(beacon["trigger"], Value("manual"));
        EXPECT_EQ(beacon["hwModel"], Value("Box4,1"));
    }
}

}  // namespace
