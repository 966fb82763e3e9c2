/*
 * Answers each action lookup with the shared null action and passes drawing on to the base layer
 * only while the drawing flag is set.
 */
#include "ui/controls/GXPosterLayer.h"

#include "platform/graphics/NullAction.h"

GXPosterLayer::~GXPosterLayer() = default;

pf::Ref<pf::Object> GXPosterLayer::defaultActionForKey(std::string_view) const {
    return pf::Ref<pf::Object>(pf::NullAction::shared());
}

bool GXPosterLayer::drawsContent() const { return _requiresDrawing && PFLayer::drawsContent(); }

void GXPosterLayer::drawInContext(pf::GraphicsContext& context) {
    if (_requiresDrawing) PFLayer::drawInContext(context);
}
