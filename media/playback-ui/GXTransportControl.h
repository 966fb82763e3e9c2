#pragma once

#include "media/model/GXTransportDataProvider.h"
#include "platform/base/Date.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXImageControl;
class GXStrokeAndFillTextControl;
class GXTextControl;
class GXTransportLayer;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Posted by the transport bar, object: the bar; user info: TransportControlAnimationDuration,
// seconds (0 for an immediate change, 0.25 when a fade starts).
inline constexpr const char* TransportControlDisplayed = "TransportControlDisplayed";
inline constexpr const char* TransportControlHidden = "TransportControlHidden";
inline constexpr const char* TransportControlAnimationDuration = "TransportControlAnimationDuration";

// The on-screen transport bar of the playback screens: the drawn bar with the player-state badge,
// the elapsed time under the playhead, the total time (for live streams the wall-clock end of the
// shown window) at the right, the current chapter's name over the playhead, chapter and
// interstitial marks, the buffered part and a wireless-speaker icon. It reads everything through
// its data provider, follows the notifications of its event source, and decides when to appear
// and when to fade. Its timers count on the monotonic clock. Main thread.
class GXTransportControl final : public GXControl {
public:
    explicit GXTransportControl(bool withSpinner);
    // Where the playback screens put the bar on a screen of that size: centred, near the bottom.
    static pf::Rect defaultFrameWithBounds(pf::Size bounds);

    // Stops all observing; with a provider, follows `source`'s notifications and shows what the
    // provider's state asks. The source is only the notifications' object, not kept.
    void setDataProvider(pf::IRef<GXTransportDataProvider> provider, const pf::Object* source);
    const pf::IRef<GXTransportDataProvider>& dataProvider() const { return _dataProvider; }

    void hideTransport();
    void showTransport();
    void showTransportWithShortTimeout();
    void showTransportWithMediumTimeout();
    void showTransportWithLongTimeout();
    // Whether the drawn bar is hidden: the bar's own visibility, whatever the control's.
    bool isTransportHidden() const;
    void setShowChapterMarks(bool show);
    void setChapterMarkersNeedUpdate();

    GXTransportLayer* transportLayer() const { return _transportLayer.get(); }
    GXTextControl* durationLayer() const { return _durationLayer.get(); }
    GXStrokeAndFillTextControl* elapsedTimeLayer() const { return _elapsedTimeLayer.get(); }
    GXTextControl* leftSideTextLayer() const { return _leftSideTextLayer.get(); }
    GXStrokeAndFillTextControl* chapterLayer() const { return _chapterLayer.get(); }
    GXImageControl* olventLayer() const { return _olventLayer.get(); }
    std::string durationText() const;
    std::string elapsedText() const;
    std::string leftSideText() const;
    std::string chapterText() const;
    bool fadeTimerPending() const { return bool(_fadeTimer); }
    bool delayedShowPending() const { return bool(_transportBarTimer); }
    bool isFading() const;

    // "h:mm" of the 12-hour clock in the box's time zone, and the half hours around a date.
    static std::string liveTimeString(pf::Date date);
    static pf::Date halfHourFloor(pf::Date date);
    static pf::Date halfHourCeiling(pf::Date date);

    void layoutSubcontrols() override;

private:
    friend class GXTransportControlFadeDelegate;
    ~GXTransportControl() override;

    void observe(const char* name, void (GXTransportControl::*handler)(pf::Notification*), const pf::Object* source);
    void _handleStateChange(pf::Notification* notification);
    void applyState(const pf::Value& userInfo, bool forNotification);
    void _showTransportTimerFired(pf::Timer* timer);
    void _showTransport();
    void _showTransportWithTimeoutInSeconds(double seconds);
    void _showTransportWithTimeout();
    void _fadeTransport(pf::Timer* timer);
    void animationDidStopFinished(bool finished);
    void _hideTransport();
    void _handleTimeSkip(pf::Notification* notification);
    void _handleVolumeChange(pf::Notification* notification);
    void _handlePlayerAssetChanged(pf::Notification* notification);
    void _handleDurationChange(pf::Notification* notification);
    void _handlePlayerTimeChanged(pf::Notification* notification);
    void _handleBufferChanged(pf::Notification* notification);
    void _trackPopUpWillShow(pf::Notification* notification);
    void _updateAll();
    void _updateTimeForNonLiveContent();
    void _updateBufferingProgressForNonLiveContent();
    void _updateTimeAndBufferingForLiveContent();
    void _updateChaptersAndInterstitials();
    std::optional<std::vector<float>> _chapterMarkerLocations();
    std::vector<float> _interstitialMarkerLocations();
    bool showsChapterGroupNames() const;
    pf::Ref<GXChapterGroup> currentChapterGroup() const;
    void replaceDelayedShow(double seconds);
    void cancelDelayedShow();
    void cancelFadeTimer();
    void removeFade();
    std::vector<GXControl*> fadingParts() const;
    void setChapterName(const std::optional<std::string>& name);

    int64_t _duration = -1;
    int64_t _elapsedTime = -1;
    pf::IRef<GXTransportDataProvider> _dataProvider;
    pf::Ref<GXTransportLayer> _transportLayer;
    pf::Ref<GXTextControl> _durationLayer;
    pf::Ref<GXStrokeAndFillTextControl> _elapsedTimeLayer;
    pf::Ref<GXTextControl> _leftSideTextLayer;
    pf::Ref<GXStrokeAndFillTextControl> _chapterLayer;
    pf::Ref<GXImageControl> _olventLayer;
    std::optional<std::optional<std::vector<float>>> _chapterMarkers;
    std::optional<std::vector<float>> _interstitialMarkers;
    pf::Ref<pf::Timer> _fadeTimer;
    // When the fade timer fires, in monotonic seconds.
    double _fadeUptime = 0;
    pf::Ref<pf::Timer> _transportBarTimer;
    bool _observing = false;
};
