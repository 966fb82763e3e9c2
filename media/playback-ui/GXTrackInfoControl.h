#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageProxy;
class GXMediaPlayer;
class GXTrackInfoLayer;
class KRXImage;
namespace pf {
class Notification;
}

// The banner of the track pop-up: the picture of the player's item and up to five lines (scene,
// title, artist, album or show, an advertisement's summary). It follows its player until the
// player stops. Main thread.
class GXTrackInfoControl final : public GXControl {
public:
    GXTrackInfoControl();

    void setPlayer(pf::Ref<GXMediaPlayer> player);
    GXMediaPlayer* player() const { return _player.get(); }
    GXTrackInfoLayer* trackInfoLayer() const { return _trackInfoLayer.get(); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    bool accessibilityOutputsRange() const override;

private:
    ~GXTrackInfoControl() override;

    void _updateTrackInfo();
    pf::Ref<KRXImage> _fetchCoverArt();
    void _updateCoverArt(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);

    pf::Ref<GXTrackInfoLayer> _trackInfoLayer;
    pf::Ref<GXMediaPlayer> _player;
    std::optional<std::string> _lastAssetID;
    pf::IRef<GXImageProxy> _imageProxy;
};
