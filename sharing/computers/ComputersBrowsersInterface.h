#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>

class GXController;

// The screens the Computers appliance opens that other features build: a computer's shared
// library content menu and the photo browser of a shared photo library. While none is installed,
// or a maker answers null, choosing the library pushes nothing (logged).
class ComputersBrowsersInterface {
public:
    virtual ~ComputersBrowsersInterface() = default;
    // The content menu of the library whose server ID this is (the library may be gone by now).
    virtual pf::Ref<GXController> contentMenuForServerID(const pf::Value& serverID) = 0;
    // Mode 0 browses the library's photos, mode 1 chooses photos for the screen saver; the server
    // ID may be null.
    virtual pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t mode, const pf::Value& serverID) = 0;

    // Not owned.
    static ComputersBrowsersInterface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(ComputersBrowsersInterface* browsers) { slot().store(browsers, std::memory_order_release); }

private:
    static std::atomic<ComputersBrowsersInterface*>& slot() {
        static std::atomic<ComputersBrowsersInterface*> browsers{nullptr};
        return browsers;
    }
};
