#include "channels/markupapps/KRXAppPhotoAsset.h"

#include "channels/markupapps/LKImageElementImageConversion.h"
#include "media/images/GXImageProxy.h"
#include "platform/markupkit/LKElementClasses.h"

KRXAppPhotoAsset::KRXAppPhotoAsset(pf::Ref<LKImageElement> imageElement) : _imageElement(std::move(imageElement)) {
    pf::IRef<GXImageProxy> proxy = imageProxy();
    setArtID(proxy ? proxy->imageIDForImageSize(0) : std::nullopt);
    setIsLocal(false);
}

pf::IRef<GXImageProxy> KRXAppPhotoAsset::imageProxy() const {
    if (!_imageElement) return nullptr;
    pf::IRef<GXImageProxy> proxy;
    toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*_imageElement, nullptr, &proxy, nullptr, nullptr);
    return proxy;
}
