#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <optional>

// What the box is allowed to call things: whether it follows the WAPI wireless rules, which name
// "wlan" rather than "wifi". Read once from the device file ("wapi", a boolean; NO when missing).
class ZQCapabilities final : public pf::Object {
public:
    static pf::Ref<ZQCapabilities> sharedCapabilities();

    bool isWAPI() const { return _wapi; }

    // Presentation switches of the onboarding screens; both off at creation.
    bool preventURLDataDetection() const { return _preventURLDataDetection.load(); }
    void setPreventURLDataDetection(bool prevent) { _preventURLDataDetection = prevent; }
    bool preventOpeningVoyant() const { return _preventOpeningVoyant.load(); }
    void setPreventOpeningVoyant(bool prevent) { _preventOpeningVoyant = prevent; }

    // Tests only: nullopt reads the device file again at the next sharedCapabilities().
    static void setWAPIForTesting(std::optional<bool> wapi);

    explicit ZQCapabilities(bool wapi) : _wapi(wapi) {}

private:
    bool _wapi;
    std::atomic<bool> _preventURLDataDetection{false};
    std::atomic<bool> _preventOpeningVoyant{false};
};
