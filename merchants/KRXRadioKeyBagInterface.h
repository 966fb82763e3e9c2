#pragma once

#include "platform/base/Value.h"

#include <atomic>

// What the merchant coordinator asks of the radio service: its key bag, which says whether the
// service is configured. KRXRadioDataClient implements it and installs itself with setShared();
// while none is installed the radio is not configured.
class KRXRadioKeyBagInterface {
public:
    virtual ~KRXRadioKeyBagInterface() = default;
    virtual pf::Value radioKeyBagDict() = 0;

    // Not owned.
    static KRXRadioKeyBagInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRadioKeyBagInterface* radio) { sharedSlot().store(radio, std::memory_order_release); }

private:
    static std::atomic<KRXRadioKeyBagInterface*>& sharedSlot() {
        static std::atomic<KRXRadioKeyBagInterface*> slot{nullptr};
        return slot;
    }
};
