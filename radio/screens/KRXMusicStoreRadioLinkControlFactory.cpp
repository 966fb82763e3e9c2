#include "radio/screens/KRXMusicStoreRadioLinkControlFactory.h"

#include "media/images/GXURLImageProxy.h"
#include "radio/screens/KRXMusicStoreRadioLinkProvider.h"
#include "radio/screens/KRXMusicStoreRadioLinkSelectionHandler.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreUberConfig.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataPreviewControl.h"

namespace {

// The radio icon of menu rows.
constexpr int32_t kRadioAccessory = 32;

}  // namespace

pf::Value KRXMusicStoreRadioLinkControlFactory::radioLinkOfItem(const pf::Value& item) {
    if (!item.isDictionary()) return {};
    const pf::Value& link = item["radio-link"];
    if (!link.isDictionary() || !link["title"].isString() || !link["url"].isString()) return {};
    return link;
}

pf::Ref<GXControl> KRXMusicStoreRadioLinkControlFactory::controlForData(const pf::Value& datum, GXControl*,
                                                                        GXControl* requester) {
    if (!datum.isDictionary() || !requester) return nullptr;
    // A media list is a list too: ask for the narrower kind first.
    if (dynamic_cast<GXMediaListControl*>(requester)) return _previewForItem(datum);
    if (dynamic_cast<GXListControl*>(requester)) return _textItemFromItem(datum);
    return nullptr;
}

pf::Ref<GXMenuItem> KRXMusicStoreRadioLinkControlFactory::_textItemFromItem(const pf::Value& item) const {
    pf::Value link = radioLinkOfItem(item);
    if (!link.isDictionary()) return nullptr;
    auto control = pf::make<GXMenuItem>();
    control->addAccessoryOfType(kRadioAccessory);
    control->setText(link["title"].stringValue());
    control->setObject(link);
    control->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::make<KRXMusicStoreRadioLinkSelectionHandler>()));
    KRXMusicStoreUberConfig::configWithItemDict(item)->tintControlWithTitleColor(*control);
    return control;
}

pf::Ref<GXControl> KRXMusicStoreRadioLinkControlFactory::_previewForItem(const pf::Value& item) const {
    auto preview = pf::make<GXMetadataPreviewControl>();
    std::vector<pf::Ref<GXURLImageProxy>> art = KRXMusicStoreCatalogAgent::coverArtForItem(item);
    if (!art.empty()) preview->setImageProxy(pf::IRef<GXImageProxy>(art.front()));
    preview->setMetadataProvider(pf::IRef<GXMetadataProvider>(KRXMusicStoreRadioLinkProvider::providerWithCatalogItem(item)));
    preview->setShowsMetadataImmediately(true);
    preview->setDeletterboxAssetArtwork(false);
    return preview;
}
