#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

// The box's usage statistics: scalar counters and distributions of samples by key, shared by
// the whole process and safe from any thread.
class AggregateDictionary {
public:
    static AggregateDictionary& shared();

    void clearScalarKey(const std::string& key);
    void incrementKey(const std::string& key);
    void decrementKey(const std::string& key);
    void setScalarValueForKey(int64_t value, const std::string& key);
    int64_t scalarValueForKey(const std::string& key) const;

    void clearDistributionKey(const std::string& key);
    void pushValueForDistributionKey(double value, const std::string& key);
    std::vector<double> distributionForKey(const std::string& key) const;

private:
    mutable std::mutex _lock;
    std::map<std::string, int64_t> _scalars;
    std::map<std::string, std::vector<double>> _distributions;
};

}  // namespace pf
