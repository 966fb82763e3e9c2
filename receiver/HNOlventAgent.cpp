#include "receiver/HNOlventAgent.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

namespace {

constexpr const char* kLog = "Olvent";
constexpr const char* kStoreAcquisitionClassName = "KRXMusicStoreAcquisitionController";
constexpr const char* kStartupMetricsKey = "HXV_StartupMetrics";
constexpr const char* kRecoverySuggestionKey = "PFLocalizedRecoverySuggestion";

int32_t code(HNOlventStatus status) { return static_cast<int32_t>(status); }

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// The store's acquisition screen lives in a feature this one does not link, so it is known by
// the name of its class.
std::string classNameOf(const GXController& controller) {
    const char* mangled = typeid(controller).name();
    int result = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &result),
                                                          &std::free);
    return result == 0 && demangled ? demangled.get() : mangled;
}

// The player state a sender's rate asks for, by the engine's speed levels.
int32_t stateForRate(double r) {
    const double slow1 = HNAVPlayer::slowSpeedLevel1(), slow2 = HNAVPlayer::slowSpeedLevel2();
    const double fast1 = HNAVPlayer::fastSpeedLevel1(), fast2 = HNAVPlayer::fastSpeedLevel2();
    if (r == 0) return kGXMediaPlayerStatePaused;
    if (r == 1) return kGXMediaPlayerStatePlaying;
    if (r > 0) {
        if (r <= slow1) return kGXMediaPlayerStateSlowForwardLevel1;
        if (r <= slow2) return kGXMediaPlayerStateSlowForwardLevel2;
        if (r < 1) return kGXMediaPlayerStateSlowForwardLevel3;
        if (r <= fast1) return kGXMediaPlayerStateFastForwardLevel1;
        if (r <= fast2) return kGXMediaPlayerStateFastForwardLevel2;
        return kGXMediaPlayerStateFastForwardLevel3;
    }
    if (r >= -slow1) return kGXMediaPlayerStateSlowRewindLevel1;
    if (r >= -slow2) return kGXMediaPlayerStateSlowRewindLevel2;
    if (r >= -1) return kGXMediaPlayerStateSlowRewindLevel3;
    if (r >= -fast1) return kGXMediaPlayerStateRewindLevel1;
    if (r >= -fast2) return kGXMediaPlayerStateRewindLevel2;
    return kGXMediaPlayerStateRewindLevel3;
}

}  // namespace

HNOlventAgent::HNOlventAgent(SingletonKey) {
    OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(this));
    auto center = pf::NotificationCenter::defaultCenter();
    // Reachability is noticed on whichever thread saw it; the agent keeps to the main thread.
    pf::Weak<HNOlventAgent> weakThis(this);
    _internetObserver = center->addObserverForNameObjectQueueUsingBlock(
        pf::kNetworkAvailabilityChangedNotification, nullptr, pf::DispatchQueue::main(),
        [weakThis](pf::Notification* notification) {
            if (auto self = weakThis.strongRef()) self->_internetAvailabilityChanged(notification);
        });
    center->addObserverSelectorNameObject(this, &HNOlventAgent::_olventSettingsChanged, GXOlventSettingsChanged,
                                          nullptr);
    _updateCloudConnectivityState();
}

HNOlventAgent::~HNOlventAgent() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(_internetObserver.get());
    center->removeObserver(this);
}

void HNOlventAgent::setVideoPlayer(pf::Ref<GXMediaPlayer> player) { _videoPlayer = std::move(player); }

// MARK: Cloud connectivity

void HNOlventAgent::_internetAvailabilityChanged(pf::Notification*) { _updateCloudConnectivityState(); }

void HNOlventAgent::_olventSettingsChanged(pf::Notification*) { _updateCloudConnectivityState(); }

void HNOlventAgent::_updateCloudConnectivityState() {
    const bool internet = pf::NetworkUtilities::isInternetAvailable();
    const bool prefer = KRXSettingsFacade::sharedInstance()->olventPreferCloudPlayback();
    const bool useCloud = internet && prefer;
    if (!pf::SystemNotifications::setStateForName(kHNOlventCloudConnectivityNotification, useCloud ? 1 : 0)) {
        // Nothing is published; the next change tries again.
        _KRXLog(3, kLog, "Olvent could not get internet connectivity token");
        return;
    }
    _KRXLog(4, kLog, "Olvent set should use cloud:  %@  (internet:  %@, prefer:  %@)", yesNo(useCloud),
            yesNo(internet), yesNo(prefer));
    (void)pf::SystemNotifications::postNotificationName(kHNOlventCloudConnectivityNotification);
}

// MARK: Interruption and activity

bool HNOlventAgent::_isFinancialTransactionInProgress() const {
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return false;
    for (const auto& controller : stack->controllers())
        if (classNameOf(*controller) == kStoreAcquisitionClassName) return true;
    return false;
}

int32_t HNOlventAgent::_allowInterruption() {
    if (_isFinancialTransactionInProgress()) return code(HNOlventStatus::InterruptionDenied);
    GXDialog::autoDismissAllDialogs();
    if (GXDialog::isDialogCurrentlyPosted()) return code(HNOlventStatus::InterruptionDenied);
    return code(HNOlventStatus::Success);
}

bool HNOlventAgent::olventUIActivity() {
    olventUIActivity(true);
    return true;
}

void HNOlventAgent::olventUIActivity(bool userActivity) {
    if (userActivity) {
        auto center = pf::NotificationCenter::defaultCenter();
        center->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
        center->postNotificationNameObject(GXUserActionNotification, nullptr);
    }
    KRXPowerManager::wakeDevice();
}

// MARK: Properties

std::optional<pf::Value> HNOlventAgent::olventUIGetPropertyQualifierError(const std::string& name,
                                                                          const pf::Value& qualifier,
                                                                          int32_t* status) {
    int32_t result = code(HNOlventStatus::Success);
    pf::Value value = _getProperty(name, qualifier, &result);
    if (status) *status = result;
    if (result != 0) {
        _KRXForceLog(5, kLog, "### Olvent get property '%@' failed: %d", name, result);
        return pf::Value();
    }
    return value;
}

pf::Value HNOlventAgent::_playbackInfo() const {
    pf::Value info = _videoPlayer ? _videoPlayer->playbackInfo() : pf::Value();
    if (!info.isDictionary()) info = pf::Value::dictionary();
    if (KRXSettingsFacade::sharedInstance()->runningAnInternalBuild() && _sessionStartupMetricsAvailable &&
        _sessionStartupMetrics.isDictionary() && _sessionStartupMetrics.count() > 0)
        info.setObjectForKey(_sessionStartupMetrics, kStartupMetricsKey);
    return info;
}

pf::Value HNOlventAgent::_getProperty(const std::string& name, const pf::Value& qualifier, int32_t* status) {
    auto fail = [status](HNOlventStatus failure) {
        *status = code(failure);
        return pf::Value();
    };
    if (name == "playbackInfo") return _playbackInfo();

    if (name == "playbackAccessLog" || name == "playbackErrorLog" || name == "timedMetadataArray") {
        if (!_videoPlayer) return fail(HNOlventStatus::NoPlayer);
        auto* retrieval = dynamic_cast<HNTessivarDataRetrieval*>(_videoPlayer.get());
        if (!retrieval) return fail(HNOlventStatus::Unsupported);
        pf::Value value = name == "playbackAccessLog" ? retrieval->accessLogArray()
                          : name == "playbackErrorLog" ? retrieval->errorLogArray()
                                                       : retrieval->timedMetadata();
        if (value.isNull()) return fail(HNOlventStatus::NotFound);
        return name == "timedMetadataArray" ? _timedMetadataFromAVTimedMetadata(value) : value;
    }
    if (name == "enableTrack") {
        if (!_videoPlayer) return fail(HNOlventStatus::NoPlayer);
        if (!qualifier.isNumber()) return fail(HNOlventStatus::WrongType);
        return pf::Value(_videoPlayer->isTrackEnabled(int32_t(qualifier.intValue())));
    }
    if (name == "selectedMediaArray") return _selectedMediaArray(status);
    return fail(HNOlventStatus::Unsupported);
}

std::optional<int32_t> HNOlventAgent::olventUISetPropertyQualifierValue(const std::string& name,
                                                                        const pf::Value& qualifier,
                                                                        const pf::Value& value) {
    int32_t status = _setProperty(name, qualifier, value);
    if (status != 0) _KRXForceLog(5, kLog, "### Olvent set property '%@' failed: %d", name, status);
    return status;
}

int32_t HNOlventAgent::_setEndTime(const pf::Value& value, bool forward) {
    if (!value.isDictionary()) return code(HNOlventStatus::WrongType);
    if (!_videoPlayer) return code(HNOlventStatus::NoPlayer);
    pf::MediaTime time = pf::MediaTime::makeFromDictionary(value);
    if (!time.isValid()) return code(HNOlventStatus::Success);
    if (forward)
        _videoPlayer->setForwardPlaybackEndTime(time.seconds());
    else
        _videoPlayer->setReversePlaybackEndTime(time.seconds());
    return code(HNOlventStatus::Success);
}

int32_t HNOlventAgent::_setProperty(const std::string& name, const pf::Value& qualifier, const pf::Value& value) {
    // Checks the value's kind before the player, so a malformed write never reaches one.
    auto needs = [&](bool rightKind) -> std::optional<int32_t> {
        if (!rightKind) return code(HNOlventStatus::WrongType);
        if (!_videoPlayer) return code(HNOlventStatus::NoPlayer);
        return std::nullopt;
    };
    if (name == "position") {
        if (auto refused = needs(value.isNumber())) return *refused;
        return _setVideoPosition(float(value.doubleValue()));
    }
    if (name == "rate") {
        if (auto refused = needs(value.isNumber())) return *refused;
        return _setVideoRate(float(value.doubleValue()));
    }
    if (name == "date") {
        if (auto refused = needs(value.isDate())) return *refused;
        _videoPlayer->setPlaybackDate(value.dateValue());
        return code(HNOlventStatus::Success);
    }
    if (name == "forwardEndTime") return _setEndTime(value, true);
    if (name == "reverseEndTime") return _setEndTime(value, false);
    if (name == "enableTrack") {
        if (auto refused = needs(value.isNumber() && qualifier.isNumber())) return *refused;
        _videoPlayer->setTrackEnabledForTrackID(value.boolValue(), int32_t(qualifier.intValue()));
        return code(HNOlventStatus::Success);
    }
    if (name == "selectedMediaArray") {
        if (auto refused = needs(value.isArray())) return *refused;
        return _setSelectedMediaArray(value);
    }
    if (name == "muted") {
        if (auto refused = needs(value.isNumber())) return *refused;
        _videoPlayer->setMuted(value.boolValue());
        return code(HNOlventStatus::Success);
    }
    if (name == "volume") {
        if (auto refused = needs(value.isNumber())) return *refused;
        _videoPlayer->setVolume(float(value.doubleValue()));
        return code(HNOlventStatus::Success);
    }
    if (name == "actionAtItemEnd") {
        _KRXForceLog(5, kLog, "Olvent set property '%@' value:  %@", name, value);
        if (!value.isNumber() || !_videoPlayer) return code(HNOlventStatus::Success);
        const int64_t action = value.intValue();
        if (action == 0) _videoPlayer->setMediaAssetEndAction(0);
        if (action == 1 || action == 2) _videoPlayer->setMediaAssetEndAction(1);
        return code(HNOlventStatus::Success);
    }
    if (name == "metaData") {
        if (!value.isDictionary()) return code(HNOlventStatus::WrongType);
        return _setMetaData(value);
    }
    if (name == "textMarkupArray") {
        if (auto refused = needs(value.isArray())) return *refused;
        _videoPlayer->setTextStyleRules(value);
        return code(HNOlventStatus::Success);
    }
    return code(HNOlventStatus::Unsupported);
}

// MARK: Position and rate

int32_t HNOlventAgent::_setVideoPosition(float seconds) {
    if (!_videoPlayer) return code(HNOlventStatus::NoPlayer);
    if (!_isAudioPlaybackSession) olventUIActivity();
    _videoPlaybackEnded = false;
    const double duration = _videoPlayer->duration();
    double target = seconds;
    if (seconds < 0)
        target = 0;
    else if (duration > 0 && duration < seconds)
        target = duration;
    _videoPlayer->setElapsedTime(target);
    _KRXForceLog(5, kLog, "Olvent set position to %f of %f (%f)", target, duration, double(seconds));
    return code(HNOlventStatus::Success);
}

int32_t HNOlventAgent::_setVideoRate(float rate) {
    if (!_videoPlayer) return code(HNOlventStatus::NoPlayer);
    if (!_isAudioPlaybackSession) olventUIActivity();
    _videoPlaybackEnded = false;
    pf::Ref<pf::Error> error;
    const int32_t state = stateForRate(rate);
    if (!_videoPlayer->setStateWithError(state, &error))
        return error && error->code() ? int32_t(error->code()) : code(HNOlventStatus::Failed);
    _KRXForceLog(5, kLog, "Olvent set rate to %f (%d)", double(rate), state);
    return code(HNOlventStatus::Success);
}

// MARK: Perform requests

std::optional<int32_t> HNOlventAgent::olventUIPerformInputParamsOutputParams(const std::string& request,
                                                                             const pf::Value& input,
                                                                             pf::Value*) {
    int32_t status = _perform(request, input);
    const bool reported = std::exchange(_performFailureReported, false);
    if (status != 0 && !reported) _KRXForceLog(5, kLog, "### Olvent perform action '%@' failed: %d", request, status);
    return status;
}

int32_t HNOlventAgent::_perform(const std::string& request, const pf::Value& input) {
    if (request == "failedURLResponse") return _failedURLResponse(input);
    if (request == "showStatus") return _showStatus(input);
    if (request == "hideStatus") return _hideStatus();
    if (request == "showPIN") return _showPIN(input);
    if (request == "hidePIN") return _hidePIN();
    if (request == "incompatibleSender") return _incompatibleSender();
    if (request == "playlistInsert") return _playlistInsert(input);
    if (request == "playlistRemove") return _playlistRemove(input);
    _KRXForceLog(5, kLog, "### Unsupported error: %@", request);
    return code(HNOlventStatus::Unsupported);
}

// MARK: Errors

pf::Value HNOlventAgent::_errorToDictionary(const pf::Ref<pf::Error>& error) {
    if (!error) return {};
    pf::Value dictionary = pf::Value::dictionary({{"domain", error->domain()}, {"code", error->code()}});
    for (const char* key : {pf::PFLocalizedDescriptionKey, pf::PFLocalizedFailureReasonErrorKey, kRecoverySuggestionKey}) {
        const pf::Value& entry = error->userInfo()[key];
        if (!entry.isNull()) dictionary.setObjectForKey(entry, key);
    }
    return dictionary;
}
