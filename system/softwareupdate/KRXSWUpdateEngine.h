#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXDiskSpaceUtility.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <functional>
#include <memory>
#include <string>

class ASAsset;
class ASAssetQuery;
class GXStateMachine;
class QXUUpdateBrainAssetLoader;

namespace pf {
class ClockCondition;
class Error;
class Timer;
}  // namespace pf

// Notifications of the update engine, posted on the main thread without a sender.
inline constexpr const char* KRXSWUCheckStarted = "KRXSWUCheckStarted";
inline constexpr const char* KRXSWUCheckFinished = "KRXSWUCheckFinished";
inline constexpr const char* KRXSWUDownloadStarted = "KRXSWUDownloadStarted";
inline constexpr const char* KRXSWUDownloadFinished = "KRXSWUDownloadFinished";
inline constexpr const char* KRXSWUApplyStarted = "KRXSWUApplyStarted";
inline constexpr const char* KRXSWUApplyFailed = "KRXSWUApplyFailed";
inline constexpr const char* KRXSWUApplySucceeded = "KRXSWUApplySucceeded";
inline constexpr const char* KRXSWUProgress = "KRXSWUProgress";
inline constexpr const char* KRXSWUpdateSlowUpdate = "KRXSWUpdateSlowUpdate";
inline constexpr const char* KRXSWUpdateRedownloadStarted = "KRXSWUpdateRedownloadStarted";

// Their user-info keys.
inline constexpr const char* KRXSWUCheckAutoCheckKey = "KRXSWUCheckAutoCheckKey";
inline constexpr const char* KRXSWURestoringKey = "KRXSWURestoringKey";
inline constexpr const char* KRXSWULargeUpdateKey = "KRXSWULargeUpdateKey";
inline constexpr const char* KRXSWURedownloadingKey = "KRXSWURedownloadingKey";
inline constexpr const char* KRXSWUFailedErrorKey = "KRXSWUFailedErrorKey";
inline constexpr const char* KRXSWUAvailableKey = "KRXSWUAvailableKey";
inline constexpr const char* KRXSWUSucceededKey = "KRXSWUSucceededKey";
inline constexpr const char* KRXSWUProgressAmountKey = "KRXSWUProgressAmountKey";
inline constexpr const char* KRXSWUProgressTimeKey = "KRXSWUProgressTimeKey";
inline constexpr const char* KRXSWUProgressQueuedKey = "KRXSWUProgressQueuedKey";

// Errors of the engine.
inline constexpr const char* KRXSWUErrorDomain = "KRXSWU";
enum KRXSWUErrorCode : int64_t {
    KRXSWUErrorDownloadCancelled = 1,
    KRXSWUErrorBadTime = 2,
    KRXSWUErrorCheckRefused = 3,
    KRXSWUErrorStalled = 4,
    KRXSWUErrorNoSpace = 5,
    KRXSWUErrorPayloadMissing = 6,
    KRXSWUErrorPrepareFailed = 7,
    KRXSWUErrorApplyFailed = 8,
    KRXSWUErrorNoModel = 9,
    KRXSWUErrorRecheckCancelFailed = 11,
};

// Runs one software-update attempt at a time, from the catalogue check to the restart, on the
// state machine "swupdate". The director posts its events with processEvent(); the engine posts
// the rest to itself from the completions of the work its transitions start, and tells the
// shell by the notifications above. Main thread, except the framework reports and the apply
// thread, which hand everything they change to the main thread.
class KRXSWUpdateEngine final : public pf::Object {
public:
    KRXSWUpdateEngine();

    void processEvent(const std::string& event);
    void setStep2ImagePath(const std::string& path);

    bool isChecking() const;
    bool isDownloading() const;
    bool isDownloadQueued() const;
    std::optional<std::string> currentState() const;
    static pf::Value spaceCheckOptions();

    // Read by the tests and the settings screen.
    bool assetIsLarge() const { return _assetIsLarge; }
    bool failedToClearDownloadSpaceOnPriorAttempt() const { return _failedToClearDownloadSpaceOnPriorAttempt; }
    pf::Ref<ASAsset> asset() const;

    // The old "Updates" folder that every start removes.
    static std::string oldUpdatesFolderPath();
    // The paths the installer must leave as they are on this box.
    static pf::Value doNotPatchList();

    struct SpaceCheckTexts;

private:
    struct Transition;
    static const Transition* stateTransitions(size_t* count);
    static const Transition* defaultTransitions(size_t* count);

    ~KRXSWUpdateEngine() override;

    void registerHandlers();
    void later(void (KRXSWUpdateEngine::*operation)());
    void later(void (*work)(KRXSWUpdateEngine&));
    void postEvent(const char* event, pf::Value userInfo = pf::Value());
    void postEventLater(const char* event, pf::Value userInfo = pf::Value());
    void post(const char* name, pf::Value userInfo = pf::Value());
    void postOnMain(const char* name, pf::Value userInfo = pf::Value());
    void noteStage(const char* stage);
    void setMarks(bool autoCheck, bool restore, bool redownload);
    void clearAttempt();
    std::string stateName() const;
    pf::Value _resultUserInfoWithError(const pf::Ref<pf::Error>& error = nullptr) const;
    static pf::Ref<pf::Error> error(int64_t code);
    uint64_t requestSpace(uint64_t bytes);

    void _storeURLBagLoaded();
    void stopObservingBag();
    void refuseCheck(bool autoCheck, const char* logFormat);

    // Catalogue, choice and download.
    void _purgePreviousAssets();
    void beginCheck();
    void _performCheck();
    void _determineAssetToApplyAsync(std::function<void(pf::Ref<ASAsset>, pf::Ref<pf::Error>)> completion);
    bool _goodTimeToDownloadUpdate();
    void _recheckForNewerUpdate();
    void beginDownload();
    void _clearAssetDownloadSpace();
    bool assetSpaceIsAvailable(const SpaceCheckTexts& texts);
    void _downloadAsset();
    void _handleProgressCallbackWithState(const pf::Value& state, const pf::Ref<pf::Error>& error);
    void _handleProgressCallbackError(const pf::Ref<pf::Error>& error, const pf::Value& state);
    void _cancelUpdatePreDownload();
    void _cancelUpdateDuringDownload();
    void _cancelUpdateDuringApply();
    void _cleanUpAsset();
    void _assetCleanupHandler(const pf::Ref<pf::Error>& error);

    // Brain, verification, apply and restart.
    void beginApply();
    void _clearBrainDownloadSpace();
    void _downloadBrain();
    void _handleBrainDownloadProgressCallbackWithState(const pf::Value& state, const pf::Ref<pf::Error>& error);
    void _clearVerifyAndUnarchiveSpace();
    void _verifyAndUnarchiveUpdate();
    void _handleProgressCallbackVerifyExtractWithState(const pf::Value& state);
    void _clearPrepareAndApplySpace();
    void _prepareAndApplyUpdate();
    void _prepareAndApplyUpdateThreaded(const pf::Value& display);
    int applyProgress(const pf::Value& status);
    void _updateProgressStatus(const pf::Value& status);
    void applySucceeded();
    void reportNoSpaceOnMain(const char* notification);
    void failApplyOnMain(pf::Ref<pf::Error> error, const char* event, bool withMarks);
    void _startSlowUpdateTimer();
    void _stopSlowUpdateTimer();
    void _slowUpdateTimerFired();
    void _cancelAndRebootDuringVerifyUnarchive();
    void _cancelAndRebootDuringApply();
    void _forceRebootAfterCancel();

    pf::Ref<GXStateMachine> _stateMachine;
    bool _processStartedWithAutoCheck = false;
    bool _processStartedForRestore = false;
    bool _processStartedForRedownload = false;
    bool _assetIsLarge = false;
    bool _failedToClearDownloadSpaceOnPriorAttempt = false;
    std::atomic<bool> _cancelQXUOperation{false};
    std::atomic<bool> _applyThreadRunning{false};
    std::unique_ptr<pf::ClockCondition> _applyDone;

    // Read by the framework's threads and the apply thread.
    mutable std::mutex _mutex;
    std::string _step2ImagePath;
    std::optional<pf::Date> _downloadStartTime;
    pf::Ref<ASAsset> _asset;

    pf::Ref<QXUUpdateBrainAssetLoader> _brainLoader;
    pf::Ref<ASAssetQuery> _query;
    pf::Ref<pf::Timer> _slowUpdateTimer;
    pf::Ref<pf::Object> _bagObserver;
};
