#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// Turns a grid's datum (an image proxy) into a cropped thumbnail that accepts focus and
// reports selection to the handler set here. Only grids are served; a control already offered
// is always kept.
class GXPhotoBrowserControlFactory final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    GXPhotoBrowserControlFactory() = default;

    pf::IRef<GXSelectionHandler> selectionHandler() const { return _handler; }
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler) { _handler = std::move(handler); }

    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    // 146 design pixels in the main screen's height (none without a screen).
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXPhotoBrowserControlFactory() override = default;

    pf::IRef<GXSelectionHandler> _handler;
};
