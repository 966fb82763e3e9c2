#pragma once

#include "ui/core/foundation/GXSingleton.h"

class GXControllerStack;
class GXWindow;

// Owns the application's main controller stack and the window it fills.
class GXApplicationStackManager final : public GXSingleton<GXApplicationStackManager> {
public:
    explicit GXApplicationStackManager(SingletonKey);

    // Orders the window front.
    void show();
    GXWindow* window() const { return _window.get(); }
    GXControllerStack* stack() const { return _stack.get(); }

private:
    ~GXApplicationStackManager() override;

    pf::Ref<GXControllerStack> _stack;
    pf::Ref<GXWindow> _window;
};
