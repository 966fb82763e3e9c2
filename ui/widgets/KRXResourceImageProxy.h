#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

#include <string>

namespace pf {
class Bundle;
}

// The picture of a resource file as an image proxy, so that an icon can go wherever a control
// takes a proxy. The image is at hand at once, whatever the size code; with shouldCacheImage the
// theme's image cache keeps one copy for every proxy of the file.
class KRXResourceImageProxy final : public pf::Object, public GXImageProxy {
public:
    // The primary resource bundle when none is given.
    static pf::Ref<KRXResourceImageProxy> imageProxyWithImageNameImageType(const std::string& name,
                                                                           const std::string& type);
    static pf::Ref<KRXResourceImageProxy> imageProxyWithImageNameImageTypeBundle(
        const std::string& name, const std::string& type, pf::Ref<pf::Bundle> bundle);

    bool shouldCacheImage() const { return _shouldCacheImage; }
    void setShouldCacheImage(bool cache) { _shouldCacheImage = cache; }
    pf::Bundle* bundle() const { return _bundle.get(); }
    const std::string& imageName() const { return _imageName; }
    const std::string& imageType() const { return _imageType; }

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

    // Puts the proxies behind the theme's seam for them; the program does it when it starts.
    static void install();

private:
    KRXResourceImageProxy(std::string name, std::string type, pf::Ref<pf::Bundle> bundle);
    ~KRXResourceImageProxy() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    bool _shouldCacheImage = false;
    pf::Ref<pf::Bundle> _bundle;
    std::string _imageName;
    std::string _imageType;
};
