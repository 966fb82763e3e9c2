/*
 * Reads metrics settings from a dictionary, with fallbacks for what is missing or unusable.
 */
#include "platform/store/QVMetricsConfiguration.h"

#include <algorithm>

namespace {

// Batches go out at most this often, whatever a configuration asks.
constexpr double kShortestPostInterval = 5;
constexpr double kDefaultPostInterval = 60;

}  // namespace

// Anything but a dictionary becomes an empty one, so missing metrics mean no URL and the default
// interval.
QVMetricsConfiguration::QVMetricsConfiguration(pf::Value globalConfiguration)
    : _configuration(globalConfiguration.isDictionary() ? std::move(globalConfiguration) : pf::Value::dictionary()) {}

pf::Ref<QVMetricsConfiguration> QVMetricsConfiguration::configurationWithStorePlatformData(const pf::Value& storePlatformData) {
    return pf::make<QVMetricsConfiguration>(storePlatformData["metrics"]);
}

pf::URL QVMetricsConfiguration::metricsURL() const {
    pf::URL url = pf::URL::URLWithString(_configuration["metricsUrl"].stringValue());
    return url && url.isHTTPSURL() ? url : pf::URL();
}

// An asked interval of 1 gives 5, none gives 60, and 120 stays 120.
double QVMetricsConfiguration::postFrequency() const {
    return std::max(kShortestPostInterval, _configuration["postFrequency"].doubleValue(kDefaultPostInterval));
}
