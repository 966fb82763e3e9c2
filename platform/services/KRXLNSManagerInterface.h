#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXDataServer.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The Lanshare manager as the media core's handle, the shell's start-up and the screen saver see
// it: the Lanshare group identifier (none while Lanshare is off), the Lanshare state tidied or
// enabled at start-up, and connecting to a computer's library (the manager makes and connects
// its clients). KRXLNSManager installs itself with setShared(); while none is installed Lanshare
// counts as off, nothing is connected, and the start-up step that needs it is logged and skipped.
// connectToServer answers whether a connection is under way (its client's status changes follow);
// NO means none will come, and the caller shows its failure at once.
class KRXLNSManagerInterface {
public:
    virtual ~KRXLNSManagerInterface() = default;
    virtual std::optional<std::string> lnsGroupID() = 0;
    virtual void cleanUpOrEnableLanshareState() = 0;
    virtual bool connectToServer(KRXDataServer* server) = 0;
    // The shared libraries on the network whose server type has a bit of the mask, in the order
    // they were found.
    virtual std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) { return {}; }
    // What the Computers screens show: 0 no network, 1 Lanshare off, 2 libraries found, 3 browsing
    // with none found.
    virtual int32_t sharingState() { return 1; }
    // The Lanshare account's name once a sign-in set it up, else null.
    virtual std::optional<std::string> lnsAccountName() { return std::nullopt; }

    static std::optional<std::string> sharedLNSGroupID() {
        auto* manager = shared();
        return manager ? manager->lnsGroupID() : std::nullopt;
    }

    // Not owned.
    static KRXLNSManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXLNSManagerInterface* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXLNSManagerInterface*>& sharedSlot() {
        static std::atomic<KRXLNSManagerInterface*> slot{nullptr};
        return slot;
    }
};
