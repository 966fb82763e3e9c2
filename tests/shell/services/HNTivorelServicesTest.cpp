#include "shell/services/HNTivorelServices.h"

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
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/services/ServicesTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace {

struct NANDReader final : KRXNANDInfoInterface {
    pf::Value copyNANDInfo() override { return info; }
    pf::Value info;
};

class HNTivorelServicesTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        log = std::make_unique<vtest::LogRecorder>();
        pf::MemoryPressureMonitor::shared()->setRoot(root().pathFor("machine"));
        KRXNANDInfoInterface::setShared(&nand);
        KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(true);
        HNTivorelServices::setup();
    }
    void TearDown() override {
        HNTivorelServices::resetForTesting();
        pf::MemoryPressureMonitor::shared()->setRoot("/");
        KRXNANDInfoInterface::setShared(nullptr);
        log.reset();
        vtest::UIHarnessTest::TearDown();
    }

    void writeFile(const std::string& relative, const std::string& text) {
        fs::path path = root().pathFor(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    pf::Ref<KRXPreferences> shell() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }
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
    int64_t before = attribute->occurrencesOfValue("com.zelto.movies");
    HNTivorelServices::noteApplianceDidStart("com.zelto.movies");
    EXPECT_EQ(attribute->occurrencesOfValue("com.zelto.movies"), before + 1);
    HNTivorelServices::noteApplianceDidStart("");
    EXPECT_TRUE(log->contains("HNTRS: Failed get record launch occurrence: "));
}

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
    nand.info = pf::Value::dictionary({{"com.zelto.NANDInfo.BlocksWritten", 77}, {"label", "not a number"}});
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.NANDInfo.BlocksWritten"), 77);
    EXPECT_EQ(aggregate.scalarValueForKey("label"), 0);
    uint64_t total = 0;
    for (const std::string& path : {std::string("/"), pf::boxRoot()}) {
        struct statvfs info {};
        ASSERT_EQ(statvfs(path.c_str(), &info), 0);
        total += uint64_t(info.f_blocks) * info.f_frsize;
    }
    EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.tivorel.DiskUsageUserTotalBlocks"), int64_t(total >> 20));

    nand.info = pf::Value::dictionary({{"com.zelto.NANDInfo.Error", 3}, {"com.zelto.NANDInfo.ErrorMessage", "bad"}});
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_TRUE(log->contains("Error reading NAND info, error 3 with message bad"));
    KRXNANDInfoInterface::setShared(nullptr);
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_TRUE(log->contains("HNTRS: Failed to get NAND info"));

    KRXNANDInfoInterface::setShared(&nand);
    nand.info = pf::Value::dictionary({{"com.zelto.NANDInfo.BlocksWritten", 99}});
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(false);
    HNTivorelServices::submitAggregateReportingNow();
    EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.NANDInfo.BlocksWritten"), 77);
}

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
        fs::remove_all(root().pathFor("machine"));
        auto& aggregate = pf::AggregateDictionary::shared();
        aggregate.clearScalarKey("com.zelto.vimmera.hw.memorypressure.1");
        vtest::PostedNotifications posted({GXMemoryPressureNotification});
        auto monitor = pf::MemoryPressureMonitor::shared();
        monitor->sample();
        writeFile(c.file, c.contents);
        monitor->sample();
        monitor->sample();
        EXPECT_EQ(posted.count(GXMemoryPressureNotification), 1u);
        EXPECT_EQ(aggregate.scalarValueForKey("com.zelto.vimmera.hw.memorypressure.1"), 1);
        fs::remove_all(root().pathFor("machine"));
        monitor->sample();
        writeFile(c.file, c.contents);
        monitor->sample();
        EXPECT_EQ(posted.count(GXMemoryPressureNotification), 2u);
        fs::remove_all(root().pathFor("machine"));
        monitor->sample();
    }
}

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
    shell()->setObjectForKey(pf::Value::array({"/var/mobile/Library/Logs/a.log", "/var/mobile/Library/Logs/b.log"}),
                             "SentLogPaths");
    shell()->setObjectForKey(pf::Value::array({"/var/mobile/Library/Logs/a.log"}), "SWUEnableLog");
    requestLogs();
    auto entries = pf::DiagnosticSubmissionService::shared().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "/var/mobile/Library/Logs/a.log");
    EXPECT_EQ(entries[0].state, "submitted");
    EXPECT_EQ(entries[0].kind, 4);
    EXPECT_TRUE(log->contains("Log file missing during push: /var/mobile/Library/Logs/b.log"));
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushOneFileYesSDTZ"));
    EXPECT_FALSE(log->contains(KRXSettingsFacade::sharedInstance()->logPushID()));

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

TEST_F(HNTivorelServicesTest, CrashReporterLogsAreCopiedOutOfTheirFolder) {
    writeFile("var/mobile/Library/Logs/CrashReporter/mediaserverd-1.crash", "crash");
    writeFile("var/mobile/Library/Logs/CrashReporter/other.crash", "other");
    writeFile("Library/Logs/CrashReporter/WiFi/wifiManager-1.log", "wifi");
    shell()->setObjectForKey(pf::Value::array({"/Library/Logs/CrashReporter/x.thermstats"}), "ThermalLogs");
    writeFile("Library/Logs/CrashReporter/deep/x.thermstats", "heat");
    requestLogs();
    std::vector<std::string> sources;
    for (const auto& entry : pf::DiagnosticSubmissionService::shared().entries()) sources.push_back(entry.source);
    EXPECT_EQ(sources.size(), 3u);
    EXPECT_FALSE(fs::exists(root().pathFor("var/mobile/Library/Logs/CrashReporter/mediaserverd-1.crash")));
    EXPECT_TRUE(fs::exists(root().pathFor("var/mobile/Library/Logs/CrashReporter/other.crash")));
    EXPECT_TRUE(log->contains("diagnostic log indicator HNDiagnosticLogPushMultipleFilesYesSDTZ"));
}

}  // namespace
