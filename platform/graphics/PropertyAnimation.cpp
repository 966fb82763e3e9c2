/*
 * Writes animated values into a layer's state under one key path.
 */
#include "platform/graphics/PropertyAnimation.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/LayerState.h"

namespace pf {

void PropertyAnimation::store(const Value& value, LayerState& target) const {
    Value v = value;
    if (_valueFunction == ValueFunction::RotateZ && value.isNumber())
        v = valueWithTransform(Transform3D::makeRotation(value.doubleValue(), 0, 0, 1));
    // The sum starts from what the target holds now, so additive animations stored one after
    // another build up.
    if (_additive) v = addValues(target.valueForKeyPath(_keyPath), v);
    (void)target.setValueForKeyPath(v, _keyPath);  // a key path the layer lacks animates nothing
}

void PropertyAnimation::prepareForAction(std::string_view key, const Value&) {
    // A key path set beforehand wins over the action's key.
    if (_keyPath.empty()) _keyPath = std::string(key);
}

}  // namespace pf
