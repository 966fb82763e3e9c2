#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class KRXBackgroundTask;
class KRXURLDocument;

// The home screen's platform services: launch prediction, the periodic usage report with the
// flash-storage figures, the memory warnings, the system-wide flag for heavy background work, the
// diagnostic logs the remote asks for and the display identification data. Nothing leaves the box
// without the user's consent to send diagnostic data, and the consent is never set here. Class
// operations only; main thread, except where noted.
class HNTivorelServices {
public:
    static constexpr int kLaunchPredictionClient = 34;
    static constexpr const char* kLaunchPredictionAttribute = "com.zelto.krx.launchPrediction";
    static constexpr double kPeriodicInterval = 10800;
    static constexpr double kPeriodicDelay = 900;
    static constexpr const char* kBackgroundStateNotification = "com.zelto.vimmera.backgroundstate";
    static constexpr const char* kMemoryPressureCounter = "com.zelto.vimmera.hw.memorypressure.1";
    static constexpr const char* kIndicatorIdentifier = "diagnosticLogIndicator";
    static constexpr double kDefaultEDIDInterval = 7200;
    static constexpr double kEDIDRequestTimeout = 5;
    static constexpr const char* kEDIDLogComponent = "KRXEDID";
    // Where the crash reporter's logs are, under the box root.
    static constexpr const char* kCrashReporterFolder = "/var/mobile/Library/Logs/CrashReporter";
    static constexpr const char* kWiFiLogFolder = "/Library/Logs/CrashReporter/WiFi";
    static constexpr const char* kThermalLogFolder = "/Library/Logs/CrashReporter";
    static constexpr const char* kMediaServerLogPrefix = "mediaserverd";

    static void installStartupService();

    static void setup();
    static void noteApplianceDidStart(const std::string& identifier);
    static void submitAggregateReportingNow();
    static void schedulePeriodicTrigger();

    static void _configurePrediction();
    static void _configureAggregateReporting();
    static void _monitorOSMemoryNotifications();
    static void _postOSMemoryNotification();
    static void _monitorBackgroundTaskNotifications();
    static void _reportNANDUsage();
    // Any thread: the remote's request arrives on the thread that posted it.
    static void _sendDiagnosticLogs();
    static void _generateDPLog();
    static std::optional<std::vector<std::string>> _collectPlaybackLogPaths();
    static std::optional<std::vector<std::string>> _collectMediaserverLogPaths();
    static std::optional<std::vector<std::string>> _collectWiFiLogPaths();
    static std::optional<std::vector<std::string>> _collectThermalLogPaths();
    static void _pushDiagnosticLogsAtPaths(const std::vector<std::string>& paths);
    static void _showIndicatorFor(size_t count);
    static void _sendEDIDLogs();
    static void _sendEDIDURLRequest(const pf::Value& displays);
    static void _requestCompleted(KRXURLDocument& document);

    // Tests: the periodic task, the display-data requests not yet completed, and a fresh start.
    static KRXBackgroundTask* periodicTask();
    static size_t pendingEDIDRequests();
    static void resetForTesting();
};
