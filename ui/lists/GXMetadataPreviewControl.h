#pragma once

#include "ui/lists/GXBaseMetadataPreviewControl.h"

#include <optional>

class GXMetadataControl;
class KRXImage;

// The preview beside a list for the focused object: its cover art alone, large and turned 15°
// about the vertical axis; then, at activation or 2.0 s later, a metadata block in the lower half
// while the art straightens and moves above it. The block is filled by the owner's metadata
// provider or, without one, by the populator of the object's kind.
class GXMetadataPreviewControl : public GXBaseMetadataPreviewControl {
public:
    static constexpr double kArtTurn = 0.2617994;

    GXMetadataPreviewControl();

    GXMetadataControl* metadataControl() const { return _metadataLayer.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;

    // The art alone: 66.5 % of the box's longer side for the image's shape, centred.
    static pf::Rect _frameForArtInBounds(pf::Size imagePixels, pf::Size box);
    // The block on 76 % of the width, from 10 % to 52.5 % of the height.
    static pf::Rect _metadataFrameForBounds(pf::Size box);
    // The art over the block: as wide as the block, within the room above it less a top margin;
    // shrunk around its centre away from a top-right badge (its frame in this pane's space).
    static pf::Rect _frameForArtWithMetadataFrameInBounds(double aspectRatio, pf::Rect metadata, pf::Size box,
                                                          std::optional<pf::Rect> topRightImage);

protected:
    ~GXMetadataPreviewControl() override;
    void _updateMetadataLayer() override;

private:
    pf::Ref<GXMetadataControl> _metadataLayer;
};
