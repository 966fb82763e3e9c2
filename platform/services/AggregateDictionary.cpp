#include "platform/services/AggregateDictionary.h"

namespace pf {

AggregateDictionary& AggregateDictionary::shared() {
    static AggregateDictionary* dictionary = new AggregateDictionary;
    return *dictionary;
}

void AggregateDictionary::clearScalarKey(const std::string& key) {
    std::lock_guard lock(_lock);
    _scalars.erase(key);
}

void AggregateDictionary::incrementKey(const std::string& key) {
    std::lock_guard lock(_lock);
    ++_scalars[key];
}

void AggregateDictionary::decrementKey(const std::string& key) {
    std::lock_guard lock(_lock);
    --_scalars[key];
}

void AggregateDictionary::setScalarValueForKey(int64_t value, const std::string& key) {
    std::lock_guard lock(_lock);
    _scalars[key] = value;
}

int64_t AggregateDictionary::scalarValueForKey(const std::string& key) const {
    std::lock_guard lock(_lock);
    auto it = _scalars.find(key);
    return it == _scalars.end() ? 0 : it->second;
}

void AggregateDictionary::clearDistributionKey(const std::string& key) {
    std::lock_guard lock(_lock);
    _distributions.erase(key);
}

void AggregateDictionary::pushValueForDistributionKey(double value, const std::string& key) {
    std::lock_guard lock(_lock);
    _distributions[key].push_back(value);
}

std::vector<double> AggregateDictionary::distributionForKey(const std::string& key) const {
    std::lock_guard lock(_lock);
    auto it = _distributions.find(key);
    return it == _distributions.end() ? std::vector<double>() : it->second;
}

}  // namespace pf
