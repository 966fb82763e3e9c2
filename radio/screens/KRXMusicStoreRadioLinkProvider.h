#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

class KRXMusicStoreRadioLinkControlFactory;

// The radio link of a store catalog item as a list provider: one row when the item's
// "radio-link" names both a title and a URL, none otherwise; in a preview pane it fills the
// metadata with the link's texts and the item's copyright.
class KRXMusicStoreRadioLinkProvider final : public pf::Object, public GXMetadataProvider {
public:
    static pf::Ref<KRXMusicStoreRadioLinkProvider> providerWithCatalogItem(const pf::Value& item);
    explicit KRXMusicStoreRadioLinkProvider(pf::Value catalogItem);

    const pf::Value& catalogItem() const { return _catalogItem; }
    KRXMusicStoreRadioLinkControlFactory* factory() const { return _factory.get(); }

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    void populateMetadataForControl(GXControl* control) override;

private:
    ~KRXMusicStoreRadioLinkProvider() override;

    const pf::Value _catalogItem;
    pf::Ref<KRXMusicStoreRadioLinkControlFactory> _factory;
};
