#pragma once

#include "platform/base/Object.h"

#include <string>

// The looks a show can take: "Classic" (the photo fitted on black), "KenBurns" (filling the
// screen, zooming in) and the drifting themes (the photo at 80 % crossing a dark background).
enum class SlideshowLook { Classic, KenBurns, Drift };

class SXStyleManager final : public pf::Object {
public:
    static pf::Ref<SXStyleManager> sharedManager();

    int numberOfSlidesToPreloadForStyleID(const std::string& styleID) const;
    // Seconds one photo shows by default.
    double durationForStyleID(const std::string& styleID) const;
    SlideshowLook lookForStyleID(const std::string& styleID) const;
};
