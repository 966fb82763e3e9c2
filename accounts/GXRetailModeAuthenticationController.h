#pragma once

#include "ui/controllers/GXAuthenticationController.h"

// Stands in for a sign-in on a store demonstration box whose account was never set up: it only
// says the feature is not available there.
class GXRetailModeAuthenticationController final : public GXAuthenticationController {
public:
    using GXAuthenticationController::GXAuthenticationController;

    void controlWasActivated() override;

private:
    ~GXRetailModeAuthenticationController() override = default;
};
