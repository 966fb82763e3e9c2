/*
 * Dispatches each event on the player's current state first and on the remote action second, so
 * the same button can mean different things while paused, playing, loading or scanning. The state
 * handlers pass what they don't treat themselves to a shared default handler, and the button and
 * gesture paths make their state changes through _changePlayerStateTo, which confirms the result
 * and has it spoken. Two modes cut across the states: chapter-skip mode, which ends by a timer, a
 * key or a change of asset, and the shuttle, which lives from a touch's first long enough move to
 * its end. The boolean answers matter throughout: true claims the event, false hands it back to
 * the owner.
 */
#include "media/player/GXMediaPlayerEventHandler.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMediaPlayerManagerHooks.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/media/SystemAudioController.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The numeric order of these states is relied on below: each group of three levels must be
// consecutive, and every fast or slow level must be numbered above Playing. Range tests, `state -
// 1`, `first + 1` and `state >= Playing` would pick wrong states otherwise.
constexpr int32_t Stopped = kGXMediaPlayerStateStopped;
constexpr int32_t Paused = kGXMediaPlayerStatePaused;
constexpr int32_t Loading = kGXMediaPlayerStateLoading;
constexpr int32_t Playing = kGXMediaPlayerStatePlaying;
constexpr int32_t FF1 = kGXMediaPlayerStateFastForwardLevel1;
constexpr int32_t FF2 = kGXMediaPlayerStateFastForwardLevel2;
constexpr int32_t FF3 = kGXMediaPlayerStateFastForwardLevel3;
constexpr int32_t REW1 = kGXMediaPlayerStateRewindLevel1;
constexpr int32_t REW2 = kGXMediaPlayerStateRewindLevel2;
constexpr int32_t REW3 = kGXMediaPlayerStateRewindLevel3;
constexpr int32_t SF1 = kGXMediaPlayerStateSlowForwardLevel1;
constexpr int32_t SF3 = kGXMediaPlayerStateSlowForwardLevel3;
constexpr int32_t SR1 = kGXMediaPlayerStateSlowRewindLevel1;
constexpr int32_t SR3 = kGXMediaPlayerStateSlowRewindLevel3;

// A network remote's play/pause this soon after a shuttle is the lift of the same finger.
constexpr double kShuttleSettleSeconds = 0.5;
constexpr double kSkipForwardSeconds = 30;
constexpr double kSkipBackSeconds = 10;
// Up to and including this position, "previous" means the previous item; later than that it means
// back to the start or to the previous chapter.
constexpr double kRestartThresholdSeconds = 5;
constexpr double kShuttleChapterStepSeconds = 0.25;
// Compared with the horizontal travel cut to whole units, so 12.0 starts a shuttle and 11.9 does
// not.
constexpr double kShuttleStartTravel = 12;
// One sixteenth, which a float holds exactly, so repeated steps add no rounding error of their
// own.
constexpr float kVolumeStep = 0.0625f;
constexpr uint32_t kNetworkRemoteOriginator = 3;
constexpr const char* kMediaPlaybackCategory = "MediaPlayback";

bool isDownOrRepeat(const GXEvent& event) {
    return event.value() == kGXEventValueButtonDown || event.value() == kGXEventValueRepeat;
}
bool isDown(const GXEvent& event) { return event.value() == kGXEventValueButtonDown; }

// A null type belongs to no list, so a player without an asset is not treated as unchaptered or as
// live streaming.
bool contains(const std::vector<pf::Ref<GXMediaType>>& types, const pf::Ref<GXMediaType>& type) {
    return type && std::find(types.begin(), types.end(), type) != types.end();
}

bool isKindOf(const pf::Ref<GXMediaType>& type, const pf::Ref<GXMediaType>& kind) {
    return type && type->isKindOfMediaType(kind.get());
}

// Falls back to the origin when the first entry does not convert to a point.
pf::Point firstTouchPoint(const GXEvent& event) {
    const pf::Value& points = event.eventDictionary()["TouchEvent_PositionArray"];
    std::optional<pf::Point> point = pf::pointFromValue(points[0]);
    if (!point) return {};
    // The touch surface reports single-precision points.
    return {static_cast<float>(point->x), static_cast<float>(point->y)};
}

const char* accessibilityKeyForState(int32_t state) {
    // Indexed by the state number, so the entries must stay in the order of the states. A null
    // entry means that entering the state is not announced: stopped, loading and playing are
    // silent. A state added at the end without a key here would be null too, since missing array
    // initializers are zeroed.
    static constexpr std::array<const char*, kGXMediaPlayerStateCount> kKeys = {
        nullptr,        "paused",       nullptr,        nullptr,        "fastForward1", "fastForward2",
        "fastForward3", "rewind1",      "rewind2",      "rewind3",      "slowForward1", "slowForward2",
        "slowForward3", "slowRewind1",  "slowRewind2",  "slowRewind3",
    };
    if (state < 0 || state >= kGXMediaPlayerStateCount) return nullptr;
    return kKeys[static_cast<size_t>(state)];
}

}  // namespace

// The infinite past makes `currentUptime() - _shuttleFinishedTime` infinite until a shuttle has
// ended, so the settle check cannot swallow an early play/pause.
GXMediaPlayerEventHandler::GXMediaPlayerEventHandler(pf::Ref<GXMediaPlayer> player)
    : _player(std::move(player)), _shuttleFinishedTime(-std::numeric_limits<double>::infinity()) {
    // Checks the member because the parameter has been moved from. The rest of the class uses
    // _player without testing it.
    PF_CHECK(_player);
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are registered with this player as the object, so changes in other players do
    // not reach the handler.
    center->addObserverSelectorNameObject(this, &GXMediaPlayerEventHandler::_playerAssetChanged,
                                          GXMPCurrentAssetChanged, _player.get());
    center->addObserverSelectorNameObject(this, &GXMediaPlayerEventHandler::_playerStateChanged, GXMPStateChanged,
                                          _player.get());
}

pf::Ref<GXMediaPlayerEventHandler> GXMediaPlayerEventHandler::handlerWithPlayer(pf::Ref<GXMediaPlayer> player) {
    return pf::make<GXMediaPlayerEventHandler>(std::move(player));
}

GXMediaPlayerEventHandler::~GXMediaPlayerEventHandler() {
    // Must happen before the object goes away, or a later post would call into a destroyed
    // observer.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_chapterSelectionModeTimer) _chapterSelectionModeTimer->invalidate();
    if (_shuttleChapterSkipTimer) _shuttleChapterSkipTimer->invalidate();
}

// Null when nothing is loaded; the callers compare the result or pass it to the null-tolerant
// helpers above.
pf::Ref<GXMediaType> GXMediaPlayerEventHandler::_assetType() const {
    pf::IRef<GXMediaAsset> asset = _player->media();
    return asset ? asset->mediaType() : nullptr;
}

bool GXMediaPlayerEventHandler::gxEventAction(GXEvent& event) {
    // Handling an event can post notifications, and an observer may release the handler in
    // response. This reference keeps the members valid until the call returns.
    pf::Ref<GXMediaPlayerEventHandler> protect(this);
    const int32_t state = _player->playerState();
    switch (state) {
    case Paused: return _handleEventWhilePaused(event);
    case Loading: return _handleEventWhileLoading(event);
    case Playing: return _handleEventWhilePlaying(event);
    default: break;
    }
    // Turns the state into a level from 1 to 3, for example FF2 - FF1 + 1 = 2. Fast levels fall
    // back to Playing and slow ones to Paused. Stopped matches no range, so its events go back to
    // the owner.
    if (state >= FF1 && state <= FF3) return _handleEventWhileTrickLevel(event, Playing, state - FF1 + 1, true);
    if (state >= REW1 && state <= REW3) return _handleEventWhileTrickLevel(event, Playing, state - REW1 + 1, false);
    if (state >= SF1 && state <= SF3) return _handleEventWhileTrickLevel(event, Paused, state - SF1 + 1, true);
    if (state >= SR1 && state <= SR3) return _handleEventWhileTrickLevel(event, Paused, state - SR1 + 1, false);
    return false;
}

// Paused and Playing share every row but play/pause.
bool GXMediaPlayerEventHandler::_handleEventWhilePaused(GXEvent& event) {
    // Tested before the switch, because play/pause would otherwise start playback here and leave
    // chapter-skip mode on.
    if (_inChapterSkipMode) return _handleEventWhileChapterSelecting(event);
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    // Pause acts as a toggle in this state. The plain play action is not listed and reaches
    // Playing through the default handler.
    case kGXRemotePause: return _changePlayerStateToOnButtonDown(Playing, event);
    default: return _handleEventWhilePlaying(event);
    }
}

bool GXMediaPlayerEventHandler::_handleEventWhilePlaying(GXEvent& event) {
    if (_inChapterSkipMode) return _handleEventWhileChapterSelecting(event);
    switch (event.remoteAction()) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemotePause:
        // If a shuttle ended at uptime 100.0, an event at 100.3 is claimed and dropped, while one
        // at 100.5 pauses as usual. Without this, lifting the finger would pause the playback the
        // shuttle had just resumed.
        if (event.originator() == kNetworkRemoteOriginator &&
            pf::Clock::currentUptime() - _shuttleFinishedTime < kShuttleSettleSeconds)
            return true;
        return _changePlayerStateToOnButtonDown(Paused, event);
    case kGXRemoteLeftButton: return _handleLeftEvent(event);
    case kGXRemoteRightButton: return _handleRightEvent(event);
    case kGXRemoteRewindButton:
    case kGXRemoteRewind: return _handleRewindEvent(event);
    case kGXRemoteFastForwardButton:
    case kGXRemoteFastForward: return _handleForwardEvent(event);
    case kGXRemoteTouchSwipeLeft:
    case kGXRemoteTouchSwipeRight: return _handleTouchSwipeEvent(event);
    case kGXRemoteTouchMultiSwipeLeft: return _handleMultiSwipeEvent(event, false);
    case kGXRemoteTouchMultiSwipeRight: return _handleMultiSwipeEvent(event, true);
    default: return _defaultEventHandler(event);
    }
}

bool GXMediaPlayerEventHandler::_handleEventWhileLoading(GXEvent& event) {
    const int32_t action = event.remoteAction();
    switch (action) {
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton: {
        // Repeats and the release are claimed without effect, so one press flips the pending state
        // once.
        if (!isDown(event)) return true;
        // The state stack holds what the player turns to once loaded; play/pause flips it.
        const int32_t pending = _player->peekState();
        // With Stopped on top there is nothing to flip, and the event goes back to the owner.
        if (pending == Stopped) return false;
        // Any pending state other than Playing turns into Playing, so a pending fast-forward level
        // also becomes plain playback.
        _player->swapState(pending == Playing ? Paused : Playing);
        return true;
    }
    case kGXRemoteLeftButton:
    case kGXRemoteTouchSwipeLeft:
    case kGXRemoteRightButton:
    case kGXRemoteTouchSwipeRight: {
        if (_inChapterSkipMode) return _handleEventWhileChapterSelecting(event);
        const bool right = action == kGXRemoteRightButton || action == kGXRemoteTouchSwipeRight;
        // The result of either branch is dropped: these four actions are claimed while loading
        // even when nothing happens. With trick play, swipes have no effect, since
        // _handleTrickPlayWhileLoading looks at the two buttons alone.
        if (_player->supportsTrickPlay())
            _handleTrickPlayWhileLoading(event);
        else
            _handleSideEvent(event, right);
        return true;
    }
    // Claimed without updating the touch position, so moving a finger cannot start or steer a
    // shuttle while loading.
    case kGXRemoteTouchMove: return true;
    default: return _defaultEventHandler(event);
    }
}

bool GXMediaPlayerEventHandler::_handleTrickPlayWhileLoading(GXEvent& event) {
    if (event.remoteAction() == kGXRemoteLeftButton) return _handleRewindEvent(event);
    if (event.remoteAction() == kGXRemoteRightButton) return _handleForwardEvent(event);
    return false;
}

bool GXMediaPlayerEventHandler::_handleEventWhileTrickLevel(GXEvent& event, int32_t base, int32_t level,
                                                            bool forward) {
    // From FF3, left gives FF2; from FF1, left gives Playing; from SF1, left gives Paused.
    // Pressing in the level's own direction goes to _handleTrickEvent, which picks the next faster
    // level.
    const int32_t state = _player->playerState();
    // One level slower in the level's own direction; the first level returns to the base state.
    const int32_t slower = level == 1 ? base : state - 1;
    switch (event.remoteAction()) {
    case kGXRemoteLeftButton:
    case kGXRemoteRewindButton:
    case kGXRemoteRewind:
    case kGXRemoteTouchSwipeLeft:
        return forward ? _changePlayerStateToOnButtonDown(slower, event) : _handleRewindEvent(event);
    case kGXRemoteRightButton:
    case kGXRemoteFastForwardButton:
    case kGXRemoteFastForward:
    case kGXRemoteTouchSwipeRight:
        return forward ? _handleForwardEvent(event) : _changePlayerStateToOnButtonDown(slower, event);
    // Play/pause leaves a fast level for Playing, whereas the plain pause action falls to the
    // default handler and gives Paused.
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton: return _changePlayerStateToOnButtonDown(base, event);
    default: return _defaultEventHandler(event);
    }
}

bool GXMediaPlayerEventHandler::_handleForwardEvent(GXEvent& event) { return _handleTrickEvent(event, true); }
bool GXMediaPlayerEventHandler::_handleRewindEvent(GXEvent& event) { return _handleTrickEvent(event, false); }

bool GXMediaPlayerEventHandler::_handleTrickEvent(GXEvent& event, bool forward) {
    const int32_t state = _player->playerState();
    const int32_t first = forward ? FF1 : REW1;
    const int32_t slowFirst = forward ? SF1 : SR1;
    // States without a row below, such as a level of the opposite direction, keep this value;
    // _changePlayerStateTo then does nothing and answers false.
    int32_t target = state;
    if (_player->supportsMultipleTrickSpeeds()) {
        // The state is already current, so this answers false: a release is not claimed when the
        // player has several speeds.
        if (!isDownOrRepeat(event)) return _changePlayerStateTo(state);
        const bool down = isDown(event);
        const pf::Ref<GXMediaType> type = _assetType();
        if (state == Paused) {
            // Live streams stay paused, since slow motion is not offered for them.
            target = contains(GXMediaType::liveStreamingTypes(), type) ? Paused : slowFirst;
        } else if (state == Loading) {
            // A press starts scanning at once, but a button still held from before does not pull
            // the player out of loading.
            target = down ? first : Loading;
        } else if (state == Playing) {
            target = first;
        } else if (state == first) {
            // Holding the button on a music video keeps the first speed.
            target = !down && isKindOf(type, GXMediaType::musicVideo()) ? first : first + 1;
        } else if (state == first + 1) {
            target = first + 2;
        } else if (state == first + 2) {
            // Separate presses cycle Playing, level 1, level 2, level 3, Playing. A held button
            // stops at level 3 instead of wrapping, because its events are repeats.
            target = down ? Playing : state;
        } else if (state == slowFirst || state == slowFirst + 1) {
            target = state + 1;
        } else if (state == slowFirst + 2) {
            // The slow levels cycle in the same way, with Paused as the state they wrap to.
            target = down ? Paused : state;
        }
        return _changePlayerStateTo(target);
    }

    // A single trick speed: held, the button scans; released, it steps to the next or previous
    // item and returns to the state the scan started from.
    if (state == Loading) return _changePlayerStateTo(state);
    // Traced from Playing: the first repeat pushes Playing and enters the first level, further
    // repeats find `state == first` and change nothing, and the release reads Playing back from
    // the stack. The push has to precede the state change so the release can find the starting
    // state.
    if (event.value() == kGXEventValueRepeat) {
        if (state != first) {
            _player->pushState(state);
            target = first;
        }
    } else if (event.value() == kGXEventValueButtonUp) {
        // Not scanning at the release means the press was a tap, so it steps to another item or
        // chapter instead.
        if (state != first) {
            if (forward)
                _performNextThingButtonAction(&event);
            else
                _performPreviousThingButtonAction(&event);
        }
        const int32_t resume = _player->peekState();
        // Stopped on the stack is not taken as a state to resume; playback is chosen instead.
        target = resume == Stopped ? Playing : resume;
    }
    return _changePlayerStateTo(target);
}

bool GXMediaPlayerEventHandler::_handleRightEvent(GXEvent& event) { return _handleSideEvent(event, true); }
bool GXMediaPlayerEventHandler::_handleLeftEvent(GXEvent& event) { return _handleSideEvent(event, false); }

// A short press plays the next or previous item or chapter (or starts scanning video); holding
// the button skips once.
bool GXMediaPlayerEventHandler::_handleSideEvent(GXEvent& event, bool right) {
    // The press alone decides nothing. The next event does: a repeat makes it a hold, a release
    // makes it a tap.
    if (event.value() == kGXEventValueButtonDown) {
        _waitingForUp = true;
        return true;
    }
    // Once the press has been decided, its remaining events are claimed and ignored. For down,
    // repeat, repeat, up, the first repeat acts and the last two events do nothing here.
    if (!_waitingForUp) return true;
    bool result;
    if (event.value() == kGXEventValueRepeat) {
        // Content with a picture jumps by a fixed time on a hold; other content starts scanning.
        // Scanning moves the player into a trick level, whose own handler then receives the rest
        // of the hold.
        if (_chapterSkipSupported())
            result = right ? _performSkipForwardAction() : _performSkipBackwardAction();
        else
            result = right ? _handleForwardEvent(event) : _handleRewindEvent(event);
    } else if (_chapterSkipSupported() || _assetType() == GXMediaType::liveVideo()) {
        // A button-down is made up because the real event here is a release, which
        // _handleTrickEvent ignores on a player with several speeds.
        pf::Ref<GXEvent> scan = GXEvent::eventWithActionValue(right ? kGXRemoteFastForward : kGXRemoteRewind,
                                                              kGXEventValueButtonDown);
        result = right ? _handleForwardEvent(*scan) : _handleRewindEvent(*scan);
    } else {
        result = right ? _performNextThingButtonAction(&event) : _performPreviousThingButtonAction(&event);
    }
    _waitingForUp = false;
    return result;
}

bool GXMediaPlayerEventHandler::_defaultEventHandler(GXEvent& event) {
    switch (event.remoteAction()) {
    case kGXRemoteDownButton:
    case kGXRemoteTouchSwipeDown:
        if (!_chapterSkipSupported()) return false;
        if (_player->chapterGroupCount() <= 0 && _player->chapterCount() <= 0) return false;
        // Every trick level is numbered above Playing. The press is claimed there, but
        // chapter-skip mode does not open over a scan.
        if (_player->playerState() > Playing) return true;
        // The closing half of this toggle matters while loading, where a down press comes here
        // even with the mode on; while paused or playing, the chapter-selecting handler gets it
        // first.
        if (isDown(event)) _setInChapterSkipMode(!_inChapterSkipMode);
        return true;
    case kGXRemoteSkipAhead: return _performSkipForwardAction();
    case kGXRemoteSkipBack: return _performSkipBackwardAction();
    case kGXRemotePause: return _changePlayerStateToOnButtonDown(Paused, event);
    case kGXRemotePlay: return _changePlayerStateToOnButtonDown(Playing, event);
    case kGXRemoteStop: return _changePlayerStateToOnButtonDown(Stopped, event);
    case kGXRemoteChapterAhead: return _performNextThingButtonAction(&event);
    case kGXRemoteChapterBack: return _performPreviousThingButtonAction(&event);
    case kGXRemoteTouchStart:
    case kGXRemoteTouchMove:
    case kGXRemoteTouchEnd:
    case kGXRemoteTouchSwipeInvalidated: return _handleTouchEvent(event);
    default: return false;
    }
}

bool GXMediaPlayerEventHandler::_performSkipForwardAction() {
    const double before = _player->elapsedTime();
    // At 100 s of a 120 s item the target of 130 s is past the end, so the position stays and the
    // press is claimed. An unknown duration, NaN, sets no limit.
    const double target = before + kSkipForwardSeconds;
    const double duration = _player->duration();
    // Past the end there is nothing to skip to, but the press is still the player's.
    if (!std::isnan(duration) && target > duration) return true;
    _player->setElapsedTime(target);
    // Reads the position back, so a seek that the player did not carry out is reported as
    // unhandled.
    return _player->elapsedTime() != before;
}

bool GXMediaPlayerEventHandler::_performSkipBackwardAction() {
    const double before = _player->elapsedTime();
    // From 4 s this lands on 0 rather than on -6; pressed again at 0 it moves nothing and answers
    // false.
    _player->setElapsedTime(std::max(before - kSkipBackSeconds, 0.0));
    return _player->elapsedTime() != before;
}

bool GXMediaPlayerEventHandler::_handleTouchSwipeEvent(GXEvent& event) {
    bool right = event.remoteAction() == kGXRemoteTouchSwipeRight;
    // Flipping the direction once here covers both branches below.
    if (_player->reverseTouchSwipeBehavior()) right = !right;
    if (_chapterSkipSupported()) {
        // Presents the swipe as a single button press, so it advances by one trick step whatever
        // value the touch event carried.
        pf::Ref<GXEvent> scan = GXEvent::eventWithActionValue(right ? kGXRemoteFastForward : kGXRemoteRewind,
                                                              kGXEventValueButtonDown);
        return right ? _handleForwardEvent(*scan) : _handleRewindEvent(*scan);
    }
    return right ? _performNextThingButtonAction(&event) : _performPreviousThingButtonAction(&event);
}

bool GXMediaPlayerEventHandler::_handleMultiSwipeEvent(GXEvent& event, bool right) {
    // Swipes with any other number of fingers go back to the owner.
    if (event.eventDictionary()["TouchEvent_TouchCount"].intValue() != 2) return false;
    return right ? _performSkipForwardAction() : _performSkipBackwardAction();
}

bool GXMediaPlayerEventHandler::_handleEventWhileChapterSelecting(GXEvent& event) {
    bool handled = false;
    switch (event.remoteAction()) {
    case kGXRemoteUpButton:
    case kGXRemotePlayPauseSelectButton:
    case kGXRemotePlayPauseButton:
    case kGXRemotePlay:
    case kGXRemoteTouchSwipeUp: {
        // The early returns in this switch skip the timer restart at the end, so a release does
        // not prolong the mode.
        if (!isDown(event)) return false;
        _setInChapterSkipMode(false);
        const int32_t action = event.remoteAction();
        const bool plays = action == kGXRemotePlayPauseSelectButton || action == kGXRemotePlayPauseButton ||
                           action == kGXRemotePlay;
        // The up actions merely close the mode. The play actions also start playback, and answer
        // true if it was already running.
        handled = plays && _player->playerState() != Playing ? _changePlayerStateTo(Playing) : true;
        break;
    }
    case kGXRemoteDownButton:
    case kGXRemoteTouchSwipeDown: {
        if (!isDown(event)) return false;
        const int64_t groups = _player->chapterGroupCount();
        const int64_t next = _player->chapterGroupIndex() + 1;
        // Each down press moves to the next chapter group, and leaving the last one closes the
        // mode. With 3 groups and index 2, next is 3 and the mode ends; without groups the first
        // press ends it.
        if (groups <= 0 || next >= groups) {
            _setInChapterSkipMode(false);
        } else {
            _player->setChapterGroupIndex(next);
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerEventShowChapterMarkers,
                                                                                this);
        }
        handled = true;
        break;
    }
    case kGXRemoteLeftButton:
        handled = isDownOrRepeat(event) ? _performPreviousThingButtonAction(&event) : true;
        break;
    case kGXRemoteRightButton:
        handled = isDownOrRepeat(event) ? _performNextThingButtonAction(&event) : true;
        break;
    case kGXRemotePause:
        if (!isDown(event)) return false;
        _setInChapterSkipMode(false);
        handled = _changePlayerStateTo(Paused);
        break;
    case kGXRemoteTouchStart:
    case kGXRemoteTouchMove:
    case kGXRemoteTouchEnd:
    case kGXRemoteTouchSwipeInvalidated: handled = _handleTouchEvent(event); break;
    case kGXRemoteTouchSwipeLeft:
        if (!isDown(event)) return false;
        // Calls the player directly rather than through _performPreviousThingButtonAction, so the
        // radio, remote-item and single-track cases there do not apply to swipes.
        if (_player->elapsedTime() > kRestartThresholdSeconds && _assetType() != GXMediaType::radioStation())
            _player->previousChapter();
        else
            _player->previousMedia();
        handled = true;
        break;
    case kGXRemoteTouchSwipeRight:
        if (!isDown(event)) return false;
        _player->nextChapter();
        handled = true;
        break;
    default: return false;
    }
    // The mode is tested again because the action may have ended it, directly or through a change
    // of asset. Restarting then would leave a timer pending for a mode that is already off.
    if (handled && _inChapterSkipMode) _restartChapterSelectionTimer();
    return handled;
}

// Needs chapter marks but no picture, and decides whether previous and next move by chapter.
// _chapterSkipSupported is the reverse: it needs a picture but no marks, so a film without
// chapters can still be skipped through by time.
bool GXMediaPlayerEventHandler::_chapteringSupported() const {
    if (_player->chapterGroupCount() <= 0 && _player->chapterCount() <= 0) return false;
    return !contains(GXMediaType::unchapteredTypes(), _assetType());
}

bool GXMediaPlayerEventHandler::_chapterSkipSupported() const {
    return _player->playingVisualContent() && !contains(GXMediaType::unchapteredTypes(), _assetType());
}

// A station alone in its track list leaves previous and next nowhere to go, so both answer false
// for it.
bool GXMediaPlayerEventHandler::_isFavoriteRadioStation() const {
    return isKindOf(_assetType(), GXMediaType::radioStation()) && _player->trackList().size() == 1;
}

void GXMediaPlayerEventHandler::_setInChapterSkipMode(bool on) {
    // Makes repeated calls harmless: observers get one show or hide notification per real change,
    // apart from the extra show for a new chapter group.
    if (on == _inChapterSkipMode) return;
    // Set before the notifications are posted, so an observer asking showingChapterMarks() gets
    // the new answer.
    _inChapterSkipMode = on;
    auto center = pf::NotificationCenter::defaultCenter();
    if (on) {
        if (_player->chapterGroupCount() > 0) _player->setChapterGroupIndex(0);
        // Whole seconds: entering the mode at 83.7 s puts the mark at 83.
        _virtualChapterMark = std::floor(_player->elapsedTime());
        _player->setVirtualChapterMark(_virtualChapterMark);
        _restartChapterSelectionTimer();
        center->postNotificationNameObject(GXMediaPlayerEventShowChapterMarkers, this);
        return;
    }
    _virtualChapterMark = 0;
    _player->setVirtualChapterMark(0);
    // A finger may still be shuttling through chapters; its repeating timer must not outlive the
    // mode.
    _touchRepeatCancel();
    if (_chapterSelectionModeTimer) _chapterSelectionModeTimer->invalidate();
    _chapterSelectionModeTimer = nullptr;
    center->postNotificationNameObject(GXMediaPlayerEventHideChapterMarkers, this);
}

void GXMediaPlayerEventHandler::_restartChapterSelectionTimer() {
    // Each handled key or touch replaces the one-shot timer, so the time-out counts from the last
    // activity rather than from entering the mode.
    if (_chapterSelectionModeTimer) _chapterSelectionModeTimer->invalidate();
    // The timer holds the handler, so a pending time-out keeps it alive until it fires.
    pf::Ref<GXMediaPlayerEventHandler> self(this);
    _chapterSelectionModeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        GXThemeInfo::sharedTheme()->osdMediumTimeOutValue(), false,
        [self](pf::Timer*) { self->_endChapterSelectionMode(); });
}

void GXMediaPlayerEventHandler::_endChapterSelectionMode() {
    // This timer has already fired, so it is dropped first and _setInChapterSkipMode finds nothing
    // to invalidate.
    _chapterSelectionModeTimer = nullptr;
    _setInChapterSkipMode(false);
}

bool GXMediaPlayerEventHandler::_handleTouchEvent(GXEvent& event) {
    switch (event.remoteAction()) {
    case kGXRemoteTouchStart:
        _initialTouchPosition = firstTouchPoint(event);
        // Clearing the travel keeps a swipe-invalidated event that arrives before any move from
        // starting a shuttle with the previous touch's distance.
        _lastTouchDelta = {};
        _inShuttleMode = false;
        _readyToInitiateShuttle = false;
        _shuttleSpeed = 0;
        return true;
    case kGXRemoteTouchMove: {
        _lastTouchPosition = firstTouchPoint(event);
        const double dx = _lastTouchPosition.x - _initialTouchPosition.x;
        // Compares with the previous travel, so it must run before _lastTouchDelta is updated. The
        // direction is that of the latest movement, not the side of the starting point: from 100
        // to 160 and back to 150 gives travels of 60 and 50, hence -1. An unchanged x keeps the
        // direction.
        if (dx > _lastTouchDelta.x) _shuttleDirection = 1;
        else if (dx < _lastTouchDelta.x) _shuttleDirection = -1;
        _lastTouchDelta = {dx, _lastTouchPosition.y - _initialTouchPosition.y};
        if (_inShuttleMode) {
            // In chapter-skip mode the repeating timer does the stepping, and a move merely
            // updates the direction it reads.
            if (!_inChapterSkipMode) _setShuttleSpeed(static_cast<int64_t>(_lastTouchPosition.x));
        } else if (_readyToInitiateShuttle) {
            _initiateShuttleAction();
        }
        return true;
    }
    case kGXRemoteTouchEnd:
        // A touch that never became a shuttle ends without touching the player's state.
        if (_inShuttleMode) {
            _readyToInitiateShuttle = false;
            _performShuttleExit();
        }
        return true;
    case kGXRemoteTouchSwipeInvalidated:
        // From here on the touch may become a shuttle. If it has not travelled far enough yet,
        // later moves try again.
        _readyToInitiateShuttle = true;
        if (!_inShuttleMode) _initiateShuttleAction();
        return true;
    default: return false;
    }
}

void GXMediaPlayerEventHandler::_initiateShuttleAction() {
    if (std::abs(static_cast<int64_t>(_lastTouchDelta.x)) < kShuttleStartTravel) return;
    _inShuttleMode = true;
    const int32_t state = _player->playerState();
    // A player with several speeds returns to plain playback or pause, so a shuttle begun at FF2
    // ends in Playing. With a single speed the exact earlier state is restored.
    if (_player->supportsMultipleTrickSpeeds())
        _preShuttleState = state >= Playing ? Playing : Paused;
    else
        _preShuttleState = state;
    if (_inChapterSkipMode) {
        _touchRepeatCancel();
        pf::Ref<GXMediaPlayerEventHandler> self(this);
        // Repeats until _touchRepeatCancel, and its block holds a reference to the handler all
        // that time. The end of the touch, leaving chapter-skip mode and the player stopping must
        // therefore all cancel it.
        _shuttleChapterSkipTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kShuttleChapterStepSeconds, true, [self](pf::Timer*) { self->_touchRepeatEvent(); });
        return;
    }
    _setShuttleSpeed(static_cast<int64_t>(_lastTouchPosition.x));
}

// x on a 320-unit wide surface; the bands are 40, 48, 48, 48, 48, 48 and 40 units wide.
void GXMediaPlayerEventHandler::_setShuttleSpeed(int64_t x) {
    // Maps the absolute position, not the travel, to a speed from -3 to 3: x = 100 gives -1 and x
    // = 200 gives 1.
    int64_t zone;
    if (x <= 40) zone = -3;
    else if (x <= 88) zone = -2;
    else if (x <= 136) zone = -1;
    else if (x <= 184) zone = 0;
    else if (x <= 232) zone = 1;
    else if (x <= 280) zone = 2;
    else zone = 3;
    if (zone == _shuttleSpeed) return;
    // The speed only follows the finger's direction of travel.
    const bool follows = (_shuttleDirection >= 1 && zone > _shuttleSpeed) || (_shuttleDirection <= -1 && zone < _shuttleSpeed);
    if (!follows) return;
    _shuttleSpeed = zone;
    _performShuttle(zone);
}

void GXMediaPlayerEventHandler::_performShuttle(int64_t speed) {
    int32_t target;
    if (_player->supportsMultipleTrickSpeeds()) {
        static constexpr std::array<int32_t, 7> kTargets = {REW3, REW2, REW1, Paused, FF1, FF2, FF3};
        // Shifts the speed into the table's range: -3 picks REW3, 0 picks Paused and 2 picks FF2.
        // The clamp keeps the index within the seven entries.
        target = kTargets[static_cast<size_t>(std::clamp<int64_t>(speed, -3, 3) + 3)];
    } else {
        target = speed >= 0 ? FF1 : REW1;
    }
    const int32_t state = _player->playerState();
    if (state == target) return;
    // The player passes through the levels in between, as the buttons would take it.
    std::vector<int32_t> steps;
    // Compares with the state read before any step. Going from Playing to FF3 passes FF1 and FF2
    // first; pairs not listed, such as Paused to FF2, change in one step.
    auto between = [&](int32_t from, int32_t to) { return state == from && target == to; };
    if (between(Playing, FF2)) steps = {FF1};
    else if (between(Playing, FF3)) steps = {FF1, FF2};
    else if (between(Playing, REW2)) steps = {REW1};
    else if (between(Playing, REW3)) steps = {REW1, REW2};
    else if (between(FF1, FF3) || between(FF3, FF1)) steps = {FF2};
    else if (between(REW1, REW3) || between(REW3, REW1)) steps = {REW2};
    for (int32_t step : steps) _changePlayerStateTo(step);
    _changePlayerStateTo(target);
}

void GXMediaPlayerEventHandler::_performShuttleExit() {
    _touchRepeatCancel();
    // Starts the settle period in which _handleEventWhilePlaying drops a network remote's
    // play/pause.
    _shuttleFinishedTime = pf::Clock::currentUptime();
    _changePlayerStateTo(_preShuttleState);
}

void GXMediaPlayerEventHandler::_touchRepeatEvent() {
    // The direction is read at each tick, so reversing the finger reverses the stepping without a
    // new timer. There is no event to pass on, and neither method uses one.
    if (_shuttleDirection >= 1) _performNextThingButtonAction(nullptr);
    else if (_shuttleDirection <= -1) _performPreviousThingButtonAction(nullptr);
}

void GXMediaPlayerEventHandler::_touchRepeatCancel() {
    if (_shuttleChapterSkipTimer) _shuttleChapterSkipTimer->invalidate();
    _shuttleChapterSkipTimer = nullptr;
}

bool GXMediaPlayerEventHandler::_performNextThingButtonAction(GXEvent*) {
    // Chapters come first, so the item is left to the player's own chapter handling when it has
    // marks.
    if (_chapteringSupported()) {
        _player->nextChapter();
        return true;
    }
    if (_isFavoriteRadioStation()) return false;
    pf::IRef<GXMediaAsset> asset = _player->media();
    if (asset && GXMediaUtilities::isOlventAsset(*asset) && isKindOf(asset->mediaType(), GXMediaType::song())) {
        // The sender has the next item.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerEventWantsNextRemoteMedia,
                                                                            _player.get());
        return true;
    }
    _player->nextMedia();
    return true;
}

bool GXMediaPlayerEventHandler::_performPreviousThingButtonAction(GXEvent*) {
    const pf::Ref<GXMediaType> type = _assetType();
    const bool radio = type == GXMediaType::radioStation();
    // At 42 s this goes back a chapter or to the start; at 3 s it falls through to the previous
    // item, even when there are chapters. An item of unknown length takes this branch at any
    // position, and a radio station does not take it at all.
    if (!radio && (_player->elapsedTime() > kRestartThresholdSeconds || std::isnan(_player->duration()))) {
        if (_chapteringSupported())
            _player->previousChapter();
        else
            _player->setElapsedTime(0);
        return true;
    }
    if (_isFavoriteRadioStation()) return false;
    pf::IRef<GXMediaAsset> asset = _player->media();
    if (asset && GXMediaUtilities::isOlventAsset(*asset) && type == GXMediaType::song()) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerEventWantsPreviousRemoteMedia,
                                                                            _player.get());
    } else if (_player->trackList().size() == 1) {
        // With a single track there is no earlier item, so the press restarts this one.
        _player->setElapsedTime(0);
    } else {
        _player->previousMedia();
    }
    return true;
}

bool GXMediaPlayerEventHandler::_performVolumeStep(GXEvent& event, int direction) {
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    // Without a settings object the volume control counts as enabled.
    const bool enabled = settings ? settings->musicVolumeControlEnabled() : true;
    if (!enabled || !_player->supportsVolumeControl() || !isDownOrRepeat(event)) return false;
    pf::Ref<pf::SystemAudioController> audio = pf::SystemAudioController::shared();
    const float before = audio->volumeForCategory(kMediaPlaybackCategory);
    audio->changeVolumeByForCategory(direction > 0 ? kVolumeStep : -kVolumeStep, kMediaPlaybackCategory);
    // At the end of the range the volume stays; the overlay still shows where it is.
    if (audio->volumeForCategory(kMediaPlaybackCategory) == before)
        GXMediaPlayerManager::sharedInstance()->hooks().showVolumeControlWithVolume(direction > 0 ? 1.0f : 0.0f);
    return true;
}

bool GXMediaPlayerEventHandler::_changePlayerStateTo(int32_t state) {
    // Already being in the state answers false, so the event that asked for it can go back to the
    // owner.
    if (_player->playerState() == state) return false;
    // Reading the state back catches a player that accepts the request but ends up elsewhere; that
    // counts as a failure and is not announced.
    if (!_player->setStateWithError(state, nullptr) || _player->playerState() != state) return false;
    _handleAccessibilityOutputForState(state);
    return true;
}

bool GXMediaPlayerEventHandler::_changePlayerStateToOnButtonDown(int32_t state, const GXEvent& event) {
    // Repeats count as presses. The release is claimed even if the press itself was not.
    if (isDownOrRepeat(event)) return _changePlayerStateTo(state);
    return true;
}

void GXMediaPlayerEventHandler::_handleAccessibilityOutputForState(int32_t state) {
    if (!GXAXIsScreenReaderEnabled()) return;
    const char* key = accessibilityKeyForState(state);
    if (!key) return;
    GXSayline::shared()->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key));
}

void GXMediaPlayerEventHandler::_playerAssetChanged(pf::Notification*) {
    if (!_inChapterSkipMode) return;
    // Observers may drop the last reference to the handler; it lives out this turn.
    pf::Ref<GXMediaPlayerEventHandler> protect(this);
    // The empty block holds a reference until the run loop runs it, which outlasts the local one
    // that ends with this method.
    pf::RunLoop::current()->perform([protect] {});
    // Sets the state directly, so this change is not spoken. It comes before the mode is closed,
    // so observers of the hide notification find the request already made.
    _player->setStateWithError(Playing, nullptr);
    _setInChapterSkipMode(false);
}

void GXMediaPlayerEventHandler::_playerStateChanged(pf::Notification*) {
    // Otherwise the chapter-stepping timer would keep moving a stopped player to other items.
    if (_player->playerState() == Stopped) _touchRepeatCancel();
}
