#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/WriteBehind.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

class PreferenceDomain;

// The box's usage statistics: scalar counters and distributions of samples by key, shared by
// the whole process and safe from any thread.
//
// A kept dictionary writes its counters and samples to a property-list file behind every change
// and reads them back when it is made, so the counts go on across restarts. A distribution keeps
// its last kMaximumSamplesPerKey samples, so the file stays bounded. A file that cannot be read
// is set aside with a log line and the counts start again from nothing.
class AggregateDictionary final : public Object {
public:
    static constexpr size_t kMaximumSamplesPerKey = 1000;
    // The file of the box's dictionary.
    static constexpr const char* kFilePath = "/var/mobile/Library/AggregateDictionary/counters.plist";

    // The box's dictionary, kept under the box root in force: when the root changes (a test's own
    // root), it holds that root's counts from then on.
    static AggregateDictionary& shared();

    // Kept in the file at `path`, whose counts it reads now.
    explicit AggregateDictionary(std::string path);

    void clearScalarKey(const std::string& key);
    void incrementKey(const std::string& key);
    void decrementKey(const std::string& key);
    void setScalarValueForKey(int64_t value, const std::string& key);
    int64_t scalarValueForKey(const std::string& key) const;

    void clearDistributionKey(const std::string& key);
    void pushValueForDistributionKey(double value, const std::string& key);
    std::vector<double> distributionForKey(const std::string& key) const;

    // Waits until every change made so far is in the file.
    void synchronize();

private:
    struct FollowsBoxRoot {};

public:
    explicit AggregateDictionary(FollowsBoxRoot);  // only shared() can name the tag

private:
    ~AggregateDictionary() override;
    void followBoxRootLocked() const;
    void loadLocked() const;
    // Runs a change under the lock, then asks for a write.
    template <typename Change> void change(Change&& body);
    void write() const;

    mutable std::mutex _lock;
    mutable std::map<std::string, int64_t> _scalars;
    mutable std::map<std::string, std::vector<double>> _distributions;
    mutable Ref<PreferenceDomain> _file;
    const bool _followsBoxRoot = false;
    mutable BoxRootWatch _boxRoot;
    WriteBehind _writer;
};

}  // namespace pf
