#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class GXControl;

// What makes the controls of a provider's data for the list, grid or shelf asking. The providers
// give it its operations; a provider without one leaves its requester's own controls.
class GXControlFactory {
public:
    virtual ~GXControlFactory() = default;
    // The control that shows the datum; `currentControl` is one the requester may let it reuse.
    // None here.
    virtual pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                              GXControl* requester);

    // What a factory answers for a datum or requester it cannot serve: a plain translucent
    // orange box, so that the gap shows on screen instead of a silent hole.
    static pf::Ref<GXControl> placeholderControl();
};
