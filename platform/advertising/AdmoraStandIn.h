#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// The advertising framework's peer here: answers from a script instead of an ad service, and
// keeps a journal of every call in memory for tests to read. What the framework answers
// unscripted: no ads for a slot (two empty arrays), an error for an ad it does not know.
class AdmoraStandIn {
public:
    static AdmoraStandIn& shared();

    // The next slot request answers these, after `delay` clock seconds; handed-out ads are
    // claimed until returned.
    void scriptSlotAnswer(Value engaged, Value disengaged, double delay = 0);
    // What PXAdServer_RequestAd finds by its external identifier, after `delay` clock seconds.
    void addAd(const std::string& externalIdentifier, Value ad, double delay = 0);
    // Loads "slots" [{"engaged", "disengaged", "delay"}] and "ads" {external identifier: record}
    // from a JSON script; false (nothing changed) when it is not one.
    [[nodiscard]] bool loadScript(const std::string& path);

    // The server asks the client for one of its store requests; the token it waits on.
    uint64_t triggerJingleRequest(const std::string& bagKey, const std::optional<Bytes>& body, const Value& headers);
    // A new heartbeat token, announced with kPXAdServerHeartbeatTokenChangedNotification.
    void renewHeartbeatToken();

    // Every call, in order: the function's name and its arguments.
    std::vector<std::string> journal() const;
    // Identifiers of the ads handed out and not yet returned.
    std::vector<std::string> claimedAds() const;
    // Forgets the script, the journal, claims, users and tokens; waits for callbacks under way.
    void reset();

private:
    AdmoraStandIn() = default;
};

}  // namespace pf
