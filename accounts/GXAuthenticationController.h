#pragma once

#include "ui/core/controllers/GXController.h"

// A sign-in screen. It remembers the screen to show once the user has signed in.
class GXAuthenticationController : public GXController {
public:
    GXController* authenticatingController() const { return _authenticatingController.get(); }
    void setAuthenticatingController(pf::Ref<GXController> controller) {
        _authenticatingController = std::move(controller);
    }

protected:
    ~GXAuthenticationController() override = default;

private:
    pf::Ref<GXController> _authenticatingController;
};
