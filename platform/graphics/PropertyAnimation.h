#pragma once

#include "platform/graphics/Animation.h"

#include <string>
#include <string_view>

namespace pf {

// What an animated number becomes before it is stored: itself, or a rotation about z.
enum class ValueFunction { None, RotateZ };

// An animation of one key path of a layer.
class PropertyAnimation : public Animation {
public:
    const std::string& keyPath() const { return _keyPath; }
    void setKeyPath(std::string k) { _keyPath = std::move(k); }
    // Adds the animated value to the layer's own instead of replacing it.
    bool isAdditive() const { return _additive; }
    void setAdditive(bool b) { _additive = b; }
    ValueFunction valueFunction() const { return _valueFunction; }
    void setValueFunction(ValueFunction f) { _valueFunction = f; }

protected:
    PropertyAnimation() = default;
    PropertyAnimation(const PropertyAnimation& other) = default;
    ~PropertyAnimation() override = default;

    // Writes an animated value: through the value function, added when additive.
    void store(const Value& value, LayerState& target) const;
    void prepareForAction(std::string_view key, const Value& oldValue) override;

private:
    std::string _keyPath;
    bool _additive = false;
    ValueFunction _valueFunction = ValueFunction::None;
};

}  // namespace pf
