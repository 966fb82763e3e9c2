#pragma once

#include "ui/core/controllers/GXViewController.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class KRXScreenSaverTheme;

// The slideshow settings screen. Its class operations are the slideshow vocabulary that the
// photo player and the screen-saver settings share: the transitions with their titles, the
// transitions a random one is drawn from, the times per slide and the random draw of a theme.
class GXSlideshowSettingsController : public GXViewController {
public:
    // What _indexOfTransitionID answers for an identifier not in the table.
    static constexpr size_t kTransitionNotFound = 0x7fffffff;

    // A theme key drawn from the settings' whole theme list; none when no theme can be drawn.
    static std::optional<std::string> randomlySelectedSlideshowThemeKey();
    // Draws among `themes`, never "Random" or "CoverCascade".
    static std::optional<std::string> _randomlySelectedSlideshowThemeKeyFromCollection(
        const std::vector<pf::Ref<KRXScreenSaverTheme>>& themes);

    // The localized transition titles in table order, without those that localize to "".
    static std::vector<std::string> slideshowTransitionTitles();
    // The identifier of the first transition whose localized title is `title`.
    static std::optional<std::string> transitionIdentifierForTitle(const std::string& title);
    // The transition/direction identifiers a "Random" transition draws from.
    static const std::vector<std::string>& randomTransitionIDs();
    // Seconds per slide the screen offers, in order.
    static const std::vector<int>& timePerSlideValues();

    // Title key and identifier of each transition, in display order.
    static const std::vector<std::pair<std::string, std::string>>& _transitionsData();
    static size_t _numberOfTransitions();
    static std::optional<std::string> _transitionTitleAtIndex(size_t index);
    static std::optional<std::string> _transitionIDAtIndex(size_t index);
    static size_t _indexOfTransitionID(const std::string& transitionID);

protected:
    ~GXSlideshowSettingsController() override;
};
