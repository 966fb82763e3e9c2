#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class GXMediaAsset;

// Posted when the parental controls change which appliances may be opened.
inline constexpr const char* GXParentalControlAppliancesAccessChanged = "GXParentalControlAppliancesAccessChanged";

// The answer to one typed passcode. While checks are locked out after repeated wrong entries,
// `secondsLeft` says how long the wait still is (whole seconds, rounded up).
struct GXPasscodeCheck {
    enum class Result { Accepted, Refused, LockedOut };
    Result result = Result::Refused;
    int64_t secondsLeft = 0;
};

// Parental controls as the media model, the menus and the shell's start-up see them: the access
// decisions, and the rating database and factory defaults written at start-up.
// GXParentalControlManager implements it and installs itself with setShared(); while none is, the
// start-up step that needs it is logged and skipped. Access modes: 0 allowed, 1 hidden, 2 allowed
// after the passcode.
class GXParentalControlManagerInterface {
public:
    virtual ~GXParentalControlManagerInterface() = default;

    virtual bool accessControlEnabled() = 0;
    // The one check of a typed passcode that every caller (screens, remote keyboards and apps)
    // goes through, so that wrong entries are counted once for all. A manager that does not
    // answer refuses.
    virtual GXPasscodeCheck verifyPasscode(const std::string& passcode) {
        (void)passcode;
        return {};
    }
    virtual int32_t computeAccessModeForAsset(const GXMediaAsset& asset) = 0;

    // The modes of purchases and of one category of an appliance. A manager that does not answer
    // hides: parental controls fail closed.
    virtual int32_t accessModeForPurchase() { return 1; }
    virtual int32_t accessModeForApplianceCategoryIdentifier(const std::string& applianceKey,
                                                             const std::string& categoryIdentifier) {
        return 1;
    }
    // The mode a screen of the appliance (the whole appliance with an empty category) opens with.
    virtual int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string& applianceKey,
                                                                        const std::string& categoryIdentifier) {
        return 1;
    }
    virtual int32_t accessModeForMerchantIdentifier(const std::string& merchantIdentifier) { return 1; }
    // The mode of explicit content of a media type ("song" …); non-zero restricts it.
    virtual int32_t explicitAccessModeForMediaType(const std::string& mediaType) { return 1; }
    // The rating system the box rates by, and the highest rank allowed for a media type (its type
    // string) in a rating system. A manager that does not answer allows no rank (0).
    virtual int64_t defaultRatingSystemID() { return 0; }
    virtual int64_t thresholdForMediaTypeWithRatingSystemID(const std::string& mediaType, int64_t ratingSystemID) {
        (void)mediaType;
        (void)ratingSystemID;
        return 0;
    }
    // Sets the mode of a channel; mode 1 hides it from the main menu.
    virtual void setAccessModeForMerchantIdentifier(int32_t mode, const std::string& merchantIdentifier) {
        (void)mode;
        (void)merchantIdentifier;
    }
    // Forgets the mode set for the category of the appliance.
    virtual void clearAccessModeforApplianceCategoryIdentifier(const std::string& applianceKey,
                                                               const std::string& categoryIdentifier) {}

    // What start-up writes. A manager without a rating database has no rating systems and keeps
    // nothing of what is set.
    virtual void installRatingDatabase() {}
    virtual std::vector<int64_t> ratingSystemIDs() { return {}; }
    // An empty category sets the mode of the whole appliance.
    virtual void setAccessModeForApplianceCategoryIdentifier(int32_t mode, const std::string& applianceKey,
                                                             const std::string& categoryIdentifier) {}
    virtual void setAccessModeForPurchase(int32_t mode) {}
    virtual void setDefaultRatingSystemID(int64_t identifier) {}
    virtual void setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(
        int32_t mode, const std::string& mediaType, const std::vector<int64_t>& ratingSystemIDs, int thresholdRank) {}
    virtual void setExplicitAccessModeForMediaType(int32_t mode, const std::string& mediaType) {}

    // The installed manager, or null while none exists. Not owned.
    static GXParentalControlManagerInterface* shared() {
        return sharedSlot().load(std::memory_order_acquire);
    }
    static void setShared(GXParentalControlManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXParentalControlManagerInterface*>& sharedSlot() {
        static std::atomic<GXParentalControlManagerInterface*> slot{nullptr};
        return slot;
    }
};
