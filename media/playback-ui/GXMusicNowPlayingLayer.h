#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <functional>

class GXFrontControl;
class GXMusicNowPlayingTransportLayer;
class GXWaitSpinnerControl;
class KRXImage;
namespace pf {
class Animation;
class Notification;
}

// The drawn body of the music now-playing screen: one front control with the cover art and its
// reflection, four text lines, the progress bar and the state icons, laid out by fractions of
// the size plus a small random offset and mirrored on every flip. A track change moves the old
// front away in depth while the new one comes in; a flip turns the whole display over. Main
// thread.
class GXMusicNowPlayingLayer final : public GXControl {
public:
    GXMusicNowPlayingLayer();

    // `info`: the plain-key now-playing metadata.
    void setCurrentTrackInfoWithTransitionUpdateDisplayTransitionDirectionTransitionDurationNewTrackKicksInTimeOldTrackFadeOutTimeIsRadio(
        const pf::Value& info, bool transition, bool updateDisplay, int direction, float duration, double kicksIn,
        double fadeOut, bool isRadio);
    const pf::Value& currentTrackInfo() const { return _currentTrackInfo; }
    void setElapsedTime(double elapsed);
    void setElapsedTimeAndDuration(double elapsed, double duration);
    int frontLayerSide() const { return _flip ? -1 : 1; }
    void setShuffleState(bool on);
    void setRepeatMode(int mode);
    void setMerrowState(bool on);
    void setPlayerState(int) {}
    void performFlipAnimation(float seconds);
    void animationDidStopFinished(pf::Animation& animation, bool finished);
    void removeAllPendingActions();
    void updateCoverArt(pf::Ref<KRXImage> image);
    void setSpinnerEnabled(bool enabled);

    GXFrontControl* frontControl() const { return _front.get(); }
    GXMusicNowPlayingTransportLayer* transport() const;
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    int scheduledAnimationCount() const { return _scheduledAnimationCount; }
    bool isFlipped() const { return _flip; }
    pf::Point randomOffset() const { return _randomOffset; }

    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    // Tests: the offsets drawn from now on (null: random again).
    static void setRandomOffsetSourceForTesting(std::function<pf::Point()> source);

private:
    ~GXMusicNowPlayingLayer() override;

    pf::Ref<GXFrontControl> _createFrontLayer();
    void _updateRandomOffset();
    pf::Rect _flipFrameParentFrame(pf::Rect frame, const pf::Rect& parent) const;
    void _updateTextStrings();
    void _startScrolling();
    void _stopScrolling();
    void _speakerWasSelected(pf::Notification* notification);

    pf::Value _currentTrackInfo = pf::Value::dictionary();
    int _scheduledAnimationCount = 0;
    float _coverArtRotation = 0, _coverArtSizeX = 0.34f, _coverArtSizeY = 0.575f, _stateIconWidth = 0.02f,
          _textWidth = 0.48f;
    bool _shuffleState = false, _repeatState = false, _merrowState = false, _isRadio = false;
    pf::Point _randomOffset;
    pf::Point _coverArtPosition{0.07f, 0.31f}, _trackNameTextPosition{0.4475f, 0.4125f},
        _artistNameTextPosition{0.4475f, 0.3625f}, _albumNameTextPosition{0.4475f, 0.315f},
        _trackXofXTextPosition{0.4475f, 0.27f}, _transportPosition{0.4475f, 0.235f},
        _stateIconsLowerRightCornerPosition{0.918f, 0.27f};
    float _coverArtReflectionAmount = 0.25f;
    pf::Size _transportSize{0.473f, 0.075f};
    bool _flip = false;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<GXFrontControl> _front;
    pf::Ref<pf::Object> _animationDelegate;
};
