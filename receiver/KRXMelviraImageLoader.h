#pragma once

#include "channels/screens/KRXImageLoader.h"
#include "platform/base/Object.h"

// The artwork of a streamed item for lists that load pictures through an image loader: the
// sender's artwork is already on the item, so nothing is fetched and nothing can be cancelled.
// The objects are streamed items (VQMelviraMediaAsset); any other object has no key and no
// picture. Any thread; completions run on the main thread.
class KRXMelviraImageLoader final : public pf::Object, public KRXImageLoader {
public:
    // The item's assetID.
    std::optional<std::string> imageKeyForObject(const pf::Value& object) override;
    // Hands the item's artwork (or none) to the completion on the main thread; no token.
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion) override;
    void cancelLoad(const pf::Ref<pf::Object>&) override {}

private:
    ~KRXMelviraImageLoader() override = default;
};
