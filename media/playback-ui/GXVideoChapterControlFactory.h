#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// Makes the picker's chapter controls: numbered menu rows, the current one marked, for a list;
// picture cells for a grid, a quarter of the screen high.
class GXVideoChapterControlFactory final : public pf::Object,
                                           public GXControlFactory,
                                           public GXControlHeightFactory {
public:
    static pf::Ref<GXVideoChapterControlFactory> factory();

    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXVideoChapterControlFactory() override = default;
};
