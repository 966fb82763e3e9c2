#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <string>

// The key of the metrics configuration in the store URL bag.
inline constexpr const char* QVMetricsURLBagKey = "metrics";

// How metrics are sent: {"metricsUrl", "postFrequency" (seconds), "fieldsMap"} from the bag, or a
// page's own configuration from the store platform data of a response.
class QVMetricsConfiguration final : public pf::Object {
public:
    explicit QVMetricsConfiguration(pf::Value globalConfiguration);
    static pf::Ref<QVMetricsConfiguration> configurationWithStorePlatformData(const pf::Value& storePlatformData);

    pf::URL metricsURL() const;
    double postFrequency() const;
    // The "fieldsMap" entry for `key` (lists of field names, by what they describe).
    pf::Value fieldsMapValueForKey(const std::string& key) const { return _configuration["fieldsMap"][key]; }
    const pf::Value& dictionary() const { return _configuration; }

private:
    ~QVMetricsConfiguration() override = default;
    const pf::Value _configuration;
};
