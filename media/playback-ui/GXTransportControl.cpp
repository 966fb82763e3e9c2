/*
 * Shows a playback bar with times, buffered range, marks and chapter name, and decides when it
 * appears, fades and goes. Notifications from the provider's source enter the handlers; state
 * changes pass through applyState(), which shows, shows with a timeout or hides, while progress
 * and buffer changes only refresh values. Two one-shot timers drive visibility: one shows the bar
 * late if loading lasts, the other starts the fade whose end hides the parts. A NaN duration
 * selects the live display, laid out on half hours of clock time. Marks are cached as fractions
 * until the item or its duration changes.
 */
#include "media/playback-ui/GXTransportControl.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/playback-ui/GXTransportLayer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>
#include <ctime>

namespace {

constexpr const char* kFadeKey = "fadeMe";
constexpr double kDelayedShowSeconds = 2.0;
constexpr double kFadeDuration = 0.25;
constexpr double kHalfHour = 1800;
constexpr int32_t kLoading = 2;
constexpr int32_t kPlaying = 3;

// Built once and kept for the life of the program.
const pf::Value& trackTimeAttributes() {
    static const pf::Value* attributes = new pf::Value(GXTextAttributesForFontStyle(18, 0, nullptr, 0, 3));
    return *attributes;
}

// Used for the chapter name and the elapsed time, the two stroked labels that sit outside the bar.
// They start from the plain time attributes and add a shadow.
const pf::Value& chapterAttributes() {
    static const pf::Value* attributes = [] {
        auto* value = new pf::Value(trackTimeAttributes());
        value->setObjectForKey(pf::Value::dictionary({{"width", 0.0}, {"height", -2.0}}), GXShadowOffsetKey);
        value->setObjectForKey(pf::Value(4.0), GXShadowBlurAmountKey);
        value->setObjectForKey(pf::Value(pf::Ref<pf::Object>(GXCreateColorRGBA(0, 0, 0, 0.4f))), GXShadowColorKey);
        return value;
    }();
    return *attributes;
}

double monotonicNow() { return pf::Clock::currentUptime(); }

void post(const char* name, const GXTransportControl* control, double duration) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        name, control, pf::Value::dictionary({{TransportControlAnimationDuration, pf::Value(duration)}}));
}

void setStrokeText(GXStrokeAndFillTextControl& label, const std::string& text, const pf::Value& attributes) {
    label.setAttributedString(pf::AttributedString::withString(text, attributes));
    label.setNeedsDisplay();
}

// A label that was never given text has no attributed string and reads as empty, so callers can
// compare without a null check.
std::string strokeText(const GXStrokeAndFillTextControl& label) {
    return label.attributedString() ? label.attributedString()->string() : std::string();
}

// Whole percent for the bar: rounded, never below 0.
uint32_t percent(double value) { return value > 0 ? uint32_t(std::round(value)) : 0; }

}  // namespace

// The fade's delegate holds the bar weakly: the fade's layers belong to the bar.
class GXTransportControlFadeDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit GXTransportControlFadeDelegate(GXTransportControl* control) : _control(control) {}
    void animationDidStopFinished(pf::Animation&, bool finished) override {
        // The strong reference keeps the bar alive through the callback. If the bar is already
        // gone, the end of the fade is ignored.
        if (pf::Ref<GXTransportControl> control = _control.strongRef()) control->animationDidStopFinished(finished);
    }

private:
    pf::Weak<GXTransportControl> _control;
};

GXTransportControl::GXTransportControl(bool withSpinner)
    : _transportLayer(pf::make<GXTransportLayer>(withSpinner)),
      _durationLayer(pf::make<GXTextControl>()),
      _elapsedTimeLayer(pf::make<GXStrokeAndFillTextControl>()),
      _leftSideTextLayer(pf::make<GXTextControl>()),
      _chapterLayer(pf::make<GXStrokeAndFillTextControl>()),
      _olventLayer(pf::make<GXImageControl>()) {
    for (GXStrokeAndFillTextControl* label : {_elapsedTimeLayer.get(), _chapterLayer.get()}) {
        label->setStrokeColor(pf::Ref<PFColor>(GXColorBlack()));
        label->setStrokeWidth(11);
    }
    auto icon = KRXResourceImageProxy::imageProxyWithImageNameImageType("NowPlayingOlventVideo", "png");
    _olventLayer->setImage(icon ? icon->imageForImageSize(0) : nullptr);
    // All parts start hidden, so the first _showTransport() posts TransportControlDisplayed and
    // everything before it can skip its updates.
    for (GXControl* part : fadingParts()) {
        part->setHidden(true);
        addSubview(pf::Ref<GXControl>(part));
    }
}

GXTransportControl::~GXTransportControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_fadeTimer) _fadeTimer->invalidate();
    if (_transportBarTimer) _transportBarTimer->invalidate();
}

// The one list of parts that are added, faded and hidden together. A new part must be listed here
// for that, and must also be unhidden in _showTransport(), which treats the parts one by one.
std::vector<GXControl*> GXTransportControl::fadingParts() const {
    return {_transportLayer.get(), _durationLayer.get(), _elapsedTimeLayer.get(), _leftSideTextLayer.get(),
            _chapterLayer.get(), _olventLayer.get()};
}

bool GXTransportControl::isTransportHidden() const { return _transportLayer->isHidden(); }

// The fade is put on all parts at once, so the bar's own layer answers for the rest.
bool GXTransportControl::isFading() const { return _transportLayer->layer()->animationForKey(kFadeKey) != nullptr; }

std::string GXTransportControl::durationText() const { return _durationLayer->text(); }
std::string GXTransportControl::elapsedText() const { return strokeText(*_elapsedTimeLayer); }
std::string GXTransportControl::leftSideText() const { return _leftSideTextLayer->text(); }
std::string GXTransportControl::chapterText() const { return strokeText(*_chapterLayer); }

// The provider and its notifications.

void GXTransportControl::observe(const char* name, void (GXTransportControl::*handler)(pf::Notification*),
                                 const pf::Object* source) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, handler, name, source);
}

void GXTransportControl::setDataProvider(pf::IRef<GXTransportDataProvider> provider, const pf::Object* source) {
    pf::Ref<GXTransportControl> protect(this);
    // Removes every observation, including those for the previous source, so changing providers
    // can't leave old notifications arriving. With a null provider the bar ends up observing
    // nothing.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _dataProvider = std::move(provider);
    _chapterMarkers.reset();
    _interstitialMarkers.reset();
    if (!_dataProvider) return;
    using C = GXTransportControl;
    observe(kGXMediaPlayerTimeSkipped, &C::_handleTimeSkip, source);
    observe(GXMPStateChanged, &C::_handleStateChange, source);
    observe(KRXVideoCacheManagerItemPrepared, &C::_handleStateChange, source);
    observe(KRXVideoCacheManagerCachingStopped, &C::_handleStateChange, source);
    observe(GXMPVolumeChanged, &C::_handleVolumeChange, source);
    observe(GXMPCurrentAssetChanged, &C::_handlePlayerAssetChanged, source);
    observe(GXMediaPlayerMediaCued, &C::_handleDurationChange, source);
    observe(GXMPPlaybackProgressChanged, &C::_handlePlayerTimeChanged, source);
    observe(GXMediaPlayerBufferingProgressChanged, &C::_handleBufferChanged, source);
    // The pop-up is observed from any sender, not only from the provider's source.
    observe(GXMediaPlayerTrackPopUpWillShowNotification, &C::_trackPopUpWillShow, nullptr);
    // Must run before applyState(): the running timer makes a loading player wait two seconds
    // before the bar appears, and keeps an already playing one from bringing it up unless chapter
    // marks are on. In any state but loading, applyState() then cancels the timer.
    replaceDelayedShow(kDelayedShowSeconds);
    applyState({}, false);
    if (!isTransportHidden()) _updateAll();
}

void GXTransportControl::replaceDelayedShow(double seconds) {
    // At most one delayed show is pending; a new request restarts the wait with its own length.
    cancelDelayedShow();
    // The timer holds the bar weakly, so a pending show does not keep it alive.
    pf::Weak<GXTransportControl> weak(this);
    _transportBarTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weak](pf::Timer* t) {
        if (pf::Ref<GXTransportControl> strong = weak.strongRef()) strong->_showTransportTimerFired(t);
    });
}

void GXTransportControl::cancelDelayedShow() {
    if (_transportBarTimer) _transportBarTimer->invalidate();
    _transportBarTimer = nullptr;
}

void GXTransportControl::cancelFadeTimer() {
    if (_fadeTimer) _fadeTimer->invalidate();
    _fadeTimer = nullptr;
}

void GXTransportControl::removeFade() {
    for (GXControl* part : fadingParts()) part->layer()->removeAnimationForKey(kFadeKey);
}

// Player state.

void GXTransportControl::_handleStateChange(pf::Notification* notification) {
    applyState(notification ? notification->userInfo() : pf::Value(), notification != nullptr);
}

// Turns the player's state into a visibility change. State 0 hides the bar, 1 and playing show it
// for a while, loading depends on the reason, and the rest show it with no timeout.
// forNotification tells a reported change from a direct request, which may show the bar again in
// an unchanged playing state.
void GXTransportControl::applyState(const pf::Value& userInfo, bool forNotification) {
    if (!_dataProvider) return;
    pf::Ref<GXTransportControl> protect(this);
    const int32_t state = _dataProvider->playerState();
    // Both values are read before the switch, because the calls in it can replace the timer and
    // update the layer's state.
    const bool pending = bool(_transportBarTimer);
    const int32_t shown = _transportLayer->state();
    switch (state) {
    case 0:
        _hideTransport();
        break;
    case 1:
        _showTransportWithTimeout();
        break;
    case kLoading: {
        const pf::Value& reason = userInfo.isDictionary() ? userInfo[GXMediaPlayerStateChangeReason] : pf::Value();
        if (reason.isString() && reason.stringValue() == GXMediaPlayerStateChangeReasonTrackChange) {
            // A change of track usually loads briefly, so the bar comes up only if loading is
            // still going on when the timer fires. A wait already running is not restarted.
            if (isTransportHidden() && !pending) replaceDelayedShow(kDelayedShowSeconds);
        } else {
            // Loading with less than a second left does not bring up the bar: at 99.5 of 100 s it
            // stays away, at 98 s it shows. Live content (NaN) and a duration of 0 have no known
            // end and always qualify.
            const double duration = _dataProvider->duration();
            const bool worthShowing = std::isnan(duration) || duration == 0 ||
                                      duration - _dataProvider->elapsedTime() >= 1;
            if (worthShowing && shown != kLoading && !pending) _showTransport();
        }
        break;
    }
    case kPlaying:
        // A repeated playing notification must not bring back a bar that has already faded.
        if (forNotification && shown == kPlaying) break;
        if (_transportLayer->showChapterMarks())
            showTransportWithMediumTimeout();
        else if (!pending)
            _showTransportWithTimeout();
        break;
    default:
        _showTransport();
        break;
    }
    // Only loading can leave a delayed show waiting; in any other state it has lost its purpose.
    if (state != kLoading) cancelDelayedShow();
    // Also reached by branches that left the bar hidden, so the next call can compare with this
    // state through `shown`.
    _transportLayer->setState(state);
}

void GXTransportControl::_showTransportTimerFired(pf::Timer*) {
    // The one-shot timer is spent. Clearing it first matters, because a non-null member counts as
    // a pending show.
    _transportBarTimer = nullptr;
    if (_dataProvider && _dataProvider->playerState() == kLoading) _showTransport();
}

// Showing, fading and hiding.

void GXTransportControl::hideTransport() { _hideTransport(); }

// Goes by the player's state rather than simply unhiding: a playing player gets a bar with a
// timeout, and state 0 hides it.
void GXTransportControl::showTransport() { applyState({}, false); }

void GXTransportControl::showTransportWithShortTimeout() {
    _showTransportWithTimeoutInSeconds(GXThemeInfo::sharedTheme()->osdTimeOutValue());
}

void GXTransportControl::showTransportWithMediumTimeout() {
    _showTransportWithTimeoutInSeconds(GXThemeInfo::sharedTheme()->osdMediumTimeOutValue());
}

void GXTransportControl::showTransportWithLongTimeout() {
    _showTransportWithTimeoutInSeconds(GXThemeInfo::sharedTheme()->osdLongTimeOutValue());
}

// Shows the bar with no timeout and is the base of all the timed variants. It cancels a running
// fade and fade timer, so a bar caught halfway through fading returns to full opacity and stays.
void GXTransportControl::_showTransport() {
    pf::Ref<GXTransportControl> protect(this);
    // Tested before anything is unhidden, so a bar that is already up does not announce itself
    // again.
    if (isTransportHidden()) post(TransportControlDisplayed, this, 0);
    removeFade();
    cancelFadeTimer();
    _updateChaptersAndInterstitials();
    // With chapter marks on and chapter groups present, the left end holds the group's name, so
    // the player state symbol gives way and the end cap widens.
    if (showsChapterGroupNames()) {
        pf::Ref<GXChapterGroup> group = currentChapterGroup();
        if (group && group->groupName())
            _leftSideTextLayer->setTextWithAttributes(*group->groupName(), trackTimeAttributes());
        else
            _leftSideTextLayer->setText("");
        _transportLayer->setPlayerStateHidden(true);
        _transportLayer->setUseWideLeftEndCap(true);
    } else {
        _leftSideTextLayer->setText("");
        _transportLayer->setPlayerStateHidden(false);
        _transportLayer->setUseWideLeftEndCap(false);
    }
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    const bool alternateSpeakers = speakers && speakers->isActivelyUsingAlternateSpeakers();
    _transportLayer->setUseWideRightEndCap(alternateSpeakers);
    setNeedsLayout();
    // Values are refreshed while the parts may still be hidden, since updates are skipped for a
    // hidden bar and the old times would otherwise appear first.
    _updateAll();
    _transportLayer->setHidden(false);
    _chapterLayer->setHidden(false);
    // This follows _updateAll() because live content puts the bar's start time into this label.
    _leftSideTextLayer->setHidden(_leftSideTextLayer->text().empty());
    _olventLayer->setHidden(!alternateSpeakers);
    // Without a whole second of duration there are no times to show here; the live update unhides
    // the elapsed label itself.
    if (_duration != 0) {
        _durationLayer->setHidden(false);
        _elapsedTimeLayer->setHidden(false);
    }
}

void GXTransportControl::_showTransportWithTimeoutInSeconds(double seconds) {
    pf::Ref<GXTransportControl> protect(this);
    _transportLayer->layer()->removeAnimationForKey(kFadeKey);
    _showTransport();
    // The end time is recorded so that _showTransportWithTimeout() can work out how much of this
    // timeout is left. The timer must be created after _showTransport(), which cancels whatever
    // fade timer exists.
    _fadeUptime = monotonicNow() + seconds;
    pf::Weak<GXTransportControl> weak(this);
    _fadeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weak](pf::Timer* t) {
        if (pf::Ref<GXTransportControl> strong = weak.strongRef()) strong->_fadeTransport(t);
    });
}

void GXTransportControl::_showTransportWithTimeout() {
    // A longer timeout already running is never shortened.
    double seconds = GXThemeInfo::sharedTheme()->osdTimeOutValue();
    // _fadeUptime counts only while the timer exists. With a theme timeout of 5 s and 8 s still to
    // run the new timeout is 8 s; with 2 s to run it is 5 s.
    if (_fadeTimer) seconds = std::max(seconds, _fadeUptime - monotonicNow());
    _showTransportWithTimeoutInSeconds(seconds);
}

void GXTransportControl::_fadeTransport(pf::Timer*) {
    pf::Ref<GXTransportControl> protect(this);
    _fadeTimer = nullptr;
    // Announced at the start with the fade's duration, so observers can animate along with it.
    post(TransportControlHidden, this, kFadeDuration);
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setToValue(pf::Value(0));
    // The finished fade stays on the layers and holds them at opacity 0. Without this they would
    // flash back to full opacity before the delegate hides them.
    fade->setRemovedOnCompletion(false);
    fade->setFillMode(pf::FillMode::Both);
    fade->setDuration(kFadeDuration);
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::make<GXTransportControlFadeDelegate>(this)));
    for (GXControl* part : fadingParts()) part->layer()->addAnimationForKey(fade, kFadeKey);
}

// A fade that was interrupted leaves the bar up. One that ran its course hides the parts first and
// only then removes the animation, so they never reappear in between. Further calls for the same
// fade find the bar hidden and do no more.
void GXTransportControl::animationDidStopFinished(bool finished) {
    pf::Ref<GXTransportControl> protect(this);
    if (finished) _hideTransport();
    removeFade();
}

void GXTransportControl::_hideTransport() {
    if (isTransportHidden()) return;
    // A fade has already said that the bar goes.
    if (!isFading()) post(TransportControlHidden, this, 0);
    // Comes after the check for a running fade, and stops the timer from starting another one on a
    // hidden bar.
    cancelFadeTimer();
    for (GXControl* part : fadingParts()) part->setHidden(true);
    _transportLayer->layer()->removeAnimationForKey(kFadeKey);
}

void GXTransportControl::setShowChapterMarks(bool show) { _transportLayer->setShowChapterMarks(show); }

// Only drops the cache; the marks are worked out again the next time the bar is shown or the
// duration changes while it is up.
void GXTransportControl::setChapterMarkersNeedUpdate() { _chapterMarkers.reset(); }

// Other notifications.

void GXTransportControl::_handleTimeSkip(pf::Notification*) {
    if (!_dataProvider) return;
    _updateAll();
    // While loading, the bar is left to applyState(); a timeout here could fade it before loading
    // ends.
    if (_dataProvider->playerState() == kLoading) return;
    if (_transportLayer->showChapterMarks())
        showTransportWithMediumTimeout();
    else
        _showTransportWithTimeout();
}

void GXTransportControl::_handleVolumeChange(pf::Notification*) { _hideTransport(); }

void GXTransportControl::_handlePlayerAssetChanged(pf::Notification*) {
    // Marks are fractions of the old item's duration, so they are worthless for the new one. A
    // delayed show meant for the old item is dropped too.
    _chapterMarkers.reset();
    _interstitialMarkers.reset();
    cancelDelayedShow();
}

void GXTransportControl::_handleDurationChange(pf::Notification*) {
    // Live content has no duration to place marks by; its chapter marks are made afresh in the
    // live update.
    if (!_dataProvider || std::isnan(_dataProvider->duration())) return;
    _chapterMarkers.reset();
    _interstitialMarkers.reset();
    if (!isTransportHidden()) _updateChaptersAndInterstitials();
}

void GXTransportControl::_handlePlayerTimeChanged(pf::Notification*) {
    // A hidden bar does no work on each tick, because _showTransport() refreshes everything before
    // it unhides.
    if (!_dataProvider || isTransportHidden()) return;
    if (std::isnan(_dataProvider->duration()))
        _updateTimeAndBufferingForLiveContent();
    else
        _updateTimeForNonLiveContent();
}

void GXTransportControl::_handleBufferChanged(pf::Notification*) {
    if (!_dataProvider || isTransportHidden()) return;
    if (std::isnan(_dataProvider->duration()))
        _updateTimeAndBufferingForLiveContent();
    else
        _updateBufferingProgressForNonLiveContent();
}

void GXTransportControl::_trackPopUpWillShow(pf::Notification* notification) {
    const pf::Value& info = notification ? notification->userInfo() : pf::Value();
    const bool hides = info.isDictionary() && info[GXMediaPlayerTrackPopUpHidesTransport].boolValue();
    // A pop-up makes the bar yield if it asks for that or if the player is loading; otherwise the
    // two are shown together.
    if (_transportLayer->state() != kLoading && !hides) return;
    _hideTransport();
    // Looks again once the pop-up's time is over. The timer shows the bar only if the player is
    // still loading by then.
    replaceDelayedShow(info.isDictionary() ? info[GXMediaPlayerTrackPopUpTimeout].doubleValue() : 0);
}

// What the bar shows.

void GXTransportControl::_updateAll() {
    if (!_dataProvider) return;
    // Refreshes the values without deciding on visibility. _showTransport() depends on this split,
    // since calling applyState() from here would lead back to it.
    _transportLayer->setState(_dataProvider->playerState());
    if (std::isnan(_dataProvider->duration())) {
        _updateTimeAndBufferingForLiveContent();
    } else {
        _updateTimeForNonLiveContent();
        _updateBufferingProgressForNonLiveContent();
    }
}

void GXTransportControl::setChapterName(const std::optional<std::string>& name) {
    if (name && !name->empty()) {
        // The attributed string is rebuilt only when the text differs, as this runs on each
        // progress tick.
        if (strokeText(*_chapterLayer) != *name) setStrokeText(*_chapterLayer, *name, chapterAttributes());
        _chapterLayer->setHidden(false);
    } else {
        if (!strokeText(*_chapterLayer).empty()) setStrokeText(*_chapterLayer, "", chapterAttributes());
        _chapterLayer->setHidden(true);
    }
}

void GXTransportControl::_updateTimeForNonLiveContent() {
    const double duration = _dataProvider->duration();
    // The duration is cut to whole seconds while the elapsed time is rounded. The text is set
    // again only when the whole second changes.
    const int64_t d = int64_t(std::trunc(duration));
    if (d != _duration) {
        _duration = d;
        _durationLayer->setTextWithAttributes(timeStringForSeconds(double(d)), trackTimeAttributes());
    }
    const int64_t e = int64_t(std::round(_dataProvider->elapsedTime()));
    if (e != _elapsedTime) {
        // A slightly negative position is shown as zero.
        _elapsedTime = std::max<int64_t>(e, 0);
        setStrokeText(*_elapsedTimeLayer, timeStringForSeconds(double(_elapsedTime)), chapterAttributes());
    }
    if (_duration >= 1) {
        _transportLayer->setZeroDuration(false);
        // The two roundings can let the elapsed time pass the duration: 99.7 s becomes 99 while a
        // position of 99.6 s becomes 100. The share is then held at 1.
        _transportLayer->setPercentComplete(_duration < _elapsedTime ? 1.0f : float(_elapsedTime) / float(_duration));
    } else {
        _transportLayer->setZeroDuration(true);
        _transportLayer->setPercentComplete(0);
    }
    _transportLayer->setCurrentInterstitialIndex(_dataProvider->currentInterstitialIndex());
    // While the bar is hidden the labels must stay hidden, or the times would appear without it.
    if (!isTransportHidden()) {
        _durationLayer->setHidden(_transportLayer->zeroDuration());
        _elapsedTimeLayer->setHidden(_transportLayer->zeroDuration());
    }
    pf::Ref<GXChapter> chapter = _dataProvider->chapterAtIndex(_dataProvider->currentChapterIndex());
    setChapterName(chapter ? chapter->name() : std::nullopt);
    setNeedsLayout();
}

void GXTransportControl::_updateBufferingProgressForNonLiveContent() {
    // A start and a length, both in whole percent of the bar.
    GXTransportLayer::DownloadedRange range{0, 0};
    if (_dataProvider->supportsBufferedRange()) {
        const double duration = _dataProvider->duration();
        if (duration != 0 && !std::isnan(duration)) {
            const GXTimeRange buffered = _dataProvider->bufferedRange();
            // With a duration of 200 s, a buffer starting at 50 s and lasting 30 s gives {25, 15}.
            range = {percent(buffered.start / duration * 100), percent(buffered.duration / duration * 100)};
        }
    } else {
        const float progress = _dataProvider->bufferingProgress();
        // Without a range only a fraction from the start is known; it is cut rather than rounded,
        // so 0.456 gives 45.
        range = {0, progress > 0 ? uint32_t(progress * 100) : 0};
    }
    _transportLayer->setDownloadedRange(range);
    _transportLayer->setDrawsBetweenLeftEdgeAndBufferEdge(!_dataProvider->bufferedRangeIsSubset());
}

// Lays the bar out in clock time, from the half hour at or before the buffered range to the one at
// or after it. Playing 20:10 at 600 s elapsed, with a buffer from 300 s lasting 1200 s, the window
// is 20:05 to 20:25 and the bar 20:00 to 20:30. The range is {17, 67} and the playhead stands at
// one third.
void GXTransportControl::_updateTimeAndBufferingForLiveContent() {
    const std::optional<pf::Date> playbackDate = _dataProvider->playbackDate();
    if (!playbackDate) return;
    // This is the date of the content at the playhead, which lies behind the real clock after a
    // pause.
    const pf::Date now = *playbackDate;
    const double e = float(_dataProvider->elapsedTime());
    const GXTimeRange buffered = _dataProvider->bufferedRange();
    const bool hasRange = buffered.duration > 0;
    pf::Date rangeStart = now, rangeEnd = now;
    if (hasRange) {
        // Buffer positions count on the same scale as the elapsed time, so subtracting it gives
        // their distance from the playhead.
        const pf::Date windowStart = now.dateByAddingTimeInterval(buffered.start - e);
        const pf::Date windowEnd = now.dateByAddingTimeInterval(buffered.start + buffered.duration - e);
        // Widening the range to include the playhead keeps the share complete between 0 and 1 even
        // if the buffer does not contain it.
        rangeStart = std::min(windowStart, now);
        rangeEnd = std::max(windowEnd, now);
    }
    const pf::Date barStart = halfHourFloor(rangeStart);
    pf::Date barEnd = halfHourCeiling(rangeEnd);
    // Happens when the playhead is exactly on a half hour and nothing is buffered: 20:00 to 20:00
    // becomes 20:00 to 20:30, which avoids dividing by zero.
    if (barEnd == barStart) barEnd = barEnd.dateByAddingTimeInterval(kHalfHour);
    const double span = barEnd.timeIntervalSinceDate(barStart);
    if (span <= 0) return;

    GXTransportLayer::DownloadedRange range{0, 0};
    if (hasRange)
        range = {percent(rangeStart.timeIntervalSinceDate(barStart) / span * 100), percent(buffered.duration / span * 100)};
    _durationLayer->setTextWithAttributes(liveTimeString(barEnd), trackTimeAttributes());
    setStrokeText(*_elapsedTimeLayer, liveTimeString(now), chapterAttributes());
    // The group name has this place when groups are shown, and the start time must not overwrite
    // it.
    if (!showsChapterGroupNames()) _leftSideTextLayer->setTextWithAttributes(liveTimeString(barStart), trackTimeAttributes());

    std::optional<std::string> chapterName;
    if (_transportLayer->showChapterMarks()) {
        std::vector<float> marks;
        const double wholeSpan = std::floor(span);
        for (const pf::Ref<GXChapter>& chapter : _dataProvider->chapters()) {
            // Only chapters with a date can be placed on a clock-time bar.
            if (!chapter || !chapter->startDate()) continue;
            const double fraction = std::floor(chapter->startDate()->timeIntervalSinceDate(barStart)) / wholeSpan;
            // Chapters before or after the visible half hours are left out, not pushed to the
            // ends.
            if (fraction >= 0 && fraction <= 1) marks.push_back(float(fraction));
        }
        pf::Ref<GXChapter> current = _dataProvider->chapterAtIndex(_dataProvider->currentChapterIndex());
        if (current) chapterName = current->name();
        pf::Ref<GXChapterGroup> group = _dataProvider->chapterGroupCount() > 0 ? currentChapterGroup() : nullptr;
        // Marks are hidden only by a current group that asks for it; without groups they are
        // drawn.
        const bool hideMarks = _dataProvider->chapterGroupCount() > 0 && group && !group->showChapterMarkers();
        _transportLayer->setChapterMarkersWithTemporaryMarker(hideMarks ? std::nullopt : std::optional(marks), -1);
    }
    setChapterName(chapterName);

    _elapsedTimeLayer->setHidden(false);
    _leftSideTextLayer->setHidden(_leftSideTextLayer->text().empty());
    _transportLayer->setDrawsBetweenLeftEdgeAndBufferEdge(false);
    _transportLayer->setUseWideLeftEndCap(true);
    _transportLayer->setZeroDuration(false);
    _transportLayer->setDownloadedRange(range);
    _transportLayer->setPercentComplete(float(now.timeIntervalSinceDate(barStart) / span));
    setNeedsLayout();
}

// Marks.

bool GXTransportControl::showsChapterGroupNames() const {
    return _transportLayer->showChapterMarks() && _dataProvider && _dataProvider->chapterGroupCount() > 0;
}

pf::Ref<GXChapterGroup> GXTransportControl::currentChapterGroup() const {
    // Null without a provider; callers must also expect null for a group that can't be found, and
    // test for it.
    return _dataProvider ? _dataProvider->chapterGroupAtIndex(_dataProvider->chapterGroupIndex()) : nullptr;
}

// Gives the chapter starts as fractions of the whole-second duration. The caller must make sure
// that is at least 1, as it is the divisor. In a duration of 100.5 s a chapter at 25.8 s gives
// 0.25.
std::optional<std::vector<float>> GXTransportControl::_chapterMarkerLocations() {
    if (_chapterMarkers) return *_chapterMarkers;
    const double D = std::floor(_dataProvider->duration());
    std::optional<pf::Date> zero;
    // The date of position 0, found by going back from the playhead, so that dated chapters can be
    // turned into seconds.
    if (std::optional<pf::Date> date = _dataProvider->playbackDate())
        zero = date->dateByAddingTimeInterval(-_dataProvider->elapsedTime());
    std::vector<float> marks;
    for (const pf::Ref<GXChapter>& chapter : _dataProvider->chapters()) {
        if (!chapter) continue;
        double t = chapter->startDate() && zero ? chapter->startDate()->timeIntervalSinceDate(*zero) : chapter->startTime();
        t = std::floor(t);
        // A chapter at the very beginning gets no mark.
        if (t > 0) marks.push_back(float(t / D));
    }
    std::optional<std::vector<float>> result;
    if (!marks.empty()) result = std::move(marks);
    // With chapter groups the current group can change, so the marks are made anew each time.
    if (_dataProvider->chapterGroupCount() == 0) _chapterMarkers = result;
    return result;
}

std::vector<float> GXTransportControl::_interstitialMarkerLocations() {
    if (_interstitialMarkers) return *_interstitialMarkers;
    const double duration = _dataProvider->duration();
    std::vector<float> marks;
    // Unlike chapters, these are placed by the exact duration, and both ends count. The caller has
    // ruled out a duration of 0 or below.
    for (double c : _dataProvider->interstitialTimes())
        if (c >= 0 && c <= duration) marks.push_back(float(c / duration));
    // An empty list is cached as well, so an item without interstitials is not asked again.
    _interstitialMarkers = marks;
    return marks;
}

void GXTransportControl::_updateChaptersAndInterstitials() {
    if (!_dataProvider) return;
    const double duration = _dataProvider->duration();
    // Live marks are set by the live update, which knows the bar's start and end.
    if (std::isnan(duration)) return;
    if (duration <= 0) {
        _transportLayer->setChapterMarkersWithTemporaryMarker(std::nullopt, -1);
        _transportLayer->setInterstitialMarkers(std::nullopt);
        return;
    }
    // Under a second there is no whole second to place a chapter by.
    const double wholeDuration = std::floor(duration);
    // With groups present the marks need a current group that allows them; a missing group hides
    // them here.
    pf::Ref<GXChapterGroup> group = _dataProvider->chapterGroupCount() > 0 ? currentChapterGroup() : nullptr;
    const bool marksShown = _dataProvider->chapterGroupCount() == 0 || (group && group->showChapterMarkers());
    if (wholeDuration > 0 && marksShown)
        _transportLayer->setChapterMarkersWithTemporaryMarker(
            _chapterMarkerLocations(), float(std::floor(_dataProvider->virtualChapterMark()) / wholeDuration));
    else
        _transportLayer->setChapterMarkersWithTemporaryMarker(std::nullopt, -1);
    // Interstitials are drawn whatever the chapter group says.
    _transportLayer->setInterstitialMarkers(_interstitialMarkerLocations());
}

// Live times.

std::string GXTransportControl::liveTimeString(pf::Date date) {
    // Floor rather than a plain cast, so times before 1970 also round down.
    const time_t seconds = time_t(std::floor(date.timeIntervalSince1970()));
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return {};
    // A twelve-hour clock without a day half: 0:05 reads 12:05 and 13:07 reads 1:07.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[16];
    snprintf(text, sizeof text, "%d:%02d", hour, local.tm_min);
    return text;
}

namespace {

// Seconds the box's time zone stands ahead of UTC at the date.
double zoneOffset(pf::Date date) {
    // Looked up for the given date, because daylight saving time changes the offset over the year.
    const time_t seconds = time_t(std::floor(date.timeIntervalSince1970()));
    struct tm local {};
    return localtime_r(&seconds, &local) ? double(local.tm_gmtoff) : 0;
}

}  // namespace

pf::Date GXTransportControl::halfHourFloor(pf::Date date) {
    // Rounding is done in local time, since a zone need not be a whole number of half hours from
    // UTC. At an offset of 5:45, 12:00 UTC is 17:45 local; the floor is 17:30 local, so the date
    // moves back 900 s.
    const double local = date.timeIntervalSince1970() + zoneOffset(date);
    return date.dateByAddingTimeInterval(std::floor(local / kHalfHour) * kHalfHour - local);
}

pf::Date GXTransportControl::halfHourCeiling(pf::Date date) {
    // A date already on a half hour is returned unchanged, so floor and ceiling can be equal; the
    // live update handles that case.
    const double local = date.timeIntervalSince1970() + zoneOffset(date);
    return date.dateByAddingTimeInterval(std::ceil(local / kHalfHour) * kHalfHour - local);
}

// Layout.

pf::Rect GXTransportControl::defaultFrameWithBounds(pf::Size bounds) {
    // The fractions are multiplied in single precision, as the shell's scaling does.
    const float W = float(bounds.width), H = float(bounds.height), width = std::ceil(W * 0.82f);
    // Takes 82% of the width, centred. On a 1280 by 720 screen this gives x 115, y 40, width 1050
    // and height 70.
    return {std::ceil((W - width) * 0.5f), std::ceil(H * 0.0555f), width, std::ceil(H * 0.096f)};
}

void GXTransportControl::layoutSubcontrols() {
    const pf::Rect b = bounds();
    const double x0 = b.origin.x, W = b.size.width, H = b.size.height;
    const double h = std::floor(0.543 * H);
    // The bar is placed first, as y is read back from it and the cap and playhead positions are
    // asked for below. With a height of 100 it is 54 high and starts at 23, leaving room above for
    // the elapsed time and below for the chapter name.
    _transportLayer->setFrame({0, std::ceil((H - h) / 2), W, h});
    const double y = _transportLayer->frame().origin.y;

    const pf::Size duration = _durationLayer->renderedSizeWithMaxSize({W, h});
    const pf::Rect R = _transportLayer->rightEndCapFrame();
    const pf::Rect E = _transportLayer->rightEndCapExtensionFrame();
    // One baseline position shared by the duration, the left-hand text and, through its centre,
    // the speaker icon.
    const double timeY = y + R.origin.y + std::floor(0.5 * R.size.height + 0.132 * R.size.height - 0.5 * duration.height - 2);
    _durationLayer->setFrame(
        {R.origin.x + std::floor((R.size.width - duration.width) / 2.2) - E.size.width, timeY, duration.width, duration.height});

    KRXImage* icon = _olventLayer->image();
    // Without an image the icon's size is zero and its frame is empty.
    const pf::Size iconSize = icon ? icon->pixelBounds().size : pf::Size{};
    _olventLayer->setFrame({std::round(x0 + W - (iconSize.width + 0.5 * h + GXScaleWidthToScreen(2))),
                            std::round(timeY - 0.5 * (iconSize.height - duration.height) - 1), iconSize.width,
                            iconSize.height});

    const pf::Size elapsed = _elapsedTimeLayer->sizeThatFits({W, h});
    const double p = _transportLayer->playheadPosition();
    // Centred on the playhead with its bottom edge at the top of the bar, so it travels with the
    // position; this is why time updates ask for a new layout.
    _elapsedTimeLayer->setFrame({std::floor(p - 0.5 * elapsed.width), std::ceil(y - elapsed.height), elapsed.width,
                                 elapsed.height});

    const pf::Rect A = _transportLayer->leftEndCapRenderableArea();
    const pf::Size left = _leftSideTextLayer->renderedSizeWithMaxSize(A.size);
    // Aligned to the right edge of the end cap's usable area, so a short text sits next to the
    // bar.
    _leftSideTextLayer->setFrame({A.origin.x + A.size.width - left.width, timeY, left.width, left.height});

    const pf::Size chapter = _chapterLayer->sizeThatFits({W, h});
    // Follows the playhead like the elapsed time, but hangs below the bar.
    _chapterLayer->setFrame({p - std::floor(0.5 * chapter.width), std::ceil(y + h), chapter.width, chapter.height});
}
