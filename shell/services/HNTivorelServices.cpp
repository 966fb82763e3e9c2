#include "shell/services/HNTivorelServices.h"

#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/URL.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/DiagnosticSubmissionService.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/services/LaunchPrediction.h"
#include "platform/services/MemoryPressureMonitor.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/HNTivorelServicesInterface.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "system/diagnostics/KRXNANDInfoInterface.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/foundation/URLGXAdditions.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include <sys/statvfs.h>

namespace {

// What the class keeps for the process.
struct State {
    std::mutex lock;
    bool setUp = false;
    bool observingLogRequests = false;
    pf::Ref<pf::LaunchPrediction> prediction;
    pf::Ref<KRXBackgroundTask> periodicTask;
    pf::Ref<pf::SystemNotifications> backgroundStateRegistration;
    std::vector<pf::Ref<pf::Object>> observers;
    // Monotonic seconds of the last display-data submission.
    double lastEDIDSubmission = 0;
};

State& state() {
    static auto* instance = new State;
    return *instance;
}

pf::Ref<KRXPreferences> shellPreferences() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }

bool consentGiven() { return KRXSettingsFacade::sharedInstance()->crashReportingEnabled(); }

void observe(const char* name, std::function<void()> work) {
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, [work = std::move(work)](pf::Notification*) { work(); });
    std::lock_guard lock(state().lock);
    state().observers.push_back(token);
}

std::vector<std::string> stringsOf(const std::optional<pf::Value>& list) {
    std::vector<std::string> strings;
    if (!list) return strings;
    for (const auto& item : list->arrayValue())
        if (item.isString()) strings.push_back(item.stringValue());
    return strings;
}

// Entries of a box folder whose names pass `wanted`, as box paths.
std::optional<std::vector<std::string>> entriesOf(const std::string& folder,
                                                  const std::function<bool(const std::string&)>& wanted,
                                                  pf::Ref<pf::Error>* error) {
    std::string inside = pf::boxPath(folder, error);
    if (inside.empty()) return std::nullopt;
    auto names = pf::contentsOfDirectory(inside, error);
    if (!names) return std::nullopt;
    std::vector<std::string> found;
    for (const auto& name : *names)
        if (wanted(name)) found.push_back(folder + "/" + name);
    return found;
}

// Copies a box path's file into the cache folder under `name`; the copy's path, or none.
std::optional<std::string> copyIntoCache(const std::string& source, const std::string& name) {
    pf::Ref<pf::Error> error;
    std::string target = pf::childPath(cachePath(), name, &error);
    auto contents = pf::readRegularFileNoFollow(pf::boxPath(source), pf::DiagnosticSubmissionService::kMaxLogBytes);
    if (target.empty() || !contents || !pf::createDirectory(cachePath(), true, &error) ||
        !pf::writeFileAtomically(target, *contents, &error, 0600)) {
        _KRXLog(3, kKRXSystemLog, "Failed to copy log for push: %@ [%@]", source, error);
        return std::nullopt;
    }
    return target;
}

void removeCacheEntriesStartingWith(const std::vector<std::string>& prefixes, const char* failure) {
    pf::Ref<pf::Error> error;
    auto names = pf::contentsOfDirectory(cachePath(), &error);
    if (!names) {
        if (!pf::isNoSuchFileError(error.get())) _KRXLog(3, kKRXSystemLog, failure, error);
        return;
    }
    for (const auto& name : *names)
        for (const auto& prefix : prefixes)
            if (name.starts_with(prefix)) {
                (void)pf::removeItem(cachePath() + "/" + name);
                break;
            }
}

constexpr const char* kLoggedRequestKey = "HNTRSLoggedRequest";

std::atomic<size_t>& pendingRequests() {
    static std::atomic<size_t> count{0};
    return count;
}

// "scheme://host/path": what a log may say of a request (never its query).
std::string loggedURL(const pf::URL& url) {
    std::string port = url.port() >= 0 ? ":" + std::to_string(url.port()) : "";
    std::string path = url.percentEncodedPath();
    return url.scheme() + "://" + url.host() + port + (path.empty() ? "/" : path);
}

}  // namespace

void HNTivorelServices::installStartupService() {
    struct Service final : HNTivorelServicesInterface {
        void setup() override { HNTivorelServices::setup(); }
        void submitAggregateReportingNow() override { HNTivorelServices::submitAggregateReportingNow(); }
        void noteApplianceDidStart(const std::string& key) override { HNTivorelServices::noteApplianceDidStart(key); }
    };
    static Service service;
    HNTivorelServicesInterface::setShared(&service);
}

void HNTivorelServices::setup() {
    {
        std::lock_guard lock(state().lock);
        if (state().setUp) return;
        state().setUp = true;
    }
    _configureAggregateReporting();
    _monitorOSMemoryNotifications();
    _configurePrediction();
    _monitorBackgroundTaskNotifications();
    std::lock_guard lock(state().lock);
    state().lastEDIDSubmission = pf::Clock::currentUptime();
}

// Launch prediction

void HNTivorelServices::_configurePrediction() {
    auto session = pf::LaunchPrediction::sessionForClient(kLaunchPredictionClient);
    std::lock_guard lock(state().lock);
    state().prediction = session;
}

void HNTivorelServices::noteApplianceDidStart(const std::string& identifier) {
    pf::Ref<pf::LaunchPrediction> session;
    {
        std::lock_guard lock(state().lock);
        session = state().prediction;
    }
    if (!session) return;
    pf::Ref<pf::Error> error;
    auto attribute = session->attribute(kLaunchPredictionAttribute, pf::LaunchPrediction::kStringType, "complete", &error);
    if (!attribute) {
        _KRXLog(3, kKRXSystemLog, "HNTRS: Failed get launch prediction attribute: %@.", error);
        return;
    }
    if (!attribute->recordOccurrence(identifier, 0, &error))
        _KRXLog(3, kKRXSystemLog, "HNTRS: Failed get record launch occurrence: %@.", error);
}

// The periodic report

void HNTivorelServices::_configureAggregateReporting() {
    // The user's consent is the user's: it is read where it matters, never switched on here.
    schedulePeriodicTrigger();
    std::lock_guard lock(state().lock);
    if (state().observingLogRequests) return;
    state().observingLogRequests = true;
    state().observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXHIDSystemClientNotification_SendLogs, nullptr, nullptr, [](pf::Notification*) { _sendDiagnosticLogs(); }));
}

void HNTivorelServices::schedulePeriodicTrigger() {
    pf::Ref<KRXBackgroundTask> task;
    {
        std::lock_guard lock(state().lock);
        if (state().periodicTask) return;
        state().periodicTask = pf::make<KRXBackgroundTask>(0, kPeriodicInterval, kPeriodicDelay, false);
        task = state().periodicTask;
    }
    task->setPerformBlock([](KRXBackgroundTask*) {
        submitAggregateReportingNow();
        return false;
    });
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
}

KRXBackgroundTask* HNTivorelServices::periodicTask() {
    std::lock_guard lock(state().lock);
    return state().periodicTask.get();
}

void HNTivorelServices::submitAggregateReportingNow() {
    if (!consentGiven()) return;
    _reportNANDUsage();
    (void)pf::DiagnosticSubmissionService::shared().submitLogs();
    _sendEDIDLogs();
}

void HNTivorelServices::_reportNANDUsage() {
    auto* reader = KRXNANDInfoInterface::shared();
    pf::Value info = reader ? reader->copyNANDInfo() : pf::Value();
    if (!info.isDictionary()) {
        _KRXLog(3, kKRXSystemLog, "HNTRS: Failed to get NAND info");
        return;
    }
    if (info.containsKey(kKRXNANDInfoErrorKey)) {
        const pf::Value& message = info[kKRXNANDInfoErrorMessageKey];
        _KRXLog(3, kKRXSystemLog, "Error reading NAND info, error %@ with message %@", info[kKRXNANDInfoErrorKey],
                message.isNull() ? pf::Value("") : message);
        return;
    }
    auto& aggregate = pf::AggregateDictionary::shared();
    for (const auto& [key, value] : info.dictionaryValue())
        if (value.isInteger() || value.isReal()) aggregate.setScalarValueForKey(value.intValue(), key);
    uint64_t total = 0, free = 0;
    for (const char* folder : {"/", "/private/var"}) {
        // "/private/var" is the box root.
        std::string path = std::string(folder) == "/" ? "/" : pf::boxRoot();
        struct statvfs info {};
        if (path.empty() || statvfs(path.c_str(), &info) != 0) {
            _KRXLog(3, kKRXSystemLog, "Error reading NAND disk space info [%d]", errno);
            return;
        }
        total += uint64_t(info.f_blocks) * info.f_frsize;
        free += uint64_t(info.f_bfree) * info.f_frsize;
    }
    aggregate.setScalarValueForKey(int64_t(total >> 20), "com.zelto.tivorel.DiskUsageUserTotalBlocks");
    aggregate.setScalarValueForKey(int64_t(free >> 20), "com.zelto.tivorel.DiskUsageUserBlocksFree");
}

// Memory warnings and the heavy-work flag

void HNTivorelServices::_monitorOSMemoryNotifications() {
    pf::MemoryPressureMonitor::shared()->startWithWarning([] { _postOSMemoryNotification(); });
}

void HNTivorelServices::_postOSMemoryNotification() {
    _KRXLog(4, kKRXSystemLog, "HNTRS: Got OS memory notification.");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMemoryPressureNotification, nullptr);
    GXUsageReporter::incrementScalarKey(kMemoryPressureCounter);
}

void HNTivorelServices::_monitorBackgroundTaskNotifications() {
    {
        std::lock_guard lock(state().lock);
        if (state().backgroundStateRegistration) return;
        pf::Ref<pf::Error> error;
        state().backgroundStateRegistration = pf::SystemNotifications::create(&error);
        if (!state().backgroundStateRegistration) {
            _KRXLog(3, kKRXSystemLog, "HNTRS: Cannot register %@: %@", kBackgroundStateNotification, error);
            return;
        }
    }
    auto announce = [](uint64_t heavy) {
        pf::DispatchQueue::global()->async([heavy] {
            if (!pf::SystemNotifications::setStateForName(kBackgroundStateNotification, heavy) ||
                !pf::SystemNotifications::postNotificationName(kBackgroundStateNotification))
                _KRXLog(3, kKRXSystemLog, "HNTRS: Cannot announce the background state");
        });
    };
    observe(GXResumeHeavyBackgroundProcessing, [announce] { announce(1); });
    observe(GXStopHeavyBackgroundProcessing, [announce] { announce(0); });
}

// Diagnostic logs

void HNTivorelServices::_sendDiagnosticLogs() {
    _KRXForceLog(5, "GXLog", "KRX log push requested.");
    _generateDPLog();
    auto preferences = shellPreferences();
    std::vector<std::string> paths = stringsOf(logFilePathsForKey(*preferences, "SentLogPaths"));
    for (const char* key : {"SWUEnableLog", "EnableBrisaltLogging", "EnableDPLogs", "KRXDisplayLogs"})
        for (const auto& path : stringsOf(logFilePathsForKey(*preferences, key)))
            if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    for (auto collect : {&_collectMediaserverLogPaths, &_collectPlaybackLogPaths, &_collectWiFiLogPaths,
                         &_collectThermalLogPaths})
        if (auto collected = collect()) paths.insert(paths.end(), collected->begin(), collected->end());
    if (paths.empty()) {
        _KRXForceLog(5, "GXLog", "No KRX logs to push");
        _showIndicatorFor(0);
        return;
    }
    _pushDiagnosticLogsAtPaths(paths);
    KRXPerformBlockOnMainThread([] { GXSoundHandler::playSound(1); });
}

void HNTivorelServices::_generateDPLog() {
    if (!isLoggingEnabledForKey(*shellPreferences(), "EnableDPLogs")) return;
    // The display port's diagnostics are not offered by this box's audio-video service.
    _KRXLog(3, kKRXSystemLog, "Failed to generate DP data.");
}

std::optional<std::vector<std::string>> HNTivorelServices::_collectMediaserverLogPaths() {
    removeCacheEntriesStartingWith({kMediaServerLogPrefix}, "Failed to clear copied media server logs [%@]");
    pf::Ref<pf::Error> error;
    auto sources = entriesOf(kCrashReporterFolder, [](const std::string& name) { return name.starts_with(kMediaServerLogPrefix); },
                             &error);
    std::vector<std::string> copies;
    if (!sources) {
        if (!pf::isNoSuchFileError(error.get())) _KRXLog(3, kKRXSystemLog, "Cannot list the crash logs: %@", error);
        return copies;
    }
    size_t index = 0;
    for (const auto& source : *sources) {
        auto copy = copyIntoCache(source, pf::format("%@%lu.txt", kMediaServerLogPrefix, index++));
        if (!copy) continue;
        copies.push_back(*copy);
        if (!pf::removeItem(pf::boxPath(source), &error))
            _KRXLog(3, kKRXSystemLog, "Failed to clear log after copy: %@ [%@]", source, error);
    }
    return copies;
}

std::optional<std::vector<std::string>> HNTivorelServices::_collectPlaybackLogPaths() {
    // The playback monitor keeps its reports in a folder of the cache; each goes as a copy beside
    // the other logs' copies, and the monitor starts its reports afresh once they are taken.
    std::vector<std::string> copies;
    const std::string root = pf::boxRoot() + "/";
    for (const auto& report : KRXPlaybackProgressMonitor::availableLogs()) {
        if (!report.starts_with(root)) continue;
        const std::string source = report.substr(root.size() - 1);
        if (auto copy = copyIntoCache(source, "playback" + source.substr(source.rfind('/') + 1) + ".txt"))
            copies.push_back(*copy);
    }
    KRXPlaybackProgressMonitor::resetLogs();
    return copies;
}

std::optional<std::vector<std::string>> HNTivorelServices::_collectWiFiLogPaths() {
    removeCacheEntriesStartingWith({"wifiDriver-", "wifiManager-"}, "Failed to clear copied wifi logs [%@]");
    pf::Ref<pf::Error> error;
    auto sources = entriesOf(kWiFiLogFolder, [](const std::string& name) { return name.ends_with(".log"); }, &error);
    std::vector<std::string> copies;
    if (!sources) {
        _KRXLog(4, kKRXSystemLog, "WiFi logs unavailable: %@", error);
        return copies;
    }
    for (const auto& source : *sources)
        if (auto copy = copyIntoCache(source, source.substr(source.rfind('/') + 1))) copies.push_back(*copy);
    return copies;
}

std::optional<std::vector<std::string>> HNTivorelServices::_collectThermalLogPaths() {
    if (!isLoggingEnabledForKey(*shellPreferences(), "ThermalLogs")) return std::nullopt;
    std::vector<std::string> found;
    std::vector<std::string> folders{kThermalLogFolder};
    while (!folders.empty()) {
        std::string folder = folders.back();
        folders.pop_back();
        auto names = pf::contentsOfDirectory(pf::boxPath(folder));
        if (!names) continue;
        for (const auto& name : *names) {
            std::string path = folder + "/" + name;
            auto attributes = pf::attributesOfItem(pf::boxPath(path));
            if (!attributes || attributes->isSymbolicLink) continue;
            if (attributes->isDirectory) folders.push_back(path);
            else if (name.ends_with(".thermstats")) found.push_back(path);
        }
    }
    if (found.empty()) _KRXLog(4, kKRXSystemLog, "No thermal logs to push");
    return found;
}

void HNTivorelServices::_pushDiagnosticLogsAtPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> present;
    for (const auto& path : paths) {
        // The cache's copies are real paths; the preferences name box paths.
        std::string file = path.starts_with(pf::boxRoot() + "/") ? path : pf::boxPath(path);
        if (file.empty() || !pf::fileExists(file)) {
            _KRXLog(3, kKRXSystemLog, "Log file missing during push: %@", path);
            continue;
        }
        present.push_back(path.starts_with(pf::boxRoot() + "/") ? path.substr(pf::boxRoot().size()) : path);
    }
    std::string identifier = KRXSettingsFacade::sharedInstance()->logPushID();
    // The identifier names the box and its account: it goes with the logs, not into the log.
    pf::Value listed = pf::Value::array();
    for (const auto& path : present) listed.append(path);
    _KRXForceLog(5, "GXLog", "KRX log push with ID: %@ Logs: %@", "(withheld)", listed);
    auto& service = pf::DiagnosticSubmissionService::shared();
    (void)service.addLogsWithIdentifierKind(present, identifier, 4);
    if (consentGiven()) (void)service.submitLogs();
    _showIndicatorFor(present.size());
}

void HNTivorelServices::_showIndicatorFor(size_t count) {
    bool consent = consentGiven();
    const char* amount = count == 0 ? "NoFiles" : count == 1 ? "OneFile" : "MultipleFiles";
    std::string key = pf::format("HNDiagnosticLogPush%@%@SDTZ", amount, consent ? "Yes" : "No");
    _KRXLog(4, kKRXSystemLog, "HNTRS: diagnostic log indicator %@", key);
    KRXPerformBlockOnMainThread([key, count] {
        std::string text = pf::format(GXApplicationLocalizedString(key), (unsigned long)count);
        auto control = GXTextControl::textControl();
        control->setTextWithAttributes(text, GXTextAttributesForFontStyle(16.0f, 0, nullptr, 2, 1));
        GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
            control, kIndicatorIdentifier, 2, pf::Size{1.0, 0.1},
            pf::Value::dictionary({{kGXPopUpPostImmediately, true}, {kGXPopUpTimeoutValueKey, 8.0}}));
    });
}

// Display identification data

void HNTivorelServices::_sendEDIDLogs() {
    pf::Value displays = GXDisplayManager::sharedInstance()->EDIDsToSubmit();
    if (displays.count() == 0) return;
    double interval = 0;
    if (KRXDevice::runningAnInternalBuild())
        interval = shellPreferences()->doubleForKeyDefaultValue("EDIDLogTimePeriod", 0);
    if (interval < 60) interval = kDefaultEDIDInterval;
    double now = pf::Clock::currentUptime();
    {
        std::lock_guard lock(state().lock);
        if (now - state().lastEDIDSubmission <= interval) return;
        state().lastEDIDSubmission = now;
    }
    _sendEDIDURLRequest(displays);
}

void HNTivorelServices::_sendEDIDURLRequest(const pf::Value& displays) {
    std::string base;
    // The developer's override is honoured on internal builds only.
    if (KRXDevice::runningAnInternalBuild()) base = shellPreferences()->stringForKey("EDIDLogURL").value_or("");
    auto bag = KRXStoreURLBag::sharedInstance();
    if (base.empty()) base = bag->valueForKey("userxp-edid-url").stringValue();
    if (base.empty()) {
        const pf::Value topics = bag->valueForKey("krxMetricsTopics");
        const auto& list = topics.arrayValue();
        if (std::find(list.begin(), list.end(), pf::Value("krx_av_connectivity")) != list.end()) {
            std::string metrics = bag->valueForKeyPath("metrics.KRX.metricsUrl").stringValue();
            if (!metrics.empty()) base = pf::format("%@/%@/%@", metrics, "2", "krx_av_connectivity");
        }
    }
    if (base.empty()) return;
    if (!pf::URL::URLWithString(base).isHTTPSURL()) {
        _KRXLog(3, kEDIDLogComponent, "Display data is sent over https only");
        return;
    }
    std::string device = KRXDevice::productType();
    std::replace(device.begin(), device.end(), '.', '_');
    std::replace(device.begin(), device.end(), ',', '_');
    std::string prefix = pf::format("%@?subtopic=EDID&device=%@&version=%d&os-ver=%@", base, GXURLEncode(device), 2,
                                    GXURLEncode(KRXVersionInfo::currentOSBuildVersion()));
    for (const auto& [key, value] : displays.dictionaryValue()) {
        if (value.isNull()) continue;
        pf::URL url = pf::URL::URLWithString(prefix + "&" + queryParametersFromDictionary(value));
        if (!url) break;
        auto properties = pf::make<QVMutableURLRequestProperties>(url);
        properties->setTimeoutInterval(kEDIDRequestTimeout);
        auto document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, nullptr);
        if (!document) break;
        document->setMetadataForKey(loggedURL(url), kLoggedRequestKey);
        document->setBehaviors({});
        document->setDecoratedByMerchant(false);
        pf::Ref<KRXURLDocument> held = document;
        ++pendingRequests();
        document->loadWithReponseBlock([held] {
            _requestCompleted(*held);
            --pendingRequests();
        });
    }
    GXDisplayManager::sharedInstance()->resetEDIDList();
}

void HNTivorelServices::_requestCompleted(KRXURLDocument& document) {
    int32_t status = document.statusCode();
    std::string request = document.metadataForKey(kLoggedRequestKey).stringValue();
    if (status >= 200 && status < 300) return;
    if (status >= 400)
        _KRXLog(3, kEDIDLogComponent, "Request %@ failed with status code=%d", request, status);
    else
        _KRXLog(4, kEDIDLogComponent, "Request %@ returned with unusual status code=%d", request, status);
}

size_t HNTivorelServices::pendingEDIDRequests() { return pendingRequests().load(); }

void HNTivorelServices::resetForTesting() {
    pf::Ref<KRXBackgroundTask> task;
    std::vector<pf::Ref<pf::Object>> observers;
    {
        std::lock_guard lock(state().lock);
        task = std::move(state().periodicTask);
        observers = std::move(state().observers);
        state().observers.clear();
        state().setUp = false;
        state().observingLogRequests = false;
        state().prediction = nullptr;
        state().backgroundStateRegistration = nullptr;
        state().lastEDIDSubmission = 0;
    }
    if (task) KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(task.get());
    for (auto& token : observers) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    pf::MemoryPressureMonitor::shared()->stop();
}
