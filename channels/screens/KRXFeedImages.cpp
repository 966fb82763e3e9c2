/*
 * Resolves the ways in which pages name pictures, and picks among stored assets by size. An image
 * spec is first reduced to one URL string for this display, which then becomes either a proxy that
 * can load later or an image that is already on the box. The asset functions read page elements
 * and dictionaries alike through the shared size and source helpers. A spec of the wrong kind or a
 * string that is no URL is logged and gives null, while a null spec gives null without a log line.
 */
#include "channels/screens/KRXFeedImages.h"

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageAssetElementType.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXURLImageProxy.h"
#include "media/images/ImageFileAccess.h"
#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

constexpr const char* kFeedParser = "FEED_PARSER";

// Empty when there are no settings; callers then skip the per-height variant.
std::string displayHeight() {
    auto* settings = KRXSettingsFacadeInterface::shared();
    return settings ? settings->resourceDisplayHeight() : std::string();
}

// The URL string a spec names for this display, or none (after the log line) for a spec of the
// wrong kind.
std::optional<pf::Value> specString(const pf::Value& spec, const char* wrongKindFormat) {
    if (spec.isString()) return spec;
    if (spec.isDictionary()) {
        // The plain "image" is the fallback. With a display height of "1080", {"image": a, "1080":
        // {"image": b}} gives b; without the "1080" dictionary it gives a. The value's kind isn't
        // checked here, as the functions that take the string handle null and other kinds.
        pf::Value chosen = spec.objectForKey("image");
        const std::string height = displayHeight();
        if (!height.empty()) {
            const pf::Value& variant = spec.objectForKey(height);
            if (variant.isDictionary()) chosen = variant.objectForKey("image");
        }
        return chosen;
    }
    _KRXLog(4, kFeedParser, wrongKindFormat, spec.typeName());
    return std::nullopt;
}

pf::URL urlOf(const pf::Value& string) {
    // A value that is not a string gives a null URL, so callers treat it like a string that can't
    // be parsed.
    return string.isString() ? pf::URL::URLWithString(string.stringValue()) : pf::URL();
}

}  // namespace

pf::Ref<GXURLImageProxy> imageProxyForURLString(const pf::Value& string) {
    // Null means that the page names no picture, which is normal and so isn't logged.
    if (string.isNull()) return nullptr;
    pf::URL url = urlOf(string);
    if (url.isNull()) {
        _KRXLog(4, kFeedParser, "image proxy - Couldn't convert the following string to a URL: %@", string);
        return nullptr;
    }
    return GXURLImageProxy::proxyWithURL(url);
}

pf::Ref<GXAsyncImageControl> KRXFeedImageControlForURLString(const pf::Value& string) {
    pf::Ref<GXURLImageProxy> proxy = imageProxyForURLString(string);
    if (!proxy) return GXAsyncImageControl::imageControlWithImage(nullptr);
    return GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(proxy));
}

pf::Ref<GXURLImageProxy> imageProxyForImageSpec(const pf::Value& spec) {
    if (spec.isNull()) return nullptr;
    auto string = specString(spec, "Expected string or dictionary for image proxy but got %@");
    // An empty optional means that the wrong kind has already been logged; a null value inside it
    // passes on and ends quietly as no proxy.
    return string ? imageProxyForURLString(*string) : nullptr;
}

pf::IRef<GXImageProxy> imageProxyOfImageSpec(const pf::Value& spec) {
    pf::Ref<GXURLImageProxy> proxy = imageProxyForImageSpec(spec);
    return proxy ? pf::IRef<GXImageProxy>(proxy) : nullptr;
}

pf::Ref<KRXImage> imageForImageSpec(const pf::Value& spec, bool useThemeForFiles) {
    if (spec.isNull()) return nullptr;
    auto string = specString(spec, "Expected string or dictionary for image but got %@");
    return string ? imageForImageURLString(*string, useThemeForFiles) : nullptr;
}

pf::Ref<KRXImage> imageForImageURLString(const pf::Value& string, bool useThemeForFiles) {
    if (string.isNull()) return nullptr;
    pf::URL url = urlOf(string);
    if (url.isNull()) {
        _KRXLog(4, kFeedParser, "image - Couldn't convert the following string to a URL: %@", string);
        return nullptr;
    }
    pf::Ref<KRXImage> image;
    if (url.isFileURL()) {
        // Pages come from outside: a file URL may name only the shell's own folders.
        const std::string path = allowedImageFilePathForURL(url);
        if (!path.empty()) {
            // Built from the path that the check returned, not from the page's URL, so the file
            // opened is the one that was admitted. An empty path leaves the image null and ends in
            // the log line below.
            pf::URL admitted = pf::URL::fileURLWithPath(path);
            if (useThemeForFiles) image = GXThemeInfo::sharedTheme()->imageForFileURLString(admitted.absoluteString());
            else image = KRXImage::imageWithPath(path);
        }
    } else if (auto name = GXImageManager::generalPurposeManager()->imageNameFromURL(url)) {
        image = GXImageManager::generalPurposeManager()->imageNamed(*name);
    }
    // Reached by a refused file, an unreadable file and an uncached picture alike; none of them
    // starts a download.
    if (!image)
        _KRXLog(4, kFeedParser,
                "Expected local or cached resource for image but got %@. Try making the url required.", string);
    return image;
}

pf::Size KRXFeedImageAssetSize(const pf::Value& asset) {
    if (auto element = asset.objectValueAs<KRXFeedImageAssetElementType>())
        return {element->width(), element->height()};
    if (asset.isDictionary())
        return {float(asset.objectForKey("width").doubleValue()), float(asset.objectForKey("height").doubleValue())};
    // Any other value counts as 0 x 0, which the largest-asset search never picks.
    return {};
}

std::optional<std::string> KRXFeedImageAssetSource(const pf::Value& asset) {
    if (auto element = asset.objectValueAs<KRXFeedImageAssetElementType>()) return element->src();
    const pf::Value& src = asset.objectForKey("src");
    if (src.isString()) return src.stringValue();
    return std::nullopt;
}

// Compares areas strictly, starting from 0: of 100 x 100, 200 x 150 and 150 x 200 the second wins,
// as the third only ties with it. The result is null when no asset has a positive area.
pf::Value KRXFeedLargestImageAsset(const pf::Value& assets) {
    pf::Value best;
    double bestArea = 0;
    for (const pf::Value& asset : assets.arrayValue()) {
        const pf::Size size = KRXFeedImageAssetSize(asset);
        const double area = size.width * size.height;
        if (area > bestArea) {
            bestArea = area;
            best = asset;
        }
    }
    return best;
}

// The factor is the scale that brings an asset to the asked size, and the one nearest 1 wins. For
// 400 x 300 asked, an 800 x 400 asset gives 0.5 across and 0.75 up: filling takes 0.75, fitting
// takes 0.5. Distance is measured by subtraction, so halving (0.5 away) beats doubling (1 away).
pf::Value KRXFeedBestFitImageAsset(const pf::Value& assets, double width, double height, bool scaledToFill) {
    pf::Value best;
    double kept = 0;
    for (const pf::Value& asset : assets.arrayValue()) {
        const pf::Size size = KRXFeedImageAssetSize(asset);
        const double across = width / size.width, up = height / size.height;
        const double factor = scaledToFill ? std::max(across, up) : std::min(across, up);
        // The first asset is kept until a later one comes strictly closer to its own size.
        if (kept == 0 || std::fabs(factor - 1) < std::fabs(kept - 1)) {
            kept = factor;
            best = asset;
        }
    }
    return best;
}

std::optional<std::string> KRXFeedImageOwnerIdentifier(const pf::Value& owner) {
    if (auto element = owner.objectValueAs<KRXFeedElement>()) return element->identifier();
    const pf::Value& id = owner.objectForKey("id");
    if (id.isString()) return id.stringValue();
    return std::nullopt;
}

// If the cache names the URL "a.b.png", merchant "m1" and owner "p7" give "m1_p7_a_b_png". A
// missing or unparsable URL leaves the name out, so such assets of one owner share an id that ends
// in "(null)".
std::string KRXFeedImageIDForAsset(const std::optional<std::string>& merchantIdentifier, const pf::Value& owner,
                                   const std::optional<std::string>& url) {
    std::optional<std::string> name;
    if (url) {
        pf::URL parsed = pf::URL::URLWithString(*url);
        if (!parsed.isNull()) name = GXImageManager::generalPurposeManager()->imageNameFromURL(parsed);
    }
    if (name) {
        for (char& c : *name)
            if (c == '.') c = '_';
    }
    const pf::Value none;
    auto text = [&](const std::optional<std::string>& s) { return s ? pf::Value(*s) : none; };
    return pf::format("%@_%@_%@", text(merchantIdentifier), text(KRXFeedImageOwnerIdentifier(owner)), text(name));
}
