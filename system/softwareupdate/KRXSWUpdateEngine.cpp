/*
 * Runs a software update from check to restart as a state machine: find an asset, download it,
 * load the brain, verify and unpack, prepare, apply, reboot. A transition's effect starts work,
 * usually scheduled on the main thread, and that work or a framework callback posts the event
 * leading on. Decisions such as confirming, cancelling or restarting a slow update enter through
 * processEvent; results leave as notifications. The steps share the held asset, three marks saying
 * how the attempt began, the brain loader and the slow-update timer. The download pauses before
 * unpacking, so applying can begin later.
 */
#include "system/softwareupdate/KRXSWUpdateEngine.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASAssetQuery.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/services/SystemApplicationService.h"
#include "platform/softwareupdate/QXUConstants.h"
#include "platform/softwareupdate/QXUUpdate.h"
#include "platform/softwareupdate/QXUUpdateBrainAssetLoader.h"
#include "radio/service/PFDeviceInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUAssetSelection.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <cmath>
#include <filesystem>
#include <future>

namespace {

// The limit itself counts as large: a download size of exactly 209715200 bytes sets the mark that
// result notifications carry, and a missing size does not.
constexpr uint64_t kLargeUpdateBytes = 209715200;  // 200 MiB
constexpr uint64_t kApplyPadding = 1073741824;      // 1 GiB
constexpr uint64_t kSmallestHalvedPadding = 262144000;
constexpr int kProgressLogLimit = 1000;
constexpr double kRestartDelay = 2;
constexpr double kRestartWait = 30;
constexpr double kForcedRestartApplyWait = 60;

// The counts are not set back between attempts, so the log limit covers the life of the process:
// 999 progress lines, a notice for the thousandth, then silence.
std::atomic<int> verifyLogCount{0};
std::atomic<int> applyLogCount{0};

pf::Ref<KRXPreferences> prefs() { return sharedDorvanePreferences(); }

// A missing asset gives empty text, so callers can log and compare without testing for it first.
std::string attribute(const pf::Ref<ASAsset>& asset, const char* key) {
    return asset ? asset->attributes()[key].stringValue() : std::string();
}

std::string errorText(const pf::Ref<pf::Error>& error) { return error ? error->description() : "(null)"; }

// An error code has meaning just within its domain, so both are compared. The progress handlers
// use this to pass over reports that a cancel brought about.
bool isCancelledAssetError(const pf::Ref<pf::Error>& error) {
    return error && error->domain() == ASErrorDomain && error->code() == kASErrorCancelled;
}

// Booleans are ruled out explicitly, so that true cannot read as a progress of 1, which would show
// as 100 percent.
std::optional<double> number(const pf::Value& value) {
    if (!value.isNumber() || value.isBool()) return std::nullopt;
    return value.doubleValue();
}

void restartBox() { pf::SystemApplicationService::shutDown(true); }

}  // namespace

// Log texts for one phase of assetSpaceIsAvailable. check, requesting and recheck are format
// strings, and their placeholders must keep the order of the arguments passed there: OK flag,
// required, unused and error for the checks, required and unused for the request.
struct KRXSWUpdateEngine::SpaceCheckTexts {
    const char* check;
    const char* requesting;
    const char* recheck;
    const char* insufficient;
    const char* conflicting;
};

namespace {

const KRXSWUpdateEngine::SpaceCheckTexts kDownloadSpaceTexts{
    "Asset download space check: OK:%d required:%llu unused:%llu error:%@",
    "Unexpected lack of space for asset download. Requesting %llu - %llu bytes...",
    "Asset download space recheck: OK:%d required:%llu unused:%llu error:%@", "Insufficient asset download space.",
    "Conflicting asset download space data."};
const KRXSWUpdateEngine::SpaceCheckTexts kVerifySpaceTexts{
    "Asset verify/unarchive space check: OK:%d required:%llu unused:%llu error:%@",
    "Insufficient asset verify/unarchive space. Requesting %llu - %llu bytes...",
    "Asset verify/unarchive space recheck: OK:%d required:%llu unused:%llu error:%@",
    "Insufficient asset verify/unarchive space.", "Conflicting asset verify space data."};

}  // namespace

// The effect runs before the handler returns the next state, so stateName still gives the old
// state inside it. Work the effect schedules with later sees the new one.
struct KRXSWUpdateEngine::Transition {
    const char* state;  // null in the default table
    const char* event;
    void (*effect)(KRXSWUpdateEngine&);
    const char* next;  // null: the state stays
};

// What each state does with each event. "later" work is scheduled on the main thread, so that it
// runs after the handler has returned and can post the next event.
const KRXSWUpdateEngine::Transition* KRXSWUpdateEngine::stateTransitions(size_t* count) {
    using E = KRXSWUpdateEngine;
    // Cleanups may be called directly from an effect because their cancel-ok or cancel-fail
    // arrives later, from _assetCleanupHandler. A manual check that meets a running automatic one
    // starts no second query: dropping the mark is enough to have the result judged and reported
    // as manual. The reboot state has no row of its own, so the engine stays there until the box
    // restarts.
    static const Transition table[] = {
        {"init", "init", [](E& e) { e.later(&E::_purgePreviousAssets); }, "purge"},
        {"purge", "purge-ok", nullptr, "idle"},
        {"purge", "purge-fail", [](E&) { KRXSWUErrorLog("Failed to clear prior assets."); }, "idle"},
        {"idle", "auto-check-fired", [](E& e) { e.setMarks(true, false, false), e.later(&E::beginCheck); }, "autocheck"},
        {"idle", "manual-check-fired", [](E& e) { e.setMarks(false, false, false), e.later(&E::beginCheck); }, "manual-check"},
        {"idle", "restore-request", [](E& e) { e.setMarks(false, true, false), e.later(&E::beginCheck); }, "manual-check"},
        {"autocheck", "no-updates", nullptr, "idle"},
        {"autocheck", "yes-updates-bad-time", nullptr, "idle"},
        {"autocheck", "manual-check-fired", [](E& e) { e._processStartedWithAutoCheck = false; }, "manual-check"},
        {"autocheck", "yes-updates-good-time", [](E& e) { e.later(&E::beginDownload); }, "clear-asset-download-space"},
        {"autocheck", "check-error", nullptr, "idle"},
        {"manual-check", "no-updates", nullptr, "idle"},
        {"manual-check", "yes-updates-bad-time", [](E& e) { e._cancelUpdatePreDownload(); }, "idle"},
        {"manual-check", "yes-updates-good-time", nullptr, "download-confirm"},
        {"manual-check", "check-error", nullptr, "idle"},
        {"download-confirm", "cancel-update", [](E& e) { e._cancelUpdatePreDownload(); }, "idle"},
        {"download-confirm", "confirm-download", [](E& e) { e.later(&E::beginDownload); }, "clear-asset-download-space"},
        {"clear-asset-download-space", "no-space",
         [](E& e) { e.noteStage("assetDownloadNotStartedNoSpace"), e._cancelUpdatePreDownload(); }, "idle"},
        {"clear-asset-download-space", "yes-space",
         [](E& e) {
             // The state is already download when this runs. That matters because download-ok and
             // download-error from the asset's progress are handled in that state.
             e.later(+[](E& self) { self.noteStage("assetDownloadStarted"), self._downloadAsset(); });
         },
         "download"},
        {"download", "cancel-update",
         [](E& e) { e.noteStage("assetDownloadCanceledByUser"), e._cancelUpdateDuringDownload(); }, "cancel"},
        {"download", "download-error", [](E& e) { e.noteStage("assetDownloadFailed"), e._cancelUpdatePreDownload(); }, "idle"},
        {"download", "download-ok", [](E& e) { e.noteStage("assetDownloadSucceeded"); }, "apply-confirm"},
        {"download", "verify-ok",
         [](E& e) {
             // An unpacked asset is expected in verify-extract. Here it means that the download
             // did not stop at the pause spaceCheckOptions asks for, so the attempt is given up
             // and the asset cleaned up.
             KRXSWUErrorLog("Asset unexpectedly local during download.");
             e.noteStage("assetDownloadFailed"), e._cancelUpdateDuringDownload();
         },
         "cancel"},
        {"apply-confirm", "cancel-update", [](E& e) { e.noteStage("updateCanceledByUser"), e._cancelUpdateDuringDownload(); }, "cancel"},
        {"apply-confirm", "start-apply", [](E& e) { e.later(&E::beginApply); }, "clear-brain-download-space"},
        {"apply-confirm", "start-apply-confirmed", [](E& e) { e.later(&E::_recheckForNewerUpdate); }, "apply-recheck"},
        {"apply-recheck", "apply-redownload",
         [](E& e) {
             // The cleanup's cancel-ok leads from apply-recheck-cleanup into a fresh check,
             // whereas the same event leads from the cancel state to idle. That is why the
             // redownload has a cleanup state of its own.
             e.later(+[](E& self) {
                 self.post(KRXSWUpdateRedownloadStarted);
                 self.noteStage("updateCanceledForRedownload");
                 self._cancelUpdateDuringApply();
             });
         },
         "apply-recheck-cleanup"},
        {"apply-recheck", "apply-proceed", [](E& e) { e.later(&E::beginApply); }, "clear-brain-download-space"},
        {"apply-recheck-cleanup", "cancel-ok",
         [](E& e) { e.later(+[](E& self) { self.setMarks(true, false, true), self._performCheck(); }); }, "autocheck"},
        {"apply-recheck-cleanup", "cancel-fail",
         [](E& e) {
             KRXSWUErrorLog("Cancel failed during recheck. Cannot proceed.");
             e.noteStage("assetDownloadFailed");
             // The info has to be built within this handler: _assetCleanupHandler clears the marks
             // right after it has posted cancel-fail.
             pf::Value info = e._resultUserInfoWithError(error(KRXSWUErrorRecheckCancelFailed));
             info.setObjectForKey(false, KRXSWUSucceededKey);
             e.post(KRXSWUDownloadFinished, info);
         },
         "idle"},
        {"clear-brain-download-space", "no-space",
         [](E& e) { e._cancelUpdateDuringApply(), e.noteStage("brainDownloadFailedNoSpace"); }, "cancel"},
        {"clear-brain-download-space", "yes-space", [](E& e) { e.later(&E::_downloadBrain); }, "download-brain"},
        {"download-brain", "download-ok",
         [](E& e) {
             // Space is checked again at this point because the brain has been loaded since the
             // download's own check.
             e.later(+[](E& self) { self.noteStage("brainDownloadSucceeded"), self._clearVerifyAndUnarchiveSpace(); });
         },
         "clear-verify-space"},
        {"download-brain", "download-error", [](E& e) { e.noteStage("brainDownloadFailed"), e._cancelUpdateDuringApply(); }, "cancel"},
        {"clear-verify-space", "no-space", [](E& e) { e.noteStage("extractFailedNoSpace"), e._cancelUpdateDuringApply(); }, "cancel"},
        {"clear-verify-space", "yes-space",
         [](E& e) { e.later(+[](E& self) { self.noteStage("extractStarted"), self._verifyAndUnarchiveUpdate(); }); },
         "verify-extract"},
        {"verify-extract", "verify-fail", [](E& e) { e.noteStage("extractFailed"), e._cancelUpdatePreDownload(); }, "idle"},
        {"verify-extract", "verify-ok",
         [](E& e) {
             e.later(+[](E& self) {
                 // The apply stage counts as started from here, although the space for preparing
                 // and applying is still to be cleared.
                 self.noteStage("extractSucceeded"), self.noteStage("applyStarted");
                 self._clearPrepareAndApplySpace();
             });
         },
         "clear-prepare-space"},
        {"verify-extract", "timeout",
         [](E& e) {
             // The timeout event comes in through processEvent. The timer itself just posts the
             // KRXSWUpdateSlowUpdate notification and leaves the state alone.
             KRXSWULog(true, "User requested reboot from slow update during verify.");
             e.noteStage("extractCanceledBySlowUpdate"), e._cancelAndRebootDuringVerifyUnarchive();
         },
         "reboot"},
        {"clear-prepare-space", "no-space", [](E& e) { e.noteStage("applyFailedNoSpace"), e._cancelUpdateDuringApply(); }, "cancel"},
        {"clear-prepare-space", "yes-space", [](E& e) { e.later(&E::_prepareAndApplyUpdate); }, "apply"},
        {"clear-prepare-space", "timeout",
         [](E& e) {
             // The slow-update timer keeps running through this state, so a timeout is possible
             // before the apply thread exists. The asset is therefore handled as during
             // verification: purged if installed, cancelled otherwise.
             KRXSWULog(true, "User requested reboot from slow update during clear prepare space.");
             e.noteStage("applyCanceledBySlowUpdate"), e._cancelAndRebootDuringVerifyUnarchive();
         },
         "reboot"},
        {"apply", "apply-fail", [](E& e) { e.noteStage("applyFailed"), e._cancelUpdateDuringApply(); }, "cancel"},
        {"apply", "apply-ok", [](E& e) { e.noteStage("applySucceeded"); }, "reboot"},
        {"apply", "timeout",
         [](E& e) {
             // The asset is left alone in this case, as the apply thread may still be working with
             // it; the thread is asked to stop instead.
             KRXSWULog(true, "User requested reboot from slow update during apply.");
             e.noteStage("applyCanceledBySlowUpdate"), e._cancelAndRebootDuringApply();
         },
         "reboot"},
        {"cancel", "cancel-ok", nullptr, "idle"},
        {"cancel", "manual-check-fired",
         [](E& e) { e.later(+[](E& self) { self.refuseCheck(false, "Ignoring manual check during cancel."); }); }, "cancel"},
        {"cancel", "cancel-fail",
         [](E& e) {
             // The purge queries the local assets afresh and does not need the held asset, which
             // _assetCleanupHandler releases right after this event. Both results of the purge
             // lead to idle, so a failed cleanup does not block later checks.
             KRXSWUErrorLog("Cancel failed. Attempting to clear assets.");
             e.later(&E::_purgePreviousAssets);
         },
         "purge"},
    };
    *count = std::size(table);
    return table;
}

// What any state without a handler of its own does with these events; the state stays.
const KRXSWUpdateEngine::Transition* KRXSWUpdateEngine::defaultTransitions(size_t* count) {
    using E = KRXSWUpdateEngine;
    // These rows serve busy states such as download or apply. A refused check is still answered
    // with notifications, while a restore or cancel request is just logged; cancel-update during
    // apply, for example, has no further effect.
    static const Transition table[] = {
        {nullptr, "auto-check-fired",
         [](E& e) { e.later(+[](E& self) { self.refuseCheck(true, "Ignoring auto check during state %@."); }); },
         nullptr},
        {nullptr, "manual-check-fired",
         [](E& e) { e.later(+[](E& self) { self.refuseCheck(false, "Ignoring manual check during state %@."); }); }, nullptr},
        {nullptr, "restore-request", [](E& e) { KRXSWULog(false, "Ignoring restore during state %@.", e.stateName()); }, nullptr},
        {nullptr, "cancel-update", [](E& e) { KRXSWULog(false, "Ignoring cancel during state %@.", e.stateName()); }, nullptr},
    };
    *count = std::size(table);
    return table;
}

KRXSWUpdateEngine::KRXSWUpdateEngine() : _applyDone(std::make_unique<pf::ClockCondition>()) {
    _stateMachine = pf::make<GXStateMachine>("swupdate", std::string("init"), true);
    registerHandlers();
    // Events posted from inside a handler are ignored, so an effect that leads to an immediate
    // event has to go through later or postEventLater.
    _stateMachine->setIgnoreRecursiveEvents(true);

    // Without a model there is no query. The engine still runs, and a check then ends with
    // KRXSWUErrorNoModel.
    std::string model = KRXDevice::productType();
    if (!model.empty()) {
        _query = pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate);
        _query->setPredicate(ASAssetPredicate{model, "SupportedDevices"});
        KRXSWUDebugLog("Asset query for model:%@ predicate:%@", model,
                       "(\"" + model + "\" in SupportedDevices)");
    } else {
        KRXSWUErrorLog("Failed to get model ID, no updates will be offered.");
    }

    // The restart stage is noted once the store bag is valid, either now or when its load
    // notification arrives. The observer holds the engine weakly, so waiting for the bag does not
    // keep it alive.
    if (KRXStoreURLBag::sharedInstance()->isValid()) {
        KRXSWUDebugLog("Store bag valid - noting app restarted update stage");
        noteStage("applicationRestarted");
    } else {
        KRXSWUDebugLog("Store bag not valid - listening for store bag load notification.");
        pf::Weak<KRXSWUpdateEngine> weak(this);
        _bagObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXURLBagDidLoadNotification, nullptr, nullptr, [weak](pf::Notification*) {
                if (auto engine = weak.strongRef()) engine->_storeURLBagLoaded();
            });
    }
    // Sent from a later block, so the constructor has finished before the purge that init leads to
    // begins.
    postEventLater("init");
}

KRXSWUpdateEngine::~KRXSWUpdateEngine() {
    if (_bagObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_bagObserver.get());
    if (_query) _query->stopQuery();
    if (_slowUpdateTimer) _slowUpdateTimer->invalidate();
    _stateMachine->deregisterHandlers();
}

void KRXSWUpdateEngine::registerHandlers() {
    pf::Weak<KRXSWUpdateEngine> weak(this);
    // The handler keeps a reference to its table row, so both tables must stay static. If the
    // engine is gone, the effect is skipped and the state still moves.
    auto handlerFor = [weak](const Transition& transition) {
        return [weak, &transition](GXStateMachine& machine, const std::string&, const pf::Value&,
                                   const pf::Value&) -> std::optional<std::string> {
            auto engine = weak.strongRef();
            if (engine && transition.effect) transition.effect(*engine);
            if (!transition.next) return machine.currentState();
            return std::string(transition.next);
        };
    };
    size_t count = 0;
    const Transition* table = stateTransitions(&count);
    for (size_t i = 0; i < count; ++i)
        _stateMachine->registerHandlerForEventOnStateWithBlock(table[i].event, table[i].state, handlerFor(table[i]));
    table = defaultTransitions(&count);
    for (size_t i = 0; i < count; ++i)
        _stateMachine->registerDefaultHandlerForEventWithBlock(table[i].event, handlerFor(table[i]));
}

// Interface.

void KRXSWUpdateEngine::processEvent(const std::string& event) { _stateMachine->postEvent(event); }

// The path is read later on the apply thread, hence the lock. If it stays unset, the update is
// applied without a background image.
void KRXSWUpdateEngine::setStep2ImagePath(const std::string& path) {
    {
        std::lock_guard lock(_mutex);
        _step2ImagePath = path;
    }
    KRXSWUDebugLog("step2 path: %@", path);
}

std::optional<std::string> KRXSWUpdateEngine::currentState() const { return _stateMachine->currentState(); }

std::string KRXSWUpdateEngine::stateName() const { return currentState().value_or(""); }

// A restore request is covered too, since it runs in the manual-check state. The fresh check after
// a recheck cleanup runs as autocheck.
bool KRXSWUpdateEngine::isChecking() const {
    std::string state = stateName();
    return state == "autocheck" || state == "manual-check";
}

// Clearing space counts as downloading, because KRXSWUDownloadStarted is posted during that step.
bool KRXSWUpdateEngine::isDownloading() const {
    std::string state = stateName();
    return state == "download" || state == "clear-asset-download-space";
}

// Being queued is a state of the asset and not of the engine, so both are asked. The local
// reference keeps the asset alive between the test and the call.
bool KRXSWUpdateEngine::isDownloadQueued() const {
    pf::Ref<ASAsset> held = asset();
    return stateName() == "download" && held && held->state() == kASAssetStateQueued;
}

pf::Ref<ASAsset> KRXSWUpdateEngine::asset() const {
    std::lock_guard lock(_mutex);
    return _asset;
}

// The same options serve the space checks and the download, so the space asked about is that of
// the download that follows. Pausing before unarchiving splits the attempt in two: the pause
// report ends the download, and _verifyAndUnarchiveUpdate resumes it later.
pf::Value KRXSWUpdateEngine::spaceCheckOptions() {
    return pf::Value::dictionary(
        {{ASDownloadOptionPauseBeforeUnarchiving, true}, {ASDownloadOptionUseStreamingZip, false}});
}

std::string KRXSWUpdateEngine::oldUpdatesFolderPath() { return pf::boxPath("/var/mobile/Updates"); }

pf::Value KRXSWUpdateEngine::doNotPatchList() {
    pf::Value list = pf::Value::array({"/System/Library/Caches/com.zelto.kernelcaches/kernelcache",
                                       "/private/etc/fstab", "/private/etc/hosts", "/private/etc/hosts.bak",
                                       "/.fseventsd/", "/.fseventsd/fseventsd-uuid"});
    // This return comes before the developer preference is read, so setting that preference on
    // another build changes nothing.
    if (!KRXDevice::runningAnInternalBuild()) return list;
    list.append("/System/Library/LaunchDaemons/com.dropbear.sshd.plist");
    // A customer's box always takes the whole update: only a maker-internal build lets a
    // developer keep the own builds of the shell and its frameworks in place.
    if (prefs()->boolForKeyDefaultValue("_KRX_SWU_Developer", false)) {
        for (const char* path :
             {"/Library/Application Support/Dorvane", "/System/Library/LaunchDaemons/com.zelto.dorvane.plist",
              "/System/Library/PrivateFrameworks/BoxServices.framework",
              "/System/Library/PrivateFrameworks/BoxServices.framework.dSYM",
              "/System/Library/PrivateFrameworks/MarkupTemplateKit.framework",
              "/System/Library/PrivateFrameworks/MarkupTemplateKit.framework.dSYM", "/Applications/Vimmera.app",
              "/Applications/Vimmera.app.dSYM", "/Developer/Library/Lockdown/ServiceAgents/com.zelto.debugserver.plist",
              "/Developer/usr/bin/debugserver"})
            list.append(path);
    }
    return list;
}

// Plumbing.

void KRXSWUpdateEngine::later(void (KRXSWUpdateEngine::*operation)()) {
    // The strong reference keeps the engine alive until the scheduled block has run.
    pf::Ref<KRXSWUpdateEngine> self(this);
    KRXPerformBlockOnMainThread([self, operation] { ((*self).*operation)(); });
}

void KRXSWUpdateEngine::later(void (*work)(KRXSWUpdateEngine&)) {
    pf::Ref<KRXSWUpdateEngine> self(this);
    KRXPerformBlockOnMainThread([self, work] { work(*self); });
}

void KRXSWUpdateEngine::postEvent(const char* event, pf::Value userInfo) {
    _stateMachine->postEventWithContextUserInfo(event, pf::Value(), std::move(userInfo));
}

void KRXSWUpdateEngine::postEventLater(const char* event, pf::Value userInfo) {
    pf::Ref<KRXSWUpdateEngine> self(this);
    // Copied because the block may run after the caller's text is gone.
    std::string name = event;
    KRXPerformBlockOnMainThread([self, name, userInfo] { self->postEvent(name.c_str(), userInfo); });
}

void KRXSWUpdateEngine::post(const char* name, pf::Value userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(userInfo));
}

void KRXSWUpdateEngine::postOnMain(const char* name, pf::Value userInfo) {
    std::string copy = name;
    KRXPerformBlockOnMainThread([copy, userInfo] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(copy, nullptr, userInfo);
    });
}

void KRXSWUpdateEngine::noteStage(const char* stage) {
    if (auto* monitor = KRXSWUDiagnosticMonitorInterface::shared()) monitor->noteStage(stage);
}

// The marks are set before a check starts and stay until the attempt is cleared, because the
// result notifications and the choice of a good time depend on them.
void KRXSWUpdateEngine::setMarks(bool autoCheck, bool restore, bool redownload) {
    _processStartedWithAutoCheck = autoCheck;
    _processStartedForRestore = restore;
    _processStartedForRedownload = redownload;
}

// The held asset, the brain loader and the size mark are not reset here. _cancelUpdatePreDownload
// and _assetCleanupHandler do that themselves after calling this.
void KRXSWUpdateEngine::clearAttempt() {
    setMarks(false, false, false);
    _cancelQXUOperation = false;
    std::lock_guard lock(_mutex);
    _downloadStartTime.reset();
}

// Callers add whether the step succeeded or an update is available. A null error leaves the error
// key out, so the key's presence tells a failure.
pf::Value KRXSWUpdateEngine::_resultUserInfoWithError(const pf::Ref<pf::Error>& error) const {
    pf::Value info = pf::Value::dictionary({{KRXSWUCheckAutoCheckKey, _processStartedWithAutoCheck},
                                            {KRXSWURestoringKey, _processStartedForRestore},
                                            {KRXSWULargeUpdateKey, _assetIsLarge},
                                            {KRXSWURedownloadingKey, _processStartedForRedownload}});
    if (error) info.setObjectForKey(error, KRXSWUFailedErrorKey);
    return info;
}

pf::Ref<pf::Error> KRXSWUpdateEngine::error(int64_t code) {
    return pf::Error::errorWithDomainCodeUserInfo(KRXSWUErrorDomain, code);
}

// The video cache frees what it can while it handles the request, on the main thread.
uint64_t KRXSWUpdateEngine::requestSpace(uint64_t bytes) {
    // Observers run inside the post, so the space has been freed when ask returns and the figure
    // read at the end is current. It may still be less than was wanted, and callers have to
    // compare again.
    auto ask = [bytes] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXSWUDiskSpaceRequest, nullptr, pf::Value::dictionary({{KRXSWUDiskSpaceKey, bytes}}));
    };
    // Scheduling a block and waiting for it on the main thread would stop the very thread that has
    // to run it, so the request is made directly there. Other threads wait, which also keeps the
    // locals captured by reference alive until the block is done.
    if (pf::Thread::isMainThread()) {
        ask();
    } else {
        std::promise<void> done;
        KRXPerformBlockOnMainThread([&] {
            ask();
            done.set_value();
        });
        done.get_future().wait();
    }
    return KRXDiskSpaceUtility::mediaFreeSpace();
}

void KRXSWUpdateEngine::_storeURLBagLoaded() {
    // Removed before the stage is noted, so a second load notification does not note the restart
    // again.
    stopObservingBag();
    KRXSWUDebugLog("Store bag loaded - noting app restarted update stage.");
    noteStage("applicationRestarted");
}

void KRXSWUpdateEngine::stopObservingBag() {
    if (!_bagObserver) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(_bagObserver.get());
    _bagObserver = nullptr;
}

void KRXSWUpdateEngine::refuseCheck(bool autoCheck, const char* logFormat) {
    // The notifications carry the kind of the refused request and not the marks of the attempt
    // under way, which stay untouched. Sending both a start and a finish means that a listener who
    // showed a check as running also sees it end.
    KRXSWULog(false, logFormat, stateName());
    pf::Value started = pf::Value::dictionary({{KRXSWUCheckAutoCheckKey, autoCheck}, {KRXSWURestoringKey, false}});
    post(KRXSWUCheckStarted, started);
    pf::Value finished = started;
    finished.setObjectForKey(error(KRXSWUErrorCheckRefused), KRXSWUFailedErrorKey);
    finished.setObjectForKey(false, KRXSWUAvailableKey);
    post(KRXSWUCheckFinished, finished);
}

// Old assets.

void KRXSWUpdateEngine::_purgePreviousAssets() {
    // Runs at start-up and again after a failed cleanup. Clearing the flag keeps an earlier stop
    // request from reaching a later apply.
    _cancelQXUOperation = false;
    std::string updates = oldUpdatesFolderPath();
    std::error_code ec;
    auto status = std::filesystem::symlink_status(updates, ec);
    if (!ec && std::filesystem::exists(status)) {
        // A link there is removed, never followed: the folder is the box user's, not the host's.
        if (!std::filesystem::is_directory(status))
            KRXSWUErrorLog("file found in place of folder at %@ - removing", updates);
        KRXSWULog(false, "Removing old update files...");
        std::filesystem::remove_all(updates, ec);
        // A leftover folder is logged but does not lead to purge-fail; that result depends on the
        // framework's assets alone.
        if (ec) KRXSWUErrorLog("Unable to remove old update files [%@]", ec.message());
    }
    auto purge = pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate);
    // Leftovers are by definition on the box, so the query is limited to local information.
    purge->setQueriesLocalAssetInformationOnly(true);
    KRXSWULog(false, "Starting prior asset purge...");
    pf::Ref<KRXSWUpdateEngine> self(this);
    purge->startQuery([self, purge](std::vector<pf::Ref<ASAsset>> assets, pf::Ref<pf::Error> queryError) {
        bool ok = true;
        if (queryError) {
            KRXSWUErrorLog("Query for purgeable assets failed: %@", queryError);
            ok = false;
        } else {
            for (const auto& asset : assets) {
                int64_t state = asset->state();
                if (state == kASAssetStateNotPresent) continue;
                // An asset that is neither absent nor installed counts as in flight. Once
                // cancelled it is done with; if the cancel fails, the purge below is tried on the
                // same asset.
                if (state != kASAssetStateInstalled) {
                    KRXSWULog(false, "Found in-flight asset - canceling %@", asset);
                    pf::Ref<pf::Error> cancelError;
                    if (asset->cancelDownloadAndReturnError(&cancelError)) {
                        KRXSWULog(false, "Canceled");
                        continue;
                    }
                    KRXSWUErrorLog("Cancel failed: %@ for asset: %@", errorText(cancelError), asset);
                }
                KRXSWUDebugLog("Attempting to purge installed asset %@", asset);
                pf::Ref<pf::Error> purgeError;
                asset->purgeAndReturnError(&purgeError);
                // Having no local data is the wanted end state and does not count as a failure. A
                // real failure is remembered while the loop goes on with the remaining assets.
                if (purgeError && purgeError->code() != kASErrorNoLocalData) {
                    KRXSWUErrorLog("Purge failed: %@ for asset: %@", purgeError, asset);
                    ok = false;
                }
            }
        }
        self->postEventLater(ok ? "purge-ok" : "purge-fail");
        KRXSWULog(false, "Prior asset purge complete.");
    });
}

// Checking.

void KRXSWUpdateEngine::beginCheck() {
    // The fresh check after a recheck cleanup calls _performCheck directly and so stays in the log
    // section of the attempt it continues.
    KRXSWUBeginUpdateLogSection();
    _performCheck();
}

void KRXSWUpdateEngine::_performCheck() {
    if (auto* device = PFDeviceInterface::shared()) KRXSWULog(true, "%@", device->configurationInfo());
    pf::Ref<pf::Error> ignored;
    std::string brainServer = ASServerURLForAssetType(kASAssetTypeSoftwareUpdateBrain, &ignored);
    std::string assetServer = ASServerURLForAssetType(kASAssetTypeSoftwareUpdate, &ignored);
    std::string personalization = prefs()->stringForKey("KRX_SWU_PersonalizationServerURL").value_or("");
    std::string account, password;
    KRXSettingsFacade::sharedInstance()->zeltoConnectIDPassword(&account, &password);
    // Both parts must be present, which is the same condition under which the apply step adds them
    // to its options.
    bool credentials = !account.empty() && !password.empty();
    std::fill(password.begin(), password.end(), '\0');
    KRXSWULog(true, "Brain Server URL: %@", brainServer);
    KRXSWULog(true, "Asset Server URL: %@", assetServer);
    KRXSWULog(true, "Personalization Server URL: %@", personalization);
    KRXSWULog(true, "Corvisk credentials entered: %@", credentials ? "YES" : "NO");
    // Sent before the search begins, because without a model the search answers at once and the
    // finish would otherwise come before the start.
    post(KRXSWUCheckStarted, _resultUserInfoWithError());

    pf::Ref<KRXSWUpdateEngine> self(this);
    _determineAssetToApplyAsync([self](pf::Ref<ASAsset> found, pf::Ref<pf::Error> failure) {
        KRXSWUpdateEngine& e = *self;
        // In each outcome KRXSWUCheckFinished is posted before the event, so listeners hear the
        // result while the engine is still in its checking state.
        if (failure) {
            pf::Value info = e._resultUserInfoWithError(failure);
            info.setObjectForKey(false, KRXSWUAvailableKey);
            e.post(KRXSWUCheckFinished, info);
            e.postEvent("check-error");
            return;
        }
        if (!found) {
            pf::Value info = e._resultUserInfoWithError();
            info.setObjectForKey(false, KRXSWUAvailableKey);
            e.post(KRXSWUCheckFinished, info);
            // The date is stored when a check ends with no update or with one that may be
            // downloaded now. A failed check and a bad time leave the old date in place.
            prefs()->setObjectForKey(pf::Clock::currentDate(), "SWU.LastUpdateCheckDate");
            e.postEvent("no-updates");
            return;
        }
        {
            std::lock_guard lock(e._mutex);
            e._asset = found;
        }
        pf::Value size = found->attributes()[ASAttributeDownloadSize];
        e._assetIsLarge = size.isNumber() && !size.isBool() && size.doubleValue() >= double(kLargeUpdateBytes);
        if (e._goodTimeToDownloadUpdate()) {
            KRXSWULog(true, "Reporting update available");
            pf::Value info = e._resultUserInfoWithError();
            info.setObjectForKey(true, KRXSWUAvailableKey);
            e.post(KRXSWUCheckFinished, info);
            prefs()->setObjectForKey(pf::Clock::currentDate(), "SWU.LastUpdateCheckDate");
            e.postEvent("yes-updates-good-time");
        } else {
            KRXSWULog(true, "Reporting no updates - bad time to update");
            pf::Value info = e._resultUserInfoWithError(error(KRXSWUErrorBadTime));
            info.setObjectForKey(false, KRXSWUAvailableKey);
            e.post(KRXSWUCheckFinished, info);
            e.postEvent("yes-updates-bad-time");
        }
    });
}

void KRXSWUpdateEngine::_determineAssetToApplyAsync(std::function<void(pf::Ref<ASAsset>, pf::Ref<pf::Error>)> completion) {
    KRXSWULog(true, "Determining current asset.");
    // The completion is called on the spot here, while a real query delivers it from a block on
    // the main thread. Callers must cope with both.
    if (!_query) {
        KRXSWUErrorLog("No model info, cannot query for assets.");
        completion(nullptr, error(KRXSWUErrorNoModel));
        return;
    }
    pf::Ref<KRXSWUpdateEngine> self(this);
    // Copied now, because the mark may have changed by the time the query answers.
    bool restore = _processStartedForRestore;
    pf::Ref<ASAssetQuery> query = _query;
    query->startQuery([self, restore, query, completion](std::vector<pf::Ref<ASAsset>> assets, pf::Ref<pf::Error> failure) {
        KRXSWULog(true, "Asset query returned %lu candidate assets (restore:%d error:%@).",
                  static_cast<unsigned long>(assets.size()), restore ? 1 : 0, errorText(failure));
        pf::Ref<ASAsset> chosen;
        if (!failure) {
            KRXSWUInstalledSystem installed{KRXVersionInfo::currentOSVersion(), KRXVersionInfo::currentOSBuildVersion(),
                                            KRXDevice::systemReleaseType()};
            // The candidates come in order of preference, so the first one is taken. An empty list
            // leaves chosen null without an error, which callers read as no update.
            std::vector<pf::Ref<ASAsset>> candidates = KRXSWUCandidateAssetsInOrder(assets, installed, restore);
            if (!candidates.empty()) {
                chosen = candidates.front();
                KRXSWULog(true, "Selected Asset: %@", chosen);
            }
        }
        // The block holds the query and stops it after the completion has run.
        KRXPerformBlockOnMainThread([query, completion, chosen, failure] {
            completion(chosen, failure);
            query->stopQuery();
        });
    });
}

bool KRXSWUpdateEngine::_goodTimeToDownloadUpdate() {
    bool background = GXBackgroundTaskManager::okToDoBackgroundProcessing();
    auto facade = KRXSettingsFacade::sharedInstance();
    bool autoApply = facade->automaticallyApplySoftwareUpdates();
    bool asleep = KRXPowerManager::isDeviceAsleep();
    // A sleep timeout of -1 together with permitted background work counts as idle, which lets an
    // automatic download start on a box that is not asleep.
    bool idle = facade->sleepTimeout() == -1 && background;
    // The rules are tried in order. A redownload passes at once, as it continues an attempt
    // already under way. An automatic check with automatic apply needs a sleeping or idle box. In
    // the remaining cases the answer is no just when checks are held off and background work is
    // not allowed either.
    if (_processStartedForRedownload) {
        KRXSWULog(true, "OK to download check for recheck");
        return true;
    }
    if (autoApply && _processStartedWithAutoCheck) {
        KRXSWULog(true, "OK to download check for auto-apply: asleep:%d idle:%d", asleep ? 1 : 0, idle ? 1 : 0);
        return asleep || idle;
    }
    auto* director = KRXSWUpdateDirectorInterface::shared();
    bool heldOff = director && director->areUpdateChecksHeldOff();
    KRXSWULog(true, "OK to download check for non-auto-apply: idle:%d held-off:%d", background ? 1 : 0, heldOff ? 1 : 0);
    return background || !heldOff;
}

void KRXSWUpdateEngine::_recheckForNewerUpdate() {
    pf::Ref<KRXSWUpdateEngine> self(this);
    _determineAssetToApplyAsync([self](pf::Ref<ASAsset> found, pf::Ref<pf::Error> failure) {
        // A failed search does not cost the attempt: the asset already downloaded is applied.
        if (failure) {
            KRXSWUErrorLog("Failed to recheck asset version - trying to apply old version [%@].", failure);
            self->postEvent("apply-proceed");
            return;
        }
        pf::Ref<ASAsset> downloaded = self->asset();
        std::string dv = attribute(downloaded, "OSVersion"), db = attribute(downloaded, "Build");
        std::string nv = attribute(found, "OSVersion"), nb = attribute(found, "Build");
        KRXSWULog(true, "Rechecking version (%@/%@ vs %@/%@)", dv, db, nv, nb);
        bool forced = prefs()->boolForKeyDefaultValue("SWU.ForceRedownloadOneTime", false);
        // The override works once, since the key is removed as soon as it is seen. The removal
        // happens on every build, but the override takes effect on an internal one alone.
        if (forced) {
            KRXSWULog(false, "Forcing a recheck via default.");
            prefs()->setObjectForKey(pf::Value(), "SWU.ForceRedownloadOneTime");
        }
        // A result below 0 means that the downloaded system is the older one: 5.0 held against 5.1
        // found leads to a redownload. The same version and build, or nothing found, leads on to
        // applying.
        bool newer = found && KRXVersionInfo::compareOSVersionAndBuildWithOSVersionAndBuild(dv, db, nv, nb) < 0;
        if ((forced && KRXDevice::runningAnInternalBuild()) || newer) {
            KRXSWULog(true, "Need to redownload asset.");
            self->postEvent("apply-redownload");
        } else {
            KRXSWULog(true, "Asset is still current.");
            self->postEvent("apply-proceed");
        }
    });
}

// Download.

void KRXSWUpdateEngine::beginDownload() {
    // From here on a late store bag load must not note the restart stage in the middle of an
    // attempt.
    stopObservingBag();
    if (auto* monitor = KRXSWUDiagnosticMonitorInterface::shared())
        monitor->prepareForUpdateToOSBuild(attribute(asset(), "Build"), _processStartedForRestore,
                                           !_processStartedWithAutoCheck);
    _clearAssetDownloadSpace();
}

void KRXSWUpdateEngine::_clearAssetDownloadSpace() {
    uint64_t free = KRXDiskSpaceUtility::mediaFreeSpace();
    // After an attempt that ran out of space, the cache is asked for the whole capacity and not
    // just the shortfall. The space checks of the later phases set this flag too. It is cleared
    // before the new check, which sets it again if space is still short.
    if (_failedToClearDownloadSpaceOnPriorAttempt) {
        KRXSWULog(true, "Deleting entire video cache due to repeated space check failures (unused:%llu).",
                  static_cast<unsigned long long>(free));
        requestSpace(KRXDiskSpaceUtility::mediaCapacity());
        _failedToClearDownloadSpaceOnPriorAttempt = false;
    }
    // Posted before the space check, so that a shortage reported through KRXSWUDownloadFinished
    // has a start to match.
    post(KRXSWUDownloadStarted);
    bool sufficient = assetSpaceIsAvailable(kDownloadSpaceTexts);
    if (sufficient) {
        KRXSWULog(true, "Sufficient asset download space.");
        postEventLater("yes-space");
        return;
    }
    KRXSWUErrorLog("Unable to clear asset download space. Failing update.");
    _failedToClearDownloadSpaceOnPriorAttempt = true;
    reportNoSpaceOnMain(KRXSWUDownloadFinished);
}

// The asset's own space check for the download options, with one request to the video cache
// when it says space is short; both checks logged in the words of the phase.
bool KRXSWUpdateEngine::assetSpaceIsAvailable(const SpaceCheckTexts& texts) {
    pf::Ref<ASAsset> held = asset();
    uint64_t free = KRXDiskSpaceUtility::mediaFreeSpace();
    uint64_t required = 0;
    pf::Ref<pf::Error> spaceError;
    bool ok = held && held->requiredDiskSpaceIsAvailableForDownloadOptions(spaceCheckOptions(), &required, &spaceError);
    KRXSWULog(true, texts.check, ok ? 1 : 0, static_cast<unsigned long long>(required),
              static_cast<unsigned long long>(free), errorText(spaceError));
    // Freeing space can cure a shortage and nothing else, so another error or a missing asset ends
    // the check here. Beyond this line held is not null.
    if (!ok && !(spaceError && spaceError->code() == kASErrorInsufficientSpace)) return false;
    if (!ok) {
        KRXSWULog(true, texts.requesting, static_cast<unsigned long long>(required), static_cast<unsigned long long>(free));
        // The figures are unsigned, so the difference is taken just when required is the larger:
        // 900 required with 600 free asks for 300. If the framework reports a shortage although
        // the figures do not, the free space is merely read again.
        free = required > free ? requestSpace(required - free) : KRXDiskSpaceUtility::mediaFreeSpace();
        spaceError = nullptr;
        ok = held->requiredDiskSpaceIsAvailableForDownloadOptions(spaceCheckOptions(), &required, &spaceError);
        KRXSWULog(true, texts.recheck, ok ? 1 : 0, static_cast<unsigned long long>(required),
                  static_cast<unsigned long long>(free), errorText(spaceError));
        if (!ok) {
            KRXSWUErrorLog(texts.insufficient);
            return false;
        }
    }
    // The framework's yes counts only with figures that agree with it.
    if (!spaceError && required > 0 && required < free) return true;
    KRXSWUErrorLog(texts.conflicting);
    return false;
}

void KRXSWUpdateEngine::_downloadAsset() {
    pf::Ref<ASAsset> held = asset();
    if (!held) return;
    KRXSWULog(true, "Starting asset download in state %ld", static_cast<long>(held->state()));
    pf::Weak<KRXSWUpdateEngine> weak(this);
    // The engine holds the asset and the asset holds this handler, so a strong reference would
    // keep both alive in a circle. The handler is set before the download begins, so the first
    // report is not missed.
    held->setProgressHandler([weak](const pf::Value& state, const pf::Ref<pf::Error>& failure) {
        if (auto engine = weak.strongRef()) engine->_handleProgressCallbackWithState(state, failure);
    });
    {
        std::lock_guard lock(_mutex);
        // Besides the time, this marks that a pause report is still awaited, so it has to be set
        // before the download begins.
        _downloadStartTime = pf::Clock::currentDate();
    }
    held->beginDownloadWithOptions(spaceCheckOptions());
}

void KRXSWUpdateEngine::_handleProgressCallbackWithState(const pf::Value& state, const pf::Ref<pf::Error>& failure) {
    KRXSWUProgressLog(false, "MA download progress: state:%@ error:%@", state, errorText(failure));
    // Errors are dealt with first, because the report may then come without a usable state.
    if (failure) {
        _handleProgressCallbackError(failure, state);
        return;
    }
    std::string operation = state[ASStateOperation].stringValue();
    pf::Ref<KRXSWUpdateEngine> self(this);
    if (operation == ASOperationWaitingToDownload) {
        KRXSWUDebugLog("Asset %@ progress", operation);
    } else if (operation == ASOperationDownloadQueued) {
        postOnMain(KRXSWUProgress, pf::Value::dictionary({{KRXSWUProgressAmountKey, 0.0f},
                                                          {KRXSWUProgressTimeKey, -1.0},
                                                          {KRXSWUProgressQueuedKey, true}}));
    } else if (operation == ASOperationDownloadingAsset) {
        std::optional<double> fraction = number(state[ASStateOperationProgress]);
        // A fraction of 0.42 becomes 42. Up to 1 percent the remaining time is replaced by -1, the
        // value for unknown; without a fraction the amount is -1 as well.
        double amount = fraction ? *fraction * 100 : -1;
        double time = number(state[ASStateOperationEstimatedTimeRemaining]).value_or(-1.0);
        if (fraction && amount <= 1) time = -1.0;
        postOnMain(KRXSWUProgress, pf::Value::dictionary({{KRXSWUProgressAmountKey, float(amount)},
                                                          {KRXSWUProgressTimeKey, time}}));
    } else if (operation == ASOperationDownloadPaused) {
        bool alreadyClear;
        {
            // A pause may be reported more than once. The first report clears the start time under
            // the lock, and later ones find it empty and return, so download-ok is posted once for
            // each download.
            std::lock_guard lock(_mutex);
            alreadyClear = !_downloadStartTime;
            _downloadStartTime.reset();
        }
        KRXSWUDebugLog("Download paused, awaiting resume (%d).", alreadyClear ? 1 : 0);
        if (alreadyClear) {
            KRXSWUDebugLog("Skipping redundant download paused notification.");
            return;
        }
        KRXPerformBlockOnMainThread([self] {
            pf::Value info = self->_resultUserInfoWithError();
            info.setObjectForKey(true, KRXSWUSucceededKey);
            self->post(KRXSWUDownloadFinished, info);
            self->postEvent("download-ok");
        });
    } else if (operation == ASOperationVerifyingAsset || operation == ASOperationUnarchivingAsset) {
        _handleProgressCallbackVerifyExtractWithState(state);
    } else if (operation == ASOperationStalled) {
        KRXSWUErrorLog("Operation stalled unexpectedly - canceling.");
        // The notification and its event share one main-thread block, so nothing else on that
        // thread can come between them.
        KRXPerformBlockOnMainThread([self] {
            self->_stopSlowUpdateTimer();
            pf::Value info = self->_resultUserInfoWithError(error(KRXSWUErrorStalled));
            info.setObjectForKey(false, KRXSWUSucceededKey);
            self->post(KRXSWUDownloadFinished, info);
            self->postEvent("download-error");
        });
    } else if (operation == ASOperationCompleted) {
        // This is the regular end of verify-extract, from where it leads on to clearing space for
        // the preparation.
        postEventLater("verify-ok");
    } else {
        KRXSWUErrorLog("Unexpected operation %@", operation);
    }
}

void KRXSWUpdateEngine::_handleProgressCallbackError(const pf::Ref<pf::Error>& failure, const pf::Value& state) {
    // A cancel is followed by the cleanup's own event, so reporting it as a failure would end the
    // same attempt twice.
    if (isCancelledAssetError(failure)) {
        KRXSWULog(true, "Progress canceled (our state:%@)", stateName());
        return;
    }
    KRXSWUErrorLog("Error during progress with state %@: %@", state, failure);
    std::string engineState = stateName();
    if (state.isNull())
        KRXSWUErrorLog("No progress state (our state:%@ download:%d apply-confirm:%d verify-extract:%d)", engineState,
                       engineState == "download" ? 1 : 0, engineState == "apply-confirm" ? 1 : 0,
                       engineState == "verify-extract" ? 1 : 0);
    std::string operation = state[ASStateOperation].stringValue();
    // The phase picks the notification and the event together, because verify-fail has a row just
    // in verify-extract. When the report carries no state, the engine's own state decides.
    bool verifying = operation == ASOperationVerifyingAsset || operation == ASOperationUnarchivingAsset ||
                     (state.isNull() && engineState == "verify-extract");
    pf::Ref<KRXSWUpdateEngine> self(this);
    KRXPerformBlockOnMainThread([self, failure, verifying] {
        self->_stopSlowUpdateTimer();
        pf::Value info = self->_resultUserInfoWithError(failure);
        info.setObjectForKey(false, KRXSWUSucceededKey);
        self->post(verifying ? KRXSWUApplyFailed : KRXSWUDownloadFinished, info);
        self->postEvent(verifying ? "verify-fail" : "download-error");
    });
}

void KRXSWUpdateEngine::_cancelUpdatePreDownload() {
    KRXSWULog(true, "Canceling update prior to download.");
    // Suits attempts that need no waiting: no cancel event follows, so the rows using it go
    // straight to idle. A failed verification ends here as well.
    clearAttempt();
    pf::Ref<ASAsset> held = asset();
    if (held) {
        if (held->state() == kASAssetStateInstalled) {
            KRXSWUErrorLog("Asset unexpectedly still present during cancel - purging...");
            // The engine does not wait for this purge, and its result is just logged.
            held->purge([](const pf::Ref<pf::Error>& result) { KRXSWULog(false, "Purge result: %@", errorText(result)); });
        }
        std::lock_guard lock(_mutex);
        _asset = nullptr;
    }
    _assetIsLarge = false;
    _brainLoader = nullptr;
    if (auto* checker = KRXSWUCheckerInterface::shared()) checker->schedulePostponedRecheck();
}

void KRXSWUpdateEngine::_cancelUpdateDuringDownload() {
    pf::Ref<ASAsset> held = asset();
    KRXSWULog(true, "Canceling download asset in state: %ld", static_cast<long>(held ? held->state() : 0));
    // The info is built before the cleanup, which clears the marks it carries.
    pf::Value info = _resultUserInfoWithError(error(KRXSWUErrorDownloadCancelled));
    info.setObjectForKey(false, KRXSWUSucceededKey);
    post(KRXSWUDownloadFinished, info);
    _cleanUpAsset();
}

void KRXSWUpdateEngine::_cancelUpdateDuringApply() {
    pf::Ref<ASAsset> held = asset();
    // No notification is sent from here, because the callers' side has already sent one:
    // KRXSWUApplyFailed for a failure, KRXSWUpdateRedownloadStarted for a redownload.
    KRXSWULog(true, "Canceling apply asset in state: %ld", static_cast<long>(held ? held->state() : 0));
    _cleanUpAsset();
}

void KRXSWUpdateEngine::_cleanUpAsset() {
    pf::Ref<ASAsset> held = asset();
    pf::Ref<KRXSWUpdateEngine> self(this);
    // All three branches below end in _assetCleanupHandler, including the one without an asset, so
    // the waiting state gets its cancel-ok or cancel-fail.
    auto done = [self](const pf::Ref<pf::Error>& result) { self->_assetCleanupHandler(result); };
    if (!held) {
        // Nothing to clean up; the attempt still ends through the usual path.
        ASAsset::frameworkQueue()->async([done] { done(nullptr); });
    } else if (held->state() == kASAssetStateInstalled) {
        KRXSWULog(true, "Asset is local - attempting to purge...");
        held->purge(done);
    } else {
        KRXSWULog(true, "Attempting to cancel download...");
        held->cancelDownload(done);
    }
}

void KRXSWUpdateEngine::_assetCleanupHandler(const pf::Ref<pf::Error>& result) {
    KRXSWULog(true, "Cleanup result: %@", errorText(result));
    if (result) KRXSWUErrorLog("Failed to clean up asset: %@", result);
    pf::Ref<KRXSWUpdateEngine> self(this);
    KRXPerformBlockOnMainThread([self, failed = bool(result)] {
        // The event comes first, so its handler still sees the marks of the ending attempt. Work
        // that the handler schedules runs after this whole block, and so the fresh check for a
        // redownload can set its marks without having them cleared by the next line.
        self->postEvent(failed ? "cancel-fail" : "cancel-ok");
        self->clearAttempt();
        {
            std::lock_guard lock(self->_mutex);
            self->_asset = nullptr;
        }
        self->_brainLoader = nullptr;
        self->_assetIsLarge = false;
        if (auto* checker = KRXSWUCheckerInterface::shared()) checker->schedulePostponedRecheck();
    });
}

// Brain.

void KRXSWUpdateEngine::reportNoSpaceOnMain(const char* notification) {
    pf::Ref<KRXSWUpdateEngine> self(this);
    std::string name = notification;
    // The notification goes out before the event, so listeners learn of the shortage before the
    // state moves on.
    KRXPerformBlockOnMainThread([self, name] {
        pf::Value info = self->_resultUserInfoWithError(error(KRXSWUErrorNoSpace));
        info.setObjectForKey(false, KRXSWUSucceededKey);
        self->post(name.c_str(), info);
        self->postEvent("no-space");
    });
}

void KRXSWUpdateEngine::beginApply() {
    // Posted ahead of the brain's space check, so a shortage found there has a start to match.
    post(KRXSWUApplyStarted);
    noteStage("brainDownloadStarted");
    _clearBrainDownloadSpace();
}

void KRXSWUpdateEngine::failApplyOnMain(pf::Ref<pf::Error> failure, const char* event, bool withMarks) {
    pf::Ref<KRXSWUpdateEngine> self(this);
    std::string name = event;
    KRXPerformBlockOnMainThread([self, failure, name, withMarks] {
        // Stopped first, so that no slow-update notice follows an attempt that has already failed.
        // Where the timer is not running, the call does nothing but log.
        self->_stopSlowUpdateTimer();
        pf::Value info;
        // withMarks gives the full result info with the success key. Without it the info holds
        // just the error, which is the form the preparation and apply steps use.
        if (withMarks) {
            info = self->_resultUserInfoWithError(failure);
            info.setObjectForKey(false, KRXSWUSucceededKey);
        } else {
            info = pf::Value::dictionary({{KRXSWUFailedErrorKey, failure}});
        }
        self->post(KRXSWUApplyFailed, info);
        self->postEvent(name.c_str());
    });
}

void KRXSWUpdateEngine::_clearBrainDownloadSpace() {
    // Made anew for each attempt from the held asset. _downloadBrain later uses the same loader.
    _brainLoader = pf::make<QXUUpdateBrainAssetLoader>(asset());
    uint64_t free = KRXDiskSpaceUtility::mediaFreeSpace();
    pf::Ref<pf::Error> sizeError;
    uint64_t required = _brainLoader->requiredDiskSpace(&sizeError);
    KRXSWULog(true, "Brain download space check: OK:%d required:%llu unused:%llu error:%@", free >= required ? 1 : 0,
              static_cast<unsigned long long>(required), static_cast<unsigned long long>(free), errorText(sizeError));
    bool sufficient = true;
    // A size that cannot be determined fails the check whatever the figures say. Otherwise, unlike
    // in the asset's check, equality is enough: 300 required with 300 free passes.
    if (sizeError) {
        KRXSWUErrorLog("Unable to determine brain size [%@]. Failing update.", sizeError);
        sufficient = false;
    } else if (free < required) {
        KRXSWULog(true, "Unexpected lack of space for brain download. Requesting %llu - %llu bytes...",
                  static_cast<unsigned long long>(required), static_cast<unsigned long long>(free));
        // The subtraction cannot wrap, because this branch is entered just when free is below
        // required.
        uint64_t free2 = requestSpace(required - free);
        KRXSWULog(true, "Brain download space re-check: OK:%d required:%llu unused:%llu", free2 >= required ? 1 : 0,
                  static_cast<unsigned long long>(required), static_cast<unsigned long long>(free2));
        if (free2 < required) {
            KRXSWUErrorLog("Insufficient brain download space.");
            sufficient = false;
        }
    }
    if (sufficient) {
        KRXSWULog(true, "Sufficient brain download space.");
        postEventLater("yes-space");
        return;
    }
    KRXSWUErrorLog("Unable to clear brain download space. Failing update.");
    _failedToClearDownloadSpaceOnPriorAttempt = true;
    reportNoSpaceOnMain(KRXSWUApplyFailed);
}

void KRXSWUpdateEngine::_downloadBrain() {
    pf::Ref<ASAsset> held = asset();
    KRXSWULog(true, "Starting download of brain in state %ld", static_cast<long>(held ? held->state() : 0));
    if (!_brainLoader) return;
    // Held weakly, since the engine owns the loader that keeps this callback.
    pf::Weak<KRXSWUpdateEngine> weak(this);
    _brainLoader->loadUpdateBrainWithOptions(
        pf::Value::dictionary({{ASDownloadOptionUseStreamingZip, false}}),
        [weak](const pf::Value& state, const pf::Ref<pf::Error>& failure) {
            if (auto engine = weak.strongRef()) engine->_handleBrainDownloadProgressCallbackWithState(state, failure);
        });
}

void KRXSWUpdateEngine::_handleBrainDownloadProgressCallbackWithState(const pf::Value& state,
                                                                     const pf::Ref<pf::Error>& failure) {
    std::string operation = state[ASStateOperation].stringValue();
    if (failure) {
        // As with the asset, a cancelled load posts neither a failure nor an event.
        if (isCancelledAssetError(failure)) {
            KRXSWUErrorLog("Brain download canceled with error %@ (our state:%@)", failure, stateName());
            return;
        }
        KRXSWUErrorLog("Brain: Error during %@: %@", operation, failure);
        failApplyOnMain(failure, "download-error", true);
        return;
    }
    if (operation == ASOperationWaitingToDownload || operation == ASOperationDownloadingAsset) {
        KRXSWUDebugLog("Brain %@ progress", operation);
    } else if (operation == ASOperationVerifyingAsset || operation == ASOperationUnarchivingAsset) {
        const pf::Value& fractionValue = state[ASStateOperationProgress];
        KRXSWUProgressLog(false, "Brain %@ progress percent:%@", operation, fractionValue);
        std::optional<double> fraction = number(fractionValue);
        if (fraction && *fraction > 0) {
            // The brain fills the first tenth of the apply progress: verifying covers 0 to 5 and
            // unarchiving 5 to 10, so 0.4 of the unarchiving shows as 7. The asset's own
            // verification carries on from 10.
            double amount = operation == ASOperationVerifyingAsset ? *fraction * 5 : 5 + *fraction * 5;
            postOnMain(KRXSWUProgress, pf::Value::dictionary({{KRXSWUProgressAmountKey, float(amount)},
                                                              {KRXSWUProgressTimeKey, -1.0}}));
        }
    } else if (operation == ASOperationCompleted) {
        pf::Ref<KRXSWUpdateEngine> self(this);
        KRXPerformBlockOnMainThread([self] {
            pf::Value info = self->_resultUserInfoWithError();
            info.setObjectForKey(true, KRXSWUSucceededKey);
            self->postEvent("download-ok", info);
        });
    } else if (operation == ASOperationStalled || operation == ASOperationDownloadPaused) {
        // A pause counts as a stall here, because the brain is loaded without the option that
        // pauses before unarchiving.
        KRXSWUErrorLog("Brain progress stalled unexpectedly [%@] - canceling.", operation);
        failApplyOnMain(error(KRXSWUErrorStalled), "download-error", true);
    } else {
        KRXSWUErrorLog("Unexpected brain operation %@", operation);
    }
}

// Verification and unpacking.

void KRXSWUpdateEngine::_clearVerifyAndUnarchiveSpace() {
    // The same check as before the download, with the same options and other log texts. It can
    // fail now even if it passed then, since the free space may have changed while the engine
    // waited for a confirmation.
    bool sufficient = assetSpaceIsAvailable(kVerifySpaceTexts);
    if (sufficient) {
        KRXSWULog(true, "Sufficient asset verify/unarchive space.");
        postEventLater("yes-space");
        return;
    }
    KRXSWUErrorLog("Unable to clear asset verify/unarchive space. Failing update.");
    _failedToClearDownloadSpaceOnPriorAttempt = true;
    reportNoSpaceOnMain(KRXSWUApplyFailed);
}

void KRXSWUpdateEngine::_verifyAndUnarchiveUpdate() {
    KRXSWULog(true, "Resuming download, starting verify/unarchive.");
    // Started once and left running through verification, preparation and apply, so a single
    // timeout covers them together. A failure or applySucceeded stops it.
    _startSlowUpdateTimer();
    pf::Ref<ASAsset> held = asset();
    if (!held) return;
    pf::Ref<KRXSWUpdateEngine> self(this);
    // Resuming the paused download is what starts verification and unpacking. Their progress comes
    // through the handler _downloadAsset has set; this callback just tells whether resuming
    // worked.
    held->resumeDownload([self](const pf::Ref<pf::Error>& failure) {
        if (!failure) {
            KRXSWUDebugLog("Download resumed OK.");
            return;
        }
        KRXSWUErrorLog("Error during resume: %@", failure);
        self->failApplyOnMain(failure, "verify-fail", true);
    });
}

void KRXSWUpdateEngine::_handleProgressCallbackVerifyExtractWithState(const pf::Value& state) {
    bool verifying = state[ASStateOperation].stringValue() == ASOperationVerifyingAsset;
    double time = number(state[ASStateOperationEstimatedTimeRemaining]).value_or(-1.0);
    std::optional<double> fraction = number(state[ASStateOperationProgress]);
    double amount = 0.1;
    // Verifying covers 10 to 25 and unarchiving 25 to 40, so a fraction of 0.5 shows as 17.5 or
    // 32.5. A negative fraction is passed on unchanged, and a missing one shows as 0.1.
    if (fraction) amount = *fraction >= 0 ? (verifying ? 10 : 25) + *fraction * 15 : *fraction;
    int count = ++verifyLogCount;
    if (count < kProgressLogLimit)
        KRXSWUProgressLog(true, "%@:%.2f TR:%.1f", verifying ? "V" : "E", amount, time);
    else if (count == kProgressLogLimit)
        KRXSWUProgressLog(true, "Limiting verify/extract log output");
    postOnMain(KRXSWUProgress, pf::Value::dictionary({{KRXSWUProgressAmountKey, float(amount)},
                                                      {KRXSWUProgressTimeKey, time}}));
}

// Preparation and apply.

void KRXSWUpdateEngine::_clearPrepareAndApplySpace() {
    uint64_t free = KRXDiskSpaceUtility::mediaFreeSpace();
    pf::Ref<ASAsset> held = asset();
    uint64_t installation = 0;
    pf::Ref<pf::Error> sizeError;
    if (!held || !QXUAssetCalculateInstallationSize(held->attributes(), &installation, &sizeError)) {
        KRXSWULog(true, "Failed to get installation size from QXU [%@].", errorText(sizeError));
        // An unknown size counts as 0, which leaves the padding as the amount to ask for.
        installation = 0;
    }
    uint64_t padding = kApplyPadding;
    uint64_t required = installation + padding;
    // Asks for the installation size plus padding and lowers the padding while the cache cannot
    // free enough: 1073741824, 536870912, 268435456, 134217728, then 0, because the last step
    // starts below kSmallestHalvedPadding. The loop ends when the space suffices or when a request
    // without padding has been tried.
    for (;;) {
        KRXSWULog(true, "Prepare/Apply space check: required:%llu unused:%llu (installation:%llu padding:%llu).",
                  static_cast<unsigned long long>(required), static_cast<unsigned long long>(free),
                  static_cast<unsigned long long>(installation), static_cast<unsigned long long>(padding));
        if (free >= required) break;
        KRXSWULog(true, "Insufficient prepare/apply space. Requesting %llu - %llu bytes...",
                  static_cast<unsigned long long>(required), static_cast<unsigned long long>(free));
        free = requestSpace(required - free);
        if (free >= required || padding == 0) break;
        KRXSWULog(true, "Unable to clear requested space.");
        padding = padding < kSmallestHalvedPadding ? 0 : padding / 2;
        required = installation + padding;
    }
    // The padding is a wish, the installation size a demand. A box that has room for the
    // installation alone goes on.
    if (free < installation) {
        KRXSWUErrorLog("Insufficient prepare/apply space. unused:%llu required:%llu. Failing update.",
                       static_cast<unsigned long long>(free), static_cast<unsigned long long>(installation));
        _failedToClearDownloadSpaceOnPriorAttempt = true;
        failApplyOnMain(error(KRXSWUErrorNoSpace), "no-space", true);
        return;
    }
    KRXSWULog(true, "Sufficient prepare/apply space. Continuing...");
    postEventLater("yes-space");
}

void KRXSWUpdateEngine::_prepareAndApplyUpdate() {
    pf::Ref<ASAsset> held = asset();
    std::optional<std::string> location = held ? held->localURL() : std::nullopt;
    KRXSWULog(true, "Preparing update at %@", location.value_or("(null)"));
    if (location) {
        // The display manager is a main-thread object; the apply thread gets its answer.
        pf::Value display = pf::Value::dictionary();
        // Without a current mode the display options are left out and the update still goes ahead.
        if (pf::Ref<GXDisplayMode> mode = GXDisplayManager::sharedInstance()->currentMode()) {
            display.setObjectForKey(int64_t(mode->width()), kQXUOptionsKeyUpdateOSDisplayWidth);
            display.setObjectForKey(int64_t(mode->height()), kQXUOptionsKeyUpdateOSDisplayHeight);
            display.setObjectForKey(mode->refreshRate(), kQXUOptionsKeyUpdateOSDisplayRefreshRate);
        }
        pf::Ref<KRXSWUpdateEngine> self(this);
        // Set before the thread starts, so a timeout arriving right afterwards already finds an
        // apply under way.
        _applyThreadRunning = true;
        pf::Thread::detachNewThreadWithNameBlock("KRXSWUApply", [self, display] {
            self->_prepareAndApplyUpdateThreaded(display);
            // The flag changes under the condition's mutex. Otherwise _forceRebootAfterCancel
            // could test it, miss this wake-up and wait its full time.
            std::lock_guard lock(self->_applyDone->mutex());
            self->_applyThreadRunning = false;
            self->_applyDone->notifyAll();
        });
        return;
    }
    pf::Ref<KRXSWUpdateEngine> self(this);
    // Without an unpacked payload the apply thread is not started. This block reports the failure
    // in the short form and posts the same apply-fail event that the thread would.
    KRXPerformBlockOnMainThread([self, held] {
        self->_stopSlowUpdateTimer();
        KRXSWUErrorLog("Prepare update failed because the payload was not found: %@", held);
        self->post(KRXSWUApplyFailed, pf::Value::dictionary({{KRXSWUFailedErrorKey, error(KRXSWUErrorPayloadMissing)}}));
        self->postEvent("apply-fail");
    });
}

void KRXSWUpdateEngine::_prepareAndApplyUpdateThreaded(const pf::Value& display) {
    pf::Ref<ASAsset> held = asset();
    pf::Value prepareOptions = pf::Value::dictionary({{kQXUOptionsKeyDoNotPatch, doNotPatchList()}});
    std::string personalization = prefs()->stringForKey("KRX_SWU_PersonalizationServerURL").value_or("");
    if (!personalization.empty()) prepareOptions.setObjectForKey(personalization, kQXUOptionsKeyPersonalizationServerURL);
    KRXSWULog(true, "QXU Prepare options:%@", prepareOptions);

    // The framework takes a plain function and a context pointer. The pointer stays valid because
    // the thread's block holds a reference to the engine throughout both calls.
    auto callback = [](const pf::Value& status, void* context) {
        return static_cast<KRXSWUpdateEngine*>(context)->applyProgress(status);
    };
    pf::Ref<QXUUpdateHandle> handle;
    pf::Ref<pf::Error> failure;
    bool prepared = QXUPrepareUpdateWithAsset(held, prepareOptions, &handle, &failure, callback, this);
    KRXSWULog(true, "QXU Prepare result: %d error:%@", prepared ? 1 : 0, errorText(failure));
    // Either an error or a false result counts as failure, and an error is supplied if the
    // framework gave none. A handle opened before the failure is closed on this path too.
    if (failure || !prepared) {
        failApplyOnMain(failure ? failure : error(KRXSWUErrorPrepareFailed), "apply-fail", false);
        if (handle) QXUCloseUpdateHandle(handle);
        return;
    }

    pf::Value applyOptions = display;
    std::string step2;
    {
        // Copied under the lock, so the lock is not held while the framework works.
        std::lock_guard lock(_mutex);
        step2 = _step2ImagePath;
    }
    if (!step2.empty())
        applyOptions.setObjectForKey(step2, kQXUOptionsKeyUpdateOSBackgroundImagePath);
    else
        KRXSWULog(false, "Failed to receive Step 2 image");
    KRXSWULog(true, "QXU Apply options:%@", applyOptions);
    // Credentials join the options only after they were logged, and only the account is named.
    std::string account, password;
    KRXSettingsFacade::sharedInstance()->zeltoConnectIDPassword(&account, &password);
    if (!account.empty() && !password.empty()) {
        applyOptions.setObjectForKey(
            pf::Value::dictionary({{kQXUOptionsKeyCorviskCredentialsSubkeyAccountName, account},
                                   {kQXUOptionsKeyCorviskCredentialsSubkeyPassword, password}}),
            kQXUOptionsKeyCorviskCredentials);
        KRXSWULog(false, "QXU Apply: adding credentials for %@", account);
    }
    std::fill(password.begin(), password.end(), '\0');

    bool applied = false;
    failure = nullptr;
    // With this preference set, everything up to the apply call takes place, but the call itself
    // is left out. No error is set, so KRXSWUErrorApplyFailed is supplied below and the attempt
    // fails in the usual way.
    if (prefs()->boolForKeyDefaultValue("_SWU.DONOTUPDATE", false)) {
        KRXSWULog(false, "QXU Apply failing because _SWU.DONOTUPDATE is set.");
    } else {
        applied = QXUApplyUpdate(handle, applyOptions, &failure, callback, this);
    }
    // Drops the dictionary that may hold the password as soon as the apply call has returned.
    applyOptions = pf::Value();
    KRXSWULog(true, "QXU Apply result: %d error:%@", applied ? 1 : 0, errorText(failure));
    bool failed = failure || !applied;
    if (failed && !failure) failure = error(KRXSWUErrorApplyFailed);
    KRXSWULog(false, "QXU Apply, about to close session.");
    // Closed before either outcome is reported, because a success leads to the restart.
    QXUCloseUpdateHandle(handle);
    GXUsageReporter::incrementScalarKey(failed ? "com.zelto.vimmera.swu.apply.failed" : "com.zelto.vimmera.swu.apply.OK");
    if (failed) {
        failApplyOnMain(failure, "apply-fail", false);
        return;
    }
    pf::Ref<KRXSWUpdateEngine> self(this);
    KRXPerformBlockOnMainThread([self] { self->applySucceeded(); });
}

// Apply thread: each report is shown before the framework goes on, and a slow-update restart
// asks it to stop at its next report.
int KRXSWUpdateEngine::applyProgress(const pf::Value& status) {
    std::promise<void> shown;
    pf::Ref<KRXSWUpdateEngine> self(this);
    // The apply thread waits until the main thread has shown this report, so the main thread must
    // not wait for the apply thread in turn. The wait also keeps the captured promise and status
    // valid.
    KRXPerformBlockOnMainThread([self, status, &shown] {
        self->_updateProgressStatus(status);
        shown.set_value();
    });
    shown.get_future().wait();
    // The request to stop travels as the callback's return value, so it takes effect when the
    // framework next reports and not in between.
    if (_cancelQXUOperation) {
        KRXSWULog(false, "Attempting to cancel QXUOperation, status: %@.", status);
        return kQXUCallbackCancel;
    }
    return kQXUCallbackContinue;
}

void KRXSWUpdateEngine::_updateProgressStatus(const pf::Value& status) {
    // An error inside a report is just logged. Whether the step failed is decided by the result of
    // the framework call itself.
    std::string failure = status[kQXUStatusKeyError].stringValue();
    if (!failure.empty()) {
        KRXSWUErrorLog("Error during QXU operation: %@", failure);
        return;
    }
    double percent = status[kQXUStatusKeyPercentComplete].doubleValue();
    int count = ++applyLogCount;
    if (count < kProgressLogLimit)
        KRXSWUProgressLog(true, "QXU: %d %@", static_cast<int>(percent), status[kQXUStatusKeyActionText].stringValue());
    else if (count == kProgressLogLimit)
        KRXSWUProgressLog(true, "Limiting QXU log output");
    // Preparation and apply report through here in the upper half of the scale: 0 shows as 50, 60
    // as 80 and 100 as 100.
    post(KRXSWUProgress, pf::Value::dictionary({{KRXSWUProgressAmountKey, float(50 + percent * 0.5)}}));
}

void KRXSWUpdateEngine::applySucceeded() {
    // Stopped before anything else, because a slow-update restart must not be offered for an
    // update that is already applied.
    _stopSlowUpdateTimer();
    post(KRXSWUApplySucceeded);
    postEvent("apply-ok");
    // The new system takes over with the restart, so the versions read here are still those being
    // updated from, which is how they are stored below.
    std::string software = KRXVersionInfo::versionSoftware();
    std::string os = KRXVersionInfo::currentOSVersion();
    std::string build = KRXVersionInfo::currentOSBuildVersion();
    KRXSWULog(true, "Update applied, marking defaults [%@/%@/%@]", software, os, build);
    auto p = prefs();
    p->setObjectForKey(pf::Value(), "SkipWhatsNew");
    p->setObjectForKey(software, "LastUpdatedFromKRX");
    p->setObjectForKey(os, "LastUpdatedFromOS");
    p->setObjectForKey(build, "LastUpdatedFromOSBuild");
    // A successful update ends the count of restarts forced by slow ones.
    p->setObjectForKey(pf::Value(), "SWU.SlowUpdateRebootCount");
    (void)p->synchronize();
    KRXSWULog(true, "Update applied, Attempting to reboot in 2s...");
    // The restart must not wait for the main thread, which waits below for it.
    pf::DispatchQueue::global()->after(kRestartDelay, restartBox);
    pf::ClockCondition condition;
    std::unique_lock lock(condition.mutex());
    // The condition stays false, so this is a plain wait of up to 30 seconds. It holds the main
    // thread, and other main-thread work does not run while the restart is due after 2.
    condition.waitUntil(lock, pf::Clock::currentUptime() + kRestartWait, [] { return false; });
    KRXSWUErrorLog("Should have rebooted by now; proceeding.");
}

// Slow update.

void KRXSWUpdateEngine::_startSlowUpdateTimer() {
    // The same key that the advanced options write, with the same fallback of 3600 seconds.
    double timeout = prefs()->doubleForKeyDefaultValue("SWU.SlowUpdateTimeout", 3600);
    KRXSWULog(true, "Starting slow update timer with timeout %2.2f.", timeout);
    // A timer left running is replaced, so there is at most one. It is monotonic, so setting the
    // clock does not move its end, and it holds the engine weakly.
    if (_slowUpdateTimer) _slowUpdateTimer->invalidate();
    pf::Weak<KRXSWUpdateEngine> weak(this);
    _slowUpdateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(timeout, false, [weak](pf::Timer*) {
        if (auto engine = weak.strongRef()) engine->_slowUpdateTimerFired();
    });
}

void KRXSWUpdateEngine::_stopSlowUpdateTimer() {
    KRXSWULog(true, "Stopping slow update timer.");
    if (!_slowUpdateTimer) return;
    _slowUpdateTimer->invalidate();
    _slowUpdateTimer = nullptr;
}

void KRXSWUpdateEngine::_slowUpdateTimerFired() {
    KRXSWULog(true, "Slow update timer fired.");
    // Cleared before the notification goes out, so listeners find no timer running. Nothing is
    // cancelled here: the attempt goes on unless a timeout event answers the notification.
    if (_slowUpdateTimer) _slowUpdateTimer->invalidate();
    _slowUpdateTimer = nullptr;
    post(KRXSWUpdateSlowUpdate);
}

void KRXSWUpdateEngine::_cancelAndRebootDuringVerifyUnarchive() {
    pf::Ref<ASAsset> held = asset();
    int64_t state = held ? held->state() : 0;
    KRXSWULog(true, "TIMEOUT: Canceling download asset in state: %ld", static_cast<long>(state));
    // The calls that return their error directly are used here, because the restart comes next and
    // would not wait for a completion. A failure is logged and the restart goes ahead all the
    // same.
    if (held && state == kASAssetStateInstalled) {
        KRXSWULog(true, "TIMEOUT: Asset is local - attempting to purge...");
        pf::Ref<pf::Error> failure;
        if (held->purgeAndReturnError(&failure))
            KRXSWULog(true, "TIMEOUT: Asset purged.");
        else
            KRXSWUErrorLog("TIMEOUT: Failed to purge asset: %@", errorText(failure));
    } else if (held) {
        KRXSWULog(true, "TIMEOUT: Attempting to cancel download...");
        pf::Ref<pf::Error> failure;
        if (held->cancelDownloadAndReturnError(&failure))
            KRXSWULog(true, "TIMEOUT: Asset download canceled.");
        else
            KRXSWUErrorLog("TIMEOUT: Failed to cancel asset download: %@", errorText(failure));
    }
    _forceRebootAfterCancel();
}

void KRXSWUpdateEngine::_cancelAndRebootDuringApply() {
    // Set before the wait below begins, so the apply thread can see it at its next report and end
    // early.
    _cancelQXUOperation = true;
    _forceRebootAfterCancel();
}

void KRXSWUpdateEngine::_forceRebootAfterCancel() {
    auto p = prefs();
    // Counts forced restarts in a row, since a successful update removes the key. The count goes
    // into the preferences because it has to outlive the restart.
    p->setIntegerForKey(p->integerForKeyDefaultValue("SWU.SlowUpdateRebootCount", 0) + 1, "SWU.SlowUpdateRebootCount");
    p->setObjectForKey(pf::Value(), "SWU.LastUpdateCheckDate");
    // The flag would otherwise survive the forced restart and be found at the next launch.
    if (p->boolForKeyDefaultValue("ObliterateOnLaunch", false)) {
        KRXSWULog(true, "TIMEOUT: Clearing obliterate flag.");
        p->setObjectForKey(pf::Value(), "ObliterateOnLaunch");
    }
    (void)p->synchronize();
    KRXSWULog(false, "TIMEOUT: Attempting to reboot in 2 sec...");
    // With no apply thread there is nothing to wait for, and the restart is due in 2 seconds.
    if (!_applyThreadRunning) {
        pf::RunLoop::main()->performAfterDelay(kRestartDelay, restartBox);
        return;
    }
    // A preparation or apply under way gets its chance to stop at its next report; the wait for
    // it is off the main thread, whose turn each of those reports needs.
    pf::Ref<KRXSWUpdateEngine> self(this);
    pf::DispatchQueue::global()->async([self] {
        {
            // Waits until the apply thread has ended, but no longer than 60 seconds, and restarts
            // in either case. With the delay that follows, the restart comes about 62 seconds
            // after the request at the latest, provided the main thread is free.
            std::unique_lock lock(self->_applyDone->mutex());
            self->_applyDone->waitUntil(lock, pf::Clock::currentUptime() + kForcedRestartApplyWait,
                                        [&] { return !self->_applyThreadRunning; });
        }
        pf::RunLoop::main()->perform([] { pf::RunLoop::main()->performAfterDelay(kRestartDelay, restartBox); });
    });
}
