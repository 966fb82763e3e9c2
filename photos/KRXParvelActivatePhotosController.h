#pragma once

#include "ui/core/controllers/GXViewController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <cstdint>

// The one way into the cloud photo screens. With a cloud account signed in and a feature on it
// hands out the root screen of the mode (0 browse, 1 screen-saver choice, 2 single-photo choice);
// otherwise it is itself the screen that turns the service on, after the sign-in when no account
// is signed in. Main thread.
class KRXParvelActivatePhotosController : public GXViewController, public GXSecureResource {
public:
    static pf::Ref<GXController> appRootControllerWithMode(int64_t mode);
    explicit KRXParvelActivatePhotosController(int32_t mode);

    int32_t mode() const { return _mode; }
    bool halvernAccountOnInit() const { return _halvernAccountOnInit; }

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

protected:
    ~KRXParvelActivatePhotosController() override;

private:
    const int32_t _mode;
    bool _halvernAccountOnInit = false;
};
