#include "store/catalog/KRXMusicStoreCatalogItemProviderFactory.h"

#include "media/images/GXURLImageProxy.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStorePodcastShowMetadataProvider.h"
#include "ui/core/controls/GXProvider.h"

namespace {

class OffersProvider final : public pf::Object, public GXProvider {
public:
    explicit OffersProvider(const pf::Value& item) {
        for (const auto& offer : item["offers"].arrayValue())
            if (offer.isDictionary()) _offers.push_back(offer);
    }
    int32_t dataCount() const override { return int32_t(_offers.size()); }
    pf::Value dataAtIndex(int32_t index) const override {
        return index >= 0 && size_t(index) < _offers.size() ? _offers[size_t(index)] : pf::Value();
    }
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override { return {}; }

private:
    ~OffersProvider() override = default;
    std::vector<pf::Value> _offers;
};

}  // namespace

pf::Ref<KRXMusicStoreCatalogItemProviderFactory> KRXMusicStoreCatalogItemProviderFactory::providerFactoryWithCatalogItem(
    const pf::Value& item) {
    if (!item.isDictionary()) return nullptr;
    return pf::make<KRXMusicStoreCatalogItemProviderFactory>(item);
}

KRXMusicStoreCatalogItemProviderFactory::KRXMusicStoreCatalogItemProviderFactory(pf::Value item) : _item(std::move(item)) {}
KRXMusicStoreCatalogItemProviderFactory::~KRXMusicStoreCatalogItemProviderFactory() = default;

pf::IRef<GXProvider> KRXMusicStoreCatalogItemProviderFactory::storeOffersProvider() const {
    return pf::IRef<GXProvider>(pf::make<OffersProvider>(_item));
}

pf::IRef<GXMetadataProvider> KRXMusicStoreCatalogItemProviderFactory::metadataProvider() const {
    return pf::IRef<GXMetadataProvider>(KRXMusicStorePodcastShowMetadataProvider::providerWithCatalogItem(_item));
}

pf::IRef<GXImageProxy> KRXMusicStoreCatalogItemProviderFactory::imageProxy() const {
    std::vector<pf::Ref<GXURLImageProxy>> artwork = KRXMusicStoreCatalogAgent::coverArtForItem(_item);
    return artwork.empty() ? nullptr : pf::IRef<GXImageProxy>(artwork.front());
}
