/*
 * Declares one object that serves both as row maker and as height source, so the list and the text
 * box's limit calculation can use the same measurements.
 */
#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// Makes the line controls of a scrolling text and tells their heights.
class GXScrollingTextControlFactory final : public pf::Object,
                                            public GXControlFactory,
                                            public GXControlHeightFactory {
public:
    // Neither currentControl nor requester is used: a new control is made per call.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXScrollingTextControlFactory() override = default;
};
