/*
 * Picks one of a media asset's two picture URLs by the wanted size and loads it. File URLs are
 * read on the main thread after a check of their path, while other URLs go to the shared URL image
 * loader. That loader's token is returned to the caller, and cancelLoad hands it back to the same
 * loader.
 */
#include "channels/screens/KRXXMLImageLoader.h"

#include "media/images/ImageFileAccess.h"
#include "media/model/GXXMLMediaAsset.h"
#include "platform/base/Error.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"

namespace {
constexpr int64_t kOSStatusBadParameter = -50;
}

// An object that is no media asset has no key.
std::optional<std::string> KRXXMLImageLoader::imageKeyForObject(const pf::Value& object) {
    auto asset = object.objectValueAs<GXXMLMediaAsset>();
    return asset ? asset->assetID() : std::nullopt;
}

pf::Ref<pf::Object> KRXXMLImageLoader::loadImageForObjectSizeCropCompletionHandler(
    const pf::Value& object, pf::Size size, bool crop, KRXImageLoadCompletion completion) {
    auto asset = object.objectValueAs<GXXMLMediaAsset>();
    std::optional<std::string> string;
    // The longer side decides, and 100 still counts as small: 100 by 60 takes the thumbnail, 101
    // by 60 the preview.
    if (asset) string = std::max(size.width, size.height) > 100 ? asset->previewURL() : asset->thumbnailURL();
    pf::URL url = string ? pf::URL::URLWithString(*string) : pf::URL();
    if (url.isFileURL()) {
        KRXPerformBlockOnMainThread([url, completion = std::move(completion)] {
            // Media assets come from outside: their files are read only from the shell's folders.
            const std::string path = allowedImageFilePathForURL(url);
            // An empty path means the file was refused, and it ends in the same error as a file
            // that gives no image.
            pf::Ref<KRXImage> image = path.empty() ? nullptr : KRXImage::imageWithPath(path);
            if (!completion) return;
            if (!image)
                return completion(nullptr, std::nullopt, std::nullopt,
                                  pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain,
                                                                         kOSStatusBadParameter, {}));
            completion(image, url.path(), std::nullopt, nullptr);
        });
        // File loads have no token, so they can't be cancelled; cancelLoad ignores null.
        return nullptr;
    }
    return KRXURLImageLoader::sharedInstance()->loadImageForObjectSizeCropCompletionHandler(url, size, crop,
                                                                                          std::move(completion));
}

void KRXXMLImageLoader::cancelLoad(const pf::Ref<pf::Object>& token) {
    if (token) KRXURLImageLoader::sharedInstance()->cancelLoad(token);
}
