#pragma once

#include <atomic>
#include <optional>
#include <string>

// What the media core's handle asks of the Lanshare manager: the Lanshare group identifier, none
// while Lanshare is off. KRXLNSManager installs itself with setShared(); while none is installed
// Lanshare counts as off.
class KRXLNSManagerInterface {
public:
    virtual ~KRXLNSManagerInterface() = default;
    virtual std::optional<std::string> lnsGroupID() = 0;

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
