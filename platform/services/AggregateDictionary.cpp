/*
 * Keeps counters and sample lists in memory and copies them to a property-list file behind the
 * callers' backs. Changes go through one helper that takes the lock, brings the data in line with
 * the box root, applies the change and then schedules a write. Reads take the same lock and root
 * check, so even a const read may load a file, which is why the data members are mutable.
 * Functions ending in Locked expect the caller to hold the lock.
 */
#include "platform/services/AggregateDictionary.h"

#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceDomain.h"
#include "platform/services/KRXLog.h"

namespace pf {

namespace {

constexpr const char* kScalarsKey = "scalars";
constexpr const char* kDistributionsKey = "distributions";

void logCountsProblem(const std::string& message) { _KRXLog(1, kKRXSystemLog, "Usage counts: %@", message); }

void keepLastSamples(std::vector<double>& samples) {
    // With 1,002 samples the first two go, so the newest 1,000 stay in order.
    if (samples.size() > AggregateDictionary::kMaximumSamplesPerKey)
        samples.erase(samples.begin(),
                      samples.begin() + long(samples.size() - AggregateDictionary::kMaximumSamplesPerKey));
}

}  // namespace

AggregateDictionary& AggregateDictionary::shared() {
    static AggregateDictionary* dictionary = make<AggregateDictionary>(FollowsBoxRoot()).leakRef();
    return *dictionary;
}

AggregateDictionary::AggregateDictionary(std::string path) : _file(make<PreferenceDomain>(std::move(path))) {
    std::lock_guard lock(_lock);
    loadLocked();
}

// Starts with no file; the root check in the first read or change opens it.
AggregateDictionary::AggregateDictionary(FollowsBoxRoot) : _followsBoxRoot(true) {}

AggregateDictionary::~AggregateDictionary() = default;

void AggregateDictionary::followBoxRootLocked() const {
    if (!_followsBoxRoot || !_boxRoot.rootChanged()) return;
    // File and maps are swapped under one lock hold, so counts of the old root are never written
    // to the new root's file.
    _file = make<PreferenceDomain>(boxPath(kFilePath));
    _scalars.clear();
    _distributions.clear();
    loadLocked();
}

// Adds to the maps without emptying them, so they must be empty on entry.
void AggregateDictionary::loadLocked() const {
    if (!_file) return;
    // An unreadable file is set aside (and logged) by the domain, which then reads as empty.
    Value scalars = _file->copyValue(kScalarsKey);
    Value distributions = _file->copyValue(kDistributionsKey);
    size_t skipped = 0;
    for (const auto& [key, value] : scalars.dictionaryValue()) {
        if (value.isNumber()) _scalars[key] = value.intValue();
        else ++skipped;
    }
    for (const auto& [key, samples] : distributions.dictionaryValue()) {
        std::vector<double> kept;
        for (const Value& sample : samples.arrayValue()) {
            // One bad sample costs only itself: a list of 1, a string and 3 loads as 1 and 3, with
            // one entry counted as skipped.
            if (sample.isNumber()) kept.push_back(sample.doubleValue());
            else ++skipped;
        }
        keepLastSamples(kept);
        if (!kept.empty()) _distributions[key] = std::move(kept);
    }
    if (skipped) logCountsProblem("skipped " + std::to_string(skipped) + " unreadable entries of " + _file->path());
}

template <typename Change> void AggregateDictionary::change(Change&& body) {
    bool kept;
    {
        std::lock_guard lock(_lock);
        followBoxRootLocked();
        body();
        // Read while the lock is held, since another thread may replace the file once it is
        // released.
        kept = _file != nullptr;
    }
    // The reference in the closure keeps the dictionary alive until the write has run.
    if (kept) _writer.schedule([self = Ref<AggregateDictionary>(this)] { self->write(); });
}

void AggregateDictionary::write() const {
    Ref<PreferenceDomain> file;
    Value scalars = Value::dictionary();
    Value distributions = Value::dictionary();
    {
        // The file and a snapshot of the counts are taken together, and the disk work follows
        // after the lock is released, so callers don't wait for it.
        std::lock_guard lock(_lock);
        file = _file;
        for (const auto& [key, value] : _scalars) scalars.setObjectForKey(value, key);
        for (const auto& [key, samples] : _distributions) {
            Value array = Value::array();
            for (double sample : samples) array.append(sample);
            distributions.setObjectForKey(array, key);
        }
    }
    if (!file) return;
    Ref<Error> error;
    // The first step that fails ends the chain; if that is a setValue, the error stays null and
    // the log line has the path alone.
    if (!file->setValue(kScalarsKey, scalars) || !file->setValue(kDistributionsKey, distributions) ||
        !file->synchronize(&error))
        logCountsProblem("cannot write " + file->path() + (error ? ": " + error->localizedDescription() : std::string()));
}

void AggregateDictionary::synchronize() { WriteBehind::waitForWrites(); }

void AggregateDictionary::clearScalarKey(const std::string& key) {
    change([&] { _scalars.erase(key); });
}

void AggregateDictionary::incrementKey(const std::string& key) {
    // A missing key starts from 0, so the first increment leaves 1 and a first decrement leaves
    // -1.
    change([&] { ++_scalars[key]; });
}

void AggregateDictionary::decrementKey(const std::string& key) {
    change([&] { --_scalars[key]; });
}

void AggregateDictionary::setScalarValueForKey(int64_t value, const std::string& key) {
    change([&] { _scalars[key] = value; });
}

int64_t AggregateDictionary::scalarValueForKey(const std::string& key) const {
    std::lock_guard lock(_lock);
    followBoxRootLocked();
    // Looks the key up with find, because operator[] would add a zero entry that the next write
    // would save.
    auto it = _scalars.find(key);
    return it == _scalars.end() ? 0 : it->second;
}

void AggregateDictionary::clearDistributionKey(const std::string& key) {
    change([&] { _distributions.erase(key); });
}

void AggregateDictionary::pushValueForDistributionKey(double value, const std::string& key) {
    change([&] {
        std::vector<double>& samples = _distributions[key];
        samples.push_back(value);
        keepLastSamples(samples);
    });
}

std::vector<double> AggregateDictionary::distributionForKey(const std::string& key) const {
    std::lock_guard lock(_lock);
    followBoxRootLocked();
    auto it = _distributions.find(key);
    return it == _distributions.end() ? std::vector<double>() : it->second;
}

}  // namespace pf
