#pragma once

#include "platform/base/Object.h"

#include <optional>

// The delegate a player consults. Every operation is optional.
class GXPlayerDelegate {
public:
    // Asked before playback resumes at `seconds`: the time at which it should resume instead, or
    // nullopt when the delegate has no opinion.
    virtual std::optional<double> playerWillSeekToTime(const pf::Ref<pf::Object>& player, double seconds) {
        return std::nullopt;
    }

protected:
    ~GXPlayerDelegate() = default;
};
