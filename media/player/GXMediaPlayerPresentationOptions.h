#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

class GXMediaPlayerController;

// The keys a presentation of a player takes (a dictionary of them goes to the present
// operations) and how each reaches the playback screen: every key has its own typed setter, and
// values of the wrong kind are read leniently (NO, 0, none). A key outside the table is dropped
// with a log line; nothing is ever set on the screen by name.
class GXMediaPlayerPresentationOptions {
public:
    // The keys of the table, in no particular order.
    static std::vector<std::string> keys();

    // Applies `options` to the screen; answers the value of "nonWindowedMode" when it is given
    // (the manager's own key, not the screen's).
    static std::optional<bool> applyToController(const pf::Value& options, GXMediaPlayerController& controller);

    // Options from channels, scripts and markup apps: the same without the keys that would turn
    // parental controls off.
    static pf::Value filteredForUntrustedSource(const pf::Value& options);
};
