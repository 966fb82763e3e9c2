#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

// Turns a value read from a data object into the value to show.
class GXValueTransformer final : public pf::Object {
public:
    using Function = std::function<pf::Value(const pf::Value&)>;
    explicit GXValueTransformer(Function function) : _function(std::move(function)) {}

    pf::Value transformedValue(const pf::Value& value) const { return _function ? _function(value) : value; }

private:
    ~GXValueTransformer() override = default;
    Function _function;
};
