#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QVLookupResponse;

// The lookup profile that answers artwork only.
inline constexpr const char* kKRXLookupRequestArtworkProfileKey = "artwork";

// A podcast's store page (bag key "viewPodcast"), loaded synchronously: null unless the store
// answered it with status 200 and a property list within 13.37 s (monotonic). Blocks its thread,
// so only for background queues.
pf::Value KRXPodcastPageForPodcastPID(int64_t podcastPID);

// The store's non-personalised lookup.
namespace KRXPodcastLookup {

inline constexpr double kPageWaitSeconds = 13.37;
inline constexpr double kLookupTimeoutSeconds = 30;

using Completion = std::function<void(pf::Ref<QVLookupResponse> response, pf::Ref<pf::Error> error)>;

// The request's address: `base` (ending in "?") then &caller=, &id= (each identifier encoded on
// its own, joined by a literal ","), &p= and "&version=1".
std::string URLText(const std::string& base, const std::string& caller, const std::vector<std::string>& identifiers,
                    const std::string& profile);
// The main bundle's identifier, else the process name.
std::string callerValue();
// Asks for the identifiers under the profile; `completion` runs once, on the global queue.
void makeNonPersonalizedRequest(const std::vector<std::string>& identifiers, const std::string& profile,
                                Completion completion);

}  // namespace KRXPodcastLookup
