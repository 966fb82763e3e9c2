#pragma once

#include "ui/core/controllers/GXController.h"

// A sign-in screen. It remembers the screen to show once the user has signed in.
class GXAuthenticationController : public GXController {
public:
    GXController* authenticatingController() const { return _authenticatingController.get(); }
    void setAuthenticatingController(pf::Ref<GXController> controller) {
        _authenticatingController = std::move(controller);
    }
    // The screen that takes this one's place when the stack under it has run out; none here.
    virtual pf::Ref<GXController> failureController() const { return nullptr; }

protected:
    ~GXAuthenticationController() override = default;

private:
    pf::Ref<GXController> _authenticatingController;
};
