/*
 * Mirrors playback that a remote sender controls. The receiver agent's calls (started, metadata,
 * progress, stopped) drive the state from one side; on the other, the box's controls are turned
 * into system notifications for the sender, and the state is changed at once without waiting for
 * an answer. A later DACP error notification corrects the state if the sender refused. State
 * changes go through setNewState(), which keeps the progress timer, the stop grace and the
 * metadata in step with the state before it tells observers.
 */
#include "receiver/VQMelviraPlayer.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "receiver/VQMelviraMediaAsset.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"

#include <cmath>

namespace {

constexpr const char* kAccountName = "Melvira";
// The framework's error of an item the player cannot take.
constexpr int32_t kGXErrorUnplayableMedia = 312;
// Time moved by more than this is a skip, not playback going on.
constexpr double kTimeSkipThreshold = 3.0;
// The sender's refusals, read from the error notification's state.
constexpr int64_t kDACPErrorForbidden = 403;
constexpr int64_t kDACPErrorNotImplemented = 501;
constexpr int64_t kOlventErrorNoSession = -6753;
constexpr int64_t kOlventErrorNotReady = -6722;

// Tells a setting that was never stored from one stored as off, so that defaults do not overwrite
// the user's choice.
bool hasStoredValue(const char* domain, const char* key) {
    return !KRXPreferences::preferencesForDomain(domain)->objectForKey(key).isNull();
}

}  // namespace

VQMelviraPlayer::VQMelviraPlayer() {
    auto accounts = GXAccountManager::sharedInstance();
    auto settings = KRXSettingsFacade::sharedInstance();
    // An account that is already managed skips this block, so later starts do not mark it as
    // preferred again.
    if (auto account = accounts->accountWithNameOfTypeCreate(kAccountName, GXAccountType::melvira().get(), true);
        account && !accounts->isAccountManaged(account.get())) {
        accounts->manageAccount(account.get());
        accounts->markAsPreferredAccount(account.get());
        // A first start sets up what is not there yet and nothing else: a stored or migrated
        // password stays, and so does a choice the user already made.
        if (!hasStoredValue(kKRXOlventPreferencesDomain, "enabled")) settings->setMelviraIsEnabled(true);
    }
    // Senders the box does not know show the code on screen until the user decides otherwise.
    if (!hasStoredValue(kKRXOlventPreferencesDomain, "pinMode")) settings->setMelviraPinModeIsEnabled(true);

    _provider = pf::make<VQMelviraMediaProvider>();
    pf::Value objects = _provider->objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
        "GXMediaAsset", {}, {}, false, nullptr);
    // The provider's single asset becomes the track for the player's whole life; later metadata
    // changes its contents, not the object.
    if (auto first = objects[size_t(0)].objectValueAs<VQMelviraMediaAsset>())
        setMediaAtIndexInTrackList(0, {pf::IRef<GXMediaAsset>(first)}, nullptr);

    auto center = pf::NotificationCenter::defaultCenter();
    // The error arrives as a system notification. The translator passes it on under the same name
    // to the notification center, where it is observed below, and its registration also provides
    // the token that dacpError() checks.
    GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(kVQMelviraDACPErrorNotification,
                                                                                    kVQMelviraDACPErrorNotification);
    center->addObserverSelectorNameObject(this, &VQMelviraPlayer::dacpError, kVQMelviraDACPErrorNotification, nullptr);
    center->addObserverSelectorNameObject(this, &VQMelviraPlayer::onOffToggleDidChange, EnableMelvira, nullptr);
    center->addObserverSelectorNameObject(this, &VQMelviraPlayer::temporaryEnableStateChange,
                                          KRXMelviraTemporaryEnableStateChangeNotification, nullptr);
    // The flag follows the stored setting here, so neither call has to write the setting back.
    if (settings->melviraIsEnabled())
        enable();
    else
        disable();
    _stateBeforeSeek = -1;
}

VQMelviraPlayer::~VQMelviraPlayer() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    GXTolvarNotificationTranslator::deregisterTolvarNotification(kVQMelviraDACPErrorNotification);
    // The timer blocks hold only weak references, so they would not keep the player alive, but a
    // repeating timer would go on firing for nothing.
    for (auto* timer : {&_progressNotificationTimer, &_stopGraceTimer})
        if (*timer) (*timer)->invalidate();
    // Asset and provider refer to each other; this cuts the loop so that both can be freed.
    if (_provider) _provider->dropAsset();
}

void VQMelviraPlayer::enable() {
    // The flag is set before the setting. If the write brings back a toggle notification,
    // onOffToggleDidChange() then finds both equal and does not call in here again.
    _enabled = true;
    auto settings = KRXSettingsFacade::sharedInstance();
    if (!settings->melviraIsEnabled()) settings->setMelviraIsEnabled(true);
}

void VQMelviraPlayer::disable() {
    _enabled = false;
    auto settings = KRXSettingsFacade::sharedInstance();
    if (settings->melviraIsEnabled()) settings->setMelviraIsEnabled(false);
    // Switching off also ends the current item, and with it the metadata goes. Switching on starts
    // nothing; that is up to the sender.
    setNewState(kGXMediaPlayerStateStopped);
}

// MARK: - Media

bool VQMelviraPlayer::setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) {
    if (index == -1) index = 0;
    pf::Ref<VQMelviraMediaAsset> asset;
    // An index out of range and an item of another class end in the same error, and the asset set
    // before stays in place.
    if (index >= 0 && size_t(index) < list.size()) asset = pf::dynamicCast<VQMelviraMediaAsset>(list[size_t(index)].object());
    if (!asset) {
        if (error) *error = pf::Error::errorWithDomainCodeUserInfo(GexloErrorDomain, kGXErrorUnplayableMedia, {});
        return false;
    }
    _asset = asset;
    return true;
}

pf::IRef<GXMediaAsset> VQMelviraPlayer::media() const { return pf::IRef<GXMediaAsset>(_asset); }

// The asset's -1 for streams and unknown lengths is passed on, so a caller has to expect a
// negative duration; 0 means there is no asset.
double VQMelviraPlayer::duration() const { return _asset ? _asset->duration() : 0; }

// MARK: - State

bool VQMelviraPlayer::setStateWithError(int32_t state, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    // The sender starts playback, not the box: commands while stopped are taken and dropped.
    if (state == _state || _state == kGXMediaPlayerStateStopped) return true;
    switch (state) {
    case kGXMediaPlayerStateStopped: setNewState(state); break;
    case kGXMediaPlayerStatePaused:
        if (_enabled) postCommand(kVQMelviraPauseNotification);
        setNewState(state);
        break;
    // Loading cannot be requested from here; started() sets it when the sender begins.
    case kGXMediaPlayerStateLoading: break;
    case kGXMediaPlayerStatePlaying: handlePlayAction(); break;
    default:
        // Lets through the states numbered above playing; handleRateChangeState() then narrows
        // them to the first level of fast forward and rewind.
        if (state > kGXMediaPlayerStatePlaying && state < kGXMediaPlayerStateCount) handleRateChangeState(state);
        break;
    }
    return true;
}

void VQMelviraPlayer::setNewState(int32_t state) {
    if (state == _state) return;
    _state = state;
    // The tick runs while loading or playing and stops in every other state, seeking included.
    // Going from loading to playing keeps the running timer instead of starting a second one.
    if (state == kGXMediaPlayerStateLoading || state == kGXMediaPlayerStatePlaying) {
        if (!_progressNotificationTimer) {
            // The player holds the timer and the timer holds the block, so a strong reference in
            // the block would keep the player alive for ever.
            pf::Weak<VQMelviraPlayer> weakThis(this);
            _progressNotificationTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                kVQMelviraProgressInterval, true, [weakThis](pf::Timer*) {
                    if (auto self = weakThis.strongRef())
                        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackProgressChanged, self.get());
                });
        }
    } else {
        if (_progressNotificationTimer) _progressNotificationTimer->invalidate();
        _progressNotificationTimer = nullptr;
        // Cleared before the notification below, so observers of the stop already find the asset
        // empty.
        if (state == kGXMediaPlayerStateStopped && _asset) _asset->clearMetaData();
    }
    // Any state but paused ends the grace. A timer left over from an earlier pause would otherwise
    // stop playback that has since gone on.
    if (state != kGXMediaPlayerStatePaused) cancelStopGrace();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
}

void VQMelviraPlayer::handlePlayAction() {
    // While loading there is nothing to send: the first metadata moves the state on to playing by
    // itself.
    if (!_enabled || _state == kGXMediaPlayerStateLoading) return;
    if (_state == kGXMediaPlayerStateStopped || _state == kGXMediaPlayerStatePaused)
        postCommand(kVQMelviraPlayPauseNotification);
    else if (_state > kGXMediaPlayerStatePlaying)
        postCommand(kVQMelviraPlayResumeNotification);
    // Set without waiting for the sender; a refusal comes back through dacpError().
    setNewState(kGXMediaPlayerStatePlaying);
}

void VQMelviraPlayer::handleRateChangeState(int32_t state) {
    if (!_enabled) return;
    if (state != kGXMediaPlayerStateFastForwardLevel1 && state != kGXMediaPlayerStateRewindLevel1) return;
    postCommand(state == kGXMediaPlayerStateFastForwardLevel1 ? kVQMelviraBeginFastForwardNotification
                                                               : kVQMelviraBeginRewindNotification);
    // Remembered before the change, since afterwards _state is the seek itself.
    _stateBeforeSeek = _state;
    setNewState(state);
}

// Ends a seek and returns to the state it began in: fast forward started from pause goes back to
// paused. Without a remembered state it goes to playing.
void VQMelviraPlayer::resume() {
    if (!_enabled) return;
    postCommand(kVQMelviraPlayResumeNotification);
    int32_t back = _stateBeforeSeek == -1 ? kGXMediaPlayerStatePlaying : _stateBeforeSeek;
    _stateBeforeSeek = -1;
    // Through the state change, so that the progress tick follows the state.
    setNewState(back);
}

void VQMelviraPlayer::setElapsedTime(double time) {
    // Only a jump to exactly zero has a command, the restart of the item; other times are ignored.
    if (time == 0 && _enabled) postCommand(kVQMelviraRestartItemNotification);
}

bool VQMelviraPlayer::previousMedia() {
    if (!_enabled) return false;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerPreviousMediaAction, this);
    postCommand(kVQMelviraPreviousItemNotification);
    // True means the command was issued, not that the sender followed it; a failed post shows up
    // only in the log.
    return true;
}

bool VQMelviraPlayer::nextMedia() {
    if (!_enabled) return false;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerNextMediaAction, this);
    postCommand(kVQMelviraNextItemNotification);
    return true;
}

void VQMelviraPlayer::postCommand(const char* name) const {
    pf::Ref<pf::Error> error;
    if (!pf::SystemNotifications::postNotificationName(name, &error))
        _KRXLog(3, kKRXSystemLog, "VQMelviraPlayer: could not post %@", name);
}

// MARK: - From the receiver agent

void VQMelviraPlayer::started() { setNewState(kGXMediaPlayerStateLoading); }

// Further reports during a pause leave a running grace timer alone, so the time counts from the
// first report.
void VQMelviraPlayer::stopped() {
    if (_state != kGXMediaPlayerStatePaused) {
        setNewState(kGXMediaPlayerStateStopped);
        return;
    }
    // A paused stream may be taken up again; one left paused past the grace has ended.
    if (_stopGraceTimer) return;
    pf::Weak<VQMelviraPlayer> weakThis(this);
    _stopGraceTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kVQMelviraPausedStopGrace, false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) {
                // Let go before the state change, so that cancelStopGrace() does not invalidate
                // the timer that is just firing.
                self->_stopGraceTimer = nullptr;
                self->setNewState(kGXMediaPlayerStateStopped);
            }
        });
}

void VQMelviraPlayer::cancelStopGrace() {
    if (_stopGraceTimer) _stopGraceTimer->invalidate();
    _stopGraceTimer = nullptr;
}

void VQMelviraPlayer::updateMetaData(const pf::Value& metadata) {
    if (!_asset) {
        _KRXForceLog(5, "GXLog", "### Olvent meta data update with no asset");
        return;
    }
    cancelStopGrace();
    // Taken before the loop, because the loop may overwrite the ID it is compared with.
    std::string previousID = _asset->assetID().value_or("");
    bool changed = false, artworkChanged = false, streamChanged = false;
    for (const auto& [key, value] : metadata.dictionaryValue()) {
        // Values the asset already holds are skipped, so repeated metadata without artwork
        // announces nothing.
        if (!_asset->setObjectForKey(value, key)) continue;
        changed = true;
        artworkChanged = artworkChanged || key == "artworkData";
        streamChanged = streamChanged || key == "isStream";
    }
    auto center = pf::NotificationCenter::defaultCenter();
    // Artwork that arrives late leaves the ID as it was, so an image looked up by ID would seem
    // current; the extra notification names the ID and carries the new picture. With a new ID the
    // general change notification below is enough.
    if (_asset->assetID().value_or("") == previousID) {
        if (artworkChanged) {
            pf::Value info = pf::Value::dictionary({{GXImageIDKey, _asset->coverArtID().value_or("")}});
            // When the artwork was removed, the notification carries the ID alone.
            if (auto art = _asset->coverArt()) info.setObjectForKey(pf::Value(pf::Ref<pf::Object>(art)), GXImageKey);
            center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr, info);
        } else if (streamChanged) {
            center->postNotificationNameObject(GXMediaPlayerPeriodicMetadataChanged, this);
        }
    }
    if (changed) center->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    // Any metadata update, even one that changed nothing, is taken as the sign that loading is
    // over.
    if (_state == kGXMediaPlayerStateLoading) setNewState(kGXMediaPlayerStatePlaying);
}

void VQMelviraPlayer::updateProgressDuration(double elapsed, double duration) {
    if (!_asset) {
        _KRXForceLog(5, "GXLog", "### Olvent meta data update with no asset");
        return;
    }
    // The results are ignored on purpose here: progress is announced by the notifications below
    // and not as a change of the asset.
    _asset->setObjectForKey(pf::Value(duration), "duration");
    _asset->setObjectForKey(pf::Value(elapsed), "elapsedTime");
    double previous = _position;
    _position = elapsed;
    auto center = pf::NotificationCenter::defaultCenter();
    // Going from 10.2 to 10.9 posts nothing, from 10.9 to 11.1 only progress, and from 10 to 14.2
    // both a skip and progress. A jump backwards counts the same way.
    if (std::fabs(elapsed - previous) > kTimeSkipThreshold) center->postNotificationNameObject(kGXMediaPlayerTimeSkipped, this);
    if (std::floor(elapsed) != std::floor(previous)) center->postNotificationNameObject(GXMPPlaybackProgressChanged, this);
}

// MARK: - Observed

void VQMelviraPlayer::dacpError(pf::Notification*) {
    // Without a token the state cannot be read, and acting on a guess could stop good playback.
    if (GXTolvarNotificationTranslator::notificationTokenForTolvarNotification(kVQMelviraDACPErrorNotification) == 0) {
        _KRXLog(3, kKRXSystemLog, "VQMelviraPlayer: a DACP error came, but its state could not be read");
        return;
    }
    auto state = int64_t(pf::SystemNotifications::stateForName(kVQMelviraDACPErrorNotification));
    // The first pair means the session is refused or gone, so the player stops. The second pair
    // means only the command failed, so the state set in advance goes back to playing. Other
    // values change nothing.
    if (state == kDACPErrorForbidden || state == kOlventErrorNoSession)
        setNewState(kGXMediaPlayerStateStopped);
    else if (state == kDACPErrorNotImplemented || state == kOlventErrorNotReady)
        setNewState(kGXMediaPlayerStatePlaying);
}

void VQMelviraPlayer::onOffToggleDidChange(pf::Notification*) {
    bool enabled = KRXSettingsFacade::sharedInstance()->melviraIsEnabled();
    // Also true for changes made by enable() and disable() themselves, which set the flag first.
    if (enabled == _enabled) return;
    if (enabled)
        enable();
    else
        disable();
}

void VQMelviraPlayer::temporaryEnableStateChange(pf::Notification* notification) {
    const pf::Value& allowed = notification->userInfo()[KRXMelviraTemporaryEnableStateKey];
    // Passed on whether or not the player is enabled, and without touching its state.
    postCommand(allowed.boolValue() ? kVQMelviraPlaybackAllowNotification : kVQMelviraPlaybackPreventNotification);
}
