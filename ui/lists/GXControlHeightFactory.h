#pragma once

#include "platform/base/Value.h"

class GXControl;

// A control factory that also tells how tall the control of a datum will be, so that a list can
// lay out rows it has not made yet.
class GXControlHeightFactory {
public:
    virtual float heightForControlForData(const pf::Value& datum, GXControl* requester) = 0;

protected:
    ~GXControlHeightFactory() = default;
};
