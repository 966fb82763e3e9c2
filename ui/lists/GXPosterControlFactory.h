#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

class GXMediaAsset;
class GXPosterControl;
class KRXImage;

// Posters of assets for shelves and grids (one movie's trailers show as their first trailer,
// the poster standing for the collection). Any other datum or requester gets the orange
// placeholder.
class GXPosterControlFactory final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    static pf::Ref<GXPosterControlFactory> factory();

    // Shown while the artwork loads.
    void setDefaultImage(pf::Ref<KRXImage> image);
    KRXImage* defaultImage() const { return _defaultImage.get(); }

    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    // Trailer posters in a grid stand 0.285 of the screen high; everything else takes the
    // requester's own height.
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXPosterControlFactory() override;
    pf::Ref<GXPosterControl> _posterForAsset(const pf::IRef<GXMediaAsset>& asset, GXControl* requester) const;
    pf::Ref<GXPosterControl> _genericPosterForAsset(const pf::IRef<GXMediaAsset>& asset) const;

    pf::Ref<KRXImage> _defaultImage;
};
