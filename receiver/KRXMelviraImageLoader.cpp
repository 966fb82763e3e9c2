#include "receiver/KRXMelviraImageLoader.h"

#include "platform/foundation/RunLoop.h"
#include "receiver/VQMelviraMediaAsset.h"

std::optional<std::string> KRXMelviraImageLoader::imageKeyForObject(const pf::Value& object) {
    auto asset = object.objectValueAs<VQMelviraMediaAsset>();
    return asset ? asset->assetID() : std::nullopt;
}

pf::Ref<pf::Object> KRXMelviraImageLoader::loadImageForObjectSizeCropCompletionHandler(
    const pf::Value& object, pf::Size, bool, KRXImageLoadCompletion completion) {
    if (!completion) return nullptr;
    auto asset = object.objectValueAs<VQMelviraMediaAsset>();
    pf::Ref<KRXImage> artwork = asset ? asset->coverArt() : nullptr;
    // Later, as a load would answer, so that a caller may keep its state before the answer.
    pf::RunLoop::main()->perform([artwork, completion = std::move(completion)] {
        completion(artwork, std::nullopt, std::nullopt, nullptr);
    });
    return nullptr;
}
