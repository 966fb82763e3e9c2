/*
 * Answers every default action lookup with one shared null action, whatever the key.
 */
#include "ui/core/controls/GXControlLayer.h"

#include "platform/graphics/LayerAction.h"

GXControlLayer::~GXControlLayer() = default;

pf::Ref<pf::Object> GXControlLayer::defaultActionForKey(std::string_view) const {
    return pf::Ref<pf::Object>(pf::NullAction::shared());
}
