#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Value.h"

class KRXMerchant;

// The picture of a photo or video element (or a script data item) stored in several sizes: each
// size code fetches the asset that suits it, cached under the merchant's, owner's and asset's id.
class KRXFeedImageAssetProxy final : public pf::Object, public GXImageProxy {
public:
    // `object` owns the assets (an element as an object value, or a dictionary).
    KRXFeedImageAssetProxy(pf::Value object, pf::Value imageAssets, pf::Ref<KRXMerchant> merchant);

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override;
    pf::Ref<pf::Object> object() const override { return _object.objectValue(); }

    const pf::Value& ownerObject() const { return _object; }
    const pf::Value& imageAssets() const { return _imageAssets; }
    void setImageAssets(pf::Value assets) { _imageAssets = std::move(assets); }
    const pf::Ref<KRXMerchant>& merchant() const { return _merchant; }
    bool imageIsScaledToFill() const { return _imageIsScaledToFill; }
    void setImageIsScaledToFill(bool fill) { _imageIsScaledToFill = fill; }

    // The id of a size code and, through `asset`, the asset it chose (null for none).
    std::string _imageIDForImageSizeImageAsset(GXImageSize size, pf::Value* asset) const;

private:
    ~KRXFeedImageAssetProxy() override = default;

    const pf::Value _object;
    pf::Value _imageAssets;
    const pf::Ref<KRXMerchant> _merchant;
    bool _imageIsScaledToFill = false;
};
