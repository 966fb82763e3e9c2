#pragma once

#include "channels/screens/KRXImageLoader.h"

// Loads the pictures of a channel's photo and video elements (and of script data items shaped
// like them), choosing the stored size that best fits the asked one.
class KRXFeedImageLoader final : public pf::Object, public KRXImageLoader {
public:
    explicit KRXFeedImageLoader(std::optional<std::string> merchantIdentifier)
        : _merchantIdentifier(std::move(merchantIdentifier)) {}

    const std::optional<std::string>& merchantIdentifier() const { return _merchantIdentifier; }

    // "merchant_owner"; "(null)" for what is missing.
    std::optional<std::string> imageKeyForObject(const pf::Value& object) override;
    // Objects without assets fail with PFURLErrorBadURL, fetching nothing.
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion) override;
    void cancelLoad(const pf::Ref<pf::Object>& token) override;

    // The assets of a photo element or "photo" dictionary, or the preview images of a video
    // element or "video" dictionary; an empty array for anything else.
    static pf::Value imageAssetsOfObject(const pf::Value& object);

    // Every merchant made from now on gets a loader of this kind (see KRXMerchant::imageLoader()).
    static void installMaker();

private:
    ~KRXFeedImageLoader() override = default;
    const std::optional<std::string> _merchantIdentifier;
};
