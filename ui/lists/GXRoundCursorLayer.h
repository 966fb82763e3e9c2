#pragma once

#include "ui/lists/GXCursorLayer.h"

// The focus cursor with rounded ends, drawn from three images of the application's resources.
class GXRoundCursorLayer final : public GXCursorLayer {
public:
    GXRoundCursorLayer();
    // The radius is not used: the images carry the rounding.
    void applyMapForCornerRadius(float cornerRadius) override;

private:
    ~GXRoundCursorLayer() override;
};
