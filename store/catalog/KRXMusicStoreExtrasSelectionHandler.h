#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

class GXControl;

// Select on the extras row of a store item: pushes the item's extras page when it has one.
// The row's selection is always taken, so that nothing else opens for it. Main thread.
class KRXMusicStoreExtrasSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    bool handleSelectionForControl(GXControl& control) override;

private:
    ~KRXMusicStoreExtrasSelectionHandler() override = default;
};
