#pragma once

#include <atomic>
#include <string>

// The store front the box uses (store country and language), as far as the settings need it.
// The store layer installs its object with setShared(); until then there is none.
class KRXStoreFront {
public:
    virtual ~KRXStoreFront() = default;

    // A stable identifier of the store front's locale.
    virtual std::string localeIdentifier() = 0;

    // Not owned.
    static KRXStoreFront* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXStoreFront* storeFront) { sharedSlot().store(storeFront, std::memory_order_release); }

private:
    static std::atomic<KRXStoreFront*>& sharedSlot() {
        static std::atomic<KRXStoreFront*> slot{nullptr};
        return slot;
    }
};
