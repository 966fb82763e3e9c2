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

// The answer that ends the search for an action with no action at all. (An answer of null lets
// the search go on to the next place.)
class NullAction final : public Object {
public:
    static NullAction* shared();
    std::string description() const override { return "<NullAction>"; }

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    NullAction() = default;
    ~NullAction() override = default;
};

inline bool isNullAction(const Object* action) { return action && action == NullAction::shared(); }

}  // namespace pf
