#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class GXImageProxy;
class GXMetadataProvider;
class GXProvider;

// The providers of one store item for its page: its offers and its metadata.
class KRXMusicStoreCatalogItemProviderFactory final : public pf::Object {
public:
    // Null unless the item is a dictionary.
    static pf::Ref<KRXMusicStoreCatalogItemProviderFactory> providerFactoryWithCatalogItem(const pf::Value& item);
    explicit KRXMusicStoreCatalogItemProviderFactory(pf::Value item);

    // The item's "offers" (dictionaries), in order; an empty provider when it has none.
    pf::IRef<GXProvider> storeOffersProvider() const;
    pf::IRef<GXMetadataProvider> metadataProvider() const;
    // The item's artwork: its first web artwork, else its parent collection's; null without any.
    pf::IRef<GXImageProxy> imageProxy() const;

private:
    ~KRXMusicStoreCatalogItemProviderFactory() override;

    const pf::Value _item;
};
