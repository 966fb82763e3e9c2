#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXKRXMediaItem.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <functional>

// An asset over a data-server item: what lists of the data clients play. The shared-library glue
// registers the class that every such asset is made of (setImplementationClass), which reads
// ratings, trick-play, service and sign-in from the item; this base answers the defaults.
class GXStreamingMediaAsset : public GXBaseMediaAsset, public GXKRXMediaItem, public GXSecureResource {
public:
    using ImplementationClass = std::function<pf::Ref<GXStreamingMediaAsset>(pf::Ref<KRXDataItem> item)>;
    template <typename T> static ImplementationClass implementationClass() {
        return [](pf::Ref<KRXDataItem> item) -> pf::Ref<GXStreamingMediaAsset> { return pf::make<T>(std::move(item)); };
    }
    // A registration replaces the previous one; none goes back to this class.
    static void setImplementationClass(ImplementationClass implementation);

    // An asset of the registered class (or of this one); null without an item.
    static pf::Ref<GXStreamingMediaAsset> streamingMediaAssetWithMediaItem(pf::Ref<KRXDataItem> item);

    explicit GXStreamingMediaAsset(pf::Ref<KRXDataItem> item);

    pf::Ref<KRXDataItem> mediaItemRef() const override { return _item; }
    // The media type of the item's data type.
    pf::Ref<GXMediaType> mediaType() const override;

    // No sign-in is needed before playing, unless the registered class knows better.
    pf::IRef<GXAuthenticator> secureResourceAuthenticator() override { return nullptr; }

protected:
    ~GXStreamingMediaAsset() override;

private:
    const pf::Ref<KRXDataItem> _item;
};
