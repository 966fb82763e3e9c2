#pragma once

#include "ui/core/controls/GXControl.h"

// The preview pane beside a list for the focused item. This is the pane's outer shape only, so
// that the control factories can make, reuse and fill one: the item it shows and how its art is
// drawn. The pane's drawing (cover art, metadata block, delay) replaces this file.
class GXMetadataPreviewControl : public GXControl {
public:
    GXMetadataPreviewControl();

    // The shown item: an asset or collection, or any object; none clears it.
    const pf::Ref<pf::Object>& asset() const { return _asset; }
    void setAsset(pf::Ref<pf::Object> asset);
    bool deletterboxAssetArtwork() const { return _deletterboxAssetArtwork; }
    void setDeletterboxAssetArtwork(bool deletterbox) { _deletterboxAssetArtwork = deletterbox; }
    bool showsMetadataImmediately() const { return _showsMetadataImmediately; }
    void setShowsMetadataImmediately(bool immediately);

protected:
    ~GXMetadataPreviewControl() override;

private:
    pf::Ref<pf::Object> _asset;
    bool _deletterboxAssetArtwork = false;
    bool _showsMetadataImmediately = true;
};
