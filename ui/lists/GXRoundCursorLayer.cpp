/*
 * Supplies a cursor layer with left, right and center images from the primary bundle and asks for
 * a new layout once they are set.
 */
#include "ui/lists/GXRoundCursorLayer.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXImageLoaderInterface.h"

GXRoundCursorLayer::GXRoundCursorLayer() { setCornerRadius(0); }

GXRoundCursorLayer::~GXRoundCursorLayer() = default;

void GXRoundCursorLayer::applyMapForCornerRadius(float) {
    auto* loader = GXImageLoaderInterface::shared();
    auto image = [&](const char* name) -> pf::Ref<KRXImage> {
        // Without a loader the bitmap is null, and the edges are still set from whatever KRXImage
        // makes of that.
        pf::Ref<pf::Image> bitmap = loader ? loader->imageFromPrimaryBundle(name, "png") : nullptr;
        return KRXImage::imageWithCGImageRefPreserveAlpha(bitmap, true);
    };
    setLeftEdge(image("FamilyCursor_LEFT"));
    setRightEdge(image("FamilyCursor_RIGHT"));
    setCenterImage(image("FamilyCursor_CENTER"));
    setNeedsLayout();
}
