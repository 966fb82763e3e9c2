#pragma once

#include "platform/graphics/PFLayer.h"

// The poster's own layer: no property change animates implicitly (the poster animates what it
// means to), and it draws no contents of its own unless asked to; its children draw.
class GXPosterLayer final : public PFLayer {
public:
    GXPosterLayer() = default;

    bool requiresDrawing() const { return _requiresDrawing; }
    void setRequiresDrawing(bool drawing) { _requiresDrawing = drawing; }

    pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const override;
    bool drawsContent() const override;
    void drawInContext(pf::GraphicsContext& context) override;

private:
    ~GXPosterLayer() override;
    bool _requiresDrawing = false;
};
