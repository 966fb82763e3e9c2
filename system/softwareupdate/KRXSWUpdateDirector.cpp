#include "system/softwareupdate/KRXSWUpdateDirector.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/softwareupdate/QXUConstants.h"
#include "receiver/KRXOlventUpdateHoldOffInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUChecker.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUSlowUpdateRebootController.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXImageUtilities.h"


#ifndef VIMMERA_UPDATE_CATALOGUE_URL
#define VIMMERA_UPDATE_CATALOGUE_URL ""
#endif
#ifndef VIMMERA_UPDATE_INTERNAL_CATALOGUE_URL
#define VIMMERA_UPDATE_INTERNAL_CATALOGUE_URL ""
#endif

namespace {

constexpr const char* kBackgroundTasksHoldOff = "BackgroundTasks";
constexpr const char* kConfirmDialog = "SWUConfirm";
constexpr const char* kNoUpdateDialog = "KRXSWUDialogNoUpdateAvailable";
constexpr const char* kURLBehaviour = kKRXSWUTextEntryURLBehaviour;
constexpr double kStep2Delay = 2.0;

pf::Ref<KRXSWUpdateDirector>& sharedSlot() {
    static pf::Ref<KRXSWUpdateDirector>& slot = pf::neverDestroyed<KRXSWUpdateDirector>();
    return slot;
}

pf::Ref<KRXPreferences> dorvane() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }

KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

GXControllerStack* mainStack() { return GXApplicationStackManager::sharedInstance()->stack(); }

bool flag(const pf::Value& info, const char* key) { return info[key].boolValue(); }

pf::Ref<pf::Error> errorIn(const pf::Value& info) { return info[KRXSWUFailedErrorKey].objectValueAs<pf::Error>(); }

// The modal option alert with a cancel index every update dialog uses.
int64_t postAlert(const std::optional<std::string>& title, const std::optional<std::string>& primary,
                  const std::optional<std::string>& secondary, const std::optional<std::string>& first,
                  const std::optional<std::string>& second, const std::optional<std::string>& third,
                  const char* identifier, int64_t cancelIndex, int64_t autoDismissIndex) {
    return GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            title, primary, secondary, first, second, third, 0, std::string(identifier), cancelIndex, true,
            autoDismissIndex);
}

void pushAlert(const std::string& primary, const std::string& secondary) {
    mainStack()->pushController(GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(2, "", primary, secondary));
}

void postTemporaryEnable(bool enabled) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXMelviraTemporaryEnableStateChangeNotification, nullptr,
        pf::Value::dictionary({{KRXMelviraTemporaryEnableStateKey, enabled}}));
}

// The start-up face of the director: the shell's step makes it, the engine asks it for hold-offs.
class StartupService final : public KRXSWUpdateDirectorInterface {
public:
    bool areUpdateChecksHeldOff() override {
        auto* director = KRXSWUpdateDirector::existingInstance();
        return director && director->areUpdateChecksHeldOff();
    }
    void start() override {
        if (KRXSWUpdateDirector::existingInstance()) return;
        (void)KRXSWUpdateDirector::sharedInstance();
        // The start-up's own line: the checks come from the scheduler once the clock is right.
        _KRXLog(3, kKRXSystemLog, "software update: engine started");
    }
};

// The conference-room display's hold-off, answered by the director (made on first use).
class OlventHoldOff final : public KRXOlventUpdateHoldOffInterface {
public:
    void holdOffUpdateChecksFor(const std::string& reason) override {
        KRXSWUpdateDirector::sharedInstance()->holdOffUpdateChecksFor(reason);
    }
    void releaseHoldOffUpdateChecksFor(const std::string& reason) override {
        KRXSWUpdateDirector::sharedInstance()->releaseHoldOffUpdateChecksFor(reason);
    }
};

}  // namespace

// MARK: Making

pf::Ref<KRXSWUpdateDirector> KRXSWUpdateDirector::sharedInstance() {
    if (auto* existing = existingInstance()) return pf::Ref<KRXSWUpdateDirector>(existing);
    auto engine = pf::make<KRXSWUpdateEngine>();
    auto director = pf::make<KRXSWUpdateDirector>(engineOf(engine));
    director->_ownedEngine = engine;
    sharedSlot() = director;
    engine->processEvent("init");
    KRXSWULog(false, "Update director started.");
    return director;
}

KRXSWUpdateDirector* KRXSWUpdateDirector::existingInstance() { return sharedSlot().get(); }

void KRXSWUpdateDirector::installStartupService() {
    static auto* service = new StartupService;  // lives until exit, as the slot does not own it
    KRXSWUpdateDirectorInterface::setShared(service);
    static auto* olventHoldOff = new OlventHoldOff;  // lives until exit, as the slot does not own it
    KRXOlventUpdateHoldOffInterface::setShared(olventHoldOff);
    KRXSWUChecker::installStartupService();
}

pf::Ref<KRXSWUpdateDirector> KRXSWUpdateDirector::makeForTesting(Engine engine) {
    return pf::make<KRXSWUpdateDirector>(std::move(engine));
}

void KRXSWUpdateDirector::setSharedForTesting(pf::Ref<KRXSWUpdateDirector> director) {
    sharedSlot() = std::move(director);
}

KRXSWUpdateDirector::Engine KRXSWUpdateDirector::engineOf(const pf::Ref<KRXSWUpdateEngine>& engine) {
    KRXSWUpdateEngine* e = engine.get();  // owned by the director beside these
    return Engine{[e](const std::string& event) { e->processEvent(event); },
                  [e] { return e->isChecking(); },
                  [e] { return e->isDownloading(); },
                  [e] { return e->isDownloadQueued(); },
                  [e](const std::string& path) { e->setStep2ImagePath(path); }};
}

KRXSWUpdateDirector::KRXSWUpdateDirector(Engine engine) : _engine(std::move(engine)) {
    observe();
    auto history = GXTextEntryHistory::sharedInstance();
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kKRXSWUTextEntryHistoryClient,
                                                                     {"logInUserName", kURLBehaviour}, 0);
    std::string internalURL = VIMMERA_UPDATE_INTERNAL_CATALOGUE_URL;
    std::string publicURL = VIMMERA_UPDATE_CATALOGUE_URL;
    if (facade().runningAnInternalBuild() && !internalURL.empty())
        history->setHistoryItem(internalURL, {kKRXSWUTextEntryHistoryClient}, {kURLBehaviour});
    if (!publicURL.empty()) history->setHistoryItem(publicURL, {kKRXSWUTextEntryHistoryClient}, {kURLBehaviour});
    // No idle sleep while an update makes progress.
    KRXPowerManager::registerNotificationInvalidatingSleepTimer(KRXSWUProgress);
}

KRXSWUpdateDirector::~KRXSWUpdateDirector() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    if (_step2Timer) _step2Timer->invalidate();
}

void KRXSWUpdateDirector::observe() {
    using Handler = void (KRXSWUpdateDirector::*)(pf::Notification*);
    const std::pair<const char*, Handler> handlers[] = {
        {KRXSWUCheckFinished, &KRXSWUpdateDirector::_updateCheckFinished},
        {KRXSWUDownloadFinished, &KRXSWUpdateDirector::_updateDownloadFinished},
        {KRXSWUApplyStarted, &KRXSWUpdateDirector::_updateApplyStarted},
        {KRXSWUApplyFailed, &KRXSWUpdateDirector::_updateApplyFailed},
        {KRXSWUApplySucceeded, &KRXSWUpdateDirector::_updateApplySucceeded},
        {GXMediaPlaybackInitiatedNotification, &KRXSWUpdateDirector::_playbackInitiated},
        {GXStopBackgroundProcessing, &KRXSWUpdateDirector::_stopBackgroundProcessing},
        {GXResumeBackgroundProcessing, &KRXSWUpdateDirector::_resumeBackgroundProcessing},
        {KRXSWUpdateSlowUpdate, &KRXSWUpdateDirector::_slowUpdateTimeout},
        {KRXSWUpdateRedownloadStarted, &KRXSWUpdateDirector::_redownloadStarted},
    };
    for (const auto& [name, handler] : handlers)
        _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this, handler](pf::Notification* n) { (this->*handler)(n); }));
}

void KRXSWUpdateDirector::postEvent(const std::string& event) {
    if (event == "cancel-update") ++_processEpoch;
    if (_engine.processEvent) _engine.processEvent(event);
}

// MARK: State

bool KRXSWUpdateDirector::isUpdateCheckInProgress() const { return _engine.isChecking && _engine.isChecking(); }
bool KRXSWUpdateDirector::isUpdateDownloadQueued() const {
    return _engine.isDownloadQueued && _engine.isDownloadQueued();
}
bool KRXSWUpdateDirector::isUpdateDownloadInProgress() const {
    return _engine.isDownloading && _engine.isDownloading();
}

bool KRXSWUpdateDirector::isAtHomeSeedUser() const {
    std::string account, password;
    facade().zeltoConnectIDPassword(&account, &password);
    return !account.empty() && !password.empty();
}

// MARK: Hold-offs

void KRXSWUpdateDirector::holdOffUpdateChecksFor(const std::string& reason) {
    if (reason.empty()) {
        KRXSWUErrorLog("Bad update check holdoff reason during hold.");
        return;
    }
    std::lock_guard lock(_holdOffLock);
    int count = ++_holdOffTokens[reason];
    KRXSWUDebugLog("Incremented check holdoff to %d for %@", count, reason);
}

void KRXSWUpdateDirector::releaseHoldOffUpdateChecksFor(const std::string& reason) {
    if (reason.empty()) {
        KRXSWUErrorLog("Bad update check holdoff reason during release.");
        return;
    }
    std::lock_guard lock(_holdOffLock);
    auto found = _holdOffTokens.find(reason);
    if (found == _holdOffTokens.end() || found->second == 0) {
        KRXSWUErrorLog("Attempt to over-release update check holdoff for %@.", reason);
        return;
    }
    int count = --found->second;
    if (count == 0) _holdOffTokens.erase(found);
    KRXSWUDebugLog("Decremented check holdoff to %d for %@", count, reason);
}

bool KRXSWUpdateDirector::areUpdateChecksHeldOff() {
    std::lock_guard lock(_holdOffLock);
    if (_holdOffTokens.empty()) return false;
    std::string set;
    for (const auto& [reason, count] : _holdOffTokens)
        set += (set.empty() ? "" : ", ") + reason + " (" + std::to_string(count) + ")";
    KRXSWULog(false, "Update check skipped because of hold offs: %@", "{" + set + "}");
    return true;
}

// MARK: Checks

bool KRXSWUpdateDirector::checkNeedsVPN() const {
    // Only a maker-internal build knows internal catalogues; on any other every catalogue is a
    // public one, whatever its address.
    if (!facade().runningAnInternalBuild()) return false;
    pf::Ref<pf::Error> error;
    std::string url = ASServerURLForAssetType(kASAssetTypeSoftwareUpdate, &error);
    if (url.empty() || url == VIMMERA_UPDATE_CATALOGUE_URL) return false;
    auto* vpn = KRXSWUVPNConnection::shared();
    return isAtHomeSeedUser() && vpn && vpn->isValid() && !vpn->isConnected();
}

void KRXSWUpdateDirector::pushConnectionScreen(std::function<void(pf::Ref<pf::Error>)> handler) {
    auto* vpn = KRXSWUVPNConnection::shared();
    if (!vpn) return;
    mainStack()->pushController(vpn->makeConnectionScreen(std::move(handler)));
}

void KRXSWUpdateDirector::disconnectVPN() {
    if (auto* vpn = KRXSWUVPNConnection::shared()) vpn->disconnect();
}

void KRXSWUpdateDirector::startManualUpdateCheck(bool showOptions) {
    {
        std::lock_guard lock(_holdOffLock);
        if (!_holdOffTokens.empty()) {
            std::string set;
            for (const auto& [reason, count] : _holdOffTokens) set += (set.empty() ? "" : ", ") + reason;
            KRXSWULog(false, "WARNING: Manual check allowed but hold offs present: %@", "{" + set + "}");
        }
    }
    if (showOptions) {
        auto* options = KRXSWUInternalOptions::shared();
        if (!options)
            KRXSWULog(false, "No maker-internal update options: checking.");
        else if (!options->showSeedOptions())
            return;
    }
    pf::Ref<pf::Error> credentialsError;
    if (!facade().zeltoConnectCredentialsValid(&credentialsError)) {
        std::string text = credentialsError ? credentialsError->localizedDescription() : "";
        if (text.empty()) text = "Your Zelto ID or password was entered incorrectly or has expired.";
        pushAlert("Invalid Corvisk Credentials.", text);
        return;
    }
    if (facade().runningAnInternalBuild()) {
        pf::Ref<pf::Error> error;
        std::string url = ASServerURLForAssetType(kASAssetTypeSoftwareUpdate, &error);
        bool internal = !url.empty() && url != VIMMERA_UPDATE_CATALOGUE_URL;
        if (internal && !facade().crashReportingEnabled()) {
            pushAlert("Send Data to Zelto Not Enabled", "At-home updates require opt-in to Send Data to Zelto.");
            return;
        }
        if (checkNeedsVPN()) {
            pf::Ref<KRXSWUpdateDirector> self(this);
            pushConnectionScreen([self](pf::Ref<pf::Error> error) {
                if (!error) {
                    self->postEvent("manual-check-fired");
                } else if (error->code() == KRXSWUVPNConnection::kUserSkippedCode) {
                    KRXSWULog(false, "User skipped VPN connection.");
                    disconnectVPN();
                } else {
                    uint64_t epoch = self->_processEpoch;
                    KRXPerformBlockOnMainThread([self, epoch] {
                        int64_t answer = postAlert(
                            std::nullopt, "VPN Connection Failed",
                            "Check Corvisk credentials and try again.\n\nContinue with update check anyway?",
                            "Check For Updates", "Cancel", std::nullopt, "SWUUpdateVPNError", 1, 1);
                        if (answer == 0 && epoch == self->_processEpoch)
                            self->postEvent("manual-check-fired");
                        else
                            disconnectVPN();
                    });
                }
            });
            return;
        }
    }
    postEvent("manual-check-fired");
}

void KRXSWUpdateDirector::startBackgroundUpdateCheck() {
    if (facade().automaticallyApplySoftwareUpdates()) {
        KRXSWULog(false, "Attempt to check for updates when auto-apply is on: ignored.");
        return;
    }
    if (areUpdateChecksHeldOff()) return;
    if (!facade().zeltoConnectCredentialsValid()) {
        KRXSWULog(false, "Skipping background update check: Corvisk credentials invalid.");
        return;
    }
    fireAutoCheck("VPN failed to connect during background check [%@]. Checking anyway.");
}

// An automatic check goes on also when the VPN does not connect.
void KRXSWUpdateDirector::fireAutoCheck(const char* vpnFailureFormat) {
    if (!checkNeedsVPN()) {
        postEvent("auto-check-fired");
        return;
    }
    pf::Ref<KRXSWUpdateDirector> self(this);
    std::string format = vpnFailureFormat;
    pushConnectionScreen([self, format](pf::Ref<pf::Error> error) {
        if (error) KRXSWULog(false, format, error);
        self->postEvent("auto-check-fired");
    });
}

void KRXSWUpdateDirector::startUpdateCheckForAutoApply() {
    bool asleep = KRXPowerManager::isDeviceAsleep();
    bool idle = facade().sleepTimeout() == -1 && GXBackgroundTaskManager::okToDoBackgroundProcessing();
    // The scheduler has decided already: these are reported, not obeyed.
    if (!facade().automaticallyApplySoftwareUpdates())
        KRXSWUErrorLog("Auto-apply check called but auto-apply not enabled.");
    if (!asleep && !idle) KRXSWUErrorLog("Auto-apply check called but not asleep nor idle.");
    fireAutoCheck("VPN failed to connect during autoapply check [%@]. Checking anyway.");
}

void KRXSWUpdateDirector::startRestore() { postEvent("restore-request"); }
void KRXSWUpdateDirector::startDownloadAndApply() { postEvent("confirm-download"); }
void KRXSWUpdateDirector::cancelUpdates() { postEvent("cancel-update"); }

// MARK: Check and download outcomes

void KRXSWUpdateDirector::_updateCheckFinished(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    bool automatic = flag(info, KRXSWUCheckAutoCheckKey);
    bool restoring = flag(info, KRXSWURestoringKey);
    bool large = flag(info, KRXSWULargeUpdateKey);
    bool redownloading = flag(info, KRXSWURedownloadingKey);
    const pf::Value& available = info[KRXSWUAvailableKey];
    KRXSWULog(false, "UpdateCheckFinished requested:%d redownloading:%d large:%d available:%@", !automatic,
              redownloading, large, available.isNull() ? std::string("(null)") : available.description());
    if (automatic || redownloading) return;
    pf::Ref<KRXSWUpdateDirector> self(this);
    if (available.boolValue()) {
        KRXPerformBlockOnMainThread([self, restoring, large] {
            if (restoring)
                self->startDownloadAndApply();
            else
                self->_showDownloadAndApplyConfirmationDialog(large);
        });
        return;
    }
    pf::Ref<pf::Error> error = errorIn(info);
    KRXPerformBlockOnMainThread([self, error, restoring] {
        if (error) {
            auto shown = _errorWithTextForError(error.get());
            KRXSWUErrorLog("Posting check error: %@", shown);
            GXOptionAlertControl::postErrorIdentifier(*shown, "UpdateCheckErrorModalIdentifier");
        } else {
            self->_showNoUpdatesDialog(restoring);
        }
        disconnectVPN();
    });
}

void KRXSWUpdateDirector::_showDownloadAndApplyConfirmationDialog(bool large) {
    if (GXDialog::isDialogPostedWithIdentifier(kConfirmDialog)) {
        KRXSWULog(false, "Skipping SWU confirm dialog - already shown.");
        return;
    }
    uint64_t epoch = _processEpoch;
    pf::Ref<KRXSWUpdateDirector> self(this);
    int64_t answer = postAlert(
        localizedStoreString("SWUpdateConfirmTitle"), localizedStoreString("SWUpdateConfirmNotReadyPrompt"),
        localizedStoreString(large ? "SWUpdateConfirmNotReadySubtextFR" : "SWUpdateConfirmNotReadySubtext"),
        localizedStoreString("SWUpdateConfirmYesMenuItem"), localizedStoreString("SWUpdateConfirmNoMenuItem"),
        std::nullopt, kConfirmDialog, 1, 1);
    if (epoch != _processEpoch) {
        KRXSWULog(false, "Download confirmation answered after its update ended: ignored.");
        return;
    }
    if (answer == 0) {
        startDownloadAndApply();
    } else {
        cancelUpdates();
        disconnectVPN();
    }
}

void KRXSWUpdateDirector::_updateDownloadFinished(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    bool succeeded = flag(info, KRXSWUSucceededKey);
    bool automatic = flag(info, KRXSWUCheckAutoCheckKey);
    bool redownloading = flag(info, KRXSWURedownloadingKey);
    bool large = flag(info, KRXSWULargeUpdateKey);
    bool restoring = flag(info, KRXSWURestoringKey);
    pf::Ref<pf::Error> error = errorIn(info);
    KRXSWUDebugLog(
        "Beginning download finished processing in KRXSWUpdateDirector (result:%d auto:%d redownload:%d large:%d "
        "restore:%d err:%@).",
        succeeded, automatic, redownloading, large, restoring, error);
    pf::Ref<KRXSWUpdateDirector> self(this);
    if (succeeded) {
        if (restoring) {
            KRXSWULog(false, "Setting Restore obliterate flag.");
            dorvane()->setBoolForKey(true, "ObliterateOnLaunch");
            (void)KRXPreferences::synchronizeAllDomains();
            KRXSWULog(false, "Checking Restore obliterate flag: %d",
                      dorvane()->boolForKeyDefaultValue("ObliterateOnLaunch", false));
        }
        KRXPerformBlockOnMainThread([self, automatic, redownloading, large] {
            self->_showApplyConfirmationDialog(automatic, redownloading, large);
        });
        return;
    }
    bool cancelled = error && ((error->domain() == KRXSWUErrorDomain && error->code() == KRXSWUErrorDownloadCancelled) ||
                               (error->domain() == ASErrorDomain && error->code() == 11));
    ++_processEpoch;
    if (!automatic && !cancelled) postErrorLater(error.get(), "Posting download error: %@", "UpdateDownloadFinishedError");
    disconnectVPN();
}

void KRXSWUpdateDirector::_showApplyConfirmationDialog(bool autoTriggered, bool redownloading, bool large) {
    GXController* top = mainStack()->peekController();
    if (top && top->isLabelled(kKRXSWUControllerAllowsUpdateWithoutPromptLabel) && !autoTriggered) {
        KRXSWULog(false, "Found auto-apply controller; continuing with Apply.");
        postEvent("start-apply");
        return;
    }
    if (facade().automaticallyApplySoftwareUpdates()) {
        KRXSWULog(false, "Auto-apply updates set; continuing with Apply.");
        postEvent("start-apply");
        return;
    }
    if (redownloading) {
        KRXSWULog(false, "Redownloading update; continuing with Apply.");
        postEvent("start-apply");
        return;
    }
    if (GXDialog::isDialogPostedWithIdentifier(kConfirmDialog)) {
        KRXSWULog(false, "Skipping SWU confirm dialog - already shown.");
        return;
    }
    uint64_t epoch = _processEpoch;
    pf::Ref<KRXSWUpdateDirector> self(this);
    int64_t answer = postAlert(
        localizedStoreString("SWUpdateConfirmTitle"),
        localizedStoreString(autoTriggered ? "SWUpdateAutoConfirmReadyPrompt" : "SWUpdateConfirmReadyPrompt"),
        localizedStoreString(large ? "SWUpdateConfirmReadySubtextFR" : "SWUpdateConfirmReadySubtext"),
        localizedStoreString("SWUpdateConfirmInstallEnableAutoMenuItem"),
        localizedStoreString("SWUpdateConfirmInstallYesMenuItem"),
        localizedStoreString("SWUpdateConfirmInstallNoMenuItem"), kConfirmDialog, 2, 2);
    KRXSWULog(false, "Prompted for apply, OK to apply:%d enable auto:%d.", answer == 0 || answer == 1, answer == 0);
    if (epoch != _processEpoch) {
        KRXSWULog(false, "Install confirmation answered after its update ended: ignored.");
        return;
    }
    if (answer == 0) facade().setAutomaticallyApplySoftwareUpdates(true);
    postEvent(answer == 0 || answer == 1 ? "start-apply-confirmed" : "cancel-update");
}

void KRXSWUpdateDirector::_showNoUpdatesDialog(bool restoring) {
    if (GXDialog::isDialogPostedWithIdentifier(kNoUpdateDialog)) {
        KRXSWULog(false, "Skipping SWU no updates dialog - already shown.");
        return;
    }
    postAlert(localizedStoreString("SWUpdateConfirmTitle"),
              localizedStoreString(restoring ? "SWUpdateRestoreNoFullReplacementText" : "SWUpdateNoUpdatesText"),
              std::nullopt, GXLocalizedString("OK"), std::nullopt, std::nullopt, kNoUpdateDialog, 0, -1);
}

void KRXSWUpdateDirector::postErrorLater(const pf::Error* error, const char* logFormat, const char* identifier) {
    auto shown = _errorWithTextForError(error);
    KRXSWUErrorLog(logFormat, shown);
    std::string tag = identifier;
    KRXPerformBlockOnMainThread([shown, tag] { GXOptionAlertControl::postErrorIdentifier(*shown, tag); });
}

// MARK: Apply

void KRXSWUpdateDirector::_updateApplyStarted(pf::Notification*) {
    KRXSWULog(false, "Got apply start notification.");
    if (auto* cache = KRXVideoCacheManager::sharedInstance()) cache->stopCaching();
    auto players = GXMediaPlayerManager::sharedInstance();
    if (auto player = players->activePlayer()) (void)player->setStateWithError(0, nullptr);
    players->endPresentation();
    _olventEnabledBeforeUpdate = facade().melviraIsEnabled();
    KRXSWULog(false, "Apply started. Olvent state:%d", _olventEnabledBeforeUpdate);
    if (_olventEnabledBeforeUpdate) postTemporaryEnable(false);
    pf::Ref<KRXSWUpdateDirector> self(this);
    KRXPerformBlockOnMainThread([self] {
        auto* maker = KRXSWURebootWaitScreenMaker::shared();
        if (!maker) {
            KRXSWULog(false, "No reboot-wait screen to show during apply.");
            return;
        }
        self->_dialog = maker->makeRebootWaitScreen();
        if (self->_step2Timer) self->_step2Timer->invalidate();
        self->_step2Timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kStep2Delay, false, [self](pf::Timer*) { self->_setStep2ImagePath(); });
        KRXSWULog(false, "Showing SWU Apply dialog.");
        mainStack()->pushController(self->_dialog);
    });
}

void KRXSWUpdateDirector::_setStep2ImagePath() {
    _step2Timer = nullptr;
    auto* maker = KRXSWURebootWaitScreenMaker::shared();
    if (!_dialog || !maker) return;
    std::string path = maker->secondaryProgressImagePath(*_dialog);
    KRXSWULog(false, "Setting step2 path (%@)", path);
    if (_engine.setStep2ImagePath) _engine.setStep2ImagePath(path);
}

void KRXSWUpdateDirector::_updateApplyFailed(pf::Notification* notification) {
    ++_processEpoch;
    pf::Ref<pf::Error> error = errorIn(notification->userInfo());
    pf::Ref<KRXSWUpdateDirector> self(this);
    KRXPerformBlockOnMainThread([self] {
        GXControllerStack* stack = mainStack();
        auto slow = stack->controllersLabeled(kKRXSWUSlowUpdateRebootLabel);
        if (!slow.empty()) stack->removeController(slow.back());
        if (self->_step2Timer) self->_step2Timer->invalidate();
        self->_step2Timer = nullptr;
        if (self->_dialog) stack->removeController(self->_dialog);
        self->_dialog = nullptr;
    });
    postErrorLater(error.get(), "Posting apply error: %@", "UpdateApplyFailedModalIdentifier");
    KRXSWULog(false, "Update failed. Restoring Olvent state:%d", _olventEnabledBeforeUpdate);
    if (_olventEnabledBeforeUpdate) postTemporaryEnable(true);
    disconnectVPN();
}

void KRXSWUpdateDirector::_updateApplySucceeded(pf::Notification*) {
    KRXSWULog(false, "Update succeeded. Restoring Olvent state:%d", _olventEnabledBeforeUpdate);
    if (_olventEnabledBeforeUpdate) postTemporaryEnable(true);
}

// MARK: Playback, background work and the screens of other stages

void KRXSWUpdateDirector::cancelIfWorking(const char* logLine) {
    if (!isUpdateCheckInProgress() && !isUpdateDownloadInProgress()) return;
    KRXSWULog(false, "%@", std::string(logLine));
    cancelUpdates();
}

void KRXSWUpdateDirector::_playbackInitiated(pf::Notification*) {
    cancelIfWorking("Canceling update at start of playback");
}

void KRXSWUpdateDirector::_stopBackgroundProcessing(pf::Notification*) {
    cancelIfWorking("Canceling update via background task notification");
    holdOffUpdateChecksFor(kBackgroundTasksHoldOff);
}

void KRXSWUpdateDirector::_resumeBackgroundProcessing(pf::Notification*) {
    releaseHoldOffUpdateChecksFor(kBackgroundTasksHoldOff);
}

void KRXSWUpdateDirector::_slowUpdateTimeout(pf::Notification*) {
    pf::Ref<KRXSWUpdateDirector> self(this);
    KRXPerformBlockOnMainThread([self] {
        mainStack()->pushController(
            KRXSWUSlowUpdateRebootController::initWithRebootBlock([self] { self->postEvent("timeout"); }));
    });
}

void KRXSWUpdateDirector::_redownloadStarted(pf::Notification*) {
    KRXPerformBlockOnMainThread([] {
        GXControllerStack* stack = mainStack();
        if (!stack->controllersLabeled(kKRXSWURedownloadProgressLabel).empty()) {
            KRXSWUErrorLog("Not showing redownload progress - already present.");
            return;
        }
        auto* maker = KRXSWURedownloadScreenMaker::shared();
        if (!maker) {
            KRXSWULog(false, "No redownload progress screen to show.");
            return;
        }
        stack->pushController(maker->makeRedownloadScreen());
    });
}

// MARK: Error texts

pf::Ref<pf::Error> KRXSWUpdateDirector::_errorWithTextForError(const pf::Error* error) {
    std::string detailedTitle, detailedText, publicKey;
    const std::string failed = localizedStoreString("SWUpdateFailedText");
    constexpr const char* kServerProblem = "SWUpdateFailedServerProblemSubtext";
    constexpr const char* kNeedToRestart = "SWUpdateFailedNeedToRestartSubtext";
    if (error && error->domain() == KRXSWUErrorDomain) {
        struct Row {
            int64_t code;
            const char* title;  // null: the localised "SWUpdateFailedText"
            const char* text;
            const char* key;
        };
        static const Row rows[] = {
            {3, "Update check failed.", "Cannot check for updates because a previous operation is still in progress.",
             kServerProblem},
            {4, nullptr, "The download stalled unexpectedly.", kServerProblem},
            {5, nullptr, "There was insufficient space to download or apply the update.", kNeedToRestart},
            {6, nullptr, "The asset file was not found.", kServerProblem},
            {7, nullptr, "The preparation phase returned an error. Check the update log for more details.",
             kNeedToRestart},
            {8, nullptr, "The application phase returned an error. Check the update log for more details.",
             kNeedToRestart},
            {9, "Update check failed.", "Cannot check for updated because model information is unavailable.",
             kServerProblem},
        };
        for (const Row& row : rows)
            if (row.code == error->code()) {
                detailedTitle = row.title ? row.title : failed;
                detailedText = row.text;
                publicKey = row.key;
            }
    } else if (error && (error->domain() == ASErrorDomain || error->domain() == QXUErrorDomain ||
                         error->domain() == "kPFErrorDomainPersonalization")) {
        publicKey = error->domain() == QXUErrorDomain ? kNeedToRestart : kServerProblem;
        detailedTitle = error->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue();
        detailedText = error->localizedDescription();
    }
    // The detailed texts are for the maker's testers: an internal build, or a box whose tester
    // asked for more options.
    bool detailed = facade().runningAnInternalBuild() || dorvane()->boolForKeyDefaultValue("SWUMoreOptions", false);
    std::string title = detailed ? detailedTitle : "";
    std::string text = detailed ? detailedText : (publicKey.empty() ? "" : localizedStoreString(publicKey));
    if (title.empty()) title = failed;
    if (text.empty()) text = localizedStoreString("SWUpdateFailedSubtext");
    return pf::Error::errorWithDomainCodeUserInfo(
        KRXSWUErrorDomain, error ? error->code() : KRXSWUErrorApplyFailed,
        pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, title}, {PFLocalizedRecoverySuggestionErrorKey, text}}));
}
