#pragma once

#include "ui/core/controls/GXControl.h"

class GXMediaPlayer;

// The base of what the playback screen shows while audio plays. It watches its player weakly;
// subclasses tell the screen whether the track pop-up, the music context menu and the
// explanatory text belong over them. Main thread.
class GXAudioVisualizerControl : public GXControl {
public:
    pf::Ref<GXMediaPlayer> player() const { return _player.strongRef(); }
    virtual void setPlayer(pf::Ref<GXMediaPlayer> player) { _player = player; }

    virtual bool displayTrackPopup() const { return true; }
    virtual bool shouldUseMusicContextMenu() const { return true; }
    virtual bool shouldShowExplanatoryText() const { return true; }

protected:
    ~GXAudioVisualizerControl() override = default;

private:
    pf::Weak<GXMediaPlayer> _player;
};
