/*
 * Chooses between variants of a setting by display height, and turns the insets text of the chosen
 * variant into numbers. Both functions take the 1080 variant only when the settings report a 1080
 * display.
 */
#include "channels/screens/KRXFeedDisplayHeight.h"

#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace {

// The height is compared as text, and without a settings object the display counts as not 1080.
bool isDisplay1080() {
    auto* settings = KRXSettingsFacadeInterface::shared();
    return settings && settings->resourceDisplayHeight() == "1080";
}

// The leading decimal number of a part, as a 32-bit float; 0 when it has none.
float insetValue(std::string_view part) {
    // std::from_chars accepts a minus sign but not a plus.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    float value = 0;
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    // Text after the number is ignored, so "12px" gives 12; a number out of float range gives 0.
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

std::optional<std::string> KRXFeedValueForDisplayHeight(const std::optional<std::string>& value1080,
                                                        const std::optional<std::string>& value720,
                                                        const std::optional<std::string>& value,
                                                        const std::optional<std::string>& fallback) {
    // A set but empty string still counts as set and ends the search.
    if (value1080 && isDisplay1080()) return value1080;
    if (value720) return value720;
    if (value) return value;
    return fallback;
}

pf::EdgeInsets KRXFeedEdgeInsetsForDisplayHeight(const std::optional<std::string>& url1080,
                                                 const std::optional<std::string>& url720,
                                                 const std::optional<std::string>&,
                                                 const std::optional<std::string>&,
                                                 const std::optional<std::string>& insets1080,
                                                 const std::optional<std::string>& insets720,
                                                 const std::optional<std::string>& insets) {
    // The URLs decide, so missing insets for the chosen URL mean zero insets, even when another
    // variant has some.
    const std::optional<std::string>& chosen =
        url1080 && isDisplay1080() ? insets1080 : url720 ? insets720 : insets;
    if (!chosen) return {};
    std::vector<std::string_view> parts;
    std::string_view rest(*chosen);
    for (;;) {
        const size_t blank = rest.find(' ');
        parts.push_back(rest.substr(0, blank));
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    // Two blanks in a row make an empty part: "1  2 3 4" splits into five and gives zero insets.
    if (parts.size() != 4) return {};
    pf::EdgeInsets result;
    // "10 20 30 40" gives top 10, right 20, bottom 30 and left 40.
    result.top = insetValue(parts[0]);
    result.right = insetValue(parts[1]);
    result.bottom = insetValue(parts[2]);
    result.left = insetValue(parts[3]);
    return result;
}
