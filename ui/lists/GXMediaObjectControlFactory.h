#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// The control of a media object by who asks: a text row for a list control, a metadata preview
// for a media list, the orange placeholder (height 0) for anyone else.
class GXMediaObjectControlFactory final : public pf::Object,
                                          public GXControlFactory,
                                          public GXControlHeightFactory {
public:
    static pf::Ref<GXMediaObjectControlFactory> factory();

    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXMediaObjectControlFactory() override = default;
};
