/*
 * Finds a picture by name and type in a bundle each time it is asked, so a proxy holds no image
 * itself. An identifier comes from the image manager by URL; the image comes from the theme by URL
 * when caching is on, or straight from the file's path when it is off. A missing bundle or file
 * gives an empty result on each route.
 */
#include "ui/widgets/KRXResourceImageProxy.h"

#include "media/images/GXImageManagerInterface.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/theme/KRXResourceImageProxyInterface.h"

namespace {

// A URL for an image that may not be there; the bundle's lookup reports a missing one.
pf::URL urlIfPresent(const pf::Bundle& bundle, const std::string& name, const std::string& type) {
    // The path is looked up first, so no URL is requested for a missing image. Callers test the
    // empty URL with isNull.
    if (pathForImageOfType(bundle, name, type).empty()) return {};
    return urlForImageOfType(bundle, name, type);
}

// Lets theme code obtain proxies through the interface without knowing the concrete class. It has
// no state, so one instance serves all callers.
class ResourceImageProxies final : public KRXResourceImageProxyInterface {
public:
    pf::Ref<pf::Object> imageProxyWithImageNameImageType(const std::string& name,
                                                         const std::string& type) override {
        return KRXResourceImageProxy::imageProxyWithImageNameImageType(name, type);
    }
};

}  // namespace

KRXResourceImageProxy::KRXResourceImageProxy(std::string name, std::string type,
                                             pf::Ref<pf::Bundle> bundle)
    : _bundle(std::move(bundle)), _imageName(std::move(name)), _imageType(std::move(type)) {}

KRXResourceImageProxy::~KRXResourceImageProxy() = default;

// The primary bundle is looked up now and kept, not looked up again at each image request.
pf::Ref<KRXResourceImageProxy> KRXResourceImageProxy::imageProxyWithImageNameImageType(
    const std::string& name, const std::string& type) {
    return imageProxyWithImageNameImageTypeBundle(name, type, primaryResourceBundle());
}

pf::Ref<KRXResourceImageProxy> KRXResourceImageProxy::imageProxyWithImageNameImageTypeBundle(
    const std::string& name, const std::string& type, pf::Ref<pf::Bundle> bundle) {
    return pf::make<KRXResourceImageProxy>(name, type, std::move(bundle));
}

std::optional<std::string> KRXResourceImageProxy::imageIDForImageSize(GXImageSize) const {
    if (!_bundle) return std::nullopt;
    pf::URL url = urlIfPresent(*_bundle, _imageName, _imageType);
    auto* manager = GXImageManagerInterface::generalPurposeManager();
    // Without an image manager there is no identifier, though imageForImageSize can still deliver
    // the picture.
    if (url.isNull() || !manager) return std::nullopt;
    return manager->imageNameFromURL(url);
}

pf::Ref<KRXImage> KRXResourceImageProxy::imageForImageSize(GXImageSize) const {
    if (!_bundle) return nullptr;
    // The flag is read on each call, so changing it affects the next request. The theme is asked
    // by the file's URL string, which is the same for all proxies of one file.
    if (_shouldCacheImage) {
        pf::URL url = urlIfPresent(*_bundle, _imageName, _imageType);
        if (url.isNull()) return nullptr;
        return GXThemeInfo::sharedTheme()->imageForFileURLString(url.absoluteString());
    }
    std::string path = pathForImageOfType(*_bundle, _imageName, _imageType);
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

// The interface is given a bare pointer, so the object is a function static that lives on after
// this call. Calling again sets the same object.
void KRXResourceImageProxy::install() {
    static ResourceImageProxies proxies;
    KRXResourceImageProxyInterface::setShared(&proxies);
}
