#pragma once

#include "platform/base/Object.h"

#include <vector>

class KRXQualityOfServiceSample;
class PFPlayerItemAccessLog;

// The quality of service of one item: a sample per access-log event, in the log's order.
class KRXQualityOfServiceInfo final : public pf::Object {
public:
    using Samples = std::vector<pf::Ref<KRXQualityOfServiceSample>>;

    explicit KRXQualityOfServiceInfo(Samples samples);
    // An empty list for no log or a log without events.
    static pf::Ref<KRXQualityOfServiceInfo> infoWithAccessLog(const PFPlayerItemAccessLog* log);

    const Samples& samples() const { return _samples; }

private:
    ~KRXQualityOfServiceInfo() override;
    Samples _samples;
};
