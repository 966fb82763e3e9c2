#pragma once

#include "platform/base/Object.h"

#include <string_view>

class PFLayer;

namespace pf {

class GraphicsContext;

// What a layer asks of the object that owns it (a control). Every operation is optional.
class LayerDelegate {
public:
    // Null lets the layer search on (its actions dictionary, then its class); NullAction::shared()
    // ends the search with no action; anything else implementing LayerAction is run.
    virtual Ref<Object> actionForLayerForKey(PFLayer& layer, std::string_view key) { return nullptr; }
    // Draws the layer's content; the context's origin is the bounds' origin, y as the layer's.
    virtual void drawLayerInContext(PFLayer& layer, GraphicsContext& context) {}
    // Answers false when the delegate does not draw, so the layer keeps no drawn content.
    virtual bool drawsLayerContent(const PFLayer& layer) const { return false; }
    virtual void layoutSublayersOfLayer(PFLayer& layer) {}

protected:
    ~LayerDelegate() = default;
};

}  // namespace pf
