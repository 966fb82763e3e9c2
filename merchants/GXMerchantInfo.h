#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class KRXVendorBag;

// The typed reading of a merchant's vendor bag. Every getter reads the bag; the enabled flag, the
// feature name and the badge count are the info's own. Any thread.
class GXMerchantInfo final : public pf::Object {
public:
    // Null for a null bag.
    static pf::Ref<GXMerchantInfo> infoWithVendorBag(pf::Ref<KRXVendorBag> bag);
    explicit GXMerchantInfo(pf::Ref<KRXVendorBag> bag);

    const pf::Ref<KRXVendorBag>& vendorBag() const { return _vendorBag; }

    // The bag's "enabled".
    void useDefaultEnablement();
    // The flag, else the merchant's feature switch; never for a removed merchant.
    bool enabled();
    void setEnabled(bool enabled) { _enabled.store(enabled); }

    // The switch that can enable the merchant: the MD5 hex of its feature code.
    std::string featureName();
    void setFeatureName(std::string name);
    // The identifier's first character and the first four hex digits of its MD5.
    std::string _featureCode() const;

    std::string merchantID() const;
    std::optional<std::string> menuTitle() const;
    std::optional<std::string> menuIconURL() const;
    std::optional<std::string> menuIconURLVersion() const;
    std::optional<std::string> rootURL() const;
    std::optional<std::string> topShelfControllerClassName() const;
    std::optional<std::string> settingsControllerClassName() const;
    std::optional<std::string> authType() const;
    std::optional<std::string> bootstrapResourceURL() const;
    std::optional<std::string> bootstrapResourceVersion() const;
    // Lower-case hex SHA-256 of the bootstrap archive, when the bag publishes one.
    std::optional<std::string> bootstrapResourceSHA256() const;
    std::optional<std::string> javascriptURL() const;
    std::optional<std::string> javascript() const;
    float preferredOrder() const;
    bool usesParentalControls() const;
    int32_t defaultParentalControlsAccessMode() const;
    std::optional<std::string> supportURL() const;
    pf::Value appDictionary() const;
    pf::Value screensaverDictionaries() const;
    bool pinToMerchant() const;
    pf::Value excludedMerchantIDs() const;
    bool useShortNowPlayingIdlePresentationTime() const;
    bool allowsPlaybackOnExit() const;
    bool allowsAskToBuy() const;
    pf::Value privacyDictionary() const;
    bool hasOnboarding() const;
    bool isPrimary() const;
    bool isReadFromLocalBag() const;
    bool isLoadedByAddSite() const;
    bool hasBeenRemoved() const;
    bool isFeedMerchant() const;
    bool isLumoraFeedMerchant() const;
    bool isSDKMerchant() const;
    bool shouldAllowRemoteInspectionOfJSContext() const;

    const pf::Value& metadata() const { return _metadata; }
    void setMetadata(pf::Value metadata) { _metadata = std::move(metadata); }
    const pf::Value& feedResources() const { return _feedResources; }
    void setFeedResources(pf::Value resources) { _feedResources = std::move(resources); }
    int32_t iconBadgeCount() const { return _iconBadgeCount.load(); }
    void setIconBadgeCount(int32_t count) { _iconBadgeCount.store(count); }

    // Any other key: the bag's top-level value.
    pf::Value valueForKey(const std::string& key) const;

private:
    ~GXMerchantInfo() override;

    std::optional<std::string> stringForKey(const char* key) const;
    bool boolForKey(const char* key) const;

    const pf::Ref<KRXVendorBag> _vendorBag;
    std::atomic<bool> _enabled{false};
    std::mutex _featureNameLock;
    std::optional<std::string> _featureName;
    pf::Value _metadata;
    pf::Value _feedResources;
    std::atomic<int32_t> _iconBadgeCount{0};
};
