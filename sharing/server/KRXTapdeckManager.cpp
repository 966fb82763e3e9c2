/*
 * Carries out what remote controls ask of the box: transport commands, playing from a list or
 * collection, pairing and keyboard prompts. Transport commands look up the touchable player when
 * they run, change its state and then, in nearly all cases, report user activity. Fast forward and
 * rewind keep climbing through their speeds by a one-shot timer that calls back into the same
 * code. Pairing notifications feed two lists guarded by one lock, between which a remote moves as
 * it is paired and unpaired. Other code reaches the manager through the service object installed
 * at startup.
 */
#include "sharing/server/KRXTapdeckManager.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/remotes/KRXRemoteControlMessageHandler.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <algorithm>

namespace {

// Seconds spent at one trick speed before the timer moves on to the next.
constexpr double kTrickSpeedAdvanceInterval = 3.0;
// Going back this far into an item restarts it rather than going to the previous one.
constexpr double kRestartThreshold = 5.0;
constexpr const char* kDownloadPlayableAlertIdentifier = "GXDownloadPlayableAlertControl";

// The order of the values is relied on: _trickPlay adds 1 to reach the next speed, and playResume
// tests the slow speeds as one range from 10 to 15.
enum : int32_t {
    kStopped = 0, kPaused = 1, kLoading = 2, kPlaying = 3,
    kFastForward1 = 4, kFastForward2 = 5, kFastForward3 = 6,
    kRewind1 = 7, kRewind2 = 8, kRewind3 = 9,
    kSlowForward1 = 10, kSlowForward2 = 11, kSlowForward3 = 12,
    kSlowRewind1 = 13, kSlowRewind2 = 14, kSlowRewind3 = 15,
};

AppContext* libraryContext() {
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    return handle ? handle->context() : nullptr;
}

// Accepts null, so a transport command can pass on touchablePlayer() without a check of its own.
void setState(GXMediaPlayer* player, int32_t state) {
    if (player) player->setStateWithError(state, nullptr);
}

// The third speed of each group is left out because it has no faster neighbour: 6 + 1 would be the
// first rewind speed and 12 + 1 the first slow rewind.
bool isClimbingForward(int32_t state) {
    return state == kFastForward1 || state == kFastForward2 || state == kSlowForward1 || state == kSlowForward2;
}
bool isClimbingBackward(int32_t state) {
    return state == kRewind1 || state == kRewind2 || state == kSlowRewind1 || state == kSlowRewind2;
}

bool hasChapteredMedia(GXMediaPlayer* player) {
    if (player->chapterCount() < 1) return false;
    auto media = player->media();
    auto type = media ? media->mediaType() : nullptr;
    // Media of unknown type counts as chaptered once the player reports chapters; the list below
    // takes out just the types known not to be. Types are compared by identity.
    if (!type) return true;
    for (const auto& unchaptered : GXMediaType::unchapteredTypes())
        if (unchaptered.get() == type.get()) return false;
    return true;
}

bool isStreamedSong(GXMediaPlayer* player) {
    auto media = player->media();
    return media && GXMediaUtilities::isOlventAsset(*media) && media->mediaType().get() == GXMediaType::song().get();
}

std::string serviceNameOf(const pf::Value& entry) { return entry[GXTapdeckServiceNameKey].stringValue(); }

// The first entry with that service name moves from one list to the end of the other.
void moveFirstEntry(std::vector<pf::Value>& from, std::vector<pf::Value>* to, const std::string& serviceName) {
    auto found = std::find_if(from.begin(), from.end(),
                              [&](const pf::Value& entry) { return serviceNameOf(entry) == serviceName; });
    // No match leaves both lists untouched, so callers needn't check first whether the remote is
    // listed.
    if (found == from.end()) return;
    // Copied before the erase, which would invalidate the iterator. A null `to` means the entry is
    // simply dropped.
    if (to) to->push_back(*found);
    from.erase(found);
}

}  // namespace

void KRXTapdeckManager::installStartupService() {
    // An adapter from the interface to the manager. touchablePlayer goes to a static method and
    // doesn't create the manager; the other calls do so on first use through sharedInstance.
    struct Service final : KRXTapdeckManagerInterface {
        pf::Ref<GXMediaPlayer> touchablePlayer() override { return KRXTapdeckManager::touchablePlayer(); }
        void start() override { (void)KRXTapdeckManager::sharedInstance(); }
        pf::Value pairableTapdecks() override { return KRXTapdeckManager::sharedInstance()->pairableTapdecks(); }
        pf::Value pairedTapdecks() override { return KRXTapdeckManager::sharedInstance()->pairedTapdecks(); }
        void pairWithTapdeckWithPIN(const std::string& serviceName, const std::string& pin) override {
            KRXTapdeckManager::sharedInstance()->pairWithTapdeckWithPIN(serviceName, pin);
        }
        void removePairableTapdeck(const std::string& serviceName) override {
            KRXTapdeckManager::sharedInstance()->removePairableTapdeck(serviceName);
        }
        bool removePairedTapdeck(const std::string& serviceName) override {
            return KRXTapdeckManager::sharedInstance()->removePairedTapdeck(serviceName);
        }
    };
    // Has static storage because setShared receives a bare pointer, which must stay valid after
    // this function returns.
    static Service service;
    KRXTapdeckManagerInterface::setShared(&service);
}

KRXTapdeckManager::KRXTapdeckManager(SingletonKey) {
    auto center = pf::NotificationCenter::defaultCenter();
    // Weak, so that the observer blocks don't keep the manager alive. The handlers run where the
    // notification is delivered, without a hop to the main thread; the two pairing handlers change
    // the lists under _lock.
    pf::Weak<KRXTapdeckManager> weakThis(this);
    auto observe = [&](const char* name, void (KRXTapdeckManager::*handler)(pf::Notification*)) {
        _observerTokens.push_back(
            center->addObserverForNameObjectQueueUsingBlock(name, nullptr, nullptr, [weakThis, handler](pf::Notification* n) {
                if (auto strong = weakThis.strongRef()) (strong.get()->*handler)(n);
            }));
    };
    observe(GXRemoteReadyForPairingNotification, &KRXTapdeckManager::_pairableTapdeckAppeared);
    observe(GXRemotePairingRemovedNotification, &KRXTapdeckManager::_pairableTapdeckDisappeared);
    observe(GXRemotePromptUpdateNotification, &KRXTapdeckManager::_sendPromptUpdate);
    _remoteMessageHandler = pf::make<KRXRemoteControlMessageHandler>();
}

KRXTapdeckManager::~KRXTapdeckManager() {
    // Observers are removed before the timer and the message handler are torn down, so no new
    // notification arrives in the middle of it.
    for (const auto& token : _observerTokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    _stopTrickSpeedAdvanceTimer();
    // Told to stop before the reference is dropped, since releasing it here need not destroy it if
    // something else still holds one.
    if (_remoteMessageHandler) _remoteMessageHandler->invalidate();
    _remoteMessageHandler = nullptr;
}

// Looked up afresh on each call, so a command reaches whatever is active at that moment. The
// result can be null, either without a manager or with nothing active. A player whose media or
// type is unknown is returned as it is.
pf::Ref<GXMediaPlayer> KRXTapdeckManager::touchablePlayer() {
    auto* manager = GXMediaPlayerManagerInterface::shared();
    if (!manager) return nullptr;
    pf::Ref<GXMediaPlayer> player = manager->activePlayer();
    auto media = player ? player->media() : nullptr;
    auto type = media ? media->mediaType() : nullptr;
    // Remotes steer the music under a slideshow, not the slideshow.
    if (type && type->isKindOfMediaType(GXMediaType::photo().get())) return manager->activeAudioPlayer();
    return player;
}

// Pairing.

pf::Value KRXTapdeckManager::pairableTapdecks() const {
    // Builds a new array under the lock, so the caller gets a snapshot that later pairing changes
    // don't alter.
    std::lock_guard guard(_lock);
    return pf::Value(pf::Value::Array(_pairableTapdecks.begin(), _pairableTapdecks.end()));
}

pf::Value KRXTapdeckManager::pairedTapdecks() const {
    pf::Value::Array paired;
    AppContext* context = libraryContext();
    const int32_t slots = LMContextGetMaxPairedTapdecks();
    // Walks the slots up to the core's maximum. A slot for which the core reports nothing is
    // skipped, so the result can be shorter than the slot count and its positions don't match slot
    // numbers.
    for (int32_t slot = 0; slot < slots; ++slot) {
        pf::Value serviceName, displayName, deviceType;
        if (!LMContextGetPairedTapdeck(context, uint32_t(slot), &serviceName, &displayName, &deviceType)) continue;
        // An unused text of a slot reads empty: such a slot is not a whole remote.
        auto present = [](const pf::Value& text) { return text.isString() && !text.stringValue().empty(); };
        if (!present(serviceName) || !present(displayName) || !present(deviceType)) continue;
        paired.push_back(pf::Value::dictionary({{GXTapdeckServiceNameKey, serviceName},
                                                {GXTapdeckDisplayNameKey, displayName},
                                                {GXTapdeckDeviceTypeKey, deviceType}}));
    }
    return pf::Value(std::move(paired));
}

void KRXTapdeckManager::pairWithTapdeckWithPIN(const std::string& serviceName, const std::string& pin) {
    LMContextPairTapdeck(libraryContext(), pf::Value(serviceName), pf::Value(pin));
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.remote.iprod.paired");
}

void KRXTapdeckManager::removePairableTapdeck(const std::string& serviceName) {
    _removePairableTapdeck(serviceName, false);
}

bool KRXTapdeckManager::removePairedTapdeck(const std::string& serviceName) {
    // The core decides first. If it refuses, the lists and the usage count stay as they were and
    // the caller gets false.
    if (!LMContextRemovePairedTapdeck(libraryContext(), pf::Value(serviceName))) return false;
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.remote.iprod.unpaired");
    // Taken after the call into the media core, so the lock isn't held while outside code runs.
    std::lock_guard guard(_lock);
    // Makes the remote available for pairing again. If it went away while paired,
    // _pairableTapdeckDisappeared has already erased its entry and nothing moves.
    moveFirstEntry(_pairableTapdecksWhichHaveBeenPaired, &_pairableTapdecks, serviceName);
    return true;
}

void KRXTapdeckManager::_pairableTapdeckAppeared(pf::Notification* notification) {
    pf::Value entry = VQLumoraNotificationObject::valueOfNotification(notification);
    const std::string serviceName = serviceNameOf(entry);
    if (serviceName.empty()) return;
    // One lock covers both the search and the append; otherwise two announcements of the same
    // remote could each find it missing and list it twice. On a repeat, the first entry is kept.
    std::lock_guard guard(_lock);
    for (const auto& existing : _pairableTapdecks)
        if (serviceNameOf(existing) == serviceName) return;
    _pairableTapdecks.push_back(std::move(entry));
}

void KRXTapdeckManager::_pairableTapdeckDisappeared(pf::Notification* notification) {
    const std::string serviceName = serviceNameOf(VQLumoraNotificationObject::valueOfNotification(notification));
    // The service name is the key of both lists, so a notification without one can't be matched
    // and is ignored.
    if (!serviceName.empty()) _removePairableTapdeck(serviceName, true);
}

// An entry leaves the pairable list for one of two reasons. A remote that disappeared is erased
// from both lists. One removed by request is set aside instead, so that removePairedTapdeck can
// bring it back with its full entry.
void KRXTapdeckManager::_removePairableTapdeck(const std::string& serviceName, bool hasDisappeared) {
    std::lock_guard guard(_lock);
    if (hasDisappeared) {
        moveFirstEntry(_pairableTapdecks, nullptr, serviceName);
        moveFirstEntry(_pairableTapdecksWhichHaveBeenPaired, nullptr, serviceName);
    } else {
        moveFirstEntry(_pairableTapdecks, &_pairableTapdecksWhichHaveBeenPaired, serviceName);
    }
}

// Transport.

void KRXTapdeckManager::play() {
    // The temporary reference returned by touchablePlayer lasts until the call is over, which
    // keeps the raw pointer valid.
    setState(touchablePlayer().get(), kPlaying);
    _userAction();
}

void KRXTapdeckManager::pause() {
    setState(touchablePlayer().get(), kPaused);
    _userAction();
}

void KRXTapdeckManager::stop() {
    setState(touchablePlayer().get(), kStopped);
    _userAction();
}

void KRXTapdeckManager::playPause() {
    // Just the plain playing state turns into a pause. Paused, stopped, loading and all trick
    // speeds lead to playing, so the command also ends a fast forward.
    if (auto player = touchablePlayer())
        setState(player.get(), player->playerState() == kPlaying ? kPaused : kPlaying);
    _userAction();
}

// Leaves trick play. How depends on the player: with several speeds the state to return to is
// derived from the current one, otherwise it is the state that _trickPlay pushed.
void KRXTapdeckManager::playResume() {
    if (auto player = touchablePlayer()) {
        const int32_t state = player->playerState();
        if (player->supportsMultipleTrickSpeeds()) {
            // Slow motion is entered from pause, so it goes back to pause, while fast speeds go
            // back to playing: state 11 gives 1, state 5 gives 3.
            setState(player.get(), state >= kSlowForward1 && state <= kSlowRewind3 ? kPaused : kPlaying);
        } else if (state != kLoading) {
            const int32_t saved = player->peekState();
            // With a saved state of stopped the player is set to playing, so resuming never stops
            // it.
            setState(player.get(), saved == kStopped ? kPlaying : saved);
        }
    }
    _userAction();
}

void KRXTapdeckManager::restartItem() {
    if (auto player = touchablePlayer()) player->resetToBeginning();
}

void KRXTapdeckManager::beginFF() { _trickPlay(true); }
void KRXTapdeckManager::beginRW() { _trickPlay(false); }

// Repeated calls climb. From playing, forward goes 3, 4, 5, 6 and a further press starts again at
// 4. From paused it goes 1, 10, 11, 12 and then 4. Changing direction starts the other side at its
// first speed: 5 followed by rewind gives 7.
void KRXTapdeckManager::_trickPlay(bool forward) {
    if (auto player = touchablePlayer()) {
        const int32_t state = player->playerState();
        if (player->supportsMultipleTrickSpeeds()) {
            int32_t next;
            if (forward ? isClimbingForward(state) : isClimbingBackward(state))
                next = state + 1;
            else if (state == kPaused)
                next = forward ? kSlowForward1 : kSlowRewind1;
            else
                next = forward ? kFastForward1 : kRewind1;
            setState(player.get(), next);
            // Restarted on every step, so a press by the user also gives the new speed its full
            // interval.
            _startTrickSpeedAdvanceTimer();
        } else if (state != kLoading) {
            // Pushed before the state changes, so that playResume can find what was going on
            // before. A loading player is left alone, as there is no settled state to come back
            // to.
            player->pushState(state);
            setState(player.get(), forward ? kFastForward1 : kRewind1);
        }
    }
    _userAction();
}

void KRXTapdeckManager::_startTrickSpeedAdvanceTimer() {
    // A press during the interval must replace the pending timer, or two timers would advance the
    // speed independently.
    _stopTrickSpeedAdvanceTimer();
    pf::Weak<KRXTapdeckManager> weakThis(this);
    _trickSpeedAdvanceTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kTrickSpeedAdvanceInterval, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_updateTrickSpeed();
        });
}

void KRXTapdeckManager::_stopTrickSpeedAdvanceTimer() {
    if (_trickSpeedAdvanceTimer) _trickSpeedAdvanceTimer->invalidate();
    _trickSpeedAdvanceTimer = nullptr;
}

// Runs when the interval is over and takes the next step through beginFF or beginRW, which start
// the timer again. After one press while playing, the speed is 4 at once, 5 after 3 s and 6 after
// 6 s. The firing at 9 s finds the top speed and starts no timer, so unlike a press it doesn't
// wrap round. If playback has resumed meanwhile, it does nothing.
void KRXTapdeckManager::_updateTrickSpeed() {
    _trickSpeedAdvanceTimer = nullptr;
    auto player = touchablePlayer();
    if (!player) return;
    const int32_t state = player->playerState();
    if (isClimbingForward(state))
        beginFF();
    else if (isClimbingBackward(state))
        beginRW();
}

void KRXTapdeckManager::nextChapter() {
    if (auto player = touchablePlayer()) player->nextChapter();
    _userAction();
}

void KRXTapdeckManager::prevChapter() {
    if (auto player = touchablePlayer()) player->previousChapter();
    _userAction();
}

void KRXTapdeckManager::nextItem() {
    if (auto player = touchablePlayer()) {
        // Chapters take precedence: a player with chaptered media moves by chapter, and the other
        // two branches are reached just when it has none.
        if (hasChapteredMedia(player.get()))
            player->nextChapter();
        else if (isStreamedSong(player.get()))
            // The sending device chooses its next song.
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerEventWantsNextRemoteMedia,
                                                                                player.get());
        else
            player->nextMedia();
    }
    _userAction();
}

void KRXTapdeckManager::prevItem() {
    if (auto player = touchablePlayer()) {
        // Strictly more than the threshold: at 12 s the item restarts, at exactly 5 s the previous
        // one is chosen. The elapsed time is tested before the streamed-song case, so going back
        // late in a streamed song rewinds it here without asking the sender.
        if (player->elapsedTime() > kRestartThreshold) {
            if (hasChapteredMedia(player.get()))
                player->previousChapter();
            else
                player->setElapsedTime(0);
        } else if (isStreamedSong(player.get())) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                GXMediaPlayerEventWantsPreviousRemoteMedia, player.get());
        } else {
            player->previousMedia();
        }
    }
    _userAction();
}

void KRXTapdeckManager::shuffleToggle() {
    if (auto player = touchablePlayer()) player->setShufflePlayback(!player->shufflePlayback());
    _userAction();
}

void KRXTapdeckManager::repeatAdvance() {
    // Cycles 0, 1, 2 and back to 0. _startPlaybackWithPlayer sets the same mode, to 1 or 0.
    if (auto player = touchablePlayer()) player->setRepeatMode((player->repeatMode() + 1) % 3);
    _userAction();
}

void KRXTapdeckManager::_userAction() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto* manager = GXMediaPlayerManagerInterface::shared();
    // Uses the active player, not the touchable one, because the question is what fills the
    // screen. Under a slideshow the two differ.
    auto active = manager ? manager->activePlayer() : nullptr;
    auto media = active ? active->media() : nullptr;
    // The screen saver is dismissed for video alone, so steering music from a remote leaves it
    // running. The user-action notification below goes out in either case, even without a player.
    if (media && media->hasVideoContent()) center->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    center->postNotificationNameObject(GXUserActionNotification, nullptr);
}

// Playing from a list.

bool KRXTapdeckManager::_preparePlayback() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(GXUserActionNotification, this);
    center->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    // Must come before the check below, or this alert itself would count as a posted dialog and
    // block playback. Any other dialog still on screen makes the method return false, and nothing
    // is played.
    GXDialog::dismissDialogWithIdentifier(kDownloadPlayableAlertIdentifier);
    return !GXDialog::isDialogCurrentlyPosted();
}

void KRXTapdeckManager::playMediaAtIndexInTracklist(int64_t index, const std::vector<pf::IRef<GXMediaAsset>>& list,
                                                    bool shuffle, bool repeat) {
    if (!_preparePlayback()) return;
    auto* manager = GXMediaPlayerManagerInterface::shared();
    if (!manager) return;
    pf::Ref<pf::Error> error;
    auto player = manager->playerForMediaAssetAtIndexInTrackList(index, list, &error);
    // An error and a missing player are treated alike: the request ends here without a message,
    // and the current playback isn't touched by the steps below.
    if (error || !player) return;
    _startPlaybackWithPlayer(player, shuffle, repeat);
}

void KRXTapdeckManager::playMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                                     bool shuffle, bool repeat) {
    // The collection is tested first, so a null one returns before _preparePlayback posts its
    // notifications or dismisses the alert.
    if (!collection || !_preparePlayback()) return;
    auto* manager = GXMediaPlayerManager::existingInstance();
    if (!manager) return;
    pf::Ref<pf::Error> error;
    auto player = manager->playerForMediaAssetAtIndexInCollection(index, collection, &error);
    if (error || !player) return;
    _startPlaybackWithPlayer(player, shuffle, repeat);
}

void KRXTapdeckManager::_startPlaybackWithPlayer(const pf::Ref<GXMediaPlayer>& player, bool shuffle, bool repeat) {
    // Both modes are set before playback starts, so they already apply to the first item.
    player->setShufflePlayback(shuffle);
    player->setRepeatMode(repeat ? 1 : 0);
    auto* interface = GXMediaPlayerManagerInterface::shared();
    // Reads what is active before the new player is presented, as that decides whether a slideshow
    // is on screen.
    auto active = interface ? interface->activePlayer() : nullptr;
    auto activeMedia = active ? active->media() : nullptr;
    auto activeType = activeMedia ? activeMedia->mediaType() : nullptr;
    auto media = player->media();
    const bool showingPhotos = activeType && activeType->isKindOfMediaType(GXMediaType::photo().get());
    // Music starts under a slideshow without taking the screen.
    if (showingPhotos && !(media && media->hasVideoContent())) {
        // Sets the state directly and skips presentPlayer, which leaves the slideshow where it is.
        // Media with video, or no slideshow, takes the path below.
        setState(player.get(), kPlaying);
        return;
    }
    // Uses existingInstance, so no manager is created here; without one the player is configured
    // but not presented.
    if (auto* manager = GXMediaPlayerManager::existingInstance())
        manager->presentPlayer(player, pf::Value::dictionary({{"resumeMenuDisabled", true}}));
}

// Keyboard prompts.

uint32_t KRXTapdeckManager::sendGeneralPurposeMessage(const pf::Value& message) {
    AppContext* context = libraryContext();
    // A null message means that the prompt is over: the stored one is cleared and 0 is returned.
    // For any other message the result is the value the media core gives back for it.
    if (message.isNull()) {
        LMServerClearControlPromptMessage(context);
        return 0;
    }
    return uint32_t(LMServerSetControlPromptMessage(context, GXDeviceKeyboardMessage::dictionaryToDictionaryArray(message)));
}

// The notification's user info is the message itself, so one posted without user info clears the
// prompt.
void KRXTapdeckManager::_sendPromptUpdate(pf::Notification* notification) {
    (void)sendGeneralPurposeMessage(notification->userInfo());
}
