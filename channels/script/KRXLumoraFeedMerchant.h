#pragma once

#include "channels/script/KRXFeedMerchant.h"

// The runtime of the media store's own channel: a script channel whose requests carry the store's
// headers (the store identity only to the store's trusted hosts) and whose start opts the user in
// to the watch list when its privacy settings ask for it.
class KRXLumoraFeedMerchant final : public KRXFeedMerchant {
public:
    using KRXFeedMerchant::KRXFeedMerchant;

    // The store's client identifier, on every request it decorates, waited for or not.
    void addChannelHeaders(QVMutableURLRequestProperties& properties) override;
    // The channel's wait (60 s unless the caller names one), the default cache policy, "GET"
    // without a method.
    using GXMerchant::generateRequestForURLHeadersMethodBodyTimeout;
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                 const std::optional<std::string>& method,
                                                                 const std::optional<pf::Bytes>& body,
                                                                 double timeout) override;
    // The same request as the synchronous form, handed over on the main queue: no script is
    // asked, and pings and media pages keep the store's identity for the store's hosts.
    void generateRequestForURLHeadersMethodBodyCompletion(const std::string& url, const pf::Value& headers,
                                                          const std::optional<std::string>& method,
                                                          const std::optional<pf::Bytes>& body,
                                                          GeneratedRequestCompletion completion) override;
    void startApplicationWithPreflightScriptCompletion(const std::optional<std::string>& preflight,
                                                       StartCompletion completion) override;

private:
    ~KRXLumoraFeedMerchant() override = default;
};
