/*
 * Stores a filter's type, name and dictionary of inputs, and compares and copies them. Inputs
 * change in place through setValueForKey, so LayerState works on a copy() when it must not disturb
 * other holders of the same filter.
 */
#include "platform/graphics/LayerFilter.h"

namespace pf {

LayerFilter::LayerFilter(std::string type, std::string name, Value inputs)
    : _type(std::move(type)), _name(std::move(name)), _inputs(std::move(inputs)) {}

Ref<LayerFilter> LayerFilter::filterWithType(std::string_view type, std::string_view name) {
    return make<LayerFilter>(std::string(type), std::string(name));
}

Ref<LayerFilter> LayerFilter::copy() const { return make<LayerFilter>(_type, _name, _inputs); }

void LayerFilter::setValueForKey(Value value, std::string_view key) {
    _inputs.setObjectForKey(std::move(value), key);
}

// The cast makes an object of another class unequal rather than an error.
bool LayerFilter::isEqual(const Object& other) const {
    auto* f = dynamic_cast<const LayerFilter*>(&other);
    return f && f->_type == _type && f->_name == _name && f->_inputs == _inputs;
}

std::string LayerFilter::description() const {
    return "<LayerFilter " + _type + " \"" + _name + "\" " + _inputs.description() + ">";
}

}  // namespace pf
