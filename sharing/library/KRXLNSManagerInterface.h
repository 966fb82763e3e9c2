#pragma once

#include <atomic>
#include <optional>
#include <string>

// The Lanshare manager as the media core's handle and the shell's start-up see it: the Lanshare
// group identifier (none while Lanshare is off), and the Lanshare state tidied or enabled at
// start-up. KRXLNSManager installs itself with setShared(); while none is installed Lanshare
// counts as off and the start-up step that needs it is logged and skipped.
class KRXLNSManagerInterface {
public:
    virtual ~KRXLNSManagerInterface() = default;
    virtual std::optional<std::string> lnsGroupID() = 0;
    virtual void cleanUpOrEnableLanshareState() = 0;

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
