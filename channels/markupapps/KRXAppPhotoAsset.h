#pragma once

#include "media/model/GXPhotoMediaAsset.h"

class LKImageElement;

// The photo of one kit image element, as the box's photo player takes it. Its art identifier is
// fixed when it is made, so the player's image cache keeps one name for it even when the
// element's address changes later; it is never a local photo.
class KRXAppPhotoAsset final : public GXPhotoMediaAsset {
public:
    explicit KRXAppPhotoAsset(pf::Ref<LKImageElement> imageElement);

    const pf::Ref<LKImageElement>& imageElement() const { return _imageElement; }
    // The element's image as the kit's image conversion gives it; none when it gives none.
    pf::IRef<GXImageProxy> imageProxy() const override;

private:
    ~KRXAppPhotoAsset() override = default;

    const pf::Ref<LKImageElement> _imageElement;
};
