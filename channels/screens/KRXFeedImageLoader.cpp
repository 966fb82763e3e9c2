/*
 * Finds the best fitting asset of a photo or video object and hands its URL to the shared URL
 * image loader, which does the loading. No load state is kept here: the returned token is the
 * shared loader's, and cancelLoad passes it back there.
 */
#include "channels/screens/KRXFeedImageLoader.h"

#include "channels/pages/KRXFeedPhotoElement.h"
#include "channels/pages/KRXFeedVideoElement.h"
#include "channels/screens/KRXFeedImages.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Format.h"

namespace {
// Wraps typed elements as object values, so the asset functions can read them just like dictionary
// assets. A missing list becomes an empty array.
pf::Value arrayOfElements(const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& elements) {
    pf::Value::Array array;
    if (elements)
        for (const auto& element : *elements) array.emplace_back(element);
    return pf::Value(std::move(array));
}
}  // namespace

pf::Value KRXFeedImageLoader::imageAssetsOfObject(const pf::Value& object) {
    if (auto photo = object.objectValueAs<KRXFeedPhotoElement>()) return arrayOfElements(photo->assets());
    if (auto video = object.objectValueAs<KRXFeedVideoElement>()) return arrayOfElements(video->previewImages());
    if (object.isDictionary()) {
        const std::string& type = object.objectForKey("type").stringValue();
        const pf::Value& assets = object.objectForKey(type == "photo" ? "assets" : "previewImages");
        // The key above falls back to "previewImages" for every type but "photo", so the type is
        // checked here before the array is accepted.
        if ((type == "photo" || type == "video") && assets.isArray()) return assets;
    }
    return pf::Value(pf::Value::Array());
}

std::optional<std::string> KRXFeedImageLoader::imageKeyForObject(const pf::Value& object) {
    const pf::Value none;
    auto text = [&](const std::optional<std::string>& s) { return s ? pf::Value(*s) : none; };
    // Merchant "m1" and owner "p7" give "m1_p7". The key has no size in it, so all sizes of one
    // object share it.
    return pf::format("%@_%@", text(_merchantIdentifier), text(KRXFeedImageOwnerIdentifier(object)));
}

pf::Ref<pf::Object> KRXFeedImageLoader::loadImageForObjectSizeCropCompletionHandler(
    const pf::Value& object, pf::Size size, bool crop, KRXImageLoadCompletion completion) {
    // Without an asset the URL stays null and is still passed on, so the failure reaches the
    // completion handler by the same route as other load errors.
    pf::Value asset = KRXFeedBestFitImageAsset(imageAssetsOfObject(object), size.width, size.height, crop);
    std::optional<std::string> src = KRXFeedImageAssetSource(asset);
    pf::URL url = src ? pf::URL::URLWithString(*src) : pf::URL();
    return KRXURLImageLoader::sharedInstance()->loadImageForObjectSizeCropCompletionHandler(url, size, crop,
                                                                                          std::move(completion));
}

void KRXFeedImageLoader::cancelLoad(const pf::Ref<pf::Object>& token) {
    KRXURLImageLoader::sharedInstance()->cancelLoad(token);
}

void KRXFeedImageLoader::installMaker() {
    // The maker captures nothing and builds a new loader on each call, bound to the identifier it
    // is given.
    KRXMerchant::setImageLoaderMaker([](const std::optional<std::string>& merchantIdentifier) {
        return pf::IRef<KRXFeedImageLoader>(pf::make<KRXFeedImageLoader>(merchantIdentifier));
    });
}
