#pragma once

#include "ui/controllers/GXController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXWaitPromptControl;
namespace pf {
class Timer;
}

inline constexpr const char* kKRXWhatsNewBundleIdentifier = "com.zelto.vimmera.WhatsNew";

// A short-lived screen that opens the what's-new application on the pages that describe this
// box's channels and store. It needs the store front's locale and the enabled channels; while they
// are not there it shows a wait prompt and looks again every 5 s, giving up after 25 s. It removes
// itself once it has launched the application or given up.
class KRXNewFeaturesController final : public GXController {
public:
    explicit KRXNewFeaturesController(std::optional<std::string> urlString = std::nullopt);

    // The what's-new page under a URL base: "<base><language>.lproj/WhatsNew.html", the
    // interface language with "nb" written "no", as the pages are named.
    static std::string whatsNewPageURLForBase(const std::string& base);

    void wasPushed() override;
    bool isAccessibilityElement() const override { return false; }

    const std::optional<std::string>& storeLocaleID() const { return _storeLocaleID; }
    void setStoreLocaleID(std::optional<std::string> identifier) { _storeLocaleID = std::move(identifier); }
    const std::optional<std::vector<std::string>>& enabledMerchantIDs() const { return _enabledMerchantIDs; }
    void setEnabledMerchantIDs(std::optional<std::vector<std::string>> identifiers) {
        _enabledMerchantIDs = std::move(identifiers);
    }
    GXWaitPromptControl* prompt() const { return _prompt.get(); }
    const std::optional<std::string>& urlString() const { return _urlString; }
    int32_t retryCount() const { return _retryCount; }

    void _cancel();
    void _getStoreID();
    void _getMerchantIDs();
    bool _canLaunch() const;
    std::optional<std::string> _whatsNewURL();
    std::vector<std::string> _whatsNewConfiguration() const;
    void _launchApp();
    void _retryTimerExpired(pf::Timer* timer);

private:
    ~KRXNewFeaturesController() override;
    void _removeFromStack();

    pf::Ref<GXWaitPromptControl> _prompt;
    pf::Ref<pf::Timer> _storeWaitTimer;
    pf::Ref<pf::Timer> _removalTimer;
    std::optional<std::string> _urlString;
    int32_t _retryCount = 0;
    std::optional<std::string> _storeLocaleID;
    std::optional<std::vector<std::string>> _enabledMerchantIDs;
};
