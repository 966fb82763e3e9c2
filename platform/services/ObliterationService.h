#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

namespace pf {

// The box's erase facility. An erase is asked for now and carried out at the next start, before
// anything reads the box root: everything under the root goes except the exclusion paths. Paths
// are box paths ("/var/mobile/…"), resolved under the root; one that would leave it refuses the
// whole request. Links are removed as links, never followed.
class ObliterationService {
public:
    // Under the box root.
    static constexpr const char* kRequestPath = "/var/db/obliteration-request.plist";

    // {"ObliterationType": "ObliterateDataPartition", "ExclusionPaths": [box paths], …}: the
    // request is written for the next start. False (with the reason) for a request it refuses.
    static bool requestErase(const Value& options, std::string* reason = nullptr);
    // Carries out a written request and removes it; false when there was none or the erase was
    // refused (a root of "/" or of the home folder is never erased). `report` says what was done.
    static bool performPendingErase(std::string* report = nullptr);

    // Tests: the facility cannot be loaded while set.
    static void setUnavailableForTesting(bool unavailable);
};

}  // namespace pf

// The erase entry: 0 when the erase was started, -1 when the facility is missing or refused the
// options (logged to the system log).
int32_t mobile_obliterate(const pf::Value& options);
