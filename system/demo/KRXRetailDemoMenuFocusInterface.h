#pragma once

#include <atomic>
#include <string>

// What the store demo's reset asks of the main menu, which lives above this library: to put the
// focus on one appliance. The shell installs it with the main menu; while none is installed the
// reset focuses nothing.
class KRXRetailDemoMenuFocusInterface {
public:
    virtual ~KRXRetailDemoMenuFocusInterface() = default;
    virtual void focusApplianceWithIdentifier(const std::string& identifier) = 0;

    // Not owned.
    static KRXRetailDemoMenuFocusInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRetailDemoMenuFocusInterface* focus) { sharedSlot().store(focus, std::memory_order_release); }

private:
    static std::atomic<KRXRetailDemoMenuFocusInterface*>& sharedSlot() {
        static std::atomic<KRXRetailDemoMenuFocusInterface*> slot{nullptr};
        return slot;
    }
};
