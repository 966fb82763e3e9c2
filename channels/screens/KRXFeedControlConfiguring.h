#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXControl;
class GXMerchant;
class KRXFeedElement;

// Gives a control the common attributes of the element or dictionary it was made from: its
// event handlers as event delegate and selection handler, its accessibility label. The catalog
// road installs the real one; without one nothing is configured.
class KRXFeedControlConfiguring {
public:
    virtual void configureControlWithFeedElement(GXControl& control, KRXFeedElement& element) = 0;
    virtual void configureControlWithFeedDictionaryWithMerchant(GXControl& control, const pf::Value& dictionary,
                                                                const pf::Ref<GXMerchant>& merchant) = 0;

    // Not owned; may be none.
    static KRXFeedControlConfiguring* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFeedControlConfiguring* configuring) {
        sharedSlot().store(configuring, std::memory_order_release);
    }

protected:
    ~KRXFeedControlConfiguring() = default;

private:
    static std::atomic<KRXFeedControlConfiguring*>& sharedSlot() {
        static std::atomic<KRXFeedControlConfiguring*> slot{nullptr};
        return slot;
    }
};
