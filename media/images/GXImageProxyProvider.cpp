/*
 * Wraps an array value so that callers can ask for image proxies by position. Both the data and
 * the hash lookups go through imageProxyAtIndex(), which checks the index and the element's type,
 * so a bad index or an unsuitable element gives an empty result.
 */
#include "media/images/GXImageProxyProvider.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"

GXImageProxyProvider::GXImageProxyProvider(pf::Value images) : _images(std::move(images)) {}

pf::Ref<GXImageProxyProvider> GXImageProxyProvider::providerWithImageProxies(pf::Value proxies) {
    return pf::make<GXImageProxyProvider>(std::move(proxies));
}

pf::Ref<GXImageProxyProvider> GXImageProxyProvider::providerWithAssets(pf::Value assets) {
    return pf::make<GXImageProxyProvider>(std::move(assets));
}

int32_t GXImageProxyProvider::dataCount() const {
    return _images.isArray() ? int64_t(_images.count()) : 0;
}

pf::IRef<GXImageProxy> GXImageProxyProvider::imageProxyAtIndex(int64_t index) const {
    // A value that is not an array has a dataCount() of 0, so every index is turned away here
    // before _images is subscripted.
    if (index < 0 || index >= dataCount()) return nullptr;
    pf::Ref<pf::Object> element = _images[size_t(index)].objectValue();
    if (!element) return nullptr;
    if (auto* asset = dynamic_cast<GXMediaAsset*>(element.get())) return asset->imageProxy();
    // GXImageProxy has a protected, non-virtual destructor, so the reference pairs the proxy
    // pointer with the element that owns it.
    if (auto* proxy = dynamic_cast<GXImageProxy*>(element.get())) return pf::IRef<GXImageProxy>(element, proxy);
    return nullptr;
}

pf::Value GXImageProxyProvider::dataAtIndex(int32_t index) const {
    pf::IRef<GXImageProxy> proxy = imageProxyAtIndex(index);
    return proxy ? pf::Value(proxy.object()) : pf::Value();
}

std::optional<std::string> GXImageProxyProvider::hashForDataAtIndex(int32_t index) const {
    pf::IRef<GXImageProxy> proxy = imageProxyAtIndex(index);
    if (!proxy) return std::nullopt;
    return proxy->imageIDForImageSize(GXImageSizeMedium);
}
