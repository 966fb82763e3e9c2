/*
 * Counts in memory how often each value of a named attribute occurred, separately for each client.
 * A caller goes from sessionForClient to attribute to recordOccurrence, and the same keys lead to
 * the same objects, so counts from different callers add up. The session table, a client's
 * attributes and an attribute's counts each have their own mutex, and none is held while another
 * is taken.
 */
#include "platform/services/LaunchPrediction.h"

#include "platform/base/Error.h"

#include <cerrno>

namespace pf {

bool LaunchPredictionAttribute::recordOccurrence(const std::string& value, int64_t cost, Ref<Error>* error) {
    (void)cost;
    if (value.empty()) {
        setError(error, Error::withDescription(PFPOSIXErrorDomain, EINVAL, "An occurrence needs a value."));
        return false;
    }
    std::lock_guard lock(_lock);
    // A value not seen before starts at zero, so its first occurrence gives 1.
    ++_counts[value];
    return true;
}

int64_t LaunchPredictionAttribute::occurrencesOfValue(const std::string& value) const {
    std::lock_guard lock(_lock);
    // Uses find because operator[] would add an entry for each value merely asked about.
    auto found = _counts.find(value);
    return found == _counts.end() ? 0 : found->second;
}

Ref<LaunchPrediction> LaunchPrediction::sessionForClient(int clientIdentifier) {
    static std::mutex lock;
    // Allocated once and never deleted, so sessions stay usable while static objects are destroyed
    // at exit.
    static auto* sessions = new std::map<int, Ref<LaunchPrediction>>;
    std::lock_guard guard(lock);
    Ref<LaunchPrediction>& session = (*sessions)[clientIdentifier];
    if (!session) session = make<LaunchPrediction>();
    return session;
}

Ref<LaunchPredictionAttribute> LaunchPrediction::attribute(const std::string& name, int type,
                                                           const std::string& protectionClass, Ref<Error>* error) {
    // Checked before the map is touched, so a refused request leaves no null entry behind.
    if (type != kStringType || protectionClass != "complete" || name.empty()) {
        setError(error, Error::withDescription(PFPOSIXErrorDomain, EINVAL, "Unknown launch-prediction attribute."));
        return nullptr;
    }
    std::lock_guard lock(_lock);
    Ref<LaunchPredictionAttribute>& attribute = _attributes[name];
    if (!attribute) attribute = make<LaunchPredictionAttribute>();
    return attribute;
}

}  // namespace pf
