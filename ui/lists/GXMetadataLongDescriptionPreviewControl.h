#pragma once

#include "ui/lists/GXBaseMetadataPreviewControl.h"

class GXMetadataLongDescriptionControl;

// The preview pane of a long description: the cover art with its reflection hangs in a box at
// the top left, and the long-description layout fills the pane around it. The owner's metadata
// provider fills the layout; the spoken description comes from the object's populator.
class GXMetadataLongDescriptionPreviewControl : public GXBaseMetadataPreviewControl {
public:
    GXMetadataLongDescriptionPreviewControl();

    GXMetadataLongDescriptionControl* metadataControl() const { return _metadataLayer.get(); }
    // A normalised size; 326 x 326 of the 1280 x 720 design by default.
    pf::Size maxArtworkSize() const { return _maxArtworkSize; }
    void setMaxArtworkSize(pf::Size size) { _maxArtworkSize = size; }
    bool shouldAddMarginsToBounds() const { return _shouldAddMarginsToBounds; }
    void setShouldAddMarginsToBounds(bool add) { _shouldAddMarginsToBounds = add; }
    bool shouldBottomAlignArtwork() const { return _shouldBottomAlignArtwork; }
    void setShouldBottomAlignArtwork(bool bottom) { _shouldBottomAlignArtwork = bottom; }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;

protected:
    ~GXMetadataLongDescriptionPreviewControl() override;
    void _updateMetadataLayer() override;

private:
    pf::Ref<GXMetadataLongDescriptionControl> _metadataLayer;
    pf::Size _maxArtworkSize;
    bool _shouldAddMarginsToBounds = true;
    bool _shouldBottomAlignArtwork = false;
};
