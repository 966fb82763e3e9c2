#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <cstdint>

// Plays the media object a control represents, or resumes its download. Type 0 plays on
// Select, type 1 starts the download; Play always plays.
class GXMediaObjectButtonSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    GXMediaObjectButtonSelectionHandler() = default;

    int32_t selectionType() const { return _selectionType; }
    void setSelectionHandlerType(int32_t type) { _selectionType = type; }

    bool handleSelectionForControl(GXControl& control) override;
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override { return _handlePlaySelectionForControl(control); }

    bool _handlePlaySelectionForControl(GXControl& control);
    bool _handleStartDownloadSelectionForControl(GXControl& control);

private:
    ~GXMediaObjectButtonSelectionHandler() override = default;

    int32_t _selectionType = 0;
};
