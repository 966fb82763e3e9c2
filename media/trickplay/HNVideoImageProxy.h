#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

#include <string>

class PFMetadataItem;

// A picture the media itself carries in a metadata item (chapter artwork, embedded cover art):
// decoded once and kept in the general image cache under a fixed identifier, where later requests
// find it. Main thread.
class HNVideoImageProxy final : public pf::Object, public GXImageProxy {
public:
    static pf::IRef<GXImageProxy> imageProxyWithIdentifierMetadataItem(const std::string& identifier,
                                                                       const pf::Ref<PFMetadataItem>& metadataItem);
    HNVideoImageProxy(std::string identifier, pf::Ref<PFMetadataItem> metadataItem);

    const std::string& identifier() const { return _identifier; }
    PFMetadataItem* metadataItem() const { return _metadataItem.get(); }

    // GXImageProxy.
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _identifier; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    ~HNVideoImageProxy() override = default;

    const std::string _identifier;
    const pf::Ref<PFMetadataItem> _metadataItem;
};
