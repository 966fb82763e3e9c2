#include "media/model/GXMediaPlayer.h"

#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPlayerDelegate.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationQueue.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <array>

GXMediaPlayer::GXMediaPlayer() = default;
GXMediaPlayer::~GXMediaPlayer() = default;

bool GXMediaPlayer::setMediaAtIndexInTrackList(int64_t, const AssetList&, pf::Ref<pf::Error>*) { return true; }

bool GXMediaPlayer::setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                                pf::Ref<pf::Error>* error) {
    return setMediaAtIndexInTrackList(index, collection ? collection->mediaAssets() : AssetList{}, error);
}

int32_t GXMediaPlayer::mediaCount() const {
    if (pf::IRef<GXMediaCollection> held = collection()) return held->count();
    return static_cast<int32_t>(trackList().size());
}

bool GXMediaPlayer::cueMediaWithError(pf::Ref<pf::Error>*) {
    pf::NotificationQueue::defaultQueue()->enqueueNotification(
        pf::Notification::notificationWithNameObjectUserInfo(GXMediaPlayerMediaCued, pf::Ref<pf::Object>(this)));
    return true;
}

float GXMediaPlayer::volume() const {
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    return settings ? settings->musicVolume() : 1.0f;
}

void GXMediaPlayer::pushState(int32_t state) {
    if (!_stateStack) _stateStack.emplace();
    _stateStack->push_back(state);
}

int32_t GXMediaPlayer::peekState() const {
    return _stateStack && !_stateStack->empty() ? _stateStack->back() : kGXMediaPlayerStateStopped;
}

int32_t GXMediaPlayer::popState() {
    int32_t state = peekState();
    if (_stateStack && !_stateStack->empty()) _stateStack->pop_back();
    if (_stateStack && _stateStack->empty()) _stateStack.reset();
    return state;
}

int32_t GXMediaPlayer::swapState(int32_t state) {
    int32_t popped = popState();
    pushState(state);
    return popped;
}

void GXMediaPlayer::clearStack() { _stateStack.reset(); }

std::string GXMediaPlayer::debugStringForState(int32_t state) {
    static constexpr std::array<const char*, kGXMediaPlayerStateCount> kNames = {
        "kGXMediaPlayerStateStopped",           "kGXMediaPlayerStatePaused",
        "kGXMediaPlayerStateLoading",           "kGXMediaPlayerStatePlaying",
        "kGXMediaPlayerStateFastForwardLevel1", "kGXMediaPlayerStateFastForwardLevel2",
        "kGXMediaPlayerStateFastForwardLevel3", "kGXMediaPlayerStateRewindLevel1",
        "kGXMediaPlayerStateRewindLevel2",      "kGXMediaPlayerStateRewindLevel3",
        "kGXMediaPlayerStateSlowForwardLevel1", "kGXMediaPlayerStateSlowForwardLevel2",
        "kGXMediaPlayerStateSlowForwardLevel3", "kGXMediaPlayerStateSlowRewindLevel1",
        "kGXMediaPlayerStateSlowRewindLevel2",  "kGXMediaPlayerStateSlowRewindLevel3",
    };
    if (state < 0 || state >= kGXMediaPlayerStateCount) return "!! UNKNOWN !!";
    return kNames[static_cast<size_t>(state)];
}

bool GXMediaPlayer::delegateAllowsEvent(const std::string& event) {
    if (!_playerDelegate) return true;
    return _playerDelegate->playerShouldHandleEvent(pf::Ref<pf::Object>(this), event, elapsedTime());
}

void GXMediaPlayer::setInitiatingEvent(pf::Ref<GXEvent> event) { _initiatingEvent = std::move(event); }
pf::Ref<GXEvent> GXMediaPlayer::initiatingEvent() const { return _initiatingEvent; }

pf::Ref<GXMediaPlayer> GXMediaPlayerManagerInterface::activeAudioPlayer() { return nullptr; }
