#pragma once

#include "system/screensaver/KRXScreenSaverPluginProtocol.h"
#include "ui/core/controls/GXControl.h"

class GXMediaPlayer;
class GXMediaPlayerEventHandler;
class KRXScreenSaverInterstitials;
namespace pf {
class Timer;
}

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
    // The interstitials of the followed player (a radio station's advertisements), shown over the
    // saver while one plays; the saver comes back 30 s after playback pauses.
    const pf::IRef<KRXScreenSaverInterstitials>& screenSaverInterstitials() const { return _screenSaverInterstitials; }
    void setScreenSaverInterstitials(pf::IRef<KRXScreenSaverInterstitials> interstitials) {
        _screenSaverInterstitials = std::move(interstitials);
    }
    pf::Timer* screenSaverBringBackTimer() const { return _screenSaverBringBackTimer.get(); }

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
    void _playerAssetChanged();
    void _bringBackTimerFired();
    void _stopBringBackTimer();
    void _showInterstitialsAnimate(bool show, bool animate);
    static bool _isRadioPlayer(GXMediaPlayer* player);
    static pf::IRef<KRXScreenSaverInterstitials> _screenSaverInterstitialsForPlayer(const pf::Ref<GXMediaPlayer>& player);
    bool _playPauseAction(GXEvent& event);
    bool _nextTrackAction(GXEvent& event);
    bool _previousTrackAction(GXEvent& event);
    bool skip(GXEvent& event, bool next);

    pf::IRef<KRXScreenSaverPluginProtocol> _plugin;
    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<GXMediaPlayerEventHandler> _eventHandler;
    pf::Ref<pf::Object> _stateObserver;
    pf::Ref<pf::Object> _assetObserver;
    pf::IRef<KRXScreenSaverInterstitials> _screenSaverInterstitials;
    pf::Ref<pf::Timer> _screenSaverBringBackTimer;
    pf::Ref<pf::Timer> _transitionEndTimer;
    bool _dismissWithTopMenuEvent = false;
};
