#pragma once

#include "ui/core/controls/GXControl.h"

class KRXFadeLayer;

// What a photo carousel cell shows while its video plays: the poster image, the player's video
// over it, the transport bar near the top, a badge in the middle (the loading spinner) and a soft
// shadow just outside each side. Stacked from the back: the shadows, the image, the video, the
// transport bar, the badge's container. The shadow width is resolution-normalised. Main thread.
class KRXPhotoPlayerSwapView final : public GXControl {
public:
    // The transport bar's height, in 1920 x 1080 design points.
    static constexpr double kTransportHeight1080 = 104;
    static constexpr float kShadowMaxAlpha = 0.7f;

    KRXPhotoPlayerSwapView();
    static pf::Ref<KRXPhotoPlayerSwapView> control();

    GXControl* imageControl() const { return _imageControl.get(); }
    void setImageControl(pf::Ref<GXControl> control);
    GXControl* playerView() const { return _playerView.get(); }
    void setPlayerView(pf::Ref<GXControl> control);
    GXControl* transportView() const { return _transportView.get(); }
    void setTransportView(pf::Ref<GXControl> control);
    GXControl* centerBadge() const { return _centerBadge.get(); }
    void setCenterBadge(pf::Ref<GXControl> control);
    GXControl* centerBadgeContainer() const { return _centerBadgeContainer.get(); }
    KRXFadeLayer* leftShadow() const { return _leftShadow.get(); }
    KRXFadeLayer* rightShadow() const { return _rightShadow.get(); }
    double shadowWidth() const { return _shadowWidth; }
    void setShadowWidth(double width);
    // Kept for callers; the view itself does not use it.
    GXControl* blurControl() const { return _blurControl.get(); }
    void setBlurControl(pf::Ref<GXControl> control) { _blurControl = std::move(control); }

    pf::Ref<pf::Object> photoCarouselUIDelegateCenterBadge() override;
    pf::Ref<pf::Object> photoCarouselUIDelegateLeftShadow() override;
    pf::Ref<pf::Object> photoCarouselUIDelegateRightShadow() override;

    void layoutSubcontrols() override;

private:
    ~KRXPhotoPlayerSwapView() override;
    // Replaces `slot` with `control` placed below the first of `above` that is present.
    void place(pf::Ref<GXControl>& slot, pf::Ref<GXControl> control, std::initializer_list<const GXControl*> above);

    pf::Ref<GXControl> _imageControl;
    pf::Ref<GXControl> _playerView;
    pf::Ref<GXControl> _centerBadge;
    pf::Ref<GXControl> _transportView;
    pf::Ref<KRXFadeLayer> _leftShadow;
    pf::Ref<KRXFadeLayer> _rightShadow;
    pf::Ref<GXControl> _centerBadgeContainer;
    pf::Ref<GXControl> _blurControl;
    double _shadowWidth = 0;
};
