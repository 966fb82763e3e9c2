#pragma once

#include <cstdint>
#include <string>

// Usage counters, forwarded unchanged to the platform's usage statistics. Any thread.
class GXUsageReporter {
public:
    static void clearScalarKey(const std::string& key);
    static void incrementScalarKey(const std::string& key);
    static void decrementScalarKey(const std::string& key);
    static void setValueForScalarKey(int64_t value, const std::string& key);
    static void clearDistributionKey(const std::string& key);
    static void pushValueForDistributionKey(double value, const std::string& key);
};
