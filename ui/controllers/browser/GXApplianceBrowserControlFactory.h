#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"

// The text control that shows one appliance (its name, not focusable) or one of its categories
// (its name, focusable) in a list or grid that browses appliances. Keeps no state.
class GXApplianceBrowserControlFactory final : public pf::Object, public GXControlFactory {
public:
    static pf::Ref<GXApplianceBrowserControlFactory> factory();

    // A new control each time (the current one is never reused); none for any other datum.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;

private:
    ~GXApplianceBrowserControlFactory() override = default;
};
