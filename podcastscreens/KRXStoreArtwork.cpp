#include "podcastscreens/KRXStoreArtwork.h"

#include "media/images/GXURLImageProxy.h"
#include "merchants/KRXMerchant_LMRS.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"

pf::Ref<GXURLImageProxy> KRXStoreArtworkProxy(const std::string& urlString) {
    const pf::URL url = pf::URL::URLWithString(urlString);
    if (url.isNull()) return nullptr;
    return GXURLImageProxy::proxyWithURLHeaderFields(url, KRXMerchant_LMRS::storeHeaderFieldsForURL(url, pf::Value()).dictionary());
}
