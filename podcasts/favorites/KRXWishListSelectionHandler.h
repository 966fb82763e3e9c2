#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

// Selection of the wish-list rows and buttons of store pages: Select puts the control's movie on
// the wish list or takes it off and says so in the control's text. One handler per control.
class KRXWishListSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    KRXWishListSelectionHandler() = default;

    // False, and nothing done, unless the control's object is a wish-list entry.
    bool handleSelectionForControl(GXControl& control) override;

private:
    ~KRXWishListSelectionHandler() override = default;
};
