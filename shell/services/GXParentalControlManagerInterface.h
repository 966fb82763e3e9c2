#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Parental controls: the rating database and the access modes (0 shown, 1 hidden, 2 passcode). The
// owner installs it with setShared() at start-up; while none is, the start-up step that needs it is
// logged and skipped.
class GXParentalControlManagerInterface {
public:
    virtual ~GXParentalControlManagerInterface() = default;
    virtual void installRatingDatabase() = 0;
    virtual std::vector<int64_t> ratingSystemIDs() = 0;
    virtual void setAccessModeForApplianceCategoryIdentifier(int mode, const std::string& appliance,
                                                             const std::string& category) = 0;
    // nullopt when none is stored.
    virtual std::optional<int> accessModeForApplianceCategoryIdentifier(const std::string& appliance,
                                                                        const std::string& category) = 0;
    virtual void clearAccessModeForApplianceCategoryIdentifier(const std::string& appliance,
                                                               const std::string& category) = 0;
    virtual void setAccessModeForPurchase(int mode) = 0;
    virtual void setDefaultRatingSystemID(int64_t identifier) = 0;
    virtual void setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(
        int mode, const std::string& mediaType, const std::vector<int64_t>& ratingSystemIDs, int thresholdRank) = 0;
    virtual void setExplicitAccessModeForMediaType(int mode, const std::string& mediaType) = 0;

    // Not owned.
    static GXParentalControlManagerInterface* shared() {
        return sharedSlot().load(std::memory_order_acquire);
    }
    static void setShared(GXParentalControlManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXParentalControlManagerInterface*>& sharedSlot() {
        static std::atomic<GXParentalControlManagerInterface*> slot{nullptr};
        return slot;
    }
};
