/*
 * Sorts style names into three looks and gives each look its default duration and preload count.
 * Names are matched only in lookForStyleID; the two number queries switch on its result, so
 * "Origami" counts as Drift and gets 8 slides to preload and 4 seconds a photo. The shared manager
 * has no fields of its own.
 */
#include "platform/slideshow/SXStyleManager.h"

#include <array>
#include <string_view>

namespace {

// The themes of the settings' list that drift; any other unknown name is Classic.
constexpr std::array<std::string_view, 13> kDriftThemes = {
    "Floating",  "CoverCascade",  "Flipup",    "HolidayMobile", "Origami",       "PhotoMobile", "PhotoWall",
    "Reflections", "Scrapbook", "ShiftingTiles", "HyperGrid", "SlidingPanels", "Snapshots"};

}  // namespace

pf::Ref<SXStyleManager> SXStyleManager::sharedManager() {
    static auto* manager = new pf::Ref<SXStyleManager>(pf::make<SXStyleManager>());  // lives until exit
    return *manager;
}

SlideshowLook SXStyleManager::lookForStyleID(const std::string& styleID) const {
    if (styleID == "KenBurns") return SlideshowLook::KenBurns;
    // The match is exact and case-sensitive: "origami" falls through to Classic.
    for (auto theme : kDriftThemes)
        if (styleID == theme) return SlideshowLook::Drift;
    return SlideshowLook::Classic;
}

int SXStyleManager::numberOfSlidesToPreloadForStyleID(const std::string& styleID) const {
    switch (lookForStyleID(styleID)) {
    case SlideshowLook::KenBurns: return 4;
    case SlideshowLook::Drift: return 8;
    case SlideshowLook::Classic: return 3;
    }
    // Reached only for a value outside the enumerators; it repeats the Classic figure.
    return 3;
}

double SXStyleManager::durationForStyleID(const std::string& styleID) const {
    switch (lookForStyleID(styleID)) {
    case SlideshowLook::KenBurns: return 6;
    case SlideshowLook::Drift: return 4;
    case SlideshowLook::Classic: return 5;
    }
    return 5;
}
