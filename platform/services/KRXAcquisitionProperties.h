#pragma once

#include "platform/base/Object.h"

#include <string>

inline constexpr const char* kAcquireURLBagKey = "kAcquireURLBagKey";

// What a store acquisition (a purchase, a rental, a free download) is made of. The token is a
// credential: it is never part of the description.
class KRXAcquisitionProperties final : public pf::Object {
public:
    static pf::Ref<KRXAcquisitionProperties> acquisitionPropertiesWithBuyParamsUrlbagKey(
        std::string buyParams, std::string urlbagKey);
    KRXAcquisitionProperties(std::string buyParams, std::string urlbagKey);

    const std::string& buyParams() const { return _buyParams; }
    const std::string& urlbagKey() const { return _urlbagKey; }
    const std::string& strongToken() const { return _strongToken; }
    void setStrongToken(std::string token) { _strongToken = std::move(token); }
    const std::string& dsid() const { return _dsid; }
    void setDsid(std::string dsid) { _dsid = std::move(dsid); }
    const std::string& userAgent() const { return _userAgent; }
    void setUserAgent(std::string userAgent) { _userAgent = std::move(userAgent); }

    std::string description() const override;

private:
    ~KRXAcquisitionProperties() override;
    const std::string _buyParams;
    const std::string _urlbagKey;
    std::string _strongToken;
    std::string _dsid;
    std::string _userAgent;
};
