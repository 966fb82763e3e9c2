/*
 * Runs a full-screen player screen around one content control supplied by a subclass. Being pushed
 * cues the player and sets its first state, then asks for layout, and layout is where the content
 * control is swapped in and sized. Button presses go to the content first and reach the player's
 * event handler only if it declines them.
 */
#include "media/playback-ui/GXSimplePlaybackController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"

GXSimplePlaybackController::GXSimplePlaybackController(pf::Ref<GXMediaPlayer> player) : _player(std::move(player)) {
    if (_player) _eventHandler = GXMediaPlayerEventHandler::handlerWithPlayer(_player);
}

GXSimplePlaybackController::~GXSimplePlaybackController() = default;

pf::Ref<GXMediaPlayer> GXSimplePlaybackController::player() const { return _player; }

void GXSimplePlaybackController::clearPlayer() {
    _player = nullptr;
    _eventHandler = nullptr;
}

void GXSimplePlaybackController::stopWithError(const pf::Ref<pf::Error>&) {
    pf::Ref<GXSimplePlaybackController> protect(this);
    if (_player) _player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // Pops only while this screen is on top, so a screen covered by another never removes the
    // wrong one.
    if (GXControllerStack* owner = stack(); owner && topOfStack()) owner->popController();
}

void GXSimplePlaybackController::showContent() {
    GXControl* wanted = content();
    if (wanted == _shownContent) return;
    // A control that has since moved to another parent is left where it is.
    if (_shownContent && _shownContent->superview() == this) _shownContent->removeFromSuperview();
    _shownContent = wanted;
    if (!wanted) return;
    addSubview(pf::Ref<GXControl>(wanted));
    setDefaultFocus(wanted);
}

void GXSimplePlaybackController::layoutSubcontrols() {
    showContent();
    if (_shownContent) _shownContent->setFrame({{0, 0}, bounds().size});
}

bool GXSimplePlaybackController::gxEventAction(GXEvent& event) {
    pf::Ref<GXSimplePlaybackController> protect(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerControllerReceivedUserEvent, this);
    if (contentHandlesEvent(event)) return true;
    // The local reference keeps the handler alive if the press leads to clearPlayer(), which drops
    // the member.
    pf::Ref<GXMediaPlayerEventHandler> handler = _eventHandler;
    return handler && handler->gxEventAction(event);
}

void GXSimplePlaybackController::wasPushed() {
    pf::Ref<GXSimplePlaybackController> protect(this);
    GXMediaPlayerController::wasPushed();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerControllerWasPushed, this);
    // With cuesOnlyAStoppedPlayer() true, a player already playing or paused is left exactly as
    // handed over: no cue, no state change.
    const bool cue = _player && (!cuesOnlyAStoppedPlayer() || _player->playerState() == kGXMediaPlayerStateStopped);
    if (cue && _player->cueMediaWithError(nullptr))
        (void)_player->setStateWithError(_beginPlaybackImmediately ? kGXMediaPlayerStatePlaying : kGXMediaPlayerStatePaused,
                                         nullptr);
    // The player's visuals exist once it has cued.
    setNeedsLayout();
}

void GXSimplePlaybackController::wasPopped() {
    pf::Ref<GXSimplePlaybackController> protect(this);
    GXMediaPlayerController::wasPopped();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerControllerWasPopped, this);
}
