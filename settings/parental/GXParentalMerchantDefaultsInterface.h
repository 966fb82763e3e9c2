#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// What parental controls ask of the channels: the access mode a channel's own vendor bag gives it
// before anyone set one. The merchant coordinator installs itself with setShared(); while none is
// installed no channel is known, and a channel without a stored mode is shown.
class GXParentalMerchantDefaultsInterface {
public:
    virtual ~GXParentalMerchantDefaultsInterface() = default;
    // nullopt for a channel the coordinator does not know.
    virtual std::optional<int32_t> defaultParentalControlsAccessModeForMerchantIdentifier(
        const std::string& merchantIdentifier) = 0;

    // Not owned.
    static GXParentalMerchantDefaultsInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXParentalMerchantDefaultsInterface* source) {
        sharedSlot().store(source, std::memory_order_release);
    }

private:
    static std::atomic<GXParentalMerchantDefaultsInterface*>& sharedSlot() {
        static std::atomic<GXParentalMerchantDefaultsInterface*> slot{nullptr};
        return slot;
    }
};
