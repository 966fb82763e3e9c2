#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

class GXCoverArtImageLayer;
class GXImageProxy;
class GXMetadataProvider;
class GXReflectionControl;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// What the two metadata preview panes share: the shown object, its cover art with a reflection
// inside a wrapper that fills the pane, the owner's metadata provider, and the metadata block
// that appears at activation, at once or 2.0 s later. A download in progress is watched so its
// rows stay current. Subclasses fill and place the block.
class GXBaseMetadataPreviewControl : public GXControl {
public:
    static constexpr double kMetadataDelay = 2.0;
    static constexpr double kArtAnimationDuration = 0.5;

    // The shown object: an asset or collection, or any object; none clears it.
    const pf::Ref<pf::Object>& asset() const { return _asset; }
    void setAsset(pf::Ref<pf::Object> asset);
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    const pf::IRef<GXMetadataProvider>& metadataProvider() const { return _metadataProvider; }
    void setMetadataProvider(pf::IRef<GXMetadataProvider> provider);
    bool showsMetadataImmediately() const { return _showsMetadataImmediately; }
    void setShowsMetadataImmediately(bool immediately);
    bool showingMetadata() const { return _showingMetadata; }
    bool deletterboxAssetArtwork() const;
    void setDeletterboxAssetArtwork(bool deletterbox);
    bool showsDefaultCoverArt() const;
    void setShowsDefaultCoverArt(bool shows);

    GXControl* coverArtWrapper() const { return _coverArtWrapper.get(); }
    GXCoverArtImageLayer* coverArtLayer() const { return _coverArtLayer.get(); }
    GXReflectionControl* reflectionLayer() const { return _reflectionLayer.get(); }
    // Whether the delayed metadata is still to come.
    bool metadataTimerPending() const { return _timer != nullptr; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    explicit GXBaseMetadataPreviewControl(bool showsMetadataImmediately);
    ~GXBaseMetadataPreviewControl() override;

    virtual void _updateMetadataLayer() = 0;
    void _showMetadataAfterDelay();
    void setShowingMetadata() { _showingMetadata = true; }
    // No animation for the art and its reflection (explicit null actions, so the layers' own
    // implicit ones do not run either).
    void resetArtActions();
    // One 0.5-s animation for the art's geometry, added to the art's other actions.
    void installArtActions();
    // Gives a part the rectangle through its bounds and centre, which hold under the turn of
    // the art and the flip of the reflection (a frame does not).
    static void place(GXControl& part, const pf::Rect& rect);

private:
    void _metadataTimerFired();
    void _downloadStateChanged(pf::Notification* notification);
    void _coverArtChanged(pf::Notification* notification);
    void stopObservingDownload();

    pf::Ref<pf::Object> _asset;
    pf::IRef<GXMetadataProvider> _metadataProvider;
    pf::Ref<GXControl> _coverArtWrapper;
    pf::Ref<GXCoverArtImageLayer> _coverArtLayer;
    pf::Ref<GXReflectionControl> _reflectionLayer;
    pf::Ref<pf::Timer> _timer;
    pf::Ref<pf::Object> _observedDownload;
    bool _showsMetadataImmediately;
    bool _showingMetadata = false;
};
