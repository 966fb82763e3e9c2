#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"

#include <vector>

class GXImageProxy;
class GXMediaAsset;
class GXMediaType;

// The large preview of one or many assets beside a list: one asset's metadata pane (when asked
// for), the cover art of up to five pictures, or a parade of six and more. Large sets are
// thinned to about fifty items first, and items whose artwork is the same picture count once.
class GXMediaPreviewControlFactory final : public pf::Object, public GXControlFactory {
public:
    using ProxyList = std::vector<pf::IRef<GXImageProxy>>;
    using AssetList = std::vector<pf::IRef<GXMediaAsset>>;

    GXMediaPreviewControlFactory();
    static pf::Ref<GXMediaPreviewControlFactory> factory();

    // A collection previews its assets, an asset itself, a mediator its own preview; any other
    // datum gets the orange placeholder.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;

    pf::Ref<GXControl> previewControlForAsset(const pf::IRef<GXMediaAsset>& asset) const;
    pf::Ref<GXControl> previewControlForAssets(const AssetList& assets) const;
    pf::Ref<GXControl> previewControlForImageProxy(const pf::IRef<GXImageProxy>& proxy) const;
    pf::Ref<GXControl> previewControlForImageProxies(const ProxyList& proxies) const;
    // The control to show for new proxies: `control` itself updated when it can take them, a
    // new one when not, none when there are none.
    pf::Ref<GXControl> updatePreviewControlImageProxies(GXControl* control, const ProxyList& proxies) const;
    // The proxies worth showing: thinned, with medium-size artwork, each picture once.
    static ProxyList filterProxies(const ProxyList& proxies);

    GXMediaType* missingType() const { return _missingType.get(); }
    void setMissingType(pf::Ref<GXMediaType> type);
    bool shouldDeletterboxArtwork() const { return _deletterboxArtwork; }
    void setShouldDeletterboxArtwork(bool deletterbox) { _deletterboxArtwork = deletterbox; }
    bool previewShouldShowMetadata() const { return _shouldShowMetadata; }
    void setPreviewShouldShowMetadata(bool shows) { _shouldShowMetadata = shows; }
    // Kept for the store screens that set it; the panes made here keep their own default.
    bool previewShouldShowMetadataImmediately() const { return _showMetadataImmediately; }
    void setPreviewShouldShowMetadataImmediately(bool immediately) { _showMetadataImmediately = immediately; }

private:
    ~GXMediaPreviewControlFactory() override;
    pf::Ref<GXControl> _coverArtControlForAssets(const AssetList& assets) const;
    pf::Ref<GXControl> _coverArtControlForProxies(const ProxyList& proxies) const;

    pf::Ref<GXMediaType> _missingType;
    bool _deletterboxArtwork = false;
    bool _shouldShowMetadata = false;
    bool _showMetadataImmediately = false;
};
