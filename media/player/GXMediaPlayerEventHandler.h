#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <cstdint>

class GXMediaPlayer;
class GXMediaType;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Turns remote, keyboard and touch-surface events into operations on one player: play and pause,
// the trick-play levels, skips, previous and next, the chapter-skip mode in which the transport
// bar shows chapter marks, and the shuttle gesture of a touch surface. Whoever owns the player
// forwards each event and keeps it when the answer is false. Main thread.
class GXMediaPlayerEventHandler final : public pf::Object, public GXResponder {
public:
    explicit GXMediaPlayerEventHandler(pf::Ref<GXMediaPlayer> player);
    static pf::Ref<GXMediaPlayerEventHandler> handlerWithPlayer(pf::Ref<GXMediaPlayer> player);

    bool gxEventAction(GXEvent& event) override;
    bool gxKeyEvent(GXEvent&) override { return false; }

    bool showingChapterMarks() const { return _inChapterSkipMode; }
    bool performPreviousThingAction(GXEvent* event) { return _performPreviousThingButtonAction(event); }
    // Not reached from the state handlers: the owner routes the volume buttons here.
    bool performVolumeUpAction(GXEvent& event) { return _performVolumeStep(event, +1); }
    bool performVolumeDownAction(GXEvent& event) { return _performVolumeStep(event, -1); }

    int64_t shuttleSpeed() const { return _shuttleSpeed; }
    double virtualChapterMarkOfMode() const { return _virtualChapterMark; }

private:
    ~GXMediaPlayerEventHandler() override;

    bool _handleEventWhilePaused(GXEvent& event);
    bool _handleEventWhilePlaying(GXEvent& event);
    bool _handleEventWhileLoading(GXEvent& event);
    // The fast and slow levels: `base` is the state the levels return to (Playing or Paused),
    // `level` 1 to 3, `forward` whether the level moves forwards.
    bool _handleEventWhileTrickLevel(GXEvent& event, int32_t base, int32_t level, bool forward);
    bool _handleEventWhileChapterSelecting(GXEvent& event);
    bool _handleTrickPlayWhileLoading(GXEvent& event);
    bool _defaultEventHandler(GXEvent& event);

    bool _handleForwardEvent(GXEvent& event);
    bool _handleRewindEvent(GXEvent& event);
    bool _handleTrickEvent(GXEvent& event, bool forward);
    bool _handleRightEvent(GXEvent& event);
    bool _handleLeftEvent(GXEvent& event);
    bool _handleSideEvent(GXEvent& event, bool right);
    bool _handleTouchSwipeEvent(GXEvent& event);
    bool _handleMultiSwipeEvent(GXEvent& event, bool right);
    bool _performNextThingButtonAction(GXEvent* event);
    bool _performPreviousThingButtonAction(GXEvent* event);
    bool _performSkipForwardAction();
    bool _performSkipBackwardAction();
    bool _performVolumeStep(GXEvent& event, int direction);

    bool _handleTouchEvent(GXEvent& event);
    void _initiateShuttleAction();
    void _setShuttleSpeed(int64_t x);
    void _performShuttle(int64_t speed);
    void _performShuttleExit();
    void _touchRepeatEvent();
    void _touchRepeatCancel();

    bool _changePlayerStateTo(int32_t state);
    bool _changePlayerStateToOnButtonDown(int32_t state, const GXEvent& event);
    void _handleAccessibilityOutputForState(int32_t state);

    bool _chapteringSupported() const;
    bool _chapterSkipSupported() const;
    bool _isFavoriteRadioStation() const;
    pf::Ref<GXMediaType> _assetType() const;

    void _setInChapterSkipMode(bool on);
    void _restartChapterSelectionTimer();
    void _endChapterSelectionMode();

    void _playerAssetChanged(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);

    pf::Ref<GXMediaPlayer> _player;
    bool _waitingForUp = false;
    bool _inChapterSkipMode = false;
    double _virtualChapterMark = 0;
    pf::Ref<pf::Timer> _chapterSelectionModeTimer;
    int32_t _preShuttleState = 0;
    int64_t _shuttleSpeed = 0;
    int32_t _shuttleDirection = 0;
    bool _inShuttleMode = false;
    bool _readyToInitiateShuttle = false;
    pf::Ref<pf::Timer> _shuttleChapterSkipTimer;
    pf::Point _initialTouchPosition;
    pf::Point _lastTouchPosition;
    pf::Point _lastTouchDelta;
    // Monotonic seconds at which the last shuttle ended; -inf before the first.
    double _shuttleFinishedTime;
};
