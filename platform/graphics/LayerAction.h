#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string_view>

class PFLayer;

namespace pf {

// What a layer runs when one of its properties changes: usually an animation that carries the
// change from the old visible value to the new one.
class LayerAction {
public:
    // `oldValue` is what the key showed on screen just before the change.
    virtual void runActionForKey(std::string_view key, PFLayer& layer, const Value& oldValue) = 0;

protected:
    ~LayerAction() = default;
};

}  // namespace pf

// Code that reaches NullAction through this header keeps working.
#include "platform/graphics/NullAction.h"
