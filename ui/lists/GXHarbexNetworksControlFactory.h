#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// The rows of the wireless-network list: a network becomes a centred text row of its name; a
// datum that is already a control (the list's own extra rows) is shown as it is.
class GXHarbexNetworksControlFactory final : public pf::Object,
                                             public GXControlFactory,
                                             public GXControlHeightFactory {
public:
    // A network is a dictionary whose "name" is its name (or the name as a plain string).
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    float heightForControlForData(const pf::Value&, GXControl*) override { return 0; }

private:
    ~GXHarbexNetworksControlFactory() override = default;
};
