#pragma once

#include "platform/base/Object.h"

// Lets the marquee texts of one view scroll in turn; the marquee texts fill it in.
class GXMarqueeStack : public pf::Object {
public:
    GXMarqueeStack() = default;

protected:
    ~GXMarqueeStack() override = default;
};
