#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

namespace pf {
class Error;
}

// The delegate a player and its playback screen consult. Every operation has a default that
// leaves the caller's own behaviour in place, so a delegate overrides only what it cares about.
class GXPlayerDelegate {
public:
    // Asked before playback resumes at `seconds`: the time at which it should resume instead, or
    // nullopt when the delegate has no opinion.
    virtual std::optional<double> playerWillSeekToTime(const pf::Ref<pf::Object>& player, double seconds) {
        return std::nullopt;
    }
    // Asked before a user action ("Play", "Pause", "FFwd", "Rew", "SkipFwd", "SkipBack",
    // "SkipNext", "SkipPrevious") at the player's elapsed time; false vetoes it.
    virtual bool playerShouldHandleEvent(const pf::Ref<pf::Object>& player, const std::string& event,
                                         double playerTime) {
        return true;
    }
    // The three below answer whether the delegate took over from the playback screen.
    virtual bool playerEndedForPlayer(const pf::Ref<pf::Object>& player) { return false; }
    virtual bool menuActionForPlayer(const pf::Ref<pf::Object>& player) { return false; }
    virtual bool retryPlaybackForPlayer(const pf::Ref<pf::Object>& player, const pf::Ref<pf::Error>& error) {
        return false;
    }

protected:
    ~GXPlayerDelegate() = default;
};
