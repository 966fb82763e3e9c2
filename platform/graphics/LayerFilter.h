#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>

namespace pf {

// A named compositing filter of a layer. "multiplyColor" multiplies every pixel of the layer (and
// its sublayers) by "inputColor"; "multiplyGradient" multiplies by a colour that runs from
// "inputColor0" at "inputPoint0" to "inputColor1" at "inputPoint1" (points in the layer's unit
// coordinates). Inputs are reached as "filters.<name>.<input>" on the layer.
class LayerFilter final : public Object {
public:
    static constexpr std::string_view kMultiplyColor = "multiplyColor";
    static constexpr std::string_view kMultiplyGradient = "multiplyGradient";
    // Blurs the layer's own contents by a Gaussian of "inputRadius" points.
    static constexpr std::string_view kGaussianBlur = "gaussianBlur";

    LayerFilter(std::string type, std::string name, Value inputs = Value::dictionary());

    static Ref<LayerFilter> filterWithType(std::string_view type, std::string_view name);
    Ref<LayerFilter> copy() const;

    const std::string& type() const { return _type; }
    const std::string& name() const { return _name; }
    const Value& inputs() const { return _inputs; }
    const Value& valueForKey(std::string_view key) const { return _inputs[key]; }
    void setValueForKey(Value value, std::string_view key);

    bool isEqual(const Object& other) const override;
    std::string description() const override;

private:
    ~LayerFilter() override = default;

    std::string _type;
    std::string _name;
    Value _inputs;
};

}  // namespace pf
