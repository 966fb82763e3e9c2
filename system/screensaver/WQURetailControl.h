#pragma once

#include "platform/foundation/URL.h"
#include "ui/core/controls/GXControl.h"

class GXMediaPlayer;
namespace pf {
class Notification;
}

// Plays the store demo's movie in a loop while the saver shows it: the player's picture is its
// only child, playback starts on each appearance (from the start) and stops when the saver goes.
// Each appearance also puts the box back into the demo's state.
class WQURetailControl final : public GXControl {
public:
    // Null when no player plays the movie.
    static pf::Ref<WQURetailControl> initWithMediaURL(const pf::URL& mediaURL);
    explicit WQURetailControl(pf::Ref<GXMediaPlayer> player);

    GXMediaPlayer* player() const { return _player.get(); }
    bool playbackStarted() const { return _playbackStarted; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

    void _updateVisuals();
    void _playerVisualsChanged(pf::Notification* notification);
    void _movieCued(pf::Notification* notification);

private:
    ~WQURetailControl() override;

    const pf::Ref<GXMediaPlayer> _player;
    bool _playbackStarted = false;
};
