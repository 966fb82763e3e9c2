// The clip and the warning shown before a rental starts from its beginning.

#include "media/playback-ui/HNVideoViewControl.h"
#include "platform/foundation/Notification.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/media/LightweightPlayer.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/HNVideoViewControl.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/media/LightweightPlayer.h"
#include "platform/services/KRXBumperConfig.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/ResolutionNormalization.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXWindow.h"

#include <cmath>

namespace {

// How long the warning stays while the screen reader reads it, by the reader's speech rate.
double dwellForSpeechRate(int32_t rate) {
    switch (rate) {
    case 1: return 17;
    case 2: return 15;
    case 3: return 12;
    case 4: return 11;
    case 5: return 21;
    // Any rate outside 1 to 5 gives -1, which _bumperTextDwellTime() takes as no answer and
    // replaces with the time from the bumper config.
    default: return -1;
    }
}

// The text stage uses this twice: 0 to 1 when the controls appear and 1 to 0 when they leave. It
// attaches nothing itself; the caller puts the result under "opacity" in a control's actions.
pf::Ref<PFBasicAnimation> opacityFade(double from, double to, pf::Ref<pf::TimingFunction> timing, double seconds) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(from);
    fade->setToValue(to);
    fade->setTimingFunction(std::move(timing));
    fade->setDuration(seconds);
    return fade;
}

// Right, fast forward and a right touch all count, but just on the press. The matching release
// gives false, so the two bumper handlers report it as not handled.
bool isSkip(const GXEvent& event) {
    const int32_t action = event.remoteAction();
    return (action == kGXRemoteRightButton || action == kGXRemoteFastForward || action == kGXRemoteTouchRight) &&
           event.value() == kGXEventValueButtonDown;
}

}  // namespace

// Looks the config up afresh on each call through the current asset, so it follows a change of
// item. The result is null when there is no asset, when the asset is not a GXKRXMediaItem or when
// it has no data item, so callers have to test it.
pf::Ref<KRXBumperConfig> GXMediaPlayerController::_bumperConfig() const {
    pf::IRef<GXMediaAsset> asset = currentAsset();
    auto* wrapper = dynamic_cast<GXKRXMediaItem*>(asset.get());
    pf::Ref<KRXDataItem> item = wrapper ? wrapper->mediaItemRef() : nullptr;
    return item ? item->valueForProperty(kKRXDataPropertyBumperConfig).objectValueAs<KRXBumperConfig>() : nullptr;
}

// Tells that a clip is named, not that it can be played. A clip that fails to load shows up later
// as a Stopped state in _bumperPlayerStateDidChange().
bool GXMediaPlayerController::_bumperVideoAvailable() const {
    pf::Ref<KRXBumperConfig> config = _bumperConfig();
    return config && config->videoURL().has_value();
}

// The warning alone decides. A config that has just an account text or a logo does not count as
// having text to show.
bool GXMediaPlayerController::_bumperTextAvailable() const {
    pf::Ref<KRXBumperConfig> config = _bumperConfig();
    return config && config->attributedWarningText() && !config->attributedWarningText()->string().empty();
}

// The start time is compared exactly with 0, so a rental resumed at 0.5 seconds goes straight to
// the film.
bool GXMediaPlayerController::_needToShowBumperForStartTime(double t) const {
    return t == 0 && (_bumperVideoAvailable() || _bumperTextAvailable());
}

// The clip goes first and the text follows it from _enterPostBumperVideoState(). Without a clip
// the text starts at once, which presumes that _needToShowBumperForStartTime() has said yes.
void GXMediaPlayerController::_enterBumperPresentationState() {
    if (_bumperVideoAvailable())
        _enterWaitingForBumperVideoToLoadState();
    else
        _enterShowingBumperTextState();
}

void GXMediaPlayerController::_enterWaitingForBumperVideoToLoadState() {
    // Set before the player exists, because _bumperPlayerStateDidChange() starts the clip on a
    // pause just while this state holds.
    _state = State::WaitingForBumperVideoToLoad;
    _bumperVideoViewControl = pf::make<HNVideoViewControl>();
    _bumperPlayer = pf::make<pf::LightweightPlayer>("Bumper player");
    _bumperVideoViewControl->setFrame(bounds());
    _bumperVideoViewControl->setPlayer(_bumperPlayer);
    // Observe before handing over the media item, so that a clip that fails at once is still
    // noticed. Naming the player as the sender keeps other lightweight players out.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMediaPlayerController::_bumperPlayerStateDidChange, pf::kLightweightPlayerPlaybackStateDidChangeNotification,
        _bumperPlayer.get());
    // Both the config and its URL are dereferenced unchecked; _bumperVideoAvailable() must have
    // been true on the way here.
    _bumperPlayer->setCurrentMediaItem(pf::make<pf::URLMediaItem>(pf::URL::URLWithString(*_bumperConfig()->videoURL())));
    // Loads without playing; the pause is announced once the clip has loaded, a stop if it
    // cannot load (which may already have taken the player away).
    if (_bumperPlayer) _bumperPlayer->pause();
}

void GXMediaPlayerController::_bumperPlayerStateDidChange(pf::Notification*) {
    // Moving to the next stage can run a good deal of controller code, so the controller holds
    // itself until the handler returns.
    pf::Ref<GXMediaPlayerController> protect(this);
    // _removeBumperVideo() clears the player, so a notice that arrives after that has nothing left
    // to act on.
    if (!_bumperPlayer) return;
    const auto state = _bumperPlayer->playbackState();
    // Stopped covers a clip that ended, one that was skipped and one that could not load; all
    // three go on the same way. Paused means "loaded" just while waiting, so a pause during
    // playback does not start the clip again.
    if (state == pf::LightweightPlayer::Stopped)
        _enterPostBumperVideoState();
    else if (state == pf::LightweightPlayer::Paused && _state == State::WaitingForBumperVideoToLoad)
        _enterPlayingBumperVideoState();
}

void GXMediaPlayerController::_enterPlayingBumperVideoState() {
    // Leaving the waiting state before play() keeps later pauses from being taken for the end of
    // loading.
    _state = State::PlayingBumperVideo;
    _content = nullptr;
    pf::Transaction::begin();
    // Actions are off so that the clip's view replaces the old controls at once, without an
    // implicit animation.
    pf::Transaction::setDisableActions(true);
    setControls({_bumperVideoViewControl});
    pf::Transaction::commit();
    _bumperPlayer->play();
}

// Takes the clip away before choosing the next stage. With clip and warning the states run from
// waiting through playing to the text; with a clip alone the bumper ends here, unanimated because
// no text is up to fade.
void GXMediaPlayerController::_enterPostBumperVideoState() {
    _removeBumperVideo();
    if (_bumperTextAvailable())
        _enterShowingBumperTextState();
    else
        _endBumperPresentationWithAnimation(false);
}

// May be called when no clip was ever made or when it is already gone: both halves test their
// member first, so _endBumperPresentationWithAnimation() can call it again after
// _enterPostBumperVideoState().
void GXMediaPlayerController::_removeBumperVideo() {
    // The local reference keeps the player alive once the member is cleared, and the queued block
    // takes it over for the final invalidate().
    if (pf::Ref<pf::LightweightPlayer> player = _bumperPlayer) {
        // The observer goes before the stop, since a stop that was announced would lead back
        // through _enterPostBumperVideoState() into this method.
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", player.get());
        player->stop();
        _bumperPlayer = nullptr;
        // Let go of the clip's pipeline after the notification under way has been delivered.
        pf::DispatchQueue::main()->async([player] { player->invalidate(); });
    }
    if (_bumperVideoViewControl) {
        _bumperVideoViewControl->removeFromSuperview();
        _bumperVideoViewControl = nullptr;
    }
}

void GXMediaPlayerController::_enterShowingBumperTextState() {
    _state = State::ShowingBumperText;
    pf::Ref<KRXBumperConfig> config = _bumperConfig();
    if (!config) return;
    auto fadeIn = opacityFade(0, 1, pf::TimingFunction::easeOut(), 0.5);
    pf::Value actions = pf::Value::dictionary({{"opacity", pf::Value(pf::Ref<pf::Object>(fadeIn))}});
    std::vector<pf::Ref<GXControl>> controls;
    // A missing text becomes an empty one, so the warning and account controls both exist after
    // this stage begins and the speech call below can read both.
    auto makeText = [&](const pf::Ref<pf::AttributedString>& text) {
        auto control = pf::make<GXTextControl>();
        // Opacity goes to 0 before the actions are attached, so this change does not itself set
        // off the fade-in.
        control->layer()->setOpacity(0);
        control->setAttributedString(text ? text : pf::make<pf::AttributedString>(""));
        control->setActions(actions);
        controls.push_back(control);
        return control;
    };
    _bumperWarningTextControl = makeText(config->attributedWarningText());
    _bumperZeltoIDTextControl = makeText(config->attributedZeltoIDText());
    // The logo is optional: without an image of this type no control is made and the member stays
    // as it was.
    if (auto logo = pf::dynamicCast<pf::Image>(config->logoImage())) {
        _bumperLogoImageControl = pf::make<GXImageControl>();
        _bumperLogoImageControl->layer()->setOpacity(0);
        _bumperLogoImageControl->layer()->setContents(logo);
        _bumperLogoImageControl->setActions(actions);
        controls.push_back(_bumperLogoImageControl);
    }
    _content = nullptr;
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    setControls(controls);
    pf::Transaction::commit();
    // Places the controls while they are still transparent, so they fade in where they belong
    // rather than at an unset frame.
    layoutIfNeeded();
    setNeedsLayout();
    // This starts the fade. It has to come after the commit above, because inside that transaction
    // actions are disabled and the controls would jump to full opacity.
    for (const auto& control : controls) control->layer()->setOpacity(1);
    // Cancel an earlier timer before its member is overwritten, or it could still fire and end
    // this showing early.
    invalidate(_bumperTextTimer);
    _bumperTextTimer = scheduleTimer(_bumperTextDwellTime(), false, &GXMediaPlayerController::_bumperTextTimerFired);
    if (GXSayline* sayline = GXSayline::shared())
        sayline->speakString(GXAXJoinLabels(_bumperWarningTextControl->text(), _bumperZeltoIDTextControl->text()));
}

// With the screen reader on, its speech rate outranks the config: rate 3 gives 12 seconds whatever
// the config says, while rate 0 gives -1 and falls through to the config's time.
double GXMediaPlayerController::_bumperTextDwellTime() const {
    if (GXAXIsScreenReaderEnabled())
        if (double dwell = dwellForSpeechRate(GXSayline::shared()->speechRate()); dwell > 0) return dwell;
    pf::Ref<KRXBumperConfig> config = _bumperConfig();
    return config ? config->textDwellTime() : 0;
}

void GXMediaPlayerController::_bumperTextTimerFired(pf::Timer*) {
    _bumperTextTimer = nullptr;
    // The state is checked because the presentation may have moved on by the time the timer fires.
    if (_state == State::ShowingBumperText) _endBumperPresentationWithAnimation(true);
}

// Every way out of the bumper ends here: the timer with a fade, a skip or a clip without text
// without one. The controls are faded or hidden, then removed, and the rental itself starts last.
void GXMediaPlayerController::_endBumperPresentationWithAnimation(bool animated) {
    pf::Ref<GXMediaPlayerController> protect(this);
    _removeBumperVideo();
    // Any of the three may be null: no logo was supplied, or a clip without text never built them.
    std::vector<GXControl*> controls;
    for (GXControl* control : {static_cast<GXControl*>(_bumperWarningTextControl.get()),
                               static_cast<GXControl*>(_bumperZeltoIDTextControl.get()),
                               static_cast<GXControl*>(_bumperLogoImageControl.get())})
        if (control) controls.push_back(control);
    pf::Value actions = pf::Value::dictionary();
    if (animated)
        actions = pf::Value::dictionary(
            {{"opacity", pf::Value(pf::Ref<pf::Object>(opacityFade(1, 0, pf::TimingFunction::easeIn(), 0.75)))}});
    // Replaces the fade-in actions that _enterShowingBumperTextState() attached; left in place,
    // they would run a 0 to 1 fade while the controls are going away.
    for (GXControl* control : controls) control->setActions(actions);

    pf::Weak<GXMediaPlayerController> weak(this);
    pf::Transaction::begin();
    // Removal waits for the completion block so that the controls stay on screen during the 0.75
    // second fade. The weak reference lets the controller go away meanwhile.
    pf::Transaction::setCompletionBlock([weak] {
        pf::Ref<GXMediaPlayerController> strong = weak.strongRef();
        if (!strong) return;
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        if (strong->_bumperWarningTextControl) strong->_bumperWarningTextControl->removeFromSuperview();
        if (strong->_bumperZeltoIDTextControl) strong->_bumperZeltoIDTextControl->removeFromSuperview();
        if (strong->_bumperLogoImageControl) strong->_bumperLogoImageControl->removeFromSuperview();
        strong->_bumperWarningTextControl = nullptr;
        strong->_bumperZeltoIDTextControl = nullptr;
        strong->_bumperLogoImageControl = nullptr;
        pf::Transaction::commit();
        // The film starts on a later turn of the main queue, outside this completion block. The
        // media is tested again there because the player may have been emptied or the controller
        // released by then.
        pf::DispatchQueue::main()->async([weak] {
            pf::Ref<GXMediaPlayerController> again = weak.strongRef();
            if (again && again->_player && again->_player->media()) again->_enterDownloadWaitStateWithTime(0);
        });
    });
    for (GXControl* control : controls) control->layer()->setOpacity(0);
    pf::Transaction::commit();
}

bool GXMediaPlayerController::_handleBumperPlayerStateEvent(GXEvent& event) {
    if (!isSkip(event)) return false;
    pf::Ref<GXMediaPlayerController> protect(this);
    // Remember which player was stopped: comparing it with the member afterwards tells whether the
    // stop was announced and already dealt with.
    pf::Ref<pf::LightweightPlayer> player = _bumperPlayer;
    if (player) player->stop();
    // A playing clip announces its stop, and that announcement has already gone on to the text or
    // the end (taking the clip away). A clip still loading was already stopped, so stopping it
    // announces nothing: go on here.
    if (_bumperPlayer != player) return true;
    if (_state == State::WaitingForBumperVideoToLoad || _state == State::PlayingBumperVideo)
        _enterPostBumperVideoState();
    return true;
}

bool GXMediaPlayerController::_handleShowingBumperTextEvent(GXEvent& event) {
    if (!isSkip(event)) return false;
    // Cancel the dwell timer first, so it cannot fire and end the bumper a second time after the
    // skip.
    invalidate(_bumperTextTimer);
    _endBumperPresentationWithAnimation(false);
    return true;
}

// Centres all three across and hangs account and logo on the warning. In 1280 by 720, a 600 by 100
// warning goes to x 340, y floor(620 * 0.477) = 295. A 400 by 40 account goes to 440, 295 - 40 -
// 56 = 199, and a 200 by 80 logo to 540, 295 + 100 + 68 = 463.
GXMediaPlayerController::BumperFrames GXMediaPlayerController::bumperFrames(pf::Size bounds, pf::Size warning,
                                                                          pf::Size account, pf::Size logo) {
    const double W = bounds.width, H = bounds.height;
    const double y1 = std::floor((H - warning.height) * 0.477);
    BumperFrames frames;
    frames.warning = {{std::floor((W - warning.width) * 0.5), y1}, warning};
    frames.account = {{std::floor((W - account.width) * 0.5), std::floor(y1 - account.height - 56)}, account};
    frames.logo = {{std::floor((W - logo.width) * 0.5), std::floor(y1 + warning.height + 68)}, logo};
    return frames;
}

void GXMediaPlayerController::_layoutBumperControls(double width, double height) {
    // The warning control exists just during the text stage, so at other times there is nothing to
    // place.
    if (!_bumperWarningTextControl) return;
    pf::Ref<KRXBumperConfig> config = _bumperConfig();
    // Both texts wrap at the config's width, converted to points and rounded down; without a
    // config they may use the full width.
    const double limit = config ? pf::ResolutionNormalization::widthInPoints(
                                      config->maxTextWidth(), pf::ResolutionNormalization::Rounding::Down)
                                : width;
    auto logo = pf::dynamicCast<pf::Image>(config ? config->logoImage() : nullptr);
    // A missing account or logo is measured as 0 by 0. That does not move the others, as the
    // warning's place depends on its own size alone.
    const BumperFrames frames = bumperFrames(
        {width, height}, _bumperWarningTextControl->renderedSizeWithMaxSize({limit, height}),
        _bumperZeltoIDTextControl ? _bumperZeltoIDTextControl->renderedSizeWithMaxSize({limit, height}) : pf::Size{0, 0},
        logo ? logo->pixelBounds().size : pf::Size{0, 0});
    _bumperWarningTextControl->setFrame(frames.warning);
    if (_bumperZeltoIDTextControl) _bumperZeltoIDTextControl->setFrame(frames.account);
    if (_bumperLogoImageControl) _bumperLogoImageControl->setFrame(frames.logo);
}
