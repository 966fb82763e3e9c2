/*
 * Passes each call straight to the shared AggregateDictionary and keeps no state of its own.
 * Scalar keys hold integers that can be set, incremented or decremented, while distribution keys
 * take pushed doubles; each kind has its own clearing call.
 */
#include "ui/core/foundation/GXUsageReporter.h"

#include "platform/services/AggregateDictionary.h"

void GXUsageReporter::clearScalarKey(const std::string& key) { pf::AggregateDictionary::shared().clearScalarKey(key); }
void GXUsageReporter::incrementScalarKey(const std::string& key) { pf::AggregateDictionary::shared().incrementKey(key); }
void GXUsageReporter::decrementScalarKey(const std::string& key) { pf::AggregateDictionary::shared().decrementKey(key); }
void GXUsageReporter::setValueForScalarKey(int64_t value, const std::string& key) {
    pf::AggregateDictionary::shared().setScalarValueForKey(value, key);
}
void GXUsageReporter::clearDistributionKey(const std::string& key) {
    pf::AggregateDictionary::shared().clearDistributionKey(key);
}
void GXUsageReporter::pushValueForDistributionKey(double value, const std::string& key) {
    pf::AggregateDictionary::shared().pushValueForDistributionKey(value, key);
}
