#pragma once

#include "platform/cloudphotos/CloudStreamDaemon.h"

// The personal stream's daemon: reports authentication failures to the platform object that
// made it before the framework handles them.
class KRXHalvernDaemon final : public pf::CloudStreamDaemon {
public:
    explicit KRXHalvernDaemon(const pf::IWeak<pf::CloudStreamDaemonDelegate>& delegate)
        : pf::CloudStreamDaemon(delegate) {}

    void didReceiveAuthenticationFailureForPersonID(const std::string& personID) override;

private:
    ~KRXHalvernDaemon() override = default;
};
