#pragma once

#include "platform/foundation/RunLoop.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"

// The application's main controller stack for one test: it outlives the test, so whatever the
// test pushed on it is taken off afterwards, or the next test of the process would find it there.
class MainStackScope {
public:
    MainStackScope() = default;
    MainStackScope(const MainStackScope&) = delete;
    MainStackScope& operator=(const MainStackScope&) = delete;
    ~MainStackScope() {
        stack()->_removeAllControllersForTesting();
        pf::RunLoop::main()->runOnce(0);
    }

    GXControllerStack* stack() const { return GXApplicationStackManager::sharedInstance()->stack(); }
};
