#pragma once

#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXSecureResource.h"

// A screen with nothing to show that only demands the store sign-in: the stack signs the store
// account in before it shows the screen, and the screen then takes itself off the stack. It takes
// off itself, not whatever is on top by then. Main thread.
class PoppingController : public GXController, public GXSecureResource {
public:
    PoppingController() = default;

    // Lets an appliance's category name this screen by its class name.
    static void registerScreen();

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;
    void wasPushed() override;

protected:
    ~PoppingController() override = default;
};
