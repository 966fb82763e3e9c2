#pragma once

#include "ui/core/controls/GXControl.h"

#include <atomic>
#include <optional>
#include <string>

class GXImageControl;
class GXMediaPlayer;
class GXURLImageProxy;
class KRXRoundProgressView;
namespace pf {
class Notification;
}

// The picture of a radio advertisement while it plays: its image on black, and a small round
// progress indicator that fills as the ad plays. The now-playing view shows it in place of its
// other views; the screen-saver interstitials show it alone, with their own player.
class KRXRadioNPAdView : public GXControl {
public:
    using Maker = pf::Ref<KRXRadioNPAdView> (*)();

    static pf::Ref<KRXRadioNPAdView> make();
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }  // Left empty on the box: a test's views stand in here; without a maker the real view is made.

    KRXRadioNPAdView();

    pf::Ref<GXMediaPlayer> player() const { return _player.strongRef(); }
    virtual void setPlayer(const pf::Ref<GXMediaPlayer>& player);

    GXURLImageProxy* adImageProxy() const { return _adImageProxy.get(); }
    GXImageControl* adImageView() const { return _adImageView.get(); }
    const std::optional<std::string>& adImageID() const { return _adImageID; }
    KRXRoundProgressView* progressView() const { return _progressView.get(); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

protected:
    ~KRXRadioNPAdView() override;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }

    void _registerPlayerNotifications();
    void _stopObservingImages();
    void _updateImageView();
    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _playbackProgressChanged(pf::Notification* notification);
    void _playerCurrentAssetChanged(pf::Notification* notification);
    void _updateProgressView();

    pf::Weak<GXMediaPlayer> _player;
    pf::Ref<GXURLImageProxy> _adImageProxy;
    pf::Ref<GXImageControl> _adImageView;
    std::optional<std::string> _adImageID;
    pf::Ref<KRXRoundProgressView> _progressView;
};
