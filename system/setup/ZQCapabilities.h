#pragma once

#include "platform/base/Object.h"

#include <optional>

// What the box is allowed to call things: whether it follows the WAPI wireless rules, which name
// "wlan" rather than "wifi". Read once from the device file ("wapi", a boolean; NO when missing).
class ZQCapabilities final : public pf::Object {
public:
    static pf::Ref<ZQCapabilities> sharedCapabilities();

    bool isWAPI() const { return _wapi; }

    // Tests only: nullopt reads the device file again at the next sharedCapabilities().
    static void setWAPIForTesting(std::optional<bool> wapi);

    explicit ZQCapabilities(bool wapi) : _wapi(wapi) {}

private:
    bool _wapi;
};
