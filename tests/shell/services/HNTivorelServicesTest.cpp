/*
 * Checks the shell's reporting services from outside: launch counts, the periodic report of flash
 * and disk figures, memory pressure, background state, log pushes and the sending of display data.
 * The base class starts the UI harness, points the services at files below the test root and then
 * calls setup(); tests trigger work through notifications or direct calls and read the outcome
 * from shared stores and the log. The derived class adds a local fake store and a recorded
 * display, so that requests can be inspected after they arrive. Much of the state is shared by the
 * process, which is why tests clear keys, count from a starting value and undo what they set.
 */
#include "shell/services/HNTivorelServices.h"

#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/DiagnosticSubmissionService.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/LaunchPrediction.h"
#include "platform/services/MemoryPressureMonitor.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "system/diagnostics/KRXNANDInfoInterface.h"
#include "tests/shell/CoordinatorScope.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/services/ServicesTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace {

// Hands out whatever info a test has put in, so figures, an error dictionary or nothing can follow
// one another within a single test.
struct NANDReader final : KRXNANDInfoInterface {
    pf::Value copyNANDInfo() override { return info; }
    pf::Value info;
};

class HNTivorelServicesTest : public vtest::UIHarnessTest {
protected:
    // setup() comes last, so the services start with the test's log, machine root, flash reader
    // and consent in place. The log recorder is made after ui(), because the harness has one of
    // its own.
    void SetUp() override {
        ui();
        log = std::make_unique<vtest::LogRecorder>();
        // The folder does not exist yet, so the monitor sees no pressure files until a test writes
        // them.
        pf::MemoryPressureMonitor::shared()->setRoot(root().pathFor("machine"));
        KRXNANDInfoInterface::setShared(&nand);
        KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(true);
        HNTivorelServices::setup();
    }
    // The services are stopped before the things they read are taken away. The log recorder goes
    // before the harness, the reverse of the order in SetUp().
    void TearDown() override {
        HNTivorelServices::resetForTesting();
        pf::MemoryPressureMonitor::shared()->setRoot("/");
        KRXNANDInfoInterface::setShared(nullptr);
        log.reset();
        vtest::UIHarnessTest::TearDown();
    }

    // Creates missing parent folders and replaces an existing file. The stream is a temporary, so
    // the file is closed and complete when this returns.
    void writeFile(const std::string& relative, const std::string& text) {
        fs::path path = root().pathFor(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    pf::Ref<KRXPreferences> shell() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }
    // Asks for a log push the way the remote does, then lets the interface run until idle, so the
    // submission entries can be read right afterwards.
    void requestLogs() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXHIDSystemClientNotification_SendLogs,
                                                                            nullptr);
        ui().runUntilIdle();
    }

    NANDReader nand;
    std::unique_ptr<vtest::LogRecorder> log;
};

TEST_F(HNTivorelServicesTest, AnOpenedApplianceCountsOneOccurrence) {
    auto attribute = pf::LaunchPrediction::sessionForClient(34)->attribute("com.zelto.krx.launchPrediction", 2, "complete");
    ASSERT_TRUE(attribute);
    // The count is compared with its own earlier value, because the session is shared and may
    // already know this application.
    int64_t before = attribute->occurrencesOfValue("com.zelto.movies");
    HNTivorelServices::noteApplianceDidStart("com.zelto.movies");
    EXPECT_EQ(attribute->occurrencesOfValue("com.zelto.movies"), before + 1);
    // An empty identifier has nothing to count and has to end in the log line.
    HNTivorelServices::noteApplianceDidStart("");
    EXPECT_TRUE(log->contains("HNTRS: Failed get record launch occurrence: "));
}

// 10800 s are three hours and 900 s a quarter of an hour. The task must also be known to the
// shared manager, or it would not be run from there.
TEST_F(HNTivorelServicesTest, TheReportRunsEveryThreeHoursFromAQuarterHourOn) {
    KRXBackgroundTask* task = HNTivorelServices::periodicTask();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type(), 0);
    EXPECT_DOUBLE_EQ(task->interval(), 10800);
    EXPECT_DOUBLE_EQ(task->delay(), 900);
    EXPECT_FALSE(task->isAsync());
    EXPECT_TRUE(KRXBackgroundTaskManager::sharedInstance()->isRegistered(task));
}

TEST_F(HNTivorelServicesTest, FlashFiguresBecomeScalarsOnlyWithConsent) {
    auto& aggregate = pf::AggregateDictionary::shared();
    aggregate.clearScalarKey("com.zelto.NANDInfo.BlocksWritten");
    // One number and one text: the number has to arrive as a scalar, while the key with the text
    // stays at 0.
    nand.info = pf::Value::dictionary({{"com.zelto.NANDInfo.BlocksWritten", 77}, {"label", "not a number"}});
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.NANDInfo.BlocksWritten"), 77);
    EXPECT_EQ(aggregate.scalarValueForKey("label"), 0);
    uint64_t total = 0;
    // The expected total adds up both file systems, even where the two paths lie on the same one.
    for (const std::string& path : {std::string("/"), pf::boxRoot()}) {
        struct statvfs info {};
        ASSERT_EQ(statvfs(path.c_str(), &info), 0);
        // The cast comes before the multiplication, so the product is formed in 64 bits. With
        // 262144 blocks of 4096 bytes this adds 1 GiB, which the shift by 20 below turns into
        // 1024.
        total += uint64_t(info.f_blocks) * info.f_frsize;
    }
    EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.tivorel.DiskUsageUserTotalBlocks"), int64_t(total >> 20));

    // Two different failures: a reader that answers with an error dictionary, and no reader at
    // all. Each has its own log line.
    nand.info = pf::Value::dictionary({{"com.zelto.NANDInfo.Error", 3}, {"com.zelto.NANDInfo.ErrorMessage", "bad"}});
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_TRUE(log->contains("Error reading NAND info, error 3 with message bad"));
    KRXNANDInfoInterface::setShared(nullptr);
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_TRUE(log->contains("HNTRS: Failed to get NAND info"));

    KRXNANDInfoInterface::setShared(&nand);
    nand.info = pf::Value::dictionary({{"com.zelto.NANDInfo.BlocksWritten", 99}});
    // Consent is withdrawn while the reader offers 99; the scalar must keep the 77 of the first
    // report.
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(false);
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.NANDInfo.BlocksWritten"), 77);
}

// Runs the same steps on two sources of pressure, a pressure file and the memory figures, where 50
// of 1000 kB are available. What counts is the change from calm to pressure, not how often the
// monitor samples.
TEST_F(HNTivorelServicesTest, MemoryPressureIsToldOncePerRise) {
    struct Case {
        const char* name;
        const char* file;
        const char* contents;
    };
    for (const Case& c : {Case{"pressure", "machine/proc/pressure/memory",
                               "some avg10=12.00 avg60=3.00 avg300=1.00 total=1000\nfull avg10=1.00 avg60=0 avg300=0 total=5\n"},
                          Case{"meminfo", "machine/proc/meminfo", "MemTotal:  1000 kB\nMemAvailable:  50 kB\n"}}) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty machine, so just its own file can cause the pressure.
        fs::remove_all(root().pathFor("machine"));
        auto& aggregate = pf::AggregateDictionary::shared();
        aggregate.clearScalarKey("com.zelto.vimmera.hw.memorypressure.1");
        vtest::PostedNotifications posted({GXMemoryPressureNotification});
        auto monitor = pf::MemoryPressureMonitor::shared();
        // Sampled without files first, so the shared monitor stands at calm and the next reading
        // is a rise.
        monitor->sample();
        writeFile(c.file, c.contents);
        monitor->sample();
        // A second sample under the same pressure must add nothing: one notification, and the
        // scalar stays at 1.
        monitor->sample();
        EXPECT_EQ(posted.count(GXMemoryPressureNotification), 1u);
        EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.vimmera.hw.memorypressure.1"), 1);
        // With the file gone the pressure falls, and writing it again is a new rise, so the count
        // goes from 1 to 2.
        fs::remove_all(root().pathFor("machine"));
        monitor->sample();
        writeFile(c.file, c.contents);
        monitor->sample();
        EXPECT_EQ(posted.count(GXMemoryPressureNotification), 2u);
        // Leaves the shared monitor at calm for the next case and for later tests.
        fs::remove_all(root().pathFor("machine"));
        monitor->sample();
    }
}

// The state is polled while the main loop runs, as it need not change during the post. Seeing 1
// first matters: a 0 alone could simply be the value from before.
TEST_F(HNTivorelServicesTest, HeavyBackgroundWorkIsASystemWideState) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(GXResumeHeavyBackgroundProcessing, nullptr);
    EXPECT_TRUE(vtest::runMainLoopUntil(
        [] { return pf::SystemNotifications::stateForName("com.zelto.vimmera.backgroundstate") == 1; }));
    center->postNotificationNameObject(GXStopHeavyBackgroundProcessing, nullptr);
    EXPECT_TRUE(vtest::runMainLoopUntil(
        [] { return pf::SystemNotifications::stateForName("com.zelto.vimmera.backgroundstate") == 0; }));
}

TEST_F(HNTivorelServicesTest, ARequestedPushSpoolsEachPresentLogOnceAndSubmitsWithConsent) {
    writeFile("var/mobile/Library/Logs/a.log", "first");
    // Two preference keys name the logs. a.log is in both and must be spooled once; b.log is
    // listed but was not written, which has to show up in the log. The paths are the machine's
    // own, while writeFile() puts the file below the test root.
    shell()->setObjectForKey(pf::Value::array({"/var/mobile/Library/Logs/a.log", "/var/mobile/Library/Logs/b.log"}),
                             "SentLogPaths");
    shell()->setObjectForKey(pf::Value::array({"/var/mobile/Library/Logs/a.log"}), "SWUEnableLog");
    requestLogs();
    auto entries = pf::DiagnosticSubmissionService::shared().entries();
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "/var/mobile/Library/Logs/a.log");
    EXPECT_EQ(entries[0].state, "submitted");
    EXPECT_EQ(entries[0].kind, 4);
    EXPECT_TRUE(log->contains("Log file missing during push: /var/mobile/Library/Logs/b.log"));
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushOneFileYesSDTZ"));
    // The identifier of the push must not appear in the log.
    EXPECT_FALSE(log->contains(KRXSettingsFacade::sharedInstance()->logPushID()));

    // Without consent the log is still spooled, but its entry waits as pending. The same file
    // makes a new entry here, so duplicates are dropped within one request and not across
    // requests.
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(false);
    requestLogs();
    entries = pf::DiagnosticSubmissionService::shared().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].state, "pending");
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushOneFileNoSDTZ"));
}

TEST_F(HNTivorelServicesTest, APushWithoutLogsSaysSo) {
    requestLogs();
    EXPECT_TRUE(log->contains("No KRX logs to push"));
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushNoFilesYesSDTZ"));
    EXPECT_TRUE(pf::DiagnosticSubmissionService::shared().entries().empty());
}

// Four files are written and three are expected to be taken. other.crash is the one that must stay
// where it is.
TEST_F(HNTivorelServicesTest, CrashReporterLogsAreCopiedOutOfTheirFolder) {
    writeFile("var/mobile/Library/Logs/CrashReporter/mediaserverd-1.crash", "crash");
    writeFile("var/mobile/Library/Logs/CrashReporter/other.crash", "other");
    writeFile("Library/Logs/CrashReporter/WiFi/wifiManager-1.log", "wifi");
    // The preference names the file directly in CrashReporter, while it lies one folder deeper;
    // the count of three relies on its being found there all the same.
    shell()->setObjectForKey(pf::Value::array({"/Library/Logs/CrashReporter/x.thermstats"}), "ThermalLogs");
    writeFile("Library/Logs/CrashReporter/deep/x.thermstats", "heat");
    requestLogs();
    std::vector<std::string> sources;
    for (const auto& entry : pf::DiagnosticSubmissionService::shared().entries()) sources.push_back(entry.source);
    EXPECT_EQ(sources.size(), 3u);
    // A crash log that was taken is gone from the folder after the push.
    EXPECT_FALSE(fs::exists(root().pathFor("var/mobile/Library/Logs/CrashReporter/mediaserverd-1.crash")));
    EXPECT_TRUE(fs::exists(root().pathFor("var/mobile/Library/Logs/CrashReporter/other.crash")));
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushMultipleFilesYesSDTZ"));
}

// A remote's push takes the playback reports written so far, as copies, and the monitor then
// starts its reports afresh.
TEST_F(HNTivorelServicesTest, APushTakesThePlaybackReports) {
    // The monitor keeps its list outside the test, so it is emptied first; the count of two below
    // depends on that.
    KRXPlaybackProgressMonitor::resetLogs();
    std::vector<std::string> reports;
    for (const char* text : {"first report", "second report"}) {
        std::optional<std::string> path = KRXPlaybackProgressMonitor::nextLogPath();
        ASSERT_TRUE(path);
        std::ofstream(*path) << text;
        reports.push_back(*path);
    }
    ASSERT_EQ(KRXPlaybackProgressMonitor::availableLogs().size(), 2u);
    requestLogs();
    std::map<std::string, std::string> pushed;
    for (const auto& entry : pf::DiagnosticSubmissionService::shared().entries()) {
        // The source is a path as the machine sees it and is mapped to a real one before reading.
        // A copy that can't be read shows up as "(unreadable)" in the comparison.
        auto text = pf::readTextFile(pf::boxPath(entry.source));
        // Keyed by the last part of the path. Without a slash rfind() gives npos, and adding 1
        // wraps to 0, so the whole string is used.
        pushed[entry.source.substr(entry.source.rfind('/') + 1)] = text.value_or("(unreadable)");
    }
    // The name expected for the copy: a report whose path ends in /7 becomes playback7.txt.
    const auto name = [](const std::string& path) { return "playback" + path.substr(path.rfind('/') + 1) + ".txt"; };
    EXPECT_EQ(pushed, (std::map<std::string, std::string>{{name(reports[0]), "first report"},
                                                           {name(reports[1]), "second report"}}));
    EXPECT_TRUE(KRXPlaybackProgressMonitor::availableLogs().empty()) << "the reports start afresh";
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushMultipleFilesYesSDTZ"));
}

}  // namespace

#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/ui/doubles/FakeDisplayServices.h"
#include "ui/core/display/GXDisplayManager.h"

namespace {

// Display data goes to the fake store's metrics endpoint (TLS on 127.0.0.1, its test CA trusted),
// named by the store URL bag.
class HNTivorelServicesEDIDTest : public HNTivorelServicesTest {
protected:
    // The verifier is built from the store's certificate path, so store must stay declared before
    // verifier. The destructor takes the shared pointer back before the members go.
    HNTivorelServicesEDIDTest() : verifier(store.caPath()) { QVURLBag::setVerifier(&verifier); }
    ~HNTivorelServicesEDIDTest() override { QVURLBag::setVerifier(nullptr); }

    void SetUp() override {
        ASSERT_TRUE(store.isRunning());
        // A request's document looks for the channel closest to its URL in the coordinator: the
        // test's own, which goes with the test.
        coordinator = std::make_unique<vtest::CoordinatorScope>();
        ASSERT_TRUE(pf::createDirectory(root().pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"ProductType", "Box3,1"}}),
                                                root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
        // The device description is read again here, after its file was written and before the
        // services start, so requests carry the product type given above.
        KRXDevice::reloadForTesting();
        HNTivorelServicesTest::SetUp();
        // The lines the tests wait for belong to this log component.
        KRXLogEnableComponent(HNTivorelServices::kEDIDLogComponent);
        GXDisplayManager::sharedInstance()->resetEDIDList();
        // The length is passed along because the data begins with a zero byte, which would end a
        // plain C string at once. The maker's name contains an ampersand and a space, so the
        // request has to escape both.
        display.properties = {{"EDID", pf::Value::data("\x00\xff\xff\xff", 4)},
                              {"ProductID", 4660},
                              {"ManufacturerPNPID", "A&B C"}};
        GXDisplayManager::sharedInstance()->_recordEDID();
        // Each test starts with exactly one display waiting to be sent.
        ASSERT_EQ(GXDisplayManager::sharedInstance()->EDIDsToSubmit().count(), 1u);
    }
    void TearDown() override {
        GXDisplayManager::sharedInstance()->resetEDIDList();
        HNTivorelServicesTest::TearDown();
        coordinator.reset();
        KRXDevice::reloadForTesting();
    }
    // Sets what the store answers, for the bag and for the metrics requests, and drops the cached
    // bag so that the new one is loaded. A failed ASSERT leaves just this helper, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    void useBag(pf::Value bag, int status = 200) {
        store.setScript(pf::Value::dictionary({{"bag", bag}, {"metricsStatus", status}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    // The cast is unchecked: the clock in force must be a manual one, as it is under the harness.
    void advance(double seconds) { std::static_pointer_cast<pf::ManualClock>(pf::Clock::current())->advance(seconds); }
    // Holds the requests since the store was created, so tests with several passes compare with
    // the count from before.
    std::vector<vtest::FakeStore::Request> sent() { return store.requestsTo("/metrics"); }
    bool waitForLogLine(const std::string& text) {
        return vtest::runMainLoopUntil([&] { return log->contains(text); });
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    FakeDisplayServices display;
    std::unique_ptr<vtest::CoordinatorScope> coordinator;
};

TEST_F(HNTivorelServicesEDIDTest, DisplayDataIsSentOnceTheIntervalHasPassed) {
    ASSERT_NO_FATAL_FAILURE(useBag(pf::Value::dictionary({{"userxp-edid-url", store.url("/metrics")}}), 304));
    // 7199 s are too few, and 2 more make 7201: the interval ends between the two. The status 304
    // is used because it leaves a log line to wait for.
    advance(7199);
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_TRUE(sent().empty());
    advance(2);
    HNTivorelServices::submitAggregateReportingNow();
    ASSERT_TRUE(waitForLogLine("returned with unusual status code=304"));
    auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].path.starts_with("/metrics?subtopic=EDID&device=Box3_1&version=2&os-ver=")) << requests[0].path;
    EXPECT_NE(requests[0].path.find("ManufacturerPNPID=A%26B%20C"), std::string::npos) << requests[0].path;
    EXPECT_NE(requests[0].path.find("ProductID=4660"), std::string::npos) << requests[0].path;
    auto line = log->lineContaining("returned with unusual status code=304");
    EXPECT_EQ(line.level, 4);
    EXPECT_EQ(line.component, "KRXEDID");
    EXPECT_EQ(line.message, "Request " + store.url("/metrics") + " returned with unusual status code=304");
    // Once sent, the display is off the list and would not go out a second time.
    EXPECT_EQ(GXDisplayManager::sharedInstance()->EDIDsToSubmit().count(), 0u);

    // A new display 100 s later waits for the next interval.
    display.properties["EDID"] = pf::Value::data("\x01", 1);
    GXDisplayManager::sharedInstance()->_recordEDID();
    advance(100);
    HNTivorelServices::submitAggregateReportingNow();
    // Nothing is under way, yet the new display is still on the list, so it is held back and not
    // lost.
    EXPECT_EQ(HNTivorelServices::pendingEDIDRequests(), 0u);
    EXPECT_EQ(GXDisplayManager::sharedInstance()->EDIDsToSubmit().count(), 1u);
}

TEST_F(HNTivorelServicesEDIDTest, FailuresAreLoggedBySeverityAndSuccessIsSilent) {
    // (202 for a success: the fake store sends a body with every answer, which a 204 may not carry.)
    GXDisplayManager::sharedInstance()->resetEDIDList();
    log->clear();
    pf::Value bag = pf::Value::dictionary({{"userxp-edid-url", store.url("/metrics")}});
    ASSERT_NO_FATAL_FAILURE(useBag(bag));
    for (int status : {202, 404}) {
        SCOPED_TRACE(status);
        store.setScript(pf::Value::dictionary({{"bag", bag}, {"metricsStatus", status}}));
        size_t before = sent().size();
        // The bytes of the status serve as display data, which differs from pass to pass and so
        // counts as a new display.
        display.properties["EDID"] = pf::Value::data(&status, sizeof status);
        GXDisplayManager::sharedInstance()->_recordEDID();
        advance(7201);
        HNTivorelServices::submitAggregateReportingNow();
        // Waits for the request to finish and not for a log line, since a success writes none.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return HNTivorelServices::pendingEDIDRequests() == 0; }));
        EXPECT_EQ(sent().size(), before + 1);
    }
    ASSERT_TRUE(log->contains("failed with status code=404"));
    EXPECT_EQ(log->lineContaining("failed with status code=404").level, 3);
    size_t statusLines = 0;
    // Adds 1 for each line that mentions a status code. After 202 and 404 the sum must be 1, which
    // shows that the 202 was silent.
    for (const auto& line : log->lines()) statusLines += line.message.find("status code=") != std::string::npos;
    EXPECT_EQ(statusLines, 1u);
}

TEST_F(HNTivorelServicesEDIDTest, WithoutAnHTTPSBaseNothingIsSentAndTheListStays) {
    // Three bags without a usable address: an empty one, one with a plain HTTP address, and one
    // that just lists another topic. The display from SetUp() must survive all three passes,
    // although the interval has passed each time.
    for (const pf::Value& bag : {pf::Value::dictionary(), pf::Value::dictionary({{"userxp-edid-url", store.plainURL("/metrics")}}),
                                 pf::Value::dictionary({{"krxMetricsTopics", pf::Value::array({"other"})}})}) {
        ASSERT_NO_FATAL_FAILURE(useBag(bag));
        advance(7201);
        HNTivorelServices::submitAggregateReportingNow();
        EXPECT_EQ(HNTivorelServices::pendingEDIDRequests(), 0u);
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(GXDisplayManager::sharedInstance()->EDIDsToSubmit().count(), 1u);
    }
}


TEST_F(HNTivorelServicesEDIDTest, ThePreferencesCountOnInternalBuildsOnly) {
    // The bag is empty, so an address can come from the preferences alone.
    ASSERT_NO_FATAL_FAILURE(useBag(pf::Value::dictionary()));
    shell()->setObjectForKey(store.url("/metrics"), "EDIDLogURL");
    shell()->setDoubleForKey(600, "EDIDLogTimePeriod");
    struct Case {
        const char* name;
        bool internal;
        double period;
        double wait;
        size_t sent;
    };
    // The cases build on each other. A period of 30 s is below the minimum and the usual interval
    // applies: counted from the send in the second case, 7199 s bring nothing, and 2 s more make
    // 7201 and bring one request. The customer build sends nothing even after 7201 s.
    for (const Case& c : {Case{"customer build", false, 600, 7201, 0}, Case{"internal, 600 s", true, 600, 601, 1},
                          Case{"internal, too short a period", true, 30, 7199, 0},
                          Case{"internal, period below 60 s", true, 30, 2, 1}}) {
        SCOPED_TRACE(c.name);
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        shell()->setDoubleForKey(c.period, "EDIDLogTimePeriod");
        size_t before = sent().size();
        // Emptied in every pass, so the display left unsent by one case is not added to the next.
        GXDisplayManager::sharedInstance()->resetEDIDList();
        // Takes the first four letters of the name, which are the same in the three internal
        // cases.
        display.properties["EDID"] = pf::Value::data(c.name, 4);
        GXDisplayManager::sharedInstance()->_recordEDID();
        advance(c.wait);
        HNTivorelServices::submitAggregateReportingNow();
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return HNTivorelServices::pendingEDIDRequests() == 0; }));
        EXPECT_EQ(sent().size(), before + c.sent);
    }
    // The override outlives the test object, so it is lifted for the tests that follow.
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
}

}  // namespace
