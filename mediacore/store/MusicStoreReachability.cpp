/*
 * Tells whether the host of the store's bag URL can be reached, and remembers the first answer,
 * yes or no, for later calls.
 */
#include "mediacore/store/MusicStoreReachability.h"

#include "platform/foundation/URL.h"
#include "platform/services/HostReachability.h"
#include "platform/store/QVStoreConfiguration.h"

#include <mutex>

namespace {

std::mutex answerMutex;
std::optional<int32_t> rememberedAnswer;

}  // namespace

int32_t MusicStoreIsAssetHostReachable() {
    {
        std::lock_guard lock(answerMutex);
        if (rememberedAnswer) return *rememberedAnswer;
    }
    pf::URL bag = QVStoreConfiguration::bagURL();
    std::string host = bag.isNull() ? std::string() : bag.host();
    // No host, or no flags for it, counts as not reachable.
    std::optional<uint32_t> flags = host.empty() ? std::nullopt : pf::HostReachability::flagsForHost(host);
    int32_t answer = flags && (*flags & pf::HostReachability::kReachable) ? 1 : 0;
    // Locked anew, so the host query runs without the mutex; callers that arrive together may each
    // ask.
    std::lock_guard lock(answerMutex);
    rememberedAnswer = answer;
    return answer;
}

void MusicStoreSetAssetHostReachableForTesting(std::optional<int32_t> answer) {
    std::lock_guard lock(answerMutex);
    // An empty optional clears the memory, so the next call queries the host again.
    rememberedAnswer = answer;
}
