#pragma once

#include "platform/graphics/PFLayer.h"

// The layer under every control. Its class answers no action, so a property change animates only
// when the control asks for it (preferredActionForKey) or the layer's actions dictionary does.
class GXControlLayer final : public PFLayer {
public:
    GXControlLayer() = default;
    pf::Ref<pf::Object> defaultActionForKey(std::string_view key) const override;

private:
    ~GXControlLayer() override;
};
