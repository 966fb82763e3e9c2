#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/HTTPHeaderFields.h"

#include <mutex>
#include <optional>
#include <string>

// Posted (object: the device) when the store front identifier changes.
inline constexpr const char* QVDeviceStoreFrontChangedNotification = "QVDeviceStoreFrontChangedNotification";
// The request header that names the store front.
inline constexpr const char* QVHTTPHeaderStoreFront = "X-Zelto-Store-Front";

// The box as the store sees it: its store front and the user agent of store requests.
class QVDevice final : public pf::Object {
public:
    static pf::Ref<QVDevice> currentDevice();

    // Like "143441-1,29"; none before the first store front is known.
    std::optional<std::string> storeFrontIdentifier() const;
    void setStoreFrontIdentifier(std::optional<std::string> identifier);

    std::string userAgent() const;
    // The box's stable identifier towards the store (the lockdown GUID).
    std::string uniqueDeviceIdentifier() const;
    // Whether the store should offer this box high-definition video (the device file's "hd").
    bool supportsHighDefinition() const;
    // The running software's version ("1.2.3").
    static std::string softwareVersion();
    // The store front field, when there is a store front.
    pf::HTTPHeaderFields storeFrontHeaders() const;

    QVDevice() = default;

private:
    ~QVDevice() override = default;
    mutable std::mutex _mutex;
    std::optional<std::string> _storeFront;
};
