/*
 * Fills the left, right and centre pieces of the cursor with fixed images from the primary bundle.
 */
#include "ui/core/controls/GXRoundCursorLayer.h"

#include "platform/graphics/Image.h"
#include "ui/controls/GXImageLoaderInterface.h"

GXRoundCursorLayer::~GXRoundCursorLayer() = default;

// The radius is ignored: 4 and 20 give the same three images.
void GXRoundCursorLayer::applyMapForCornerRadius(float) {
    auto* loader = GXImageLoaderInterface::shared();
    auto image = [&](const char* name) {
        // Without a shared loader the pieces are set to null.
        return loader ? loader->imageFromPrimaryBundle(name, "png") : nullptr;
    };
    setLeftEdge(image("FamilyCursor_LEFT"));
    setRightEdge(image("FamilyCursor_RIGHT"));
    setCenterImage(image("FamilyCursor_CENTER"));
}
