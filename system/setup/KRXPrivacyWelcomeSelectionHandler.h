#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

// The privacy welcome's link: opens the full privacy text on the application's stack.
class KRXPrivacyWelcomeSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    // Only for a privacy welcome; anything else is not handled.
    bool handleSelectionForControl(GXControl& control) override;

private:
    ~KRXPrivacyWelcomeSelectionHandler() override = default;
};
