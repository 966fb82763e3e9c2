#include "system/softwareupdate/KRXSWUDiagnosticMonitor.h"

#include "merchants/KRXURLDocument.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <set>

namespace {

constexpr const char* kLastAttemptUUIDKey = "SWU.lastAttemptUUID";
constexpr const char* kTargetOSBuildKey = "SWU.targetOSBuild";
constexpr const char* kMonitoringURLOverrideKey = "SWU.updateMonitoringURL.override";
constexpr const char* kLastUpdatedFromOSBuildKey = "LastUpdatedFromOSBuild";
constexpr const char* kLastRestoreFileName = "KRXLastRestoreID";
constexpr const char* kBagKeyPath = "metrics.KRX.metricsUrl";
// The first wait before a stage the service refused is sent again; it doubles each time, and a
// stage whose wait would pass the last one is given up, so a stage goes out five times at most.
constexpr int kFirstRetryDelay = 120;
constexpr int kLastRetryDelay = 960;
// The file holds two short strings.
constexpr size_t kLastRestoreFileCap = 64 * 1024;

pf::Ref<KRXSWUDiagnosticMonitor>& sharedSlot() {
    static pf::Ref<KRXSWUDiagnosticMonitor>& slot = pf::neverDestroyed<KRXSWUDiagnosticMonitor>();
    return slot;
}

pf::Ref<KRXPreferences> dorvane() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }

void synchronize() {
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::synchronizeAllDomains(&error))
        KRXSWUErrorLog("MON: Failed to save the preferences: %@", error ? error->localizedDescription() : "");
}

std::string storedString(const char* key) { return dorvane()->stringForKey(key).value_or(""); }

// Scheme, host and path: a query may carry what the log must not.
std::string loggable(const pf::URL& url) {
    if (!url) return "";
    std::string text = url.scheme() + "://" + url.host();
    if (url.port() >= 0) text += ":" + std::to_string(url.port());
    return text + url.percentEncodedPath();
}

// The engine's slot and the erase step's: each call goes to the instance.
class SharedMonitor final : public KRXSWUDiagnosticMonitorInterface {
public:
    void noteStage(const std::string& stage) override { KRXSWUDiagnosticMonitor::noteStage(stage); }
    void prepareForUpdateToOSBuild(const std::string& build, bool forRestore, bool triggeredManually) override {
        KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild(build, forRestore, triggeredManually);
    }
    std::string lastRestoreFilePath() override { return KRXSWUDiagnosticMonitor::lastRestoreFilePath(); }
};

}  // namespace

// MARK: Making

void KRXSWUDiagnosticMonitor::installShared() {
    static auto* shared = new SharedMonitor;  // lives until exit, as the slot does not own it
    KRXSWUDiagnosticMonitorInterface::setShared(shared);
}

pf::Ref<KRXSWUDiagnosticMonitor> KRXSWUDiagnosticMonitor::_instance() {
    if (!sharedSlot()) sharedSlot() = pf::make<KRXSWUDiagnosticMonitor>();
    return sharedSlot();
}

void KRXSWUDiagnosticMonitor::resetForTesting() { sharedSlot() = nullptr; }

KRXSWUDiagnosticMonitor::KRXSWUDiagnosticMonitor()
    : _isInternalBuild(KRXSettingsFacade::sharedInstance()->runningAnInternalBuild()),
      _fromOSBuild(KRXVersionInfo::currentOSBuildVersion()) {
    _readLastRestoreFile();
}

std::string KRXSWUDiagnosticMonitor::lastRestoreFilePath() {
    return pf::childPath(cachePath(), kLastRestoreFileName);
}

// A restore erased the preferences: the file it left names the attempt it belonged to.
void KRXSWUDiagnosticMonitor::_readLastRestoreFile() {
    std::string path = lastRestoreFilePath();
    bool isDirectory = false;
    if (path.empty() || !pf::fileExists(path, &isDirectory) || isDirectory) return;
    // Only the string entries found count; a file that is not a property list adds nothing.
    pf::Value data;
    if (auto bytes = pf::readRegularFileNoFollow(path, kLastRestoreFileCap)) data = pf::propertyListWithData(*bytes);
    if (!data.isDictionary()) data = pf::Value::dictionary();
    KRXSWULog(false, "MON: Found last restore with data %@", data);
    auto prefs = dorvane();
    if (data[kLastAttemptUUIDKey].isString()) {
        prefs->setObjectForKey(data[kLastAttemptUUIDKey], kLastAttemptUUIDKey);
        _isRestore = true;
    }
    if (data[kTargetOSBuildKey].isString()) prefs->setObjectForKey(data[kTargetOSBuildKey], kTargetOSBuildKey);
    pf::Ref<pf::Error> error;
    if (!pf::removeItem(path, &error))
        KRXSWUErrorLog("MON: Failed to remove the last restore file: %@", error ? error->localizedDescription() : "");
}

// MARK: Stages

bool KRXSWUDiagnosticMonitor::_isCancelStage(const std::string& stage) {
    static const std::set<std::string> stages{"assetDownloadCanceledByUser", "extractCanceledBySlowUpdate",
                                              "applyCanceledBySlowUpdate"};
    return stages.count(stage) > 0;
}

bool KRXSWUDiagnosticMonitor::_isFailedStage(const std::string& stage) {
    static const std::set<std::string> stages{"assetDownloadNotStartedNoSpace", "assetDownloadFailed",
                                              "brainDownloadFailed",            "brainDownloadFailedNoSpace",
                                              "extractFailed",                  "extractFailedNoSpace",
                                              "applyFailed",                    "applyFailedNoSpace"};
    return stages.count(stage) > 0;
}

bool KRXSWUDiagnosticMonitor::_isFinalStage(const std::string& stage) {
    static const std::set<std::string> stages{"updateSucceeded", "updateFailed", "updateCanceledByUser",
                                              "updateCanceledForRedownload"};
    return stages.count(stage) > 0;
}

void KRXSWUDiagnosticMonitor::prepareForUpdateToOSBuild(const std::string& build, bool forRestore,
                                                        bool triggeredManually) {
    _instance()->_processNewUpdateAttemptToOSBuild(build, forRestore, triggeredManually);
}

void KRXSWUDiagnosticMonitor::noteStage(const std::string& stage) { _instance()->_noteStage(stage); }

void KRXSWUDiagnosticMonitor::_processNewUpdateAttemptToOSBuild(const std::string& build, bool forRestore,
                                                                bool triggeredManually) {
    if (auto stored = dorvane()->stringForKey(kLastAttemptUUIDKey); stored && !stored->empty()) {
        KRXSWULog(false,
                  "MON: Previous update attempt still present when starting new attempt - noting app restart for UUID %@",
                  *stored);
        _processAppRestart();
    }
    // The old attempt's outcome may have moved the starting build to the one it came from.
    _fromOSBuild = KRXVersionInfo::currentOSBuildVersion();
    _toOSBuild = build;
    _isRestore = forRestore;
    _triggeredManually = triggeredManually;
    _uuid = pf::UUID::random().UUIDString();
    auto prefs = dorvane();
    prefs->setObjectForKey(_uuid, kLastAttemptUUIDKey);
    prefs->setObjectForKey(_toOSBuild, kTargetOSBuildKey);
    synchronize();
    bool queueing = _baseURLFound().empty();
    KRXSWULog(false, "MON: Started monitoring update from %@ to %@ %@ with UUID %@ (queueing:%@).",
              KRXVersionInfo::currentOSBuildVersion(), _toOSBuild, _isInternalBuild ? "Internal" : "Customer", _uuid,
              queueing ? "YES" : "NO");
}

const std::string& KRXSWUDiagnosticMonitor::_baseURLFound() {
    if (!_baseURL.empty()) return _baseURL;
    std::string found;
    pf::Value bagValue = KRXStoreURLBag::sharedInstance()->valueForKeyPath(kBagKeyPath);
    if (bagValue.isString() && !bagValue.stringValue().empty())
        found = pf::format("%@/%@/%@", bagValue.stringValue(), "2", "krx_ota_update");
    else
        KRXSWUErrorLog("MON: Store bag missing update monitoring URL.");
    std::string override = storedString(kMonitoringURLOverrideKey);
    if (!override.empty()) {
        pf::URL url = pf::URL::URLWithString(override);
        // Beacons are web requests: an address of another kind could never be sent.
        if (url && url.isHTTPFamilyURL()) {
            KRXSWULog(false, "MON: Using override URL %@ (instead of %@ from bag).", loggable(url),
                      loggable(pf::URL::URLWithString(found)));
            found = override;
        }
    }
    if (!found.empty()) {
        KRXSWULog(false, "MON: Vendor bag update monitoring URL: %@.", loggable(pf::URL::URLWithString(found)));
        _baseURL = found;
    }
    return _baseURL;
}

pf::Value KRXSWUDiagnosticMonitor::_parametersForStage(const std::string& stage) const {
    std::string hardware = KRXDevice::productType();
    std::string trigger = _triggeredManually ? "manual"
                          : KRXSettingsFacade::sharedInstance()->automaticallyApplySoftwareUpdates() ? "autoapply"
                                                                                                     : "background";
    return pf::Value::dictionary({
        {"stage", stage},
        {"fromOS", _fromOSBuild.empty() ? std::string("unknownFromOSBuild") : _fromOSBuild},
        {"toOS", _toOSBuild.empty() ? std::string("unknownToOSBuild") : _toOSBuild},
        {"type", _isInternalBuild ? "internal" : "customer"},
        {"isRestore", _isRestore ? "yes" : "no"},
        {"clientId", _uuid.empty() ? std::string("unknownClientId") : _uuid},
        {"hwModel", hardware.empty() ? std::string("unknownHW") : hardware},
        {"trigger", trigger},
    });
}

void KRXSWUDiagnosticMonitor::_noteStage(const std::string& stage) {
    if (stage == "applicationRestarted") {
        _processAppRestart();
        return;
    }
    if (_isRestore && stage == "applySucceeded") {
        // The restore erases the preferences; this file lets the next start find the attempt.
        pf::Value data = pf::Value::dictionary({{kTargetOSBuildKey, _toOSBuild}, {kLastAttemptUUIDKey, _uuid}});
        pf::Ref<pf::Error> error;
        std::string path = lastRestoreFilePath();
        if (!pf::createDirectory(cachePath(), true, &error, 0700) ||
            !pf::writePropertyListToFile(data, path, pf::PropertyListFormat::XML, &error, 0600))
            KRXSWUErrorLog("MON: Failed to write the last restore file: %@", error ? error->localizedDescription() : "");
        synchronize();
    }
    pf::Value parameters = _parametersForStage(stage);
    if (_baseURLFound().empty()) {
        KRXSWUErrorLog("MON: No monitor URL - skipping stage %@).", stage);
        return;
    }
    _issueRequestForStage(stage, _uuid, parameters, kFirstRetryDelay);
}

void KRXSWUDiagnosticMonitor::_issueRequestForStage(const std::string& stage, const std::string& attempt,
                                                    const pf::Value& parameters, int retryDelay) {
    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(_baseURL));
    properties->setHTTPMethod("GET");
    properties->setRequestParameters(parameters);
    auto document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, nullptr);
    if (!document) return;
    document->setBehaviors({});
    document->setDecoratedByMerchant(false);
    document->setShouldCompleteOnMainThread(true);
    pf::Weak<KRXSWUDiagnosticMonitor> weak(this);
    pf::Ref<KRXURLDocument> held = document;
    document->loadWithReponseBlock([weak, held, stage, attempt, parameters, retryDelay] {
        auto self = weak.strongRef();
        if (!self) return;
        int status = held->statusCode();
        pf::Ref<pf::Error> error = held->error();
        // Only the error's domain and code: its description may hold the URL with its query.
        std::string errorText =
            error ? pf::format("%@ %lld", error->domain(), static_cast<long long>(error->code())) : "(null)";
        KRXSWULog(false, "MON: Monitored stage %@ for %@ retryDelay: %ds result: %d [%@]", stage, attempt, retryDelay,
                  status, errorText);
        if (status == 404 || (status >= 500 && status <= 599)) {
            if (retryDelay > kLastRetryDelay) {
                KRXSWUErrorLog("MON: Failed to note stage %@ for UUID %@ result: %d [%@].", stage, attempt, status,
                               errorText);
                return;
            }
            KRXSWULog(false, "MON: Scheduling re-monitor of stage %@ for %@ in %ds", stage, attempt, retryDelay * 2);
            pf::RunLoop::main()->performAfterDelay(retryDelay, [weak, stage, attempt, parameters, retryDelay] {
                if (auto again = weak.strongRef()) again->_issueRequestForStage(stage, attempt, parameters, retryDelay * 2);
            });
            return;
        }
        self->_stageCompleted(stage, attempt);
    });
}

void KRXSWUDiagnosticMonitor::_stageCompleted(const std::string& stage, const std::string& attempt) {
    // A late answer of an earlier attempt must neither add to nor end the current one.
    if (attempt != _uuid) return;
    if (_isCancelStage(stage))
        _noteStage("updateCanceledByUser");
    else if (_isFailedStage(stage))
        _noteStage("updateFailed");
    else if (_isFinalStage(stage))
        _processUpdateAttemptCompleted();
}

void KRXSWUDiagnosticMonitor::_processUpdateAttemptCompleted() {
    KRXSWULog(false, "MON: Terminated monitoring for UUID %@", _uuid);
    auto prefs = dorvane();
    prefs->setObjectForKey(pf::Value(), kLastAttemptUUIDKey);
    prefs->setObjectForKey(pf::Value(), kTargetOSBuildKey);
    synchronize();
    std::string path = lastRestoreFilePath();
    if (pf::fileExists(path)) (void)pf::removeItem(path);  // gone already is as good
    _toOSBuild.clear();
    _isRestore = false;
    _triggeredManually = false;
    _uuid.clear();
}

void KRXSWUDiagnosticMonitor::_processAppRestart() {
    std::string stored = storedString(kLastAttemptUUIDKey);
    if (stored.empty()) {
        KRXSWULog(false, "MON: No lastAttemptUUID, ignoring app restart.");
        return;
    }
    KRXSWULog(false, "MON: Found lastAttemptUUID %@, checking for update result.", stored);
    if (!_uuid.empty() && _uuid != stored)
        KRXSWUErrorLog("MON: Clearing unexpected UUID during app restart processing (replacing %@ with %@).", _uuid,
                       stored);
    _uuid = stored;
    _toOSBuild = storedString(kTargetOSBuildKey);
    std::string running = KRXVersionInfo::currentOSBuildVersion();
    if (!_toOSBuild.empty() && _toOSBuild == running) {
        _fromOSBuild = storedString(kLastUpdatedFromOSBuildKey);
        KRXSWULog(false, "MON: targetOSBuild %@ matches current OS build - update succeeded.", _toOSBuild);
        _noteStage("updateSucceeded");
    } else {
        _fromOSBuild = running;
        KRXSWULog(false, "MON: targetOSBuild %@ did not match current OS build %@ - update failed.", _toOSBuild,
                  running);
        _noteStage("updateFailed");
    }
}
