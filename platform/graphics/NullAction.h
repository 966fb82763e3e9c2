#pragma once

#include "platform/base/Object.h"

#include <string>

namespace pf {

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
