#pragma once

#include "ui/core/controls/GXControl.h"

class GXMediaPlayer;

namespace pf {
class Notification;
}

// The base of what the playback screen shows while audio plays. It watches its player weakly;
// subclasses tell the screen whether the track pop-up, the music context menu and the
// explanatory text belong over them. While it holds the focus on an active screen, the screen
// reader says where a skip of its player landed. Main thread.
class GXAudioVisualizerControl : public GXControl {
public:
    pf::Ref<GXMediaPlayer> player() const { return _player.strongRef(); }
    virtual void setPlayer(pf::Ref<GXMediaPlayer> player) { _player = player; }

    virtual bool displayTrackPopup() const { return true; }
    virtual bool shouldUseMusicContextMenu() const { return true; }
    virtual bool shouldShowExplanatoryText() const { return true; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~GXAudioVisualizerControl() override;

private:
    void _timeSkipped(pf::Notification* notification);

    pf::Weak<GXMediaPlayer> _player;
};
