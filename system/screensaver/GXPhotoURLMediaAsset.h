#pragma once

#include "media/model/GXPhotoMediaAsset.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>

// A photo known only by its URL (a template application hands the screen saver such photos).
class GXPhotoURLMediaAsset : public GXPhotoMediaAsset {
public:
    explicit GXPhotoURLMediaAsset(pf::URL url);

    const pf::URL& url() const { return _url; }
    // The image id of the photo at the default size: what its artwork is known by.
    const std::optional<std::string>& artID() const { return _artID; }

    // A new proxy for the URL at each call.
    pf::IRef<GXImageProxy> imageProxy() const override;
    bool isLocal() const override { return false; }
    std::optional<std::string> assetID() const override { return _url.absoluteString(); }
    pf::Ref<GXMediaType> mediaType() const override;

protected:
    ~GXPhotoURLMediaAsset() override;

private:
    const pf::URL _url;
    std::optional<std::string> _artID;
};
