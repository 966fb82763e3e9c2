/*
 * Keeps the vocabulary of slideshow settings: a table pairing each transition's title key with its
 * identifier, the transition and direction pairs for random use, the times per slide, and the
 * random draw of a theme. The lookups by index, identifier and localized title read the one table
 * in _transitionsData(), so they agree on its order and an entry added there reaches them all. The
 * list for random transitions is separate and has to be extended by hand. The functions are static
 * and use no controller; the tables are built on first use and then stay unchanged.
 */
#include "photos/GXSlideshowSettingsController.h"

#include "media/model/GXPhotoMediaCollection.h"
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "ui/lists/GXOstrelMenuView.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"


std::optional<std::string> GXSlideshowSettingsController::randomlySelectedSlideshowThemeKey() {
    // The whole list, themes this screen hides (Floating) included.
    return _randomlySelectedSlideshowThemeKeyFromCollection(KRXSettingsFacade::sharedInstance()->screensaverThemes());
}

// Filters first and draws afterwards, so the skipped themes do not skew the odds: of five themes
// with Random and CoverCascade among them, three remain and the index is drawn from 0 to 2.
std::optional<std::string> GXSlideshowSettingsController::_randomlySelectedSlideshowThemeKeyFromCollection(
    const std::vector<pf::Ref<KRXScreenSaverTheme>>& themes) {
    // Borrowed pointers: the caller's vector keeps the themes alive for the length of the call.
    std::vector<const KRXScreenSaverTheme*> drawable;
    for (const auto& theme : themes) {
        if (!theme) continue;
        // Random would draw itself; the cover cascade shows album art, not photos.
        if (theme->slideShowKey() == "Random" || theme->slideShowKey() == "CoverCascade") continue;
        drawable.push_back(theme.get());
    }
    // With nothing left there is no valid index, and the fallback to 0 below would read an empty
    // vector.
    if (drawable.empty()) return std::nullopt;
    uint32_t index = GXLumoraLibraryUtilitiesAccess::sharedInstance()->randomPlaylistIndex(
        static_cast<uint32_t>(drawable.size()));
    // The installed library promises an index below the count; a bad one must not read past it.
    if (index >= drawable.size()) index = 0;
    return drawable[index]->slideShowKey();
}

// The first string is a key for localization, the second the identifier that gets stored, and they
// can differ, as "Page Flip" and "PageFlip" do. The position is also the row in the theme details
// menu.
const std::vector<std::pair<std::string, std::string>>& GXSlideshowSettingsController::_transitionsData() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"PhotoSettingRandomTransitions", "Random"},
        {"Cube", "Cube"},
        {"Dissolve", "Dissolve"},
        {"Droplet", "Droplet"},
        {"Fade", "Fade"},
        {"FadeThruColor", "FadeThruColor"},
        {"Flip", "Flip"},
        {"MoveIn", "MoveIn"},
        {"Page Flip", "PageFlip"},
        {"Push", "Push"},
        {"Reveal", "Reveal"},
        {"TileFlip", "TileFlip"},
        {"Twirl", "Twirl"},
        {"Wipe", "Wipe"},
    };
    return table;
}

size_t GXSlideshowSettingsController::_numberOfTransitions() { return _transitionsData().size(); }

std::optional<std::string> GXSlideshowSettingsController::_transitionTitleAtIndex(size_t index) {
    if (index >= _numberOfTransitions()) return std::nullopt;
    return _transitionsData()[index].first;
}

std::optional<std::string> GXSlideshowSettingsController::_transitionIDAtIndex(size_t index) {
    if (index >= _numberOfTransitions()) return std::nullopt;
    return _transitionsData()[index].second;
}

// Matches the identifier, not the title key: "PageFlip" gives 8, while "Page Flip" gives
// kTransitionNotFound.
size_t GXSlideshowSettingsController::_indexOfTransitionID(const std::string& transitionID) {
    const auto& table = _transitionsData();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].second == transitionID) return i;
    }
    return kTransitionNotFound;
}

// Leaving out empty titles shifts the later ones: were Droplet (3) empty, Fade would move from 4
// to 3. Go back through transitionIdentifierForTitle(), not by position in the table.
std::vector<std::string> GXSlideshowSettingsController::slideshowTransitionTitles() {
    std::vector<std::string> titles;
    for (const auto& [titleKey, identifier] : _transitionsData()) {
        std::string title = GXLocalizedString(titleKey);
        if (!title.empty()) titles.push_back(std::move(title));
    }
    return titles;
}

// Compares in the current language, so a title kept from another language may find nothing. If two
// titles are equal, the earlier entry wins.
std::optional<std::string> GXSlideshowSettingsController::transitionIdentifierForTitle(const std::string& title) {
    for (const auto& [titleKey, identifier] : _transitionsData()) {
        if (GXLocalizedString(titleKey) == title) return identifier;
    }
    return std::nullopt;
}

const std::vector<std::string>& GXSlideshowSettingsController::randomTransitionIDs() {
    // Every transition with each of its directions, except FadeThruColor.
    static const std::vector<std::string> ids = {
        "Cube/ToLeft",          "Cube/ToRight",          "Cube/ToTop",          "Cube/ToBottom",
        "Dissolve/Default",     "Droplet/Default",       "Fade/Default",        "Flip/ToLeft",
        "Flip/ToRight",         "Flip/ToTop",            "Flip/ToBottom",       "TileFlip/SmallToLeft",
        "TileFlip/SmallToRight", "TileFlip/SmallToTop",  "TileFlip/SmallToBottom", "TileFlip/LargeToLeft",
        "TileFlip/LargeToRight", "TileFlip/LargeToTop",  "TileFlip/LargeToBottom", "MoveIn/ToLeft",
        "MoveIn/ToRight",       "MoveIn/ToTop",          "MoveIn/ToBottom",     "PageFlip/BottomToLeft",
        "PageFlip/BottomToRight", "Reveal/ToLeft",       "Reveal/ToRight",      "Reveal/ToTop",
        "Reveal/ToBottom",      "Push/ToLeft",           "Push/ToRight",        "Push/ToTop",
        "Push/ToBottom",        "Twirl/Default",         "Wipe/ToLeft",
    };
    return ids;
}

const std::vector<int>& GXSlideshowSettingsController::timePerSlideValues() {
    static const std::vector<int> seconds = {2, 3, 5, 10, 20};
    return seconds;
}
