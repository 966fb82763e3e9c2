/*
 * Resolves an image element along one of two paths: a resource URL is looked up by name in a fixed
 * table, while any other URL becomes a URL proxy. Placeholders follow the same split but are
 * returned as finished images, so only one that is available at once can be used. URLs with other
 * schemes are logged and treated as if no picture were named.
 */
#include "channels/markupapps/LKImageElementImageConversion.h"

#include "channels/markupapps/KRXImageConfiguration.h"
#include "channels/pages/KRXSystemFeedResources.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/URLLKAdditions.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <array>
#include <string_view>

namespace {

// The `type` column is read only for rows with source 0; a feed resource is looked up by its
// `resource` name alone.
struct ResourceImageRow {
    std::string_view name;
    int source;  // 1: a system feed resource; 0: an image of the application's resources
    std::string_view resource;
    std::string_view type;
};

// The lookup stops at the first row whose name matches exactly, so each name should appear once.
constexpr std::array<ResourceImageRow, 7> kResourceImages{{
    {"pl1", 1, "Poster.png", ""},
    {"pl2", 1, "Square.png", ""},
    {"pl3", 1, "4x3.png", ""},
    {"pl5", 1, "16x9.png", ""},
    {"pl7", 0, "CarouselPlaceholder", "png"},
    {"pl8", 0, "TVShowEpisodePlaceholder", "png"},
    {"extrasStamp", 0, "extrasStamp", "png"},
}};

// Other schemes (file, data ...) would let a channel's markup read the box's own files.
bool isLoadableURL(const pf::URL& url) {
    const std::string& scheme = url.scheme();
    return scheme == "http" || scheme == "https";
}

void logUnsupportedScheme(const pf::URL& url) {
    _KRXLog(3, "CPAPP", "Ignoring image URL with unsupported scheme %@", url.scheme());
}

// Logs carry no query: it may hold a channel's tokens.
std::string loggableURL(const pf::URL& url) { return url.scheme() + "://" + url.host() + url.path(); }

// A missing image gives an empty size, so callers can pass on the result of an immediate lookup
// unchecked.
pf::Size pixelSizeOf(const pf::Ref<KRXImage>& image) {
    if (!image) return {};
    const pf::Rect bounds = image->pixelBounds();
    return pf::Size{bounds.size.width, bounds.size.height};
}

pf::Ref<KRXImage> imageAtOnce(const pf::IRef<GXImageProxy>& proxy) {
    return proxy ? proxy->imageForImageSize(GXImageSizeDefault) : nullptr;
}

// An installed provider takes precedence over the built-in one. The pointer is borrowed, and
// callers must not release it.
KRXSystemFeedResourcesInterface* feedResources() {
    if (auto* installed = KRXSystemFeedResourcesInterface::shared()) return installed;
    return KRXSystemFeedResources::sharedInstance().get();
}

// Tries the sources in order: the configuration's default when it is demanded or the element names
// no placeholder, then a resource name, then an http or https URL.
pf::Ref<KRXImage> placeholderFor(const LKImageElement& image, const KRXImageConfiguration* configuration) {
    const pf::URL placeholderURL = image.placeholderURL();
    std::string name;
    if ((configuration && configuration->mustUseDefaultPlaceholder()) || placeholderURL.isNull()) {
        if (configuration) name = configuration->defaultPlaceholder();
    } else if (krx_isResourceURL(placeholderURL)) {
        name = krx_resourceName(placeholderURL);
    }
    if (!name.empty()) return imageAtOnce(_resourceImageProxyForResourceName(name));
    // Reached without a name when neither the configuration nor the element offers a placeholder;
    // that is a normal case and is not logged.
    if (placeholderURL.isNull()) return nullptr;
    if (!isLoadableURL(placeholderURL)) {
        logUnsupportedScheme(placeholderURL);
        return nullptr;
    }
    // A placeholder that would first have to be downloaded is of no use, so a miss is logged and
    // null returned.
    auto placeholder = imageAtOnce(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(placeholderURL)));
    if (!placeholder)
        _KRXLog(3, "CPAPP", "Ignoring 'placeholder: %@' becuase it's not found in the cache", loggableURL(placeholderURL));
    return placeholder;
}

}  // namespace

pf::IRef<GXImageProxy> _resourceImageProxyForResourceName(const std::string& name) {
    pf::IRef<GXImageProxy> proxy;
    for (const auto& row : kResourceImages) {
        if (row.name != name) continue;
        if (row.source == 1) {
            const pf::Value location = feedResources()->feedResourceNamedInNamespace(std::string(row.resource), "");
            // A feed resource arrives as a URL string. A value of another kind, or a string that
            // makes no URL, leaves the proxy null and ends in the same log line as an unknown
            // name.
            if (location.isString()) {
                const pf::URL url = pf::URL::URLWithString(location.stringValue());
                if (!url.isNull()) proxy = GXURLImageProxy::proxyWithURL(url);
            }
        } else if (row.source == 0) {
            proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(std::string(row.resource), std::string(row.type));
        }
        break;
    }
    if (!proxy) _KRXLog(3, "CPAPP", "Ignoring 'resource: %@' because it's not found in the cache", name);
    return proxy;
}

void toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(const LKImageElement& image,
                                                                         const KRXImageConfiguration* configuration,
                                                                         pf::IRef<GXImageProxy>* imageProxyOut,
                                                                         pf::Ref<KRXImage>* placeholderImage,
                                                                         pf::Size* size) {
    // System images return early: they get no placeholder, and their size is the pixel size, or
    // empty when the image is not at hand. The size has to be read before the proxy is moved out.
    const pf::URL url = image.url();
    if (!url.isNull() && krx_isResourceURL(url)) {
        auto proxy = _resourceImageProxyForResourceName(krx_resourceName(url));
        if (size) *size = pixelSizeOf(imageAtOnce(proxy));
        if (placeholderImage) *placeholderImage = nullptr;
        if (imageProxyOut) *imageProxyOut = std::move(proxy);
        return;
    }

    const bool loadable = !url.isNull() && isLoadableURL(url);
    if (!url.isNull() && !loadable) logUnsupportedScheme(url);
    // A missing or refused URL still gets a proxy, one that never has an image.
    auto proxy = GXURLImageProxy::proxyWithURL(loadable ? url : pf::URL());
    if (size) {
        // An unknown availability counts as not available, so the image is fetched from the proxy
        // only when it is there. Otherwise the declared size is scaled: an image declared half as
        // wide as the 1080 reference is laid out half as wide as the screen.
        if (loadable && proxy->imageForImageSizeIsAvailable(GXImageSizeDefault).value_or(false)) {
            *size = pixelSizeOf(proxy->imageForImageSize(GXImageSizeDefault));
        } else {
            *size = KRXNormToSize(KRXNormFromSize(pf::Size{image.width(), image.height()}, kKRXReferenceResolution1080));
        }
    }
    // An image without a picture of its own, or with one refused, still holds its place.
    if (placeholderImage) *placeholderImage = placeholderFor(image, configuration);
    if (imageProxyOut) *imageProxyOut = pf::IRef<GXImageProxy>(proxy);
}
