#pragma once

#include "platform/base/Value.h"

// What takes metadata as two parallel arrays: the values and their labels. An element is a
// control (shown as it is), null (nothing) or any other value (shown as its display string).
class GXMetadataContainer {
public:
    virtual ~GXMetadataContainer() = default;
    virtual void setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) = 0;
};
