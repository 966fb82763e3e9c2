#pragma once

#include "system/screensaver/KRXScreenSaverPluginProtocol.h"
#include "ui/core/controls/GXControl.h"

class GXMediaPlayer;
class GXMediaPlayerEventHandler;

// The full-screen control the screen-saver manager puts in its window: it holds the plug-in's
// control, says when the saver has come up and gone, turns any key nobody else wants into a
// dismissal, and lets the transport keys drive the music playing underneath.
class KRXScreenSaverControl final : public GXControl {
public:
    static pf::Ref<KRXScreenSaverControl> screenSaverControlWithPlugin(
        const pf::IRef<KRXScreenSaverPluginProtocol>& plugin, bool screenSaverAutoFired);
    KRXScreenSaverControl(const pf::IRef<KRXScreenSaverPluginProtocol>& plugin, bool screenSaverAutoFired);

    bool dismissWithTopMenuEvent() const { return _dismissWithTopMenuEvent; }
    void setDismissWithTopMenuEvent(bool dismiss) { _dismissWithTopMenuEvent = dismiss; }
    GXMediaPlayer* player() const { return _player.get(); }

    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

private:
    ~KRXScreenSaverControl() override;

    void _setNewPlayer(pf::Ref<GXMediaPlayer> player);
    void _playerStateChanged();
    bool _playPauseAction(GXEvent& event);
    bool _nextTrackAction(GXEvent& event);
    bool _previousTrackAction(GXEvent& event);
    bool skip(GXEvent& event, bool next);

    pf::IRef<KRXScreenSaverPluginProtocol> _plugin;
    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<GXMediaPlayerEventHandler> _eventHandler;
    pf::Ref<pf::Object> _stateObserver;
    bool _dismissWithTopMenuEvent = false;
};
