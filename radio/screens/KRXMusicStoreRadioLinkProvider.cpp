#include "radio/screens/KRXMusicStoreRadioLinkProvider.h"

#include "radio/screens/KRXMusicStoreRadioLinkControlFactory.h"
#include "ui/controls/GXMetadataControl.h"

namespace {

std::string stringOf(const pf::Value& dictionary, const char* key) {
    const pf::Value& value = dictionary[key];
    return value.isString() ? value.stringValue() : std::string();
}

}  // namespace

pf::Ref<KRXMusicStoreRadioLinkProvider> KRXMusicStoreRadioLinkProvider::providerWithCatalogItem(const pf::Value& item) {
    return pf::make<KRXMusicStoreRadioLinkProvider>(item);
}

KRXMusicStoreRadioLinkProvider::KRXMusicStoreRadioLinkProvider(pf::Value catalogItem)
    : _catalogItem(std::move(catalogItem)), _factory(pf::make<KRXMusicStoreRadioLinkControlFactory>()) {}

KRXMusicStoreRadioLinkProvider::~KRXMusicStoreRadioLinkProvider() = default;

int32_t KRXMusicStoreRadioLinkProvider::dataCount() const {
    return KRXMusicStoreRadioLinkControlFactory::radioLinkOfItem(_catalogItem).isDictionary() ? 1 : 0;
}

pf::Value KRXMusicStoreRadioLinkProvider::dataAtIndex(int32_t) const { return _catalogItem; }

std::optional<std::string> KRXMusicStoreRadioLinkProvider::hashForDataAtIndex(int32_t) const {
    const pf::Value& url = _catalogItem["radio-link"]["url"];
    if (!url.isString()) return std::nullopt;
    return url.stringValue();
}

pf::IRef<GXControlFactory> KRXMusicStoreRadioLinkProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(_factory);
}

void KRXMusicStoreRadioLinkProvider::populateMetadataForControl(GXControl* control) {
    auto* metadata = dynamic_cast<GXMetadataControl*>(control);
    if (!metadata) return;
    const pf::Value& link = _catalogItem["radio-link"];
    metadata->setTitle(stringOf(link, "title2"));
    metadata->setSummary(stringOf(link, "summary"));
    metadata->setCopyright(stringOf(_catalogItem, "copyright"));
}
