#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXProvider.h"

class GXImageProxy;

// A provider over a plain array of image proxies or media assets, as image loaders and lists walk
// them: each element answers its image proxy (an asset its own), anything else none.
class GXImageProxyProvider final : public pf::Object, public GXProvider {
public:
    explicit GXImageProxyProvider(pf::Value images);
    static pf::Ref<GXImageProxyProvider> providerWithImageProxies(pf::Value proxies);
    static pf::Ref<GXImageProxyProvider> providerWithAssets(pf::Value assets);

    int32_t dataCount() const override;
    // The element's image proxy (as its object), or null.
    pf::Value dataAtIndex(int32_t index) const override;
    // The proxy's id at the medium size, none without one.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override { return nullptr; }

    pf::IRef<GXImageProxy> imageProxyAtIndex(int64_t index) const;
    // The array passed in: assets stay assets.
    const pf::Value& imageProxies() const { return _images; }

private:
    ~GXImageProxyProvider() override = default;

    const pf::Value _images;
};
