#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXKRXDataImageProxy;
class GXReflectionControl;
class KRXDataCollection;
class KRXImage;
namespace pf {
class Notification;
}

// One tile of the Merrow mixes strip: the mix's artwork (its composed picture for a cloud mix,
// else a default picture until the artwork arrives), a reflection under it and a play glyph
// shown while the tile has the focus. Main thread.
class MerrowMixClusterView final : public GXControl {
public:
    explicit MerrowMixClusterView(const pf::Ref<KRXDataCollection>& mix);
    static pf::Ref<MerrowMixClusterView> clusterControlWithMerrowMix(const pf::Ref<KRXDataCollection>& mix);

    const std::string& merrowMixName() const { return _merrowMixName; }
    void setMerrowMixName(std::string name) { _merrowMixName = std::move(name); }
    const std::string& merrowMixBasedOnArtists() const { return _merrowMixBasedOnArtists; }
    void setMerrowMixBasedOnArtists(std::string artists) { _merrowMixBasedOnArtists = std::move(artists); }

    GXImageControl* artworkControl() const { return _defaultImageControl.get(); }
    GXImageControl* playImageControl() const { return _playImageControl.get(); }
    bool artworkRequestPending() const { return _artworkRequestPending; }
    // The artwork's size on screen.
    static pf::Size clusterImageSize();

    void layoutSubcontrols() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    pf::Rect focusCursorFrame() const override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

private:
    ~MerrowMixClusterView() override;

    pf::Ref<KRXImage> _loadArtwork();
    void _showArtwork(const pf::Ref<KRXImage>& image);
    void _setImageControlFrames();
    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _stopObserving();
    std::optional<std::string> _imageID() const;

    pf::Ref<GXKRXDataImageProxy> _merrowMixCollectionProxy;
    pf::Ref<GXImageControl> _defaultImageControl;
    pf::Ref<GXReflectionControl> _reflectionControl;
    pf::Ref<GXImageControl> _playImageControl;
    bool _artworkRequestPending = false;
    bool _needToRestartImageRequest = false;
    std::string _merrowMixName;
    std::string _merrowMixBasedOnArtists;
};
