#pragma once

#include "platform/base/Object.h"

class GXControl;

// A controller that shows an element through a control it owns.
class KRXSubviewController {
public:
    virtual ~KRXSubviewController() = default;
    virtual pf::Ref<GXControl> view() = 0;
};
