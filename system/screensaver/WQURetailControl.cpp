/*
 * Shows a looping movie as a control that fills its bounds. The player supplies the picture as a
 * control of its own, which is swapped in whenever the player announces a change. Activation cues
 * the movie, the cue notification starts it, and deactivation stops it and clears the flag so that
 * the next activation cues again.
 */
#include "system/screensaver/WQURetailControl.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "system/screensaver/WQURetailMovieAsset.h"

namespace {
// The player's repeat mode that plays its one item again and again.
constexpr int32_t kRepeatOneItem = 2;
}

// Null when no player can be had for the movie, so the constructor can rely on a player being
// there.
pf::Ref<WQURetailControl> WQURetailControl::initWithMediaURL(const pf::URL& mediaURL) {
    auto asset = pf::make<WQURetailMovieAsset>(mediaURL);
    pf::Ref<GXMediaPlayer> player =
        GXMediaPlayerManager::sharedInstance()->playerForMediaAsset(pf::IRef<GXMediaAsset>(asset), nullptr);
    if (!player) return nullptr;
    return pf::make<WQURetailControl>(std::move(player));
}

WQURetailControl::WQURetailControl(pf::Ref<GXMediaPlayer> player) : _player(std::move(player)) {
    _player->setDisablePlatformFilters(true);
    _player->setRepeatMode(kRepeatOneItem);
    // Picks up visuals the player already has; the observer below reports only later changes.
    _updateVisuals();
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &WQURetailControl::_playerVisualsChanged, kGXMediaPlayerVisualControlChanged, _player.get());
}

WQURetailControl::~WQURetailControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void WQURetailControl::_updateVisuals() {
    pf::Ref<GXControl> visuals = pf::dynamicCast<GXControl>(_player->visuals());
    // With no usable control from the player, the picture already in place stays.
    if (!visuals) return;
    // Walks a copy of the list, since removing a child changes the original.
    for (const auto& child : std::vector<pf::Ref<GXControl>>(subviews()))
        if (child != visuals) child->removeFromSuperview();
    if (visuals->superview() != this) addSubview(visuals);
    setNeedsLayout();
}

void WQURetailControl::_playerVisualsChanged(pf::Notification*) { _updateVisuals(); }

// Each child gets the full size at the origin, in this control's own coordinates.
void WQURetailControl::layoutSubcontrols() {
    pf::Rect frame(pf::Point{0, 0}, bounds().size);
    for (const auto& child : subviews()) child->setFrame(frame);
}

void WQURetailControl::controlWasActivated() {
    pf::Ref<WQURetailControl> protectedThis(this);
    GXControl::controlWasActivated();
    KRXSettingsFacade::sharedInstance()->setScreenSaverAllowedOverMusic(true);
    // A repeated activation without a deactivation between must not cue the movie a second time.
    if (!_playbackStarted) {
        if (_player->cueMediaWithError(nullptr))
            pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                this, &WQURetailControl::_movieCued, GXMediaPlayerMediaCued, _player.get());
        // Set also for a refused cue: the next appearance tries again.
        _playbackStarted = true;
    }
    KRXRetailDemoModeManager::sharedInstance()->performRetailReset();
}

// Handles one cue only; the observer is added again with the next accepted cue.
void WQURetailControl::_movieCued(pf::Notification*) {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMediaPlayerMediaCued, _player.get());
    // A cue that completes after the saver went starts nothing.
    if (active()) (void)_player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);  // a refusal shows black
}

void WQURetailControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Drops a cue still pending, so its completion cannot start the movie after the control has
    // gone.
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMediaPlayerMediaCued, _player.get());
    if (_player->playerState() == kGXMediaPlayerStatePlaying)
        (void)_player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // nothing else to undo
    _playbackStarted = false;
}
